// The page's service worker: after one visit the page, the program and the bundled bank load
// from this browser's cache, with the network or without it. Each build has a cache of its own
// (BUILD, FILES and FIRST are written by the build): a new build is fetched beside the old one
// and takes over, whole, at the next visit; the old cache is then dropped. A file fetched later
// (the bank tool's module, the first time a file of questions comes) is kept only when it is
// this build's own, so that a page never runs on two builds.
'use strict';

const BUILD = 'unbuilt';
// Each file of the build and its SHA-256; FIRST: those a visit needs, kept at once.
const FILES = {};
const FIRST = [];
const CACHE = `myolex-${BUILD}`;

const own = (url) => url.origin === self.location.origin;
// The file of the build a URL names ('' for the folder's page), or null.
function fileOf(url) {
  const scope = new URL(self.registration.scope);
  if (!own(url) || !url.pathname.startsWith(scope.pathname)) return null;
  const name = decodeURIComponent(url.pathname.slice(scope.pathname.length)) || 'index.html';
  return Object.hasOwn(FILES, name) ? name : null;
}

// Each file of a visit kept as this build's: taken from the browser's own cache where it has
// this build's copy (the visit just fetched it), else from the site. A file the site no longer
// has in this build's bytes fails the install: the next visit tries the build on the site then.
self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      await Promise.all(
        FIRST.map(async (name) => {
          for (const mode of ['default', 'reload']) {
            const response = await fetch(new Request(name, {cache: mode}));
            if (response.ok && (await digest(response)) === FILES[name]) return cache.put(name, response);
          }
          throw new Error(`${name} on the site is not of build ${BUILD}`);
        }),
      );
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const key of await caches.keys()) {
        if (key.startsWith('myolex-') && key !== CACHE) await caches.delete(key);
      }
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

async function digest(response) {
  const bytes = await response.clone().arrayBuffer();
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...hash].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// A visit while a new build waits, from the only window of the page: the new build takes over
// (waited for, at most 5 s) and the visit starts again on it.
async function handOver() {
  const waiting = self.registration.waiting;
  const windows = await self.clients.matchAll({type: 'window'});
  if (!waiting || windows.length > 1) return null;
  const active = new Promise((resolve) => {
    if (waiting.state === 'activated') resolve();
    waiting.addEventListener('statechange', () => {
      if (waiting.state === 'activated') resolve();
    });
  });
  waiting.postMessage('take over');
  await Promise.race([active, new Promise((resolve) => setTimeout(resolve, 5000))]);
  return new Response('<!doctype html><meta http-equiv="refresh" content="0">', {
    headers: {'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store'},
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  const name = request.method === 'GET' ? fileOf(url) : null;
  if (name === null) return; // not this build's: the browser fetches it as usual
  event.respondWith(
    (async () => {
      if (request.mode === 'navigate') {
        const over = await handOver();
        if (over) return over;
      }
      const cache = await caches.open(CACHE);
      const kept = await cache.match(name);
      if (kept) return kept;
      const response = await fetch(request);
      if (!response.ok) return response;
      if ((await digest(response)) !== FILES[name]) {
        return new Response(`${name} on the site is of another build: reload the page.`, {
          status: 503,
          headers: {'Content-Type': 'text/plain; charset=utf-8'},
        });
      }
      await cache.put(name, response.clone());
      return response;
    })(),
  );
});
