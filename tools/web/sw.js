// The offline copy of one build of the page: its page, script, wasm, data and
// icons, in a cache named after the build (tools/web/make_site.py writes the
// version and the file list in). Every answer comes from this build's cache,
// so a page never runs half of one build and half of another: a new build's
// worker fills its own cache, waits until the player restarts (or takes over
// at once when no page of an older build is open), then drops every older one.
"use strict";
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "vantoro-" + VERSION;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Each file as this build served it, never an earlier copy from the HTTP cache.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: "reload" }); }));
  }).then(function () {
    if (!self.registration.active) return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith("vantoro-") && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("message", function (event) {
  if (event.data === "take over") self.skipWaiting();
  if (event.data === "version" && event.ports[0]) event.ports[0].postMessage(VERSION);
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page answers with its own copy whatever its address parameters (?script=, ?seed=).
  const navigation = request.mode === "navigate";
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(navigation ? "./" : request, { ignoreSearch: navigation }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
