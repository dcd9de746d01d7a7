// The page's service worker: it keeps every file of one build in a cache of that build's own, so
// that after one visit the whole game plays with no connection. A newer build on the server is
// noticed at the next visit: its page comes from the server, its files are asked for by their own
// hashes (so no cache can give it an older build's), this worker's successor keeps them, and the
// caches of older builds are removed once it takes over.
"use strict";

const CACHE = "count-" + BUILD;
// Where the page keeps what it fetched itself before a worker ran, for the worker to take.
const INCOMING = "count-incoming";
// The page asks for the .gz copies where the browser can unpack them.
const UNPACKS = typeof DecompressionStream === "function";

// The address the page asks for a file by, and the content hashes of what it may get there: a
// .gz copy as it is, or unpacked by a server that sends it as compressed.
function wanted([name, version, hash, gzHash]) {
    if (UNPACKS && gzHash)
        return { url: name + ".gz?v=" + gzHash, hashes: [gzHash, hash] };
    return { url: version ? name + "?v=" + version : name, hashes: [hash] };
}

async function hashOf(response) {
    const digest = await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer());
    return Array.from(new Uint8Array(digest).slice(0, 8),
                      (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// The file as this build has it: one already kept (by the page, or by an older build when it is
// versioned, hence the same), else fetched anew; checked against its hash either way.
async function keep(cache, file) {
    const { url, hashes } = wanted(file);
    if (await cache.match(url))
        return;
    const versioned = url.includes("?v=");
    const kept = versioned ? await caches.match(url) : undefined;
    if (kept && kept.ok && hashes.includes(await hashOf(kept))) {
        await cache.put(url, kept);
        return;
    }
    const fetched = await fetch(url, { cache: "no-cache" });
    if (!fetched.ok)
        throw new Error(url + ": " + fetched.status);
    if (!hashes.includes(await hashOf(fetched)))
        throw new Error(url + " is not the file of this build");
    await cache.put(url, fetched);
}

// A few files at a time; a build with any file missing is not installed, and the one before
// stays.
self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        const queue = FILES.slice();
        const worker = async () => {
            while (queue.length)
                await keep(cache, queue.shift());
        };
        await Promise.all([worker(), worker(), worker()]);
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name !== CACHE && name.startsWith("count-"))
                await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

const scope = new URL(self.registration.scope);

async function answer(request) {
    const url = new URL(request.url);
    // The page itself from the server, so that a newer build shows at once; this build's when
    // there is no connection.
    if (request.mode === "navigate") {
        try {
            return await fetch(request);
        } catch (error) {
            const cache = await caches.open(CACHE);
            const page = await cache.match("index.html");
            if (page)
                return page;
            throw error;
        }
    }
    const path = url.pathname.slice(scope.pathname.length) + url.search;
    const cache = await caches.open(CACHE);
    const kept = await cache.match(path) ||
                 (url.search.startsWith("?v=") ? await caches.match(path) : undefined);
    return kept || fetch(request);
}

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || !request.url.startsWith(scope.href))
        return;
    event.respondWith(answer(request));
});
