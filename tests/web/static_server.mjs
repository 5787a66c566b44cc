// A plain static file server for build/web/, as any static host would be: files by path, a MIME
// type by extension, no special headers but Cache-Control: no-cache on the service worker's script.
//   node tests/web/static_server.mjs DIR PORT [PREFIX [EXTRA]]
// PREFIX: serve under /PREFIX/; EXTRA: a second folder answering what DIR does not have (the tests'
// scenario files, beside the site without being part of it).
// Prints "serving http://127.0.0.1:PORT/PREFIX/" once it listens (PORT 0 picks a free port).
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';

const [dir, portText = '8080', prefixText = '', extra = ''] = process.argv.slice(2);
if (!dir) {
  console.error('usage: static_server.mjs DIR PORT [PREFIX]');
  process.exit(2);
}
const prefix = '/' + prefixText.replace(/^\/+|\/+$/g, '') + (prefixText ? '/' : '');
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8', '.css': 'text/css',
};
const root = normalize(dir);

const server = createServer((req, res) => {
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    res.writeHead(400).end('bad address');
    return;
  }
  if (!path.startsWith(prefix)) {
    res.writeHead(404).end('not found');
    return;
  }
  let file, st;
  for (const base of extra ? [root, normalize(extra)] : [root]) {
    const candidate = normalize(join(base, path.slice(prefix.length)));
    if (candidate !== base && !candidate.startsWith(base.endsWith(sep) ? base : base + sep)) {
      res.writeHead(403).end('outside the site');
      return;
    }
    try {
      st = statSync(candidate);
      file = candidate;
      if (st.isDirectory()) { file = join(candidate, 'index.html'); st = statSync(file); }
      break;
    } catch {
      file = undefined;
    }
  }
  if (!file) {
    res.writeHead(404).end('not found');
    return;
  }
  const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Content-Length': st.size };
  // The one header a host should send: the service worker's script is always checked with the host,
  // so that a new build is seen on the next visit (browsers do that for the worker itself, but a
  // cache between them and the host may not).
  if (file.endsWith(sep + 'sw.js')) headers['Cache-Control'] = 'no-cache';
  res.writeHead(200, headers);
  if (req.method === 'HEAD') { res.end(); return; }
  createReadStream(file).pipe(res);
});
server.listen(Number(portText), '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}${prefix}`);
});
