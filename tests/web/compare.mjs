// One case of the web tests: the same program, script and files run natively headless and
// in the page in headless chromium; every snapshot the script takes must be the same
// picture, pixel for pixel, and the run must end with the same status.
//   node compare.mjs SITE NATIVE_BUILD CASE
import {spawnSync} from 'node:child_process';
import {copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {launch, runPage, serve} from './browser.mjs';
import {readPng} from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));

// program, script, the file opened at once, files added to C:, and whether the page adds
// them by dropping them on the screen or choosing them with its file picker while the
// program runs.
const cases = {
  'blaze-start': {program: 'blaze', script: 'blaze_start.script', paced: true},
  'browser-list': {program: 'kolbrin', script: 'browser_list.script'},
  'picture': {program: 'kolbrin', script: 'picture.script', open: 'DESCENT.ANS'},
  'vga-view': {program: 'kolbrin', script: 'vga_view.script', open: 'MOON.GIF'},
  'dropped-file': {program: 'kolbrin', script: 'dropped.script', open: 'DROPPED.ANS',
    added: ['DROPPED.ANS'], dropped: true},
  'vortex-start': {program: 'vortex', script: 'vortex_start.script', paced: true},
  'picked-pack': {program: 'kolbrin', script: 'picked_pack.script', open: 'PICKED.ZIP',
    added: ['PICKED.ZIP'], picked: true},
  // The page runs no script here: the same keys are typed on the browser's keyboard.
  'typed-keys': {program: 'kolbrin', script: 'typed_keys.script', typed: true, paced: true,
    steps: [{keys: ['ArrowDown', 'ArrowDown', 'Enter'], shot: '../shots/opened.png'},
      {keys: ['Escape', 'wait 1000']}]},
  // And the mouse: the same click made with the browser's mouse on the screen.
  'clicked': {program: 'kolbrin', script: 'clicked.script', clicked: true, paced: true},
  // The keypad and a function key typed on the page, each step waiting for the screen the
  // script snapshots after it.
  'typed-keypad': {program: 'kolbrin', script: 'typed_keypad.script', typed: true, paced: true,
    steps: [{keys: ['NumpadAdd'], shot: '../shots/fifty.png'},
      {keys: ['F1', 'wait 3000', 'Escape'], shot: '../shots/back.png'}]},
};

function snapshotNames(script) {
  return readFileSync(join(here, script), 'utf8').split('\n')
      .map((line) => line.trim().match(/^snapshot\s+(.+)$/i)).filter(Boolean).map((m) => m[1]);
}

function runNative(build, site, testCase) {
  const work = mkdtempSync(join(tmpdir(), 'kolbrin-web-native-'));
  try {
    const art = join(work, 'art'), prog = join(work, 'prog');
    cpSync(join(site, 'art'), art, {recursive: true});
    for (const name of testCase.added || []) copyFileSync(join(here, name), join(art, name));
    mkdirSync(prog);
    mkdirSync(join(work, 'shots'));
    // The page's drive D: holds the program's own file; here a copy of the native one.
    copyFileSync(join(build, testCase.program), join(prog, testCase.program));
    // The screen the run ends on, to hold against the page's window.kolbrin.frame().
    const end = join(work, 'shots', 'end.png');
    const args = ['--display=headless', `--mount=C:${art}`, `--mount=D:${prog}`,
      `--script=${join(here, testCase.script)}`, `--snapshot=${end}`];
    if (testCase.open) args.push(testCase.open);
    const run = spawnSync(join(prog, testCase.program), args, {cwd: art, encoding: 'utf8',
      timeout: 120000});
    if (run.error) throw run.error;
    const shots = {};
    for (const name of snapshotNames(testCase.script)) {
      shots[name] = readPng(join(art, name));
    }
    return {status: run.status, stdout: run.stdout, stderr: run.stderr, shots,
      end: readPng(end)};
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
}

// The steps of a typed case: each step's keys pressed on the page at a user's pace ('wait N'
// pauses N ms, time for a page to open); then, where the step names a snapshot, the screen
// is waited for until it is that snapshot, and the frame then on the screen stands for it
// (the same, or told apart below). The run's frames depend on when the keys came, so this is
// how the page's pictures are taken. Alt-X ends the run.
async function typeSteps(browser, url, testCase, native) {
  return runPage(browser, `${url}/?program=${testCase.program}`, {
    before: async (page) => {
      await page.waitForFunction(() => window.kolbrin && window.kolbrin.state === 'running' &&
          window.kolbrin.frames >= 60, {timeout: 120000, polling: 100});
      await page.evaluate(() => { window.typedFrames = {}; });
      for (const step of testCase.steps) {
        for (const key of step.keys) {
          if (key.startsWith('wait ')) {
            await new Promise((resolve) => setTimeout(resolve, Number(key.slice(5))));
            continue;
          }
          await page.keyboard.press(key, {delay: 50});
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
        if (!step.shot) continue;
        await page.evaluate((data) => {
          window.wanted = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        }, native.shots[step.shot].rgba.toString('base64'));
        const settled = () => {
          const f = window.kolbrin.frame();
          if (!f || f.rgba.length !== window.wanted.length) return false;
          for (let i = 0; i < f.rgba.length; ++i) if (f.rgba[i] !== window.wanted[i]) return false;
          return true;
        };
        await page.waitForFunction(settled, {timeout: 60000, polling: 200}).catch(() => {});
        await page.evaluate((name) => { window.typedFrames[name] = window.kolbrin.frame(); },
            step.shot);
      }
      await page.keyboard.down('Alt');
      await page.keyboard.press('KeyX', {delay: 50});
      await page.keyboard.up('Alt');
    },
    keep: async (page) => page.evaluate(() => {
      Object.assign(window.kolbrin.snapshots, window.typedFrames);
    }),
  });
}

// clicked.script's right click made with the browser's mouse in the middle of the screen.
async function clickMouse(browser, url, testCase) {
  return runPage(browser, `${url}/?program=${testCase.program}`, {
    before: async (page) => {
      await page.waitForFunction(() => window.kolbrin && window.kolbrin.state === 'running' &&
          window.kolbrin.frames >= 60, {timeout: 120000, polling: 100});
      const box = await (await page.$('#canvas')).boundingBox();
      await page.mouse.click(box.x + box.width * 40.5 / 80, box.y + box.height * 12.5 / 25,
          {button: 'right', delay: 50});
    },
  });
}

async function runWeb(browser, url, testCase, native) {
  if (testCase.steps) return typeSteps(browser, url, testCase, native);
  if (testCase.clicked) return clickMouse(browser, url, testCase);
  const query = new URLSearchParams({program: testCase.program, script: `/tests/${testCase.script}`});
  const added = testCase.dropped || testCase.picked;
  if (testCase.open && !added) query.set('open', testCase.open);
  if (!testCase.paced) query.set('pace', 'off');
  if (!added) return runPage(browser, `${url}/?${query}`);
  const firstRunGoing = (page) => page.waitForFunction(() => window.kolbrin &&
      window.kolbrin.runs === 1 &&
      (window.kolbrin.state === 'running' || window.kolbrin.state === 'ended'),
  {timeout: 120000, polling: 100});
  if (testCase.picked) {
    // The page's "Open files..." picker, given the files as a user would choose them.
    return runPage(browser, `${url}/?${query}`, {
      before: async (page) => {
        await firstRunGoing(page);
        const picker = await page.$('#picker');
        await picker.uploadFile(...testCase.added.map((name) => join(here, name)));
      },
      runs: 2,
    });
  }
  // The files are dropped on the screen while the first run is going: that run is broken
  // off, and the next one starts with the first dropped file open.
  const files = (testCase.added || []).map((name) => ({name,
    data: readFileSync(join(here, name)).toString('base64')}));
  return runPage(browser, `${url}/?${query}`, {
    before: async (page) => {
      // The first run may be over already; a drop then starts the next run at once.
      await firstRunGoing(page);
      await page.evaluate((files) => {
        const transfer = new DataTransfer();
        for (const f of files) {
          const bytes = Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0));
          transfer.items.add(new File([bytes], f.name));
        }
        const screen = document.getElementById('screen');
        screen.dispatchEvent(new DragEvent('dragover', {dataTransfer: transfer, bubbles: true}));
        screen.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
      }, files);
    },
    runs: 2,
  });
}

async function main() {
  const [site, build, id] = process.argv.slice(2);
  const testCase = cases[id];
  if (!testCase) throw new Error(`no case '${id}'; cases: ${Object.keys(cases).join(', ')}`);
  const native = runNative(build, site, testCase);
  const server = await serve({'/': site, '/tests/': here});
  const {browser, close} = await launch();
  let failures = 0;
  const fail = (text) => { console.log(`FAIL: ${text}`); ++failures; };
  try {
    const web = await runWeb(browser, server.url, testCase, native);
    if (web.state !== 'ended') fail(`the page did not end its run: ${web.state} ${web.error || ''}`);
    for (const problem of web.problems) fail(`page error: ${problem}`);
    if (web.status !== native.status) {
      fail(`status ${web.status} in the page, ${native.status} native (${native.stderr.trim()})`);
    }
    const pictures = Object.entries(native.shots);
    pictures.push(['the end frame, window.kolbrin.frame()', native.end]);
    for (const [name, shot] of pictures) {
      const got = name in native.shots ? web.snapshots[name] : web.frame;
      if (!got) { fail(`the page kept no snapshot ${name}`); continue; }
      if (got.width !== shot.width || got.height !== shot.height) {
        fail(`${name}: ${got.width}x${got.height} in the page, ${shot.width}x${shot.height} native`);
        continue;
      }
      let differ = 0, first = -1;
      const box = {left: shot.width, top: shot.height, right: -1, bottom: -1};
      for (let i = 0; i < shot.rgba.length; i += 4) {
        if (got.rgba[i] !== shot.rgba[i] || got.rgba[i + 1] !== shot.rgba[i + 1] ||
            got.rgba[i + 2] !== shot.rgba[i + 2]) {
          if (first < 0) first = i / 4;
          ++differ;
          const x = (i / 4) % shot.width, y = Math.floor(i / 4 / shot.width);
          box.left = Math.min(box.left, x);
          box.right = Math.max(box.right, x);
          box.top = Math.min(box.top, y);
          box.bottom = Math.max(box.bottom, y);
        }
      }
      // When the keys came at the user's pace, the run ended on some other frame than the
      // script's, and the text cursor may be in the other half of its blink: one character
      // cell (9x16) may differ there, nothing else.
      const userTimed = testCase.typed || testCase.clicked;
      const inOneCell = box.right - box.left < 9 && box.bottom - box.top < 16;
      if (differ > 0 && userTimed && !(name in native.shots) && inOneCell) {
        console.log(`${name}: ${shot.width}x${shot.height}, the same in the page but for the ` +
            `cursor's blink (${differ} pixels at x ${box.left}, y ${box.top})`);
      } else if (differ > 0) {
        fail(`${name}: ${differ} pixels differ, the first at x ${first % shot.width}, ` +
            `y ${Math.floor(first / shot.width)}`);
      } else {
        console.log(`${name}: ${shot.width}x${shot.height}, the same in the page`);
      }
      // A picture that is all one colour would match without showing anything.
      let lit = 0;
      for (let i = 0; i < shot.rgba.length; i += 4) {
        if (shot.rgba[i] !== shot.rgba[0] || shot.rgba[i + 1] !== shot.rgba[1] ||
            shot.rgba[i + 2] !== shot.rgba[2]) ++lit;
      }
      if (lit === 0) fail(`${name} is one flat colour`);
    }
  } finally {
    await close();
    server.close();
  }
  if (failures > 0) {
    console.log(`${failures} failure(s)`);
    process.exit(1);
  }
  console.log(`${id}: the page's frames are the native headless frames`);
}

main().catch((error) => {
  console.log(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
