// The browser build, played the way a player plays it, in headless Chromium:
// the start screen, a tap, the menu; a control type chosen and auto-fire
// switched off in the settings; a battle started, the guns fired by holding a
// finger on the screen, the match lost and its credits paid; a reload that
// finds the settings and the credits kept; then the network cut and a reload
// that starts the game from the service worker's copy; a new build served,
// which the game is when next opened. On the way: the page
// pauses while hidden, nothing is downloaded twice, and a failed download says
// so on the loading screen. Screenshots go to the folder given; each must show
// a picture, not one flat colour.
// The site folder is changed on the way: give it a copy.
//   node e2e.js SITE_COPY SHOT_FOLDER
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const b = require('./browser');

const [site, shots] = process.argv.slice(2);

// Points on the 1280x720 screen, as the start screen and the menu lay them out.
const TAP_TO_START = [640, 300];
const CONTROL_TILT = [640, 420];
const MENU_SETTINGS = [258, 452];
const SETTINGS_AUTO_FIRE = [380, 390];
const SETTINGS_BACK = [722, 170];
const SETTINGS_COMFORT = [486, 170];
const COMFORT_BATTERY_SAVER = [786, 530];
const COMFORT_BACK = [722, 170];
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

// Before the page's scripts: the program's arguments; a record of every sound
// the page starts (emscripten's OpenAL plays each through a Web Audio buffer
// source), so the test can hear the guns; and a count of animation frames
// with and without WebGL drawing.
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
    window.animationFrames = { drawn: 0, undrawn: 0 };
    let drew = false;
    for (const name of ['clear', 'drawArrays', 'drawElements', 'drawElementsInstanced', 'blitFramebuffer']) {
      const draw = WebGL2RenderingContext.prototype[name];
      WebGL2RenderingContext.prototype[name] = function(...a) { drew = true; return draw.apply(this, a); };
    }
    const count = () => {
      window.animationFrames[drew ? 'drawn' : 'undrawn']++;
      drew = false;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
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

// With the battery saver's lower frame rate, the frames the game leaves
// undrawn make no WebGL call at all, so the browser keeps the last picture up
// and composites nothing new: the web's way of not presenting a frame.
async function checkUndrawnFramesDrawNothing(page) {
  const countFrames = async () => {
    await page.evaluate(() => { window.animationFrames = { drawn: 0, undrawn: 0, since: performance.now() }; });
    await b.waitFrames(page, 120);
    return page.evaluate(() => ({ ...window.animationFrames, seconds: (performance.now() - window.animationFrames.since) / 1000 }));
  };
  await tap(page, SETTINGS_COMFORT);
  await b.waitFrames(page, 30);
  const full = await countFrames();
  await tap(page, COMFORT_BATTERY_SAVER);
  await waitForStored(page, 'BATTERY_SAVER', 1);
  const saver = await countFrames();
  await tap(page, COMFORT_BATTERY_SAVER);
  await waitForStored(page, 'BATTERY_SAVER', 0);
  await tap(page, COMFORT_BACK);
  await b.waitFrames(page, 30);
  // A slow machine may offer no more than 30 animation frames a second, all
  // of them drawn; what must never be is more drawing than the cap allows.
  const drawnPerSecond = saver.drawn / saver.seconds;
  if (full.undrawn > 2 || drawnPerSecond > 33)
    throw new Error(`frames without drawing: ${JSON.stringify(full)} at full rate, ${JSON.stringify(saver)} with the battery saver`);
  console.log(`e2e: battery saver: ${Math.round(drawnPerSecond)} drawn frames a second, ` +
              `${saver.undrawn} of ${saver.drawn + saver.undrawn} animation frames drew nothing`);
}

async function playToCredits(page, log) {
  await tap(page, CONTROL_TILT);
  await waitForStored(page, 'CONTROL_TYPE', 1);
  await b.waitFrames(page, FRAMES.settle);
  await shoot(page, 'menu.png');
  await checkPauseWhenHidden(page);

  await tap(page, MENU_SETTINGS);
  await b.waitFrames(page, 30);
  await checkUndrawnFramesDrawNothing(page);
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

// A new build (one page changed) is fetched in the background while the old
// one plays: only what changed comes over the network. Opened again, the game
// is the new build, and the old cache is gone.
async function checkNewBuildTakesOver(context, page, server) {
  fs.appendFileSync(path.join(site, 'privacy', 'index.html'), '\n<!-- the next build -->\n');
  execFileSync('python3', [path.join(b.ROOT, 'scripts', 'web_finish_site.py'), site, path.join(b.ROOT, 'build')]);
  const before = server.requests.length;
  await page.reload();
  await b.waitForFirstFrame(page);
  const newWorkerWaits = () => page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration()).waiting);
  const limit = (await b.gameFrame(page)) + FRAMES.menu;
  while (!(await newWorkerWaits()) && (await b.gameFrame(page)) < limit) await b.waitFrames(page, 10);
  if (!(await newWorkerWaits())) throw new Error('the new build never installed');
  const fetched = server.requests.slice(before).filter((r) => r.status === 200).map((r) => r.path);
  if (!fetched.includes('/privacy/index.html') || fetched.includes('/game.data'))
    throw new Error('the new build fetched ' + fetched.join(', '));

  // The player closes the game and opens it again: the new build starts.
  await page.close();
  const reopened = await context.newPage();
  await reopened.goto(server.url);
  let state = null;
  for (let tries = 0; tries < 600 && !(state && state.ready); ++tries) {
    state = await reopened.evaluate(async () => ({
      ready: typeof Module !== 'undefined' && Module.firstFrameMs > 0 && !!navigator.serviceWorker.controller,
      newPage: (await (await fetch('privacy/index.html')).text()).includes('the next build'),
      caches: (await caches.keys()).filter((k) => k.startsWith('velmora-')).length,
    })).catch(() => null);  // the page went away mid-look: it is loading again
    await reopened.waitForTimeout(100);
  }
  if (!state || !state.ready || !state.newPage || state.caches !== 1)
    throw new Error('after the new build took over: ' + JSON.stringify(state));
  console.log('e2e: a new build installed in the background (' + fetched.join(', ') + ') and took over when the game was opened again');
}

function get(url, rawPath, headers = {}) {
  return new Promise((done, fail) => {
    const { hostname, port } = new URL(url);
    http.get({ hostname, port, path: rawPath, headers }, (res) => {
      res.resume();
      res.on('end', () => done(res));
    }).on('error', fail);
  });
}

// What browsers are strict about, and what must never be served.
async function checkServer(url) {
  const wasm = await get(url, '/game.wasm', { 'Accept-Encoding': 'gzip, br' });
  const plain = await get(url, '/game.wasm');
  const cases = [
    ['wasm type', wasm.headers['content-type'], 'application/wasm'],
    ['wasm gzipped', wasm.headers['content-encoding'], 'gzip'],
    ['no gzip unasked', plain.headers['content-encoding'], undefined],
    ['manifest type', (await get(url, '/manifest.webmanifest')).headers['content-type'], 'application/manifest+json'],
  ];
  for (const rawPath of ['/../serve.py', '/%2e%2e/serve.py', '/game.wasm.gz', '/icons/', '/privacy/../../e2e/e2e.js'])
    cases.push([rawPath, (await get(url, rawPath)).statusCode, 404]);
  const wrong = cases.filter(([, got, wanted]) => got !== wanted);
  if (wrong.length) throw new Error('the server: ' + wrong.map(([what, got, wanted]) => `${what}: ${got}, not ${wanted}`).join('; '));
  console.log('e2e: server: types, gzip and refusals as they should be');
}

// The page's manifest installs it full screen in landscape, with icons that
// decode at the sizes it gives (192, 512 and a maskable 512).
async function checkManifest(page) {
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const m = await (await fetch(link.href)).json();
    for (const icon of m.icons) {
      const img = new Image();
      img.src = new URL(icon.src, link.href).href;
      await img.decode();
      icon.decoded = img.naturalWidth + 'x' + img.naturalHeight;
    }
    return m;
  });
  const purposes = manifest.icons.map((i) => `${i.decoded} ${i.purpose}`).sort().join(', ');
  const wanted = '192x192 any, 512x512 any, 512x512 maskable';
  if (manifest.display !== 'fullscreen' || manifest.orientation !== 'landscape' || purposes !== wanted ||
      manifest.icons.some((i) => i.decoded !== i.sizes))
    throw new Error('the manifest reads ' + JSON.stringify(manifest));
  console.log('e2e: manifest: ' + purposes);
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
    await checkServer(server.url);
    server.requests.length = 0;  // the first visit starts here
    const context = await browser.newContext({ viewport: b.VIEWPORT, hasTouch: true });
    const page = await context.newPage();
    const log = b.collectLog(page);
    await instrument(page);
    await page.goto(server.url);
    await b.waitForFirstFrame(page);
    await b.waitFrames(page, FRAMES.settle);
    await shoot(page, 'start.png');
    await checkManifest(page);

    await b.waitForStartPrompt(page);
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
    await checkNewBuildTakesOver(context, page, server);

    await checkFailedDownload(browser, server.url);
    const errors = log.filter((l) => l.startsWith('page error'));
    if (errors.length) throw new Error(errors.join('\n'));
  } finally {
    await browser.close();
    server.stop();
  }
}

main().then(() => console.log('e2e: passed'), (e) => { console.error('e2e: FAILED: ' + e.message); process.exit(1); });
