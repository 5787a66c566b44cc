// Finishes the site after the link: copies the page's files next to the game's, draws the icon,
// writes the manifest and the service worker with the list of files and the build's digest, and the
// digest for the page (build.js).
//   node web/stamp_site.mjs SITE_SOURCES OUT
import { createHash } from 'node:crypto';
import { copyFileSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const [src, out] = process.argv.slice(2);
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
  orientation: 'portrait', background_color: '#0E3D5C', theme_color: '#1F7FB8',
  icons: [{ src: 'icon-192.png', sizes: '192x192', type: 'image/png' },
          { src: 'icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any maskable' }],
}, null, 2) + '\n');

// ---- the service worker: every file but itself, and a digest of them all -------------------------
// What this script writes from the digest stays out of it, or stamping the same build twice would
// give two digests.
const stamped = ['sw.js', 'build.js', 'build.txt'];
const files = readdirSync(out).filter((f) => !stamped.includes(f) && !f.startsWith('.')).sort();
const digest = createHash('sha256');
for (const f of files) digest.update(f).update(readFileSync(join(out, f)));
const build = digest.digest('hex').slice(0, 16);
const sw = readFileSync(join(src, 'sw.js'), 'utf8').replace('@BUILD@', build)
  .replace('@FILES@', JSON.stringify(['./', ...files, 'build.js']));
writeFileSync(join(out, 'sw.js'), sw);
writeFileSync(join(out, 'build.txt'), build + '\n');
// The page's own copy of the digest (window.harbor.build), cached with the files it names.
writeFileSync(join(out, 'build.js'), `self.harborBuild = '${build}';\n`);
console.log(`site: ${files.length + 1} files, build ${build}`);
