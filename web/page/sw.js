// pick6's service worker: the page's files kept on the first visit, so that
// the page loads and plays with no network. The cache's name carries the
// version and a digest of the files (web/service_worker.cmake): changed
// files make a new worker, which keeps them afresh and drops the old cache.
'use strict';

const kCache = '@PICK6_CACHE@';
const kFiles = [
@PICK6_FILES@];

// Every file from the server itself, not from the browser's HTTP cache,
// which might hold an older one.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll(kFiles.map(
                                (name) => new Request(new URL(name, self.registration.scope), {cache: 'reload'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name.startsWith('pick6-') && name !== kCache)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// The page's own files from the cache, the folder's address as its
// index.html and whatever query it has (?TZ=) as the same file; anything
// else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const key = url.pathname.endsWith('/') ? new URL('index.html', url).href : request;
  event.respondWith(caches.open(kCache)
                        .then((cache) => cache.match(key, {ignoreSearch: true}))
                        .then((found) => found || fetch(request)));
});
