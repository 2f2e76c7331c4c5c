// Keeps the page's files so a page loaded once reloads without a network.
// The cache's name carries the build's version: a new build's files replace
// the old ones (the old cache is deleted once the new one is in use).
"use strict";

const kVersion = "@LUMAVORN_PAGE_VERSION@";
const kCache = `lumavorn-${kVersion}`;
// Every file of the page (its script's modules too), written in by scripts/build-web.
const kFiles = ["./", ..."@LUMAVORN_PAGE_FILES@".split(" ")];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("lumavorn-") && name !== kCache)
                                        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The network first (a new build shows at once), the cache when it fails.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(request);
      if (response.ok) cache.put(request, response.clone());
      return response;
    } catch (error) {
      const cached = await cache.match(request, { ignoreSearch: true });
      if (cached) return cached;
      throw error;
    }
  })());
});
