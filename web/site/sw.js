// Offline play: every file of the build is cached on the first visit and served from the cache
// after that. The cache is named after the build's digest, so a new build (a new sw.js) caches its
// own files and drops the old ones. Paths are relative: the site works from any folder of a host.
// The page registers the worker once the game runs, when it has every file in the browser's HTTP
// cache: the worker takes them from there, never downloading the build a second time. Each file is
// checked against its SHA-256 of this build, so an older copy in the HTTP cache (a host that was
// redeployed) is fetched again from the host instead of being cached under this build's name.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;  // [path, sha256 hex]
const CACHE = 'harbor-run-' + BUILD;

async function digestOf(response) {
  const hash = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return [...new Uint8Array(hash)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

async function take(cache, file, sha) {
  for (const mode of ['force-cache', 'reload']) {
    const response = await fetch(new Request(file, { cache: mode }));
    if (response.ok && await digestOf(response) === sha) return cache.put(file, response);
  }
  throw new Error(`${file} is not this build's (the host is between two builds)`);
}

self.addEventListener('install', (event) => {
  // The same build installed again (registered at another address) keeps the files it has: the
  // cache is named after the digest of them all, so what it holds is this build's.
  event.waitUntil(caches.open(CACHE).then((c) => c.keys().then((held) => {
    const have = new Set(held.map((r) => r.url));
    const missing = FILES.filter(([f]) => !have.has(new URL(f, self.registration.scope).href));
    return Promise.all(missing.map(([f, sha]) => take(c, f, sha)));
  })).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('harbor-run-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Opened once for the worker's life: a visit asks it for every file of the build at once.
let opened = null;
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page itself answers every address of the game (?scenario= and the like).
  const key = req.mode === 'navigate' ? new URL('./', self.registration.scope).href : req;
  opened = opened || caches.open(CACHE);
  event.respondWith(opened.then((c) => c.match(key, { ignoreSearch: req.mode === 'navigate' })
    .then((hit) => hit || fetch(req))));
});
