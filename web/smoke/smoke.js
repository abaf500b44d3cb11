// Opens the served page in headless Chromium (Debian's, found on PATH; no
// browser is downloaded), waits for the start screen, taps through it, and
// fails when the game never reaches the menu or the canvas shows one flat
// colour. Screenshots go to the folder given.
//   node smoke.js URL SHOT_FOLDER
'use strict';
const { chromium } = require('playwright-core');
const { execFileSync } = require('child_process');
const path = require('path');

const [url, shots] = process.argv.slice(2);
const FRAMES_BEFORE_LOOKING = 90;

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$0"', name]).toString().trim();
    } catch (e) { /* not this name */ }
  }
  throw new Error('no chromium on PATH (scripts/setup.sh --web installs it)');
}

// The settings file as IndexedDB holds it (the page mounts /settings there).
function storedSettings(page) {
  return page.evaluate(() => new Promise((done, fail) => {
    const open = indexedDB.open('/settings');
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return done(null);
      const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/settings/velmora');
      get.onerror = () => fail(get.error);
      get.onsuccess = () => done(get.result ? new TextDecoder().decode(get.result.contents) : null);
    };
  }));
}

async function waitForGame(page) {
  await page.waitForFunction(() => document.getElementById('loading').style.display === 'none', null, { timeout: 120000 });
  await waitFrames(page, FRAMES_BEFORE_LOOKING);
}

// How many colours the picture has, read back through a 2D canvas in the page.
async function distinctColours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

async function waitFrames(page, count) {
  await page.evaluate((n) => new Promise((done) => {
    const step = () => (--n <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

async function shoot(page, name) {
  const png = await page.screenshot({ path: path.join(shots, name) });
  const colours = await distinctColours(page, png);
  console.log(`smoke: ${name}: ${colours} colours`);
  if (colours < 16) throw new Error(`${name}: the canvas is blank (${colours} colours)`);
}

async function main() {
  const args = ['--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, hasTouch: true, isMobile: false });
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('page error: ' + e.message));
    await page.goto(url);
    await waitForGame(page);
    await shoot(page, 'start.png');

    const logBeforeTap = log.length;
    await page.touchscreen.tap(640, 300);
    await page.waitForFunction(() => true);
    const deadline = Date.now() + 30000;
    while (!log.slice(logBeforeTap).some((l) => l.includes('[MusicPlayer]')) && Date.now() < deadline)
      await waitFrames(page, 10);
    await waitFrames(page, FRAMES_BEFORE_LOOKING);
    await shoot(page, 'after_tap.png');
    if (!log.slice(logBeforeTap).some((l) => l.includes('[MusicPlayer]')))
      throw new Error('the tap did not lead to the menu; the page said:\n' + log.join('\n'));

    // Choosing how to steer is stored at once, in IndexedDB, and read back after a reload.
    await page.touchscreen.tap(640, 420);
    let stored = null;
    for (let i = 0; i < 50 && !stored; ++i) {
      await waitFrames(page, 6);
      stored = await storedSettings(page);
    }
    if (!stored) throw new Error('choosing a control type stored nothing in IndexedDB');
    await page.reload();
    await waitForGame(page);
    const reread = await page.evaluate(() => FS.readFile('/settings/velmora', { encoding: 'utf8' }));
    if (reread !== stored) throw new Error('after a reload the settings read:\n' + reread + '\ninstead of:\n' + stored);
    console.log(`smoke: settings kept across a reload (${stored.split('\n').filter(Boolean).length} lines)`);

    const errors = log.filter((l) => l.startsWith('page error'));
    if (errors.length) throw new Error(errors.join('\n'));
  } finally {
    await browser.close();
  }
}

main().then(() => console.log('smoke: passed'), (e) => { console.error('smoke: FAILED: ' + e.message); process.exit(1); });
