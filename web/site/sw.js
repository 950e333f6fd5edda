// Keeps the site for offline use: every file is asked of the network first
// (so a new build is seen at once) and kept; without a network the kept
// copy answers. Only the site's own folder is ever asked for. The site's
// files and the disk's are listed by the build (site.json, disk.json).
const CACHE = 'tr5-site';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const list = async (name) => (await fetch(name, { cache: 'no-store' })).json();
    const [files, disk] = await Promise.all([list('site.json'), list('disk.json')]);
    await cache.addAll(['./', 'site.json', 'disk.json', ...files, ...disk.map((name) => 'disk/' + encodeURIComponent(name))]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (e) {
      // The page's address may carry a query (test mode): the page is the same file.
      const kept = await cache.match(request) || await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw e;
    }
  })());
});
