// The site as a phone on a mobile network gets it: a first visit from an empty browser and a repeat
// visit of the same browser, to the game's first frame, and the bytes that crossed the link per file.
//   node --experimental-websocket bench/web_phone.mjs [--runs N] [SITE...]     (default build/web)
// Several sites (a baseline copy of an older build/web, then the current one) are measured in one
// run, their loads alternating, so that both see the same load on a shared machine.
//
// The link: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip, paced here at the server for every
// TCP connection (DevTools' own throttling does not cover a service worker's fetches). The host
// compresses with gzip as static hosts do (a precompressed FILE.gz beside the file is sent as it is,
// as hosts that look for one do; otherwise gzip level 6 on the fly; images as they are). The phone:
// a 390x844 viewport at three device pixels per point, the CPU slowed four times (DevTools).
// Each run is a new browser with an empty profile; the repeat visit is a new navigation of the same
// browser once the first visit's traffic has settled. Medians of the runs.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { launchChromium } from '../tests/web/chromium.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const link = { downBytesPerS: 1.6e6 / 8, upBytesPerS: 750e3 / 8, rttMs: 150 };
const phone = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };
const cpuSlowdown = 4;

const args = process.argv.slice(2);
let runs = 3;
const sites = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else sites.push(resolve(args[i]));
}
if (!sites.length) sites.push(join(root, 'build/web'));
for (const s of sites) if (!existsSync(join(s, 'index.html'))) { console.error(`web_phone: no site in ${s}`); process.exit(2); }

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.data': 'application/octet-stream', '.txt': 'text/plain',
  '.css': 'text/css',
};

// ---- the host over the link: files by path, gzip where a static host compresses -------------------
// The link is paced here, per TCP connection: a new connection pays the handshake's round trip, a
// request travels up at the up rate and half a round trip, and the answer's bytes leave no faster
// than the down rate, half a round trip from the phone. Answers on one connection follow each other
// as HTTP/1.1 has them. Bytes on the wire: the status line, the headers and the body as sent.
const bodies = new Map();  // file -> {raw, gzip}
function bodyOf(file) {
  if (!bodies.has(file)) {
    const raw = readFileSync(file);
    bodies.set(file, { raw, gzip: existsSync(file + '.gz') ? readFileSync(file + '.gz') : gzipSync(raw, { level: 6 }) });
  }
  return bodies.get(file);
}
function host(dir, traffic) {
  const base = normalize(dir);
  return createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = normalize(join(base, path));
    if (!file.startsWith(base + sep) && file !== base) { res.writeHead(403).end(); return; }
    try { if (statSync(file).isDirectory()) file = join(file, 'index.html'); statSync(file); } catch { res.writeHead(404).end(); return; }
    const name = file.slice(base.length + 1);
    const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream' };
    if (name === 'sw.js') headers['Cache-Control'] = 'no-cache';
    const gzip = extname(file) !== '.png' && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const body = gzip ? bodyOf(file).gzip : bodyOf(file).raw;
    if (gzip) { headers['Content-Encoding'] = 'gzip'; headers.Vary = 'Accept-Encoding'; }
    headers['Content-Length'] = body.length;
    let head = `HTTP/1.1 200 OK\r\n`.length + 2;
    for (const [k, v] of Object.entries(headers)) head += k.length + String(v).length + 4;
    head += 80;  // Date, Connection, Keep-Alive
    traffic.push({ name, bytes: head + body.length });

    const sock = req.socket;
    const now = Date.now();
    if (sock.paceFree === undefined) sock.paceFree = now + link.rttMs;  // the handshake
    let requestBytes = req.method.length + req.url.length + 12;
    for (let i = 0; i < req.rawHeaders.length; i += 2) requestBytes += req.rawHeaders[i].length + req.rawHeaders[i + 1].length + 4;
    // The request reaches the host; the answer's first byte reaches the phone half a trip later.
    const arrives = Math.max(now, sock.paceFree) + (requestBytes / link.upBytesPerS) * 1000 + link.rttMs / 2;
    let sent = arrives;
    const pieces = [];
    for (let off = 0; off < Math.max(body.length, 1); off += 16384) {
      const piece = body.subarray(off, off + 16384);
      sent += ((off === 0 ? head : 0) + piece.length) / link.downBytesPerS * 1000;
      pieces.push({ at: sent + link.rttMs / 2, piece });
    }
    sock.paceFree = sent;
    res.writeHead(200, headers);
    const deliver = (i) => {
      if (res.destroyed) return;
      if (i === pieces.length) { res.end(); return; }
      res.write(pieces[i].piece);
      setTimeout(() => deliver(i + 1), Math.max(0, pieces[i + 1] ? pieces[i + 1].at - Date.now() : 0));
    };
    setTimeout(() => deliver(0), Math.max(0, pieces[0].at - Date.now()));
  });
}

const listen = (server) => new Promise((r) => server.listen(0, '127.0.0.1', () => r(server.address().port)));

// ---- one run: a first visit and a repeat visit of one site -----------------------------------------
async function settle(traffic, quietMs = 3000, limitMs = 90000) {
  const start = Date.now();
  let seen = traffic.length, since = Date.now();
  while (Date.now() - start < limitMs) {
    await sleep(250);
    if (traffic.length !== seen) { seen = traffic.length; since = Date.now(); }
    if (Date.now() - since >= quietMs) return;
  }
}

// A page slowed four times and busy drawing answers late: each look may take long.
async function evaluate(page, expression) {
  const r = await page.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, 180000);
  if (r.exceptionDetails) throw new Error(`page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
  return r.result.value;
}
async function until(page, expression, what, timeoutMs = 180000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let v;
    try { v = await evaluate(page, expression); } catch (e) { if (!/navigated|destroyed|Cannot find context/.test(e.message)) throw e; }
    if (v) return v;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

async function visit(page, url) {
  await page.send('Page.navigate', { url });
  await until(page, "window.harbor && harbor.state !== 'loading'", 'the first frame');
  const state = await evaluate(page, 'harbor.state');
  if (state !== 'running') throw new Error(`the page says ${JSON.stringify(await evaluate(page, 'harbor.error'))}`);
  return evaluate(page, 'harbor.firstFrameAt');
}
// When each large file was in (ms from the navigation), for the timeline.
// The page's own marks (web/site/boot.js) too.
const timeline = (page) => evaluate(page, `Object.fromEntries(performance.getEntriesByType('resource')
  .filter((e) => /harbor-run\\.(wasm|data|js)$/.test(e.name)).map((e) => [e.name.split('/').pop(), Math.round(e.responseEnd)])
  .concat(performance.getEntriesByType('mark').map((m) => [m.name.replace('harbor: ', ''), Math.round(m.startTime)])))`);

async function run(dir) {
  const traffic = [];
  const http = host(dir, traffic);
  // The host keeps a connection as long as the browser does: the link's pacing is not idleness.
  http.keepAliveTimeout = 120000;
  const url = `http://127.0.0.1:${await listen(http)}/`;
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.send('Page.enable');
    await page.send('Emulation.setDeviceMetricsOverride', phone);
    await page.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
    const first = await visit(page, url);
    const firstTimeline = await timeline(page);
    // The first visit's traffic includes what the service worker fetches after the first frame.
    await until(page, "navigator.serviceWorker.ready.then(() => caches.keys()).then((k) => k.some((n) => n.startsWith('harbor-run-')))" +
      ".then((has) => has && navigator.serviceWorker.controller !== null)", 'the service worker to cache the build');
    await settle(traffic);
    const firstTraffic = traffic.splice(0);
    const repeat = await visit(page, url);
    const repeatTimeline = await timeline(page);
    await settle(traffic, 2000);
    return { first, repeat, firstTraffic, repeatTraffic: traffic.splice(0), firstTimeline, repeatTimeline };
  } finally {
    await browser.close();
    http.close();
  }
}

// ---- the site's own size: every file gzip'd as the host sends it -----------------------------------
function compressedSize(dir) {
  const files = JSON.parse(/const FILES = (\[.*\]);/.exec(readFileSync(join(dir, 'sw.js'), 'utf8'))[1])
    .map((f) => (Array.isArray(f) ? f[0] : f)).map((f) => (f === './' ? 'index.html' : f)).concat('sw.js');
  let total = 0;
  for (const f of files) {
    const raw = readFileSync(join(dir, f));
    total += extname(f) === '.png' ? raw.length
      : existsSync(join(dir, f + '.gz')) ? statSync(join(dir, f + '.gz')).size : gzipSync(raw, { level: 6 }).length;
  }
  return total;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const perFile = (list) => { const m = new Map(); for (const t of list) m.set(t.name, (m.get(t.name) || 0) + t.bytes); return m; };
const results = new Map(sites.map((s) => [s, []]));
for (let i = 0; i < runs; i++) {
  for (const s of sites) {
    const r = await run(s);
    results.get(s).push(r);
    const sum = (l) => l.reduce((a, t) => a + t.bytes, 0);
    console.log(`${s} run ${i + 1}: first visit ${(r.first / 1000).toFixed(2)} s, ${(sum(r.firstTraffic) / 1e6).toFixed(3)} MB; ` +
      `repeat visit ${(r.repeat / 1000).toFixed(2)} s, ${(sum(r.repeatTraffic) / 1e6).toFixed(3)} MB; ` +
      `files in at (ms) ${JSON.stringify(r.firstTimeline)}, repeat ${JSON.stringify(r.repeatTimeline)}`);
  }
}
const mb = (b) => (b / 1e6).toFixed(3) + ' MB';
for (const s of sites) {
  const rs = results.get(s);
  const size = compressedSize(s);
  const firstBytes = median(rs.map((r) => r.firstTraffic.reduce((a, t) => a + t.bytes, 0)));
  console.log(`\n${s}`);
  console.log(`  site, compressed as sent: ${mb(size)}`);
  console.log(`  first visit: first frame ${(median(rs.map((r) => r.first)) / 1000).toFixed(2)} s (median of ${rs.length}), ` +
    `${mb(firstBytes)} on the wire = ${(firstBytes / size).toFixed(2)} x the site`);
  console.log(`  repeat visit: first frame ${(median(rs.map((r) => r.repeat)) / 1000).toFixed(2)} s, ` +
    `${mb(median(rs.map((r) => r.repeatTraffic.reduce((a, t) => a + t.bytes, 0))))} on the wire`);
  for (const [label, key] of [['first visit', 'firstTraffic'], ['repeat visit', 'repeatTraffic']]) {
    const names = new Set(rs.flatMap((r) => r[key].map((t) => t.name)));
    const rows = [...names].sort().map((n) => {
      const counts = rs.map((r) => r[key].filter((t) => t.name === n).length);
      return `    ${n.padEnd(24)} ${mb(median(rs.map((r) => perFile(r[key]).get(n) || 0))).padStart(10)}  (${median(counts)} x)`;
    });
    console.log(`  bytes per file, ${label} (median; times fetched):`);
    console.log(rows.length ? rows.join('\n') : '    none');
  }
}
process.exit(0);
