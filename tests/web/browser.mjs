// The web build in Debian's chromium, headless: a static server for the site, a fresh
// browser profile, and the page's window.kolbrin read back.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.txt': 'text/plain',
};

// Serves the folders in `roots` ({'/': site, '/tests/': dir, ...}) on 127.0.0.1.
export async function serve(roots) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const prefix = Object.keys(roots).filter((p) => path.startsWith(p))
        .sort((a, b) => b.length - a.length)[0];
    const file = prefix === undefined ? null :
        normalize(join(roots[prefix], path.slice(prefix.length) || 'index.html'));
    try {
      if (!file || !file.startsWith(normalize(roots[prefix])) || !statSync(file).isFile()) {
        throw new Error('no such file');
      }
      response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream'});
      response.end(readFileSync(file));
    } catch {
      response.writeHead(404);
      response.end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}`, close: () => server.close()};
}

export function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch { /* not this one */ }
  }
  throw new Error('chromium is not on the PATH: run scripts/install-deps');
}

// `extra` flags go after the usual ones (the benchmark's frame-rate flags).
export async function launch(extra = []) {
  const profile = mkdtempSync(join(tmpdir(), 'kolbrin-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // As root (CI) chromium's sandbox will not start; a small /dev/shm would crash its pages.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push('--disable-dev-shm-usage', ...extra);
  const executablePath = chromiumPath();
  let browser;
  try {
    // Generous times: a loaded machine (ctest -j) may start chromium slowly.
    browser = await puppeteer.launch({executablePath, headless: true, args,
      ignoreDefaultArgs: ['--headless'], userDataDir: profile, timeout: 120000,
      protocolTimeout: 600000});
  } catch (error) {
    rmSync(profile, {recursive: true, force: true});
    throw new Error(`chromium (${executablePath}) did not start: ${error.message}`);
  }
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Opens the page and waits until the program has ended; returns what window.kolbrin says,
// the snapshots' pixels as Buffers.
// `before(page)` runs once the page has loaded; `runs` is the run to wait for the end of (a
// page starts a fresh run when files are added).
// `keep(page)` runs once the run has ended, before window.kolbrin is read.
export async function runPage(browser, url,
    {before = null, keep = null, runs = 1, timeoutMs = 120000} = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url, {timeout: timeoutMs});
  if (before) await before(page);
  try {
    await page.waitForFunction((runs) => window.kolbrin && window.kolbrin.runs >= runs &&
        (window.kolbrin.state === 'ended' || window.kolbrin.state === 'failed'),
    {timeout: timeoutMs, polling: 100}, runs);
  } catch (error) {
    // Say where the page was, not only that the wait ran out.
    const where = await page.evaluate(() => window.kolbrin ? JSON.stringify({
      state: window.kolbrin.state, runs: window.kolbrin.runs, frames: window.kolbrin.frames,
      error: window.kolbrin.error, console: window.kolbrin.console.slice(-500)}) :
      'no window.kolbrin').catch(() => 'the page does not answer');
    throw new Error(`the page's run ${runs} did not end in ${timeoutMs / 1000} s ` +
        `(${error.message}); the page: ${where}; page errors: ${problems.join('; ') || 'none'}`);
  }
  if (keep) await keep(page);
  const result = await page.evaluate(() => {
    const k = window.kolbrin;
    const base64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    };
    const snapshots = {};
    for (const [name, s] of Object.entries(k.snapshots)) {
      snapshots[name] = {width: s.width, height: s.height, rgba: base64(s.rgba)};
    }
    const frame = k.frame();
    return {state: k.state, status: k.status, console: k.console, error: k.error,
      snapshots, frame: frame &&
        {width: frame.width, height: frame.height, rgba: base64(frame.rgba)}};
  });
  for (const s of Object.values(result.snapshots)) s.rgba = Buffer.from(s.rgba, 'base64');
  if (result.frame) result.frame.rgba = Buffer.from(result.frame.rgba, 'base64');
  result.problems = problems;
  result.page = page;
  return result;
}

// Debian's headless shell (chromium-headless-shell) with a display of `hz` frames a second:
// the page's animation frames come when this process asks for them (begin-frame control),
// not at headless chromium's own 60 Hz. `newPage()` opens a page on that display.
export async function launchWithDisplay(hz) {
  const profile = mkdtempSync(join(tmpdir(), 'kolbrin-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-begin-frame-control',
    '--run-all-compositor-stages-before-draw',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push('--disable-dev-shm-usage');
  const path = execFileSync('sh', ['-c', 'command -v chromium-headless-shell || true'],
      {encoding: 'utf8'}).trim();
  if (!path) throw new Error('chromium-headless-shell is not on the PATH: run scripts/install-deps');
  const browser = await puppeteer.launch({executablePath: path, headless: 'shell', args,
    userDataDir: profile, protocolTimeout: 600000});
  const interval = 1000 / hz;
  const newPage = async () => {
    const cdp = await browser.target().createCDPSession();
    const {targetId} = await cdp.send('Target.createTarget',
        {url: 'about:blank', enableBeginFrameControl: true});
    const target = await browser.waitForTarget((t) => t._targetId === targetId);
    const page = await target.page();
    const session = await target.createCDPSession();
    let running = true;
    (async () => {
      let next = performance.now();
      while (running) {
        try {
          await session.send('HeadlessExperimental.beginFrame', {interval});
        } catch (error) {
          if (!running) break;  // the page is closed
          // A frame asked for while the page navigates is refused: ask again shortly.
          if (!launchWithDisplay.told) console.error(`beginFrame: ${error.message}`);
          launchWithDisplay.told = true;
          await new Promise((resolve) => setTimeout(resolve, interval));
        }
        next += interval;
        const wait = next - performance.now();
        if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
        else next = performance.now();
      }
    })();
    const close = page.close.bind(page);
    page.close = async () => { running = false; await close(); };
    return page;
  };
  return {
    browser, newPage,
    close: async () => {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}
