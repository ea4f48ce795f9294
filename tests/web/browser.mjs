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
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push(...extra);
  const browser = await puppeteer.launch({executablePath: chromiumPath(), headless: true,
    args, ignoreDefaultArgs: ['--headless'], userDataDir: profile});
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
export async function runPage(browser, url, {before = null, runs = 1, timeoutMs = 120000} = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  if (before) await before(page);
  await page.waitForFunction((runs) => window.kolbrin && window.kolbrin.runs >= runs &&
      (window.kolbrin.state === 'ended' || window.kolbrin.state === 'failed'),
  {timeout: timeoutMs, polling: 100}, runs);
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
    return {state: k.state, status: k.status, console: k.console, error: k.error,
      snapshots};
  });
  for (const s of Object.values(result.snapshots)) s.rgba = Buffer.from(s.rgba, 'base64');
  result.problems = problems;
  result.page = page;
  return result;
}
