// kolbrin-render's gallery in Debian's chromium, headless, at a phone's size: every
// thumbnail is loaded and on the screenshot as its file has it, every link reaches its PNG,
// nothing is fetched from anywhere but the gallery's folder, nothing needs a sideways
// scroll; the same from a web server; and with many pictures the index leads to each
// folder's page and back.
//   node gallery.mjs FEW_GALLERY MANY_GALLERY
import {existsSync} from 'node:fs';
import {join} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {launch, serve} from './browser.mjs';
import {readPng} from './png.mjs';

const [few, many] = process.argv.slice(2);
let failures = 0;
const fail = (message) => {
  console.log(`FAIL: ${message}`);
  ++failures;
};

// Opens a page at a phone's size, noting every request that leaves `allowed`.
async function open(browser, url, allowed) {
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 1, isMobile: true,
    hasTouch: true});
  const outside = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(allowed)) outside.push(request.url());
  });
  await page.goto(url, {waitUntil: 'load'});
  return {page, outside};
}

// Brings each thumbnail into view (they load lazily) and waits for it.
async function loadThumbnails(page) {
  const count = await page.$$eval('img', (images) => images.length);
  for (let i = 0; i < count; ++i) {
    await page.evaluate(async (i) => {
      const image = document.images[i];
      image.scrollIntoView({block: 'center'});
      await image.decode().catch(() => {});
    }, i);
  }
  return count;
}

// The thumbnail as the screen shows it against the file: sample points over its box, each
// the file's pixel there (object-fit: cover from the top, scaled as the box is).
async function checkOnScreen(page, index, file, label) {
  const box = await page.evaluate((i) => {
    const image = document.images[i];
    image.scrollIntoView({block: 'start'});
    const r = image.getBoundingClientRect();
    return {x: r.x + window.scrollX, y: r.y + window.scrollY, width: r.width, height: r.height,
      natural: [image.naturalWidth, image.naturalHeight]};
  }, index);
  const thumb = readPng(file);
  if (box.natural[0] !== thumb.width || box.natural[1] !== thumb.height) {
    fail(`${label}: the page's thumbnail is ${box.natural}, the file ${thumb.width}x${thumb.height}`);
    return;
  }
  const clip = {x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width),
    height: Math.min(Math.round(box.height), 800)};
  const shot = readPng(Buffer.from(await page.screenshot({clip, captureBeyondViewport: true})));
  const scale = Math.max(box.width / thumb.width, box.height / thumb.height);
  const offsetX = (box.width - thumb.width * scale) / 2;
  let compared = 0, same = 0, lit = 0;
  for (let sy = 1; sy < 8; ++sy) {
    for (let sx = 1; sx < 8; ++sx) {
      const x = Math.floor(shot.width * sx / 8), y = Math.floor(shot.height * sy / 8);
      const tx = Math.floor((x - offsetX) / scale), ty = Math.floor(y / scale);
      if (tx < 1 || ty < 1 || tx >= thumb.width - 1 || ty >= thumb.height - 1) continue;
      const s = shot.rgba.subarray((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3);
      const t = thumb.rgba.subarray((ty * thumb.width + tx) * 4, (ty * thumb.width + tx) * 4 + 3);
      ++compared;
      if ([0, 1, 2].every((k) => Math.abs(s[k] - t[k]) <= 40)) ++same;
      if (s[0] + s[1] + s[2] > 0) ++lit;
    }
  }
  if (compared < 20 || same < compared * 0.9) {
    fail(`${label}: the screenshot shows ${same} of ${compared} sampled pixels as the thumbnail has them`);
  }
  return lit;
}

async function checkPage(page, folder, label, wantFigures) {
  const images = await loadThumbnails(page);
  const facts = await page.evaluate(() => ({
    broken: [...document.images].filter((i) => !i.complete || i.naturalWidth === 0)
        .map((i) => i.getAttribute('src')),
    links: [...document.querySelectorAll('figure > a')].map((a) => a.href),
    figures: document.querySelectorAll('figure').length,
    scrollWidth: document.documentElement.scrollWidth,
    innerWidth: window.innerWidth,
    smallest: Math.min(...[...document.querySelectorAll('figcaption span')]
        .map((s) => parseFloat(getComputedStyle(s).fontSize))),
  }));
  if (facts.figures !== wantFigures) fail(`${label}: ${facts.figures} figures, not ${wantFigures}`);
  if (images !== wantFigures) fail(`${label}: ${images} thumbnails, not ${wantFigures}`);
  if (facts.broken.length > 0) fail(`${label}: thumbnails not shown: ${facts.broken}`);
  if (facts.scrollWidth > facts.innerWidth) {
    fail(`${label}: ${facts.scrollWidth} pixels wide on a ${facts.innerWidth}-pixel phone`);
  }
  if (!(facts.smallest >= 13)) fail(`${label}: captions as small as ${facts.smallest}px`);
  for (const link of facts.links) {
    if (link.startsWith('file:') && !existsSync(fileURLToPath(link))) {
      fail(`${label}: a link to a missing file: ${link}`);
    }
  }
  return facts;
}

const {browser, close} = await launch();
try {
  // A few pictures: one page.
  const fewUrl = pathToFileURL(join(few, 'index.html')).href;
  const {page, outside} = await open(browser, fewUrl, pathToFileURL(few).href);
  const figures = await page.$$eval('figure', (f) => f.length);
  const facts = await checkPage(page, few, 'file://', figures);
  if (figures < 8) fail(`file://: only ${figures} pictures`);
  const srcs = await page.$$eval('img', (images) => images.map((i) => i.src));
  let lit = 0;
  for (let i = 0; i < srcs.length; ++i) {
    if (!existsSync(fileURLToPath(srcs[i]))) continue;  // said above: not shown
    lit += await checkOnScreen(page, i, fileURLToPath(srcs[i]), `thumbnail ${srcs[i]}`) || 0;
  }
  if (lit === 0) fail('every thumbnail on the screenshot is black');
  const sauce = await page.$$eval('figure', (all) => all.map((f) => f.innerText));
  const titled = sauce.find((t) => t.includes('Kolbrin title'));
  if (!titled || !titled.includes('Kolbrin team / Kolbrin') || !titled.includes('2024-06-01') ||
      !/80 x \d+/.test(titled)) {
    fail(`the SAUCE picture's caption: ${JSON.stringify(titled)}`);
  }
  const odd = sauce.find((t) => t.includes('Caf\u00e9 & <friends>'));
  if (!odd || !odd.includes('Someone / Crew')) fail(`the CP437 title: ${JSON.stringify(sauce)}`);
  if (!facts.links.some((l) => l.endsWith('/two%20words%231.ANS.png'))) {
    fail(`no encoded link to "two words#1.ANS": ${facts.links}`);
  }
  if (outside.length > 0) fail(`fetched from outside the gallery: ${outside}`);
  await page.close();

  // The same pages from a web server.
  const server = await serve({'/': few});
  try {
    const served = await open(browser, `${server.url}/index.html`, server.url);
    await checkPage(served.page, few, 'http://', figures);
    if (served.outside.length > 0) fail(`served: fetched from elsewhere: ${served.outside}`);
    await served.page.close();
  } finally {
    server.close();
  }

  // Many pictures: the index lists the folders; each folder's page has its pictures.
  const index = await open(browser, pathToFileURL(join(many, 'index.html')).href,
      pathToFileURL(many).href);
  const folders = await index.page.$$eval('figure a', (a) => [...new Set(a.map((x) => x.href))]);
  await checkPage(index.page, many, 'many: index', 3);
  if (folders.length !== 3) fail(`many: the index links ${folders}`);
  let pictures = 0;
  for (const folder of folders) {
    await index.page.goto(folder, {waitUntil: 'load'});
    const count = await index.page.$$eval('figure', (f) => f.length);
    pictures += count;
    await checkPage(index.page, many, `many: ${folder}`, count);
    const back = await index.page.$eval('header a', (a) => a.href);
    if (back !== pathToFileURL(join(many, 'index.html')).href) fail(`many: ${folder} leads back to ${back}`);
  }
  if (pictures !== 60) fail(`many: the folders' pages hold ${pictures} pictures, not 60`);
  if (index.outside.length > 0) fail(`many: fetched from elsewhere: ${index.outside}`);
} finally {
  await close();
}
console.log(failures === 0 ? 'gallery in chromium passed' : `${failures} failure(s)`);
process.exit(failures === 0 ? 0 : 1);
