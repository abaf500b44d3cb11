// What the browser test and the measuring script share: our server on a free
// local port, Debian's chromium (headless; no browser is downloaded), and ways
// to wait on the game itself (its frames and its log lines) rather than on the
// clock, so a slow machine only takes longer.
'use strict';
const { chromium } = require('playwright-core');
const { execFileSync, spawn } = require('child_process');
const path = require('path');

const ROOT = path.resolve(__dirname, '..', '..');
const VIEWPORT = { width: 1280, height: 720 };

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$0"', name]).toString().trim();
    } catch (e) { /* not this name */ }
  }
  throw new Error('no chromium on PATH (scripts/setup.sh --web installs it)');
}

// Serves the site with web/serve.py on a free port. Its request lines
// ("serve: GET /path 200 gzip bytes=N") are kept, to count what went over the wire.
function startServer(site) {
  const server = spawn('python3', [path.join(ROOT, 'web', 'serve.py'), site, '--port', '0'],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  const requests = [];
  let pending = '';
  server.stderr.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines) {
      const m = line.match(/^serve: (\S+) (\S+) (\d+) (\S+) bytes=(\d+)$/);
      if (m) requests.push({ path: m[2], status: +m[3], encoding: m[4], bytes: +m[5] });
      else if (line) console.log(line);
    }
  });
  return new Promise((resolve, reject) => {
    server.on('exit', (code) => reject(new Error('the server stopped (' + code + ')')));
    server.stdout.once('data', (chunk) => {
      const m = String(chunk).match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (!m) return reject(new Error('the server said: ' + chunk));
      resolve({ url: m[0], requests, stop: () => server.kill() });
    });
  });
}

// GPU compositing on SwiftShader, as a phone composites on its GPU. Without
// it headless Chromium composites in software and reads every WebGL frame
// back from the GPU ("GPU stall due to ReadPixels"), which is the test
// browser's cost, not the game's.
async function launchBrowser() {
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// Every console line of the page, in order; the game's log lines among them.
function collectLog(page) {
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  return log;
}

// The game's frame count (emscripten's main loop counts its animation frames).
function gameFrame(page) {
  return page.evaluate(() => (typeof Browser !== 'undefined' ? Browser.mainLoop.currentFrameNumber : 0));
}

async function waitFrames(page, count) {
  const target = (await gameFrame(page)) + count;
  await page.waitForFunction((t) => typeof Browser !== 'undefined' && Browser.mainLoop.currentFrameNumber >= t,
                             target, { polling: 'raf', timeout: 0 });
}

// Waits until a log line from `from` on contains `text`, for at most `frames` game frames.
async function waitForLog(page, log, text, frames, from = 0) {
  const limit = (await gameFrame(page)) + frames;
  for (;;) {
    const i = log.findIndex((l, n) => n >= from && l.includes(text));
    if (i >= 0) return i;
    if ((await gameFrame(page)) >= limit)
      throw new Error(`no "${text}" within ${frames} frames; the page said:\n` + log.slice(from).join('\n'));
    await waitFrames(page, 5);
  }
}

// The start screen takes a tap only once its panel has faded in, 1.25 s of
// game time after the first frame; 150 frames leave room for a frame rate
// above 60 (each frame then advances the clock by less).
const START_PROMPT_FRAMES = 150;
async function waitForStartPrompt(page) {
  await waitFrames(page, START_PROMPT_FRAMES);
}

// The page's loading screen is gone once the game has drawn its first frame.
async function waitForFirstFrame(page) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrameMs > 0, null,
                             { polling: 100, timeout: 120000 });
}

module.exports = { ROOT, VIEWPORT, startServer, launchBrowser, collectLog, gameFrame, waitFrames, waitForLog,
                   waitForFirstFrame, waitForStartPrompt };
