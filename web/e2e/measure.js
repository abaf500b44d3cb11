// Measures the browser build in headless Chromium at 1280x720 (not a test: it
// prints figures and fails only when the game does not run):
// - first_frame_ms: from navigation to the game's first drawn frame of the
//   start screen (the backend's Module.onFirstFrame), in a fresh profile over
//   a connection throttled to 20 Mbit/s with 40 ms latency (the DevTools
//   protocol's network emulation). The page is shown a browser with no service
//   workers: the worker's own fetches would bypass the page's throttling. A
//   real first visit adds the worker's start (its 3 KB script, one round trip).
// - fps: the game's frames per second over a fixed span of a battle.
// - bundle_mb, bundle_gz_mb: every file of the site, and what a browser that
//   accepts gzip downloads (the .gz copy where there is one).
// The last line reads "web: fps=<n> first_frame_ms=<n> bundle_mb=<n> bundle_gz_mb=<n>".
//   node measure.js SITE_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const b = require('./browser');

const site = process.argv[2];
const THROTTLE = { offline: false, latency: 40, downloadThroughput: 20e6 / 8, uploadThroughput: 20e6 / 8 };
const FPS_SPAN_MS = 8000;
const BATTLE_SETTLE_FRAMES = 600;  // past the intro's first shots, into the flight
const TAP_TO_START = [640, 300];
const CONTROL_JOYSTICK = [260, 420];
const MENU_START = [258, 210];

function bundleSizes(folder) {
  let raw = 0, packed = 0;
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) { walk(full); continue; }
      if (entry.name.endsWith('.gz')) continue;
      const size = fs.statSync(full).size;
      raw += size;
      packed += fs.existsSync(full + '.gz') ? fs.statSync(full + '.gz').size : size;
    }
  };
  walk(folder);
  return { raw, packed };
}

async function firstFrameThrottled(browser, url) {
  const context = await browser.newContext({ viewport: b.VIEWPORT, serviceWorkers: 'block' });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', THROTTLE);
  // The loading bar's width as it fills, to see that it follows the download.
  await page.addInitScript(() => {
    delete Navigator.prototype.serviceWorker;
    window.barWidths = [];
    const sample = () => {
      const fill = document.getElementById('fill');
      if (fill) window.barWidths.push(parseFloat(fill.style.width) || 0);
      if (!(window.Module && Module.firstFrameMs)) setTimeout(sample, 50);
    };
    setTimeout(sample, 0);
  });
  await page.goto(url);
  await b.waitForFirstFrame(page);
  const ms = await page.evaluate(() => Module.firstFrameMs);
  const widths = await page.evaluate(() => window.barWidths);
  const steps = new Set(widths.map((w) => Math.round(w / 10))).size;
  const full = widths.findIndex((w) => w >= 99.9);
  console.log(`web: loading bar: ${steps} tenths seen in ${widths.length} samples; full from sample ${full + 1}`);
  await context.close();
  return ms;
}

async function battleFps(browser, url) {
  const context = await browser.newContext({ viewport: b.VIEWPORT, hasTouch: true });
  const page = await context.newPage();
  const log = b.collectLog(page);
  await page.goto(url);
  await b.waitForFirstFrame(page);
  await b.waitForStartPrompt(page);
  await page.touchscreen.tap(...TAP_TO_START);
  await b.waitForLog(page, log, '[MusicPlayer]', 900);
  await b.waitFrames(page, 60);
  await page.touchscreen.tap(...CONTROL_JOYSTICK);
  await b.waitFrames(page, 60);
  const beforeBattle = log.length;
  await page.touchscreen.tap(...MENU_START);
  await b.waitForLog(page, log, '[Mission] introducing commander', 1800, beforeBattle);
  await b.waitFrames(page, BATTLE_SETTLE_FRAMES);
  const fps = await page.evaluate((span) => new Promise((done) => {
    const f0 = Browser.mainLoop.currentFrameNumber, t0 = performance.now();
    setTimeout(() => done((Browser.mainLoop.currentFrameNumber - f0) * 1000 / (performance.now() - t0)), span);
  }), FPS_SPAN_MS);
  const stalls = log.filter((l) => l.includes('GPU stall due to ReadPixels')).length;
  console.log(`web: battle: ${fps.toFixed(1)} frames per second over ${FPS_SPAN_MS / 1000} s; ReadPixels stalls logged: ${stalls}`);
  await context.close();
  return fps;
}

async function main() {
  const server = await b.startServer(site);
  const browser = await b.launchBrowser();
  try {
    const firstFrameMs = await firstFrameThrottled(browser, server.url);
    const fps = await battleFps(browser, server.url);
    const { raw, packed } = bundleSizes(site);
    console.log(`web: fps=${Math.round(fps)} first_frame_ms=${Math.round(firstFrameMs)} ` +
                `bundle_mb=${(raw / 1e6).toFixed(2)} bundle_gz_mb=${(packed / 1e6).toFixed(2)}`);
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((e) => { console.error('measure: FAILED: ' + e.message); process.exit(1); });
