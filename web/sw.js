// The service worker: keeps every file of one build in a cache of its own, so
// that a page it controls starts and plays with no network at all.
//
// The site finishing step (scripts/web_finish_site.py) writes the build's file
// list into BUILD below, each file with the SHA-256 of its content, and names
// the cache after a hash of that list: a changed file is a new cache, and a
// byte-identical build is the same one. A file is cached only once its content
// is checked against the list, so a half-copied build is never kept.
//
// Nothing is downloaded twice:
// - First visit: the page waits for this worker before it loads the game
//   (index.html), and the worker keeps a copy of each file as it passes to the
//   page, so the page's own progress bar shows the one download. After the
//   first frame the page asks for the rest ("complete"): whatever the game has
//   not fetched yet, fetched once, in the background.
// - A new build: its worker installs in the background while the old one
//   serves the running game, taking unchanged files from the old cache and
//   only the changed ones from the network. It waits: the next time the page
//   opens it asks this worker to take over before the game starts, and at the
//   latest it takes over once no page of the old build is open (no reload
//   mid-game).
'use strict';

const BUILD = {"version": "unbuilt", "files": {}};  // written by the site finishing step

const CACHE_PREFIX = 'velmora-';
const CACHE_NAME = CACHE_PREFIX + BUILD.version;
const HASH_HEADER = 'X-Velmora-Sha256';
// Copies being kept as they pass to the page, by file: "complete" waits for
// them rather than fetching the same file a second time.
const keeping = new Map();

function fileUrl(file) { return new URL(file, self.registration.scope).href; }

// The listed file a request names ("index.html" for the folder), or null.
function listedFile(requestUrl) {
  const url = new URL(requestUrl);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  let file = url.pathname.slice(scope.pathname.length);
  if (file === '' || file.endsWith('/')) file += 'index.html';
  return Object.prototype.hasOwnProperty.call(BUILD.files, file) ? file : null;
}

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Caches a response's body if it is the listed content; true when it was.
async function keep(cache, file, response) {
  if (!response || !response.ok) return false;
  const body = await response.arrayBuffer();
  if ((await sha256(body)) !== BUILD.files[file]) return false;
  const headers = new Headers(response.headers);
  headers.set(HASH_HEADER, BUILD.files[file]);
  // Stored decoded: the old encoding and length no longer apply.
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  await cache.put(fileUrl(file), new Response(body, { status: 200, statusText: 'OK', headers }));
  return true;
}

async function hasCurrent(cache, file) {
  const kept = await cache.match(fileUrl(file));
  return !!kept && kept.headers.get(HASH_HEADER) === BUILD.files[file];
}

async function earlierCaches() {
  return (await caches.keys()).filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME);
}

async function fromEarlierBuild(names, file) {
  for (const name of names) {
    const old = await (await caches.open(name)).match(fileUrl(file));
    if (old && old.headers.get(HASH_HEADER) === BUILD.files[file]) return old;
  }
  return null;
}

// Fetches every listed file the cache lacks; returns how many are still missing.
async function fetchMissing(cache) {
  let missing = 0;
  for (const file of Object.keys(BUILD.files)) {
    if (keeping.has(file)) await keeping.get(file);
    if (await hasCurrent(cache, file)) continue;
    const response = await fetch(fileUrl(file), { cache: 'no-cache' }).catch(() => null);
    if (!(await keep(cache, file, response))) ++missing;
  }
  return missing;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE_NAME);
    const earlier = await earlierCaches();
    // First visit: nothing to wait for; the files are kept as the page fetches them.
    if (earlier.length === 0) return self.skipWaiting();
    for (const file of Object.keys(BUILD.files)) {
      if (await hasCurrent(cache, file)) continue;
      const old = await fromEarlierBuild(earlier, file);
      if (old) await cache.put(fileUrl(file), old);
    }
    // An update installs whole or not at all: the worker before goes on serving its build.
    if ((await fetchMissing(cache)) > 0) throw new Error('the served files are not the ones this build lists');
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await earlierCaches()) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') {
    // The page asks a waiting worker to take over while it is still loading.
    self.skipWaiting();
  } else if (event.data === 'complete') {
    event.waitUntil((async () => {
      const missing = await fetchMissing(await caches.open(CACHE_NAME));
      event.source.postMessage({ cached: missing === 0, missing });
    })());
  }
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const file = listedFile(event.request.url);
  if (!file) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE_NAME);
    const cached = await cache.match(fileUrl(file));
    if (cached) return cached;
    const response = await fetch(event.request);
    // The page reads the response as it streams in; a copy goes to the cache.
    if (response.ok && !keeping.has(file)) {
      const kept = keep(cache, file, response.clone()).catch(() => false).finally(() => keeping.delete(file));
      keeping.set(file, kept);
      event.waitUntil(kept);
    }
    return response;
  })());
});
