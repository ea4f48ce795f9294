// The web page's benchmark, in Debian's chromium headless (make bench-web, docs/web.md):
//   node bench/web/web_bench.mjs SITE
// Headless chromium draws at 60 Hz, below the machine's 70: the scrolling is also measured
// on displays of 70 and 144 Hz, whose frames the benchmark gives the page itself through
// Debian's headless shell (chromium-headless-shell, begin-frame control).
// - the download: each program's files, as served and gzipped;
// - start to the first browser frame: loading the page from a local server until the
//   browser's list (its 640x400 text mode) is first drawn, five fresh pages;
// - scrolling: Down held in a long picture, paced at the machine's 70 Hz: presents a
//   second, machine frames a second, frames that came late, the longest gap between
//   presents; and the same unpaced, for the headroom.
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';
import {launch, launchWithDisplay, serve} from '../../tests/web/browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.argv[2];
if (!site) throw new Error('usage: web_bench.mjs SITE');

function filesOf(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesOf(path) : [path];
  });
}

function downloadSizes() {
  const page = ['index.html', 'page.js', 'page.css', 'art.txt'].map((f) => join(site, f));
  const art = filesOf(join(site, 'art'));
  const rows = [];
  for (const program of ['kolbrin', 'blaze', 'vortex']) {
    const files = [...page, ...art, join(site, `${program}.js`), join(site, `${program}.wasm`)];
    let raw = 0, gzipped = 0;
    for (const f of files) {
      const bytes = readFileSync(f);
      raw += bytes.length;
      gzipped += gzipSync(bytes, {level: 9}).length;
    }
    const wasm = readFileSync(join(site, `${program}.wasm`));
    rows.push({program, files: files.length, raw, gzipped, wasm: wasm.length,
      wasmGzipped: gzipSync(wasm, {level: 9}).length});
  }
  return rows;
}

const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

async function startToBrowser(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    // The first draw of each frame size, from the start of the page's load.
    window.addEventListener('DOMContentLoaded', () => {
      const canvas = document.getElementById('canvas');
      const context = canvas.getContext('2d');
      const put = context.putImageData.bind(context);
      window.firstDrawBySize = {};
      context.putImageData = (image, x, y) => {
        const size = `${image.width}x${image.height}`;
        if (!(size in window.firstDrawBySize)) window.firstDrawBySize[size] = performance.now();
        put(image, x, y);
      };
    });
  });
  await page.goto(`${url}/?program=kolbrin`);
  await page.waitForFunction(() => window.firstDrawBySize && '640x400' in window.firstDrawBySize,
      {timeout: 30000, polling: 'raf'});
  const result = await page.evaluate(() => ({browser: window.firstDrawBySize['640x400'],
    first: Math.min(...Object.values(window.firstDrawBySize))}));
  await page.close();
  return result;
}

// A long picture of the benchmark's own: 2,000 rows of coloured bands and text.
function longPicture() {
  let text = '';
  for (let row = 0; row < 2000; ++row) {
    const colour = 40 + (row % 8), ink = 30 + ((row / 8 | 0) % 8);
    text += `\x1b[${ink};${colour}m` + `row ${String(row).padStart(4, '0')} `.repeat(8) +
        '\x1b[0m\r\n';
  }
  return Buffer.from(text, 'latin1').toString('base64');
}

async function scrolling(browser, url, paced, display = null) {
  const page = display ? await display.newPage() : await browser.newPage();
  const query = `?program=kolbrin&script=/bench/scroll.script${paced ? '' : '&pace=off'}`;
  await page.goto(`${url}/${query}`);
  // The picture is added as a user's file would be: the next run opens it, with the script.
  await page.waitForFunction(() => window.kolbrin && window.kolbrin.runs === 1 &&
      (window.kolbrin.state === 'running' || window.kolbrin.state === 'ended'));
  await page.evaluate((data) => window.kolbrin.addFiles([{name: 'LONG.ANS',
    data: Uint8Array.from(atob(data), (c) => c.charCodeAt(0))}]), longPicture());
  // Down goes down at frame 70; the measuring starts at frame 140 and lasts four seconds
  // (paced), or until the run ends (unpaced).
  await page.waitForFunction(() => window.kolbrin.runs === 2 && window.kolbrin.frames >= 140,
      {timeout: 60000, polling: 'raf'});
  const sample = () => page.evaluate(() => ({t: performance.now(), frames: window.kolbrin.frames,
    late: window.kolbrin.lateFrames, presents: window.kolbrin.presents,
    draws: window.kolbrin.drawTimes.slice()}));
  const a = await sample();
  if (paced) {
    await new Promise((resolve) => setTimeout(resolve, 4000));
  } else {
    await page.waitForFunction(() => window.kolbrin.state === 'ended', {timeout: 60000,
      polling: 'raf'});
  }
  const b = await sample();
  await page.close();
  const seconds = (b.t - a.t) / 1000;
  const draws = b.draws.filter((t) => t >= a.t && t <= b.t);
  let gap = 0;
  for (let i = 1; i < draws.length; ++i) gap = Math.max(gap, draws[i] - draws[i - 1]);
  // Every frame of the scroll differs from the one before: a machine frame that was never
  // drawn is a dropped one.
  const frames = b.frames - a.frames, presents = b.presents - a.presents;
  return {seconds, presentsPerSecond: presents / seconds, framesPerSecond: frames / seconds,
    late: b.late - a.late, dropped: Math.max(frames - presents, 0), longestGapMs: gap};
}

function scrollLine(label, r) {
  return `scrolling, ${label}: ${r.presentsPerSecond.toFixed(1)} presents/s, ` +
      `${r.framesPerSecond.toFixed(1)} machine frames/s, ${r.dropped} frames not drawn, ` +
      `${r.late} late, longest gap between presents ${r.longestGapMs.toFixed(1)} ms ` +
      `(${r.seconds.toFixed(1)} s)`;
}

async function refreshRate(browser) {
  const page = await browser.newPage();
  const rate = await page.evaluate(() => new Promise((resolve) => {
    let count = 0;
    const start = performance.now();
    const tick = () => {
      ++count;
      if (performance.now() - start < 1000) requestAnimationFrame(tick);
      else resolve(count / ((performance.now() - start) / 1000));
    };
    requestAnimationFrame(tick);
  }));
  await page.close();
  return rate;
}

const server = await serve({'/': site, '/bench/': here});
const {browser, close} = await launch();
try {
  console.log('download (the page, the sample art and one program):');
  for (const r of downloadSizes()) {
    console.log(`  ${r.program.padEnd(8)} ${String(r.files).padStart(3)} files  ${kb(r.raw).padStart(8)}` +
        ` served, ${kb(r.gzipped).padStart(8)} gzipped  (the .wasm ${kb(r.wasm)}, ${kb(r.wasmGzipped)} gzipped)`);
  }
  const starts = [];
  for (let i = 0; i < 5; ++i) starts.push(await startToBrowser(browser, server.url));
  const browserTimes = starts.map((s) => s.browser).sort((x, y) => x - y);
  const firstTimes = starts.map((s) => s.first).sort((x, y) => x - y);
  console.log(`start to the first frame:         median ${firstTimes[2].toFixed(0)} ms, ` +
      `slowest ${firstTimes[4].toFixed(0)} ms`);
  console.log(`start to the first browser frame: median ${browserTimes[2].toFixed(0)} ms, ` +
      `slowest ${browserTimes[4].toFixed(0)} ms`);
  console.log(`the page's animation frames: ${(await refreshRate(browser)).toFixed(1)} a second`);
  console.log(scrollLine('60 Hz headless display', await scrolling(browser, server.url, true)));
  for (const hz of [70, 144]) {
    const display = await launchWithDisplay(hz);
    try {
      console.log(scrollLine(`${hz} Hz display`,
          await scrolling(display.browser, server.url, true, display)));
    } finally {
      await display.close();
    }
  }
  const unpaced = await scrolling(browser, server.url, false);
  console.log(`scrolling, unpaced: ${unpaced.framesPerSecond.toFixed(0)} machine frames/s ` +
      `(${unpaced.presentsPerSecond.toFixed(1)} presents/s)`);
} finally {
  await close();
  server.close();
}
