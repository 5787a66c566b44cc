// Finishes the site after the link: copies the page's files next to the game's, draws the icon,
// writes the manifest, the service worker with the list of files, their digests and the build's, the
// page's build.js (the digest, the sizes its loading screen counts, the loading screen's texts from
// the language files), and a gzip and a brotli copy beside every file a host may send compressed.
//   node web/stamp_site.mjs SITE_SOURCES OUT [CONTENT] [--no-compressed]
// CONTENT is the repository's content/ by default; --no-compressed leaves the copies out (brotli's
// best takes the better part of a minute on the wasm: a test that stamps a copy of the site skips it).
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, deflateSync, gzipSync } from 'node:zlib';

const compressed = !process.argv.includes('--no-compressed');
const [src, out, contentArg] = process.argv.slice(2).filter((a) => a !== '--no-compressed');
const content = contentArg || join(dirname(fileURLToPath(import.meta.url)), '..', 'content');
for (const f of readdirSync(src)) if (f !== 'sw.js') copyFileSync(join(src, f), join(out, f));

// ---- the icon: the ship on the sea, drawn here so that no image file needs keeping in step -------
function crc32(buf) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < buf.length; n++) {
    c = (crc ^ buf[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function png(size, pixel) {
  const raw = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const [r, g, b, a] = pixel((x + 0.5) / size, (y + 0.5) / size);
      raw.set([r, g, b, a], y * (size * 4 + 1) + 1 + x * 4);
    }
  }
  const chunk = (type, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type), data]);
    const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(td));
    return Buffer.concat([len, td, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0); ihdr.writeUInt32BE(size, 4); ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}
const hex = (h) => [parseInt(h.slice(1, 3), 16), parseInt(h.slice(3, 5), 16), parseInt(h.slice(5, 7), 16), 255];
const mix = (a, b, t) => a.map((v, i) => Math.round(v + (b[i] - v) * t));
function icon(u, v) {
  // Sky to sea, a wave line, a red and white hull with a cabin, a yellow crate on deck.
  const wave = 0.62 + 0.025 * Math.sin(u * Math.PI * 4);
  let c = v < wave ? mix(hex('#7CC6F0'), hex('#CDEBFA'), v / wave) : mix(hex('#37B4D8'), hex('#1F7FB8'), (v - wave) / (1 - wave));
  const hullTop = 0.56, hullBottom = 0.68;
  const inset = (v - hullTop) / (hullBottom - hullTop) * 0.08;
  if (v > hullTop && v < hullBottom && u > 0.18 + inset && u < 0.84 - inset * 0.5) c = v < hullTop + 0.035 ? hex('#F5F5F0') : hex('#D8453B');
  if (v > 0.40 && v <= hullTop && u > 0.26 && u < 0.46) c = v < 0.44 ? hex('#2D4A7A') : hex('#F5F5F0');
  if (v > 0.45 && v <= hullTop && u > 0.55 && u < 0.72) c = hex('#F5B82E');
  if (Math.abs(v - wave) < 0.012 && (v > hullBottom || u < 0.16 || u > 0.86)) c = hex('#F4FBFF');
  return c;
}
for (const size of [192, 512]) writeFileSync(join(out, `icon-${size}.png`), png(size, icon));

writeFileSync(join(out, 'manifest.webmanifest'), JSON.stringify({
  name: 'Harbor Run', short_name: 'Harbor Run', start_url: './', scope: './', display: 'standalone',
  orientation: 'portrait', background_color: '#0A243F', theme_color: '#0A243F',
  icons: [{ src: 'icon-192.png', sizes: '192x192', type: 'image/png' },
          { src: 'icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any maskable' }],
}, null, 2) + '\n');

// ---- the loading screen's texts: the web.* keys of every language file, by its code ----------------
// A language file: comment lines (#), the header "name;code;number;font", then key=value lines.
const strings = {};
const langDir = join(content, 'Resources', 'Lang');
for (const f of existsSync(langDir) ? readdirSync(langDir).filter((n) => n.endsWith('.txt')).sort() : []) {
  const lines = readFileSync(join(langDir, f), 'utf8').split(/\r?\n/).filter((l) => l.trim() && !l.startsWith('#'));
  const code = lines.length ? lines[0].split(';')[1] : null;
  if (!code) continue;
  strings[code] = {};
  for (const l of lines.slice(1)) {
    const eq = l.indexOf('=');
    if (eq > 0 && l.startsWith('web.')) strings[code][l.slice(0, eq)] = l.slice(eq + 1);
  }
}
let language = 'system';
try {
  language = JSON.parse(readFileSync(join(content, 'Settings', 'OverridesInstaller.json'), 'utf8')).LanguageCode || 'system';
} catch { /* no override: the browser's language */ }

// ---- the service worker: every file but itself, and a digest of them all -------------------------
// What this script writes from the digest stays out of it, or stamping the same build twice would
// give two digests; so do the compressed copies, which are the same files again.
const stamped = ['sw.js', 'build.js', 'build.txt'];
const copy = (f) => f.endsWith('.gz') || f.endsWith('.br');
for (const f of readdirSync(out)) if (copy(f)) rmSync(join(out, f));
const files = readdirSync(out).filter((f) => !stamped.includes(f) && !f.startsWith('.')).sort();
const digest = createHash('sha256');
for (const f of files) digest.update(f).update(readFileSync(join(out, f)));
const build = digest.digest('hex').slice(0, 16);
// The page's own copy of the digest (window.harbor.build), cached with the files it names, and what
// its loading screen counts: the bytes of the two large downloads.
const sizes = {};
for (const f of ['harbor-run.wasm', 'harbor-run.data']) if (existsSync(join(out, f))) sizes[f] = statSync(join(out, f)).size;
writeFileSync(join(out, 'build.js'), `self.harborBuild = '${build}';\nself.harborSite = ${JSON.stringify({ sizes, strings, language })};\n`);
const sha = (f) => createHash('sha256').update(readFileSync(join(out, f === './' ? 'index.html' : f))).digest('hex');
const sw = readFileSync(join(src, 'sw.js'), 'utf8').replace('@BUILD@', build)
  .replace('@FILES@', JSON.stringify(['./', ...files, 'build.js'].map((f) => [f, sha(f)])));
writeFileSync(join(out, 'sw.js'), sw);
writeFileSync(join(out, 'build.txt'), build + '\n');

// ---- compressed copies for hosts that serve them (FILE.gz, FILE.br beside FILE) --------------------
// Images are compressed already; everything else is sent compressed by any host worth the name.
let packed = 0;
for (const f of readdirSync(out).filter((n) => compressed && !copy(n) && !n.endsWith('.png') && !n.startsWith('.'))) {
  const raw = readFileSync(join(out, f));
  const gz = gzipSync(raw, { level: 9 });
  writeFileSync(join(out, f + '.gz'), gz);
  writeFileSync(join(out, f + '.br'), brotliCompressSync(raw, { params: {
    [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length } }));
  packed += gz.length;
}
console.log(`site: ${files.length + 1} files, build ${build}, ${(packed / 1e6).toFixed(2)} MB gzip'd besides the images`);
