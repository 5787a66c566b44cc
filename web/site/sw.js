// Offline play: every file of the build is cached on the first visit and served from the cache
// after that. The cache is named after the build's digest, so a new build (a new sw.js) caches its
// own files and drops the old ones. Paths are relative: the site works from any folder of a host.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'harbor-run-' + BUILD;

self.addEventListener('install', (event) => {
  // The same build installed again (registered at another address) keeps the files it has: the
  // cache is named after the digest of them all, so what it holds is this build's.
  event.waitUntil(caches.open(CACHE).then((c) => c.keys().then((held) => {
    const have = new Set(held.map((r) => r.url));
    return c.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })).filter((r) => !have.has(r.url)));
  })).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('harbor-run-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page itself answers every address of the game (?scenario= and the like).
  const key = req.mode === 'navigate' ? new URL('./', self.registration.scope).href : req;
  event.respondWith(caches.open(CACHE).then((c) => c.match(key, { ignoreSearch: req.mode === 'navigate' })
    .then((hit) => hit || fetch(req))));
});
