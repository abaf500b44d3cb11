// The browser build, played the way a player plays it, in headless Chromium:
// the start screen, a tap, the menu; a control type chosen and auto-fire
// switched off in the settings; a battle started, the guns fired by holding a
// finger on the screen, the match lost and its credits paid; a reload that
// finds the settings and the credits kept; then the network cut and a reload
// that starts the game from the service worker's copy. On the way: the page
// pauses while hidden, nothing is downloaded twice, and a failed download says
// so on the loading screen. Screenshots go to the folder given; each must show
// a picture, not one flat colour.
//   node e2e.js SITE_FOLDER SHOT_FOLDER
'use strict';
const path = require('path');
const b = require('./browser');

const [site, shots] = process.argv.slice(2);

// Points on the 1280x720 screen, as the start screen and the menu lay them out.
const TAP_TO_START = [640, 300];
const CONTROL_TILT = [640, 420];
const MENU_SETTINGS = [258, 452];
const SETTINGS_AUTO_FIRE = [380, 390];
const SETTINGS_BACK = [722, 170];
const MENU_START = [258, 210];
const SCREEN_MIDDLE = [640, 400];

// The match is lost through the game's own damage path this many seconds in
// (the program's --end-after): a player who is never hit would fly on for many
// minutes. By then the intro is over and the guns have fired.
const MATCH_SECONDS = 40;
const GUN_CLIP = '/assets/sounds/mg_loop';
// Generous limits in game frames: a slow machine takes longer, never fails sooner.
const FRAMES = { settle: 60, menu: 900, battle: 1800, fire: 1800, results: 5400 };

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

async function shoot(page, name) {
  const png = await page.screenshot({ path: path.join(shots, name) });
  const colours = await distinctColours(page, png);
  console.log(`e2e: ${name}: ${colours} colours`);
  if (colours < 16) throw new Error(`${name}: the canvas is blank (${colours} colours)`);
}

async function tap(page, [x, y]) {
  await page.touchscreen.tap(x, y);
  await b.waitFrames(page, 2);
}

// The settings file as IndexedDB holds it (web/pre.js mounts /settings there).
function storedSettings(page) {
  return page.evaluate(() => new Promise((done, fail) => {
    const open = indexedDB.open('/settings');
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return done('');
      const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/settings/velmora');
      get.onerror = () => fail(get.error);
      get.onsuccess = () => done(get.result ? new TextDecoder().decode(get.result.contents) : '');
    };
  }));
}

function storedInt(settings, key) {
  const m = settings.match(new RegExp('^i ' + key + '=(-?\\d+)$', 'm'));
  return m ? Number(m[1]) : null;
}

async function waitForStored(page, key, wanted) {
  for (let i = 0; i < 100; ++i) {
    const settings = await storedSettings(page);
    if (storedInt(settings, key) === wanted) return settings;
    await b.waitFrames(page, 6);
  }
  throw new Error(`${key} was never stored as ${wanted}; IndexedDB holds:\n` + await storedSettings(page));
}

// Before the page's scripts: the program's arguments, and a record of every
// sound the page starts (emscripten's OpenAL plays each through a Web Audio
// buffer source), so the test can hear the guns.
function instrument(page) {
  return page.addInitScript(({ args }) => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (m) => { m.arguments = args; module = m; },
    });
    window.soundsStarted = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function(...a) {
      if (this.buffer) window.soundsStarted.push(this.buffer.length);
      return start.apply(this, a);
    };
  }, { args: ['--end-after', String(MATCH_SECONDS)] });
}

// The length in sample frames of a clip of the packed assets (WAV or Ogg).
function clipFrames(page, clip) {
  return page.evaluate((base) => {
    for (const ext of ['.wav', '.ogg']) {
      let bytes;
      try { bytes = FS.readFile(base + ext); } catch (e) { continue; }
      const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
      if (ext === '.wav') {
        let blockAlign = 0;
        for (let at = 12; at + 8 <= bytes.length; at += 8 + view.getUint32(at + 4, true)) {
          if (tag(at) === 'fmt ') blockAlign = view.getUint16(at + 20, true);
          if (tag(at) === 'data') return view.getUint32(at + 4, true) / blockAlign;
        }
      } else {
        // The last page's granule position is the stream's length in frames.
        for (let at = bytes.length - 14; at >= 0; --at)
          if (tag(at) === 'OggS') return Number(view.getBigUint64(at + 6, true));
      }
    }
    return 0;
  }, clip);
}

// Holds a finger on the screen until the gun's sound starts (manual fire
// with tilt steering: any touch pulls the trigger once the intro is over).
async function fireUntilHeard(page, gunFrames) {
  const cdp = await page.context().newCDPSession(page);
  const [x, y] = SCREEN_MIDDLE;
  const heardBefore = await page.evaluate((n) => window.soundsStarted.filter((l) => l === n).length, gunFrames);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  const limit = (await b.gameFrame(page)) + FRAMES.fire;
  let heard = heardBefore;
  while (heard === heardBefore && (await b.gameFrame(page)) < limit) {
    await b.waitFrames(page, 5);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
    heard = await page.evaluate((n) => window.soundsStarted.filter((l) => l === n).length, gunFrames);
  }
  if (heard > heardBefore) {
    await b.waitFrames(page, 20);
    await shoot(page, 'firing.png');
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  if (heard === heardBefore) throw new Error('holding a finger on the screen never fired the guns');
  console.log('e2e: the guns fired while the screen was held');
}

// A hidden page runs no frames; shown again, it goes on.
async function checkPauseWhenHidden(page) {
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const browserFrames = (n) => page.evaluate((count) => new Promise((done) => {
    const step = () => (--count <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
  await setHidden(true);
  await browserFrames(2);
  const before = await b.gameFrame(page);
  await browserFrames(30);
  const after = await b.gameFrame(page);
  await setHidden(false);
  if (after !== before) throw new Error(`the game ran ${after - before} frames while the page was hidden`);
  await b.waitFrames(page, 10);
  console.log('e2e: no frames while hidden; running again once shown');
}

async function playToCredits(page, log) {
  await tap(page, CONTROL_TILT);
  await waitForStored(page, 'CONTROL_TYPE', 1);
  await b.waitFrames(page, FRAMES.settle);
  await shoot(page, 'menu.png');
  await checkPauseWhenHidden(page);

  await tap(page, MENU_SETTINGS);
  await b.waitFrames(page, 30);
  await tap(page, SETTINGS_AUTO_FIRE);
  await waitForStored(page, 'AUTO_FIRE_VALUE', 0);
  await tap(page, SETTINGS_BACK);
  await b.waitFrames(page, 30);

  const beforeBattle = log.length;
  await tap(page, MENU_START);
  await b.waitForLog(page, log, '[Mission] introducing commander', FRAMES.battle, beforeBattle);
  await b.waitForLog(page, log, '[Mission] starting new mission', FRAMES.battle, beforeBattle);
  await shoot(page, 'battle.png');
  const gunFrames = await clipFrames(page, GUN_CLIP);
  if (!gunFrames) throw new Error('the packed assets hold no ' + GUN_CLIP);
  await fireUntilHeard(page, gunFrames);

  await b.waitForLog(page, log, '[GameManager] game ended.', FRAMES.results, beforeBattle);
  // The results wait for a tap once their statistics are typed, pay, and wait again.
  let paid = -1;
  const limit = (await b.gameFrame(page)) + FRAMES.results;
  while (paid < 0 && (await b.gameFrame(page)) < limit) {
    await tap(page, SCREEN_MIDDLE);
    await b.waitFrames(page, 30);
    paid = log.findIndex((l, i) => i >= beforeBattle && l.includes('[GameManager] earned '));
  }
  if (paid < 0) throw new Error('the results never paid; the page said:\n' + log.slice(beforeBattle).join('\n'));
  await b.waitFrames(page, 10);
  await shoot(page, 'results.png');
  const balance = Number(log[paid].match(/credits: (\d+)/)[1]);
  console.log('e2e: ' + log[paid]);

  const beforeMenu = log.length;
  const menuLimit = (await b.gameFrame(page)) + FRAMES.menu;
  while (!log.slice(beforeMenu).some((l) => l.includes('[MusicPlayer]')) && (await b.gameFrame(page)) < menuLimit) {
    await tap(page, SCREEN_MIDDLE);
    await b.waitFrames(page, 30);
  }
  return balance;
}

// A listed file fetched twice in one visit is a download the worker should have kept.
function checkSingleDownloads(requests) {
  const seen = new Map();
  for (const r of requests) if (r.status === 200) seen.set(r.path, (seen.get(r.path) || 0) + 1);
  const twice = [...seen].filter(([, n]) => n > 1).map(([p, n]) => `${p} (${n} times)`);
  if (twice.length) throw new Error('downloaded more than once on the first visit: ' + twice.join(', '));
  const bytes = requests.reduce((sum, r) => sum + r.bytes, 0);
  console.log(`e2e: first visit: ${requests.length} requests, ${(bytes / 1e6).toFixed(2)} MB, each file once`);
}

async function checkFailedDownload(browser, url) {
  const context = await browser.newContext({ viewport: b.VIEWPORT, serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.route('**/game.data', (route) => route.abort('internetdisconnected'));
  await page.goto(url);
  await page.waitForSelector('#loading.failed', { timeout: 60000 });
  const text = await page.textContent('#status');
  if (!/could not be loaded/.test(text)) throw new Error('a failed download shows: ' + text);
  await page.screenshot({ path: path.join(shots, 'failed_download.png') });
  console.log('e2e: a failed download says: ' + text);
  await context.close();
}

async function main() {
  const server = await b.startServer(site);
  const browser = await b.launchBrowser();
  try {
    const context = await browser.newContext({ viewport: b.VIEWPORT, hasTouch: true });
    const page = await context.newPage();
    const log = b.collectLog(page);
    await instrument(page);
    await page.goto(server.url);
    await b.waitForFirstFrame(page);
    await b.waitFrames(page, FRAMES.settle);
    await shoot(page, 'start.png');

    await tap(page, TAP_TO_START);
    await b.waitForLog(page, log, '[MusicPlayer]', FRAMES.menu);
    await b.waitFrames(page, FRAMES.settle);
    const balance = await playToCredits(page, log);
    const stored = await waitForStored(page, 'MY_CREDITS', balance);
    await page.waitForFunction(() => Module.offlineReady === true, null, { timeout: 120000 });
    checkSingleDownloads(server.requests);

    await page.reload();
    await b.waitForFirstFrame(page);
    const reread = await page.evaluate(() => FS.readFile('/settings/velmora', { encoding: 'utf8' }));
    if (reread !== stored) throw new Error('after a reload the settings read:\n' + reread + '\ninstead of:\n' + stored);
    console.log(`e2e: settings and ${balance} credits kept across a reload`);

    await context.setOffline(true);
    const offlinePage = await page.reload();
    await b.waitForFirstFrame(page);
    await b.waitFrames(page, FRAMES.settle);
    await shoot(page, 'offline.png');
    if (!offlinePage || !offlinePage.fromServiceWorker()) throw new Error('the offline page did not come from the service worker');
    console.log('e2e: started with the network off, from the service worker');
    await context.setOffline(false);

    await checkFailedDownload(browser, server.url);
    const errors = log.filter((l) => l.startsWith('page error'));
    if (errors.length) throw new Error(errors.join('\n'));
  } finally {
    await browser.close();
    server.stop();
  }
}

main().then(() => console.log('e2e: passed'), (e) => { console.error('e2e: FAILED: ' + e.message); process.exit(1); });
