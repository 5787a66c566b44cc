// The site in headless Chromium as a phone opens it: served by a plain static server from a
// sub-path, a 390x844 portrait viewport at two device pixels per point, touch only.
//   node --experimental-websocket --test tests/web/browser_test.mjs     (after scripts/web --build)
// Each step runs on the page the step before left, as a player would go through them.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { decodePng } from './png.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.HARBOR_WEB_SITE || join(root, 'build', 'web');
const phone = { width: 390, height: 844, deviceScaleFactor: 2, mobile: true };

let server, url, browser, page;

function startServer(port = 0, dir = site) {
  return new Promise((resolve, reject) => {
    const proc = spawn(process.execPath, [join(root, 'tests/web/static_server.mjs'), dir, String(port), 'games/harbor',
      join(root, 'tests/web/fixtures')],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    const t = setTimeout(() => reject(new Error('the static server did not start in 10 s')), 10000);
    proc.stdout.once('data', (d) => {
      clearTimeout(t);
      resolve({ proc, url: String(d).trim().split(' ')[1] });
    });
    proc.once('exit', (code) => reject(new Error(`the static server exited (${code})`)));
  });
}

async function load(address = url, on = page) {
  await on.send('Page.navigate', { url: address });
  await on.waitFor("window.harbor && harbor.state !== 'loading'", 'the game to start', 60000);
  const state = await on.eval('harbor.state');
  assert.equal(state, 'running', `the page says: ${JSON.stringify(await on.eval('harbor.error'))}`);
}

// The drawing buffer of a canvas box of w x h CSS pixels at `ratio`: the screen's pixels, or the
// governor's height at the box's shape once a slow first few seconds stored "LowRes" (headless
// Chromium draws with the CPU: on a busy machine the governor may well decide so).
async function bufferOf(w, h, ratio = phone.deviceScaleFactor) {
  const full = [Math.round(w * ratio), Math.round(h * ratio)];
  if (!(await dump()).prefs.LowRes || full[1] <= 1280) return full;
  return [Math.ceil(full[0] * 1280 / full[1]), 1280];
}

// The governor measures the first three seconds of a page: checks of the canvas's pixels wait
// until it has decided.
async function governed(on = page) {
  await on.waitFor('performance.now() - harbor.firstFrameAt > 3500', 'the governor to decide', 20000);
}

async function dump() {
  const text = await page.eval('harbor.dump()');
  assert.ok(text, 'harbor.dump() gave nothing');
  return JSON.parse(text).snapshots[0];
}

const objectAt = (snap, suffix) => snap.objects.find((o) => o.path === suffix || o.path.endsWith('/' + suffix));

// Where the canvas puts a UI object on the page, in CSS pixels, for a canvas element with the page
// box `box` (the whole phone screen by default): the root canvas sits at the centre of the
// rendering, whose origin is bottom left.
function cssOf(snap, path, box = { left: 0, top: 0, width: phone.width, height: phone.height }) {
  const canvas = objectAt(snap, 'Canvas').position, p = objectAt(snap, path).position;
  return [box.left + p[0] * box.width / (2 * canvas[0]), box.top + box.height - p[1] * box.height / (2 * canvas[1])];
}

async function touch(type, points) {
  await page.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
}

// A finger down at `from`, moved in steps to `to`, held there for `holdMs`, then lifted.
async function drag(from, to, holdMs) {
  await touch('touchStart', [from]);
  const steps = 10;
  for (let i = 1; i <= steps; i++) {
    await touch('touchMove', [[from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps]]);
    await sleep(16);
  }
  await sleep(holdMs);
  await touch('touchEnd', []);
}

async function tap(at) {
  await touch('touchStart', [at]);
  await sleep(80);
  await touch('touchEnd', []);
  await sleep(80);
}

// Waits until the game has drawn `n` more frames (headless Chromium draws with the CPU, slowly
// when the machine is busy: the time limit is generous, the count small).
async function advances(n, what) {
  const start = (await dump()).frame;
  await page.waitFor(`JSON.parse(harbor.dump()).snapshots[0].frame >= ${start + n}`, what, 20000);
}

describe('the site on a phone', { timeout: 240000 }, () => {
  before(async () => {
    assert.ok(existsSync(join(site, 'index.html')), `no site in ${site}: run scripts/web --build first`);
    ({ proc: server, url } = await startServer());
    browser = await launchChromium();
    page = await browser.newPage();
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Emulation.setDeviceMetricsOverride', phone);
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  });

  after(async () => {
    if (page) await page.close();
    if (browser) await browser.close();
    if (server) server.kill();
  });

  it('loads from a sub-path and fills the viewport at the device pixel ratio', async () => {
    await load();
    await governed();
    const size = await page.eval(`(() => { const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, scrollH: document.documentElement.scrollHeight }; })()`);
    assert.deepEqual([size.cssW, size.cssH], [phone.width, phone.height]);
    assert.deepEqual([size.w, size.h], await bufferOf(phone.width, phone.height));
    assert.ok(size.scrollH <= phone.height, `the page scrolls (${size.scrollH} px tall)`);
    await advances(5, 'the game to draw its frames');
  });

  it('takes a tap and a touch drag as the game\'s pointer, in the game\'s pixels', async () => {
    const start = await dump();
    const game = objectAt(start, 'Ship');
    if (game) {
      const fields = (snap, path, type) => objectAt(snap, path).components.find((c) => c.type === type).fields;
      const active = (path) => `JSON.parse(harbor.dump()).snapshots[0].objects.find((o) => o.path === '${path}').activeInHierarchy`;
      // The start menu: a tap starts the run.
      if (objectAt(start, 'Dialogs/StartGameMenu')?.activeInHierarchy) {
        await tap(cssOf(start, 'Dialogs/StartGameMenu/TapHint'));
        await page.waitFor(`!${active('Dialogs/StartGameMenu')}`, 'a tap to close the start menu', 10000);
      }
      // The console's corner button: a tap opens the log console.
      const consoleVisible = `JSON.parse(harbor.dump()).snapshots[0].objects.find((o) => o.path === 'Debug')
        .components.find((c) => c.type === 'LogConsole').fields.visible`;
      assert.equal(fields(start, 'Debug', 'LogConsole').visible, false);
      await tap([24, 24]);
      await page.waitFor(`${consoleVisible} === true`, 'the tap to open the log console', 10000);
      // Its window now takes the touches over it; the console's key closes it, as on a desktop.
      for (const type of ['keyDown', 'keyUp'])
        await page.send('Input.dispatchKeyEvent', { type, key: '`', code: 'Backquote', windowsVirtualKeyCode: 192, text: type === 'keyDown' ? '`' : undefined });
      await page.waitFor(`${consoleVisible} === false`, 'the console key to close it', 10000);
      // Leave port (where the ship starts in one) gives the ship its steering; the stick sails it.
      let ready = await dump();
      if (objectAt(ready, 'Canvas/LeavePort')?.activeInHierarchy) {
        await tap(cssOf(ready, 'Canvas/LeavePort'));
        await sleep(300);
        ready = await dump();
      }
      const ship = ready.objects.find((o) => o.path.endsWith('/Ship') && o.components.some((c) => c.type === 'PlayerMoveController'));
      assert.equal(ship.components.find((c) => c.type === 'PlayerMoveController').fields._isCanMove, true);
      assert.deepEqual(ready.log.filter((l) => l.level === 'Error').map((l) => l.text), []);
      const stick = cssOf(ready, objectAt(ready, 'Canvas/Joystick/Ring') ? 'Canvas/Joystick/Ring' : 'Canvas/Joystick');
      await drag(stick, [stick[0], stick[1] - 60], 1500);
      const moved = objectAt(await dump(), ship.path).position;
      const distance = Math.hypot(moved[0] - ship.position[0], moved[2] - ship.position[2]);
      assert.ok(distance > 0.5, `the ship moved ${distance} from ${ship.position} under the stick`);
    } else {
      // The sandbox stands in: its pointer logger counts taps into the store and logs where the
      // pointer went down and up, in rendering pixels (origin bottom left).
      const taps = start.prefs.SandboxTaps || 0;
      await touch('touchStart', [[100, 200]]);
      await sleep(100);
      await touch('touchEnd', []);
      await page.waitFor(`JSON.parse(harbor.dump()).snapshots[0].prefs.SandboxTaps === ${taps + 1}`, 'the tap to be counted', 5000);
      await drag([100, 700], [300, 600], 200);
      const log = (await dump()).log.map((l) => l.text);
      const down = log.findLast((t) => t.startsWith('Sandbox pointer down'));
      const up = log.findLast((t) => t.startsWith('Sandbox pointer up'));
      const xy = (t) => t.match(/\((-?\d+), (-?\d+)\)/).slice(1).map(Number);
      const w = await page.eval('document.getElementById("canvas").width');
      const scale = w / phone.width;  // rendering pixels per CSS pixel when the picture fills the canvas
      const [dx, dy] = xy(down), [ux, uy] = xy(up);
      assert.ok(Math.abs(dx - 100 * scale) < 4 * scale && Math.abs(dy - (phone.height - 700) * scale) < 4 * scale, `down logged at ${down}`);
      assert.ok(Math.abs(ux - 300 * scale) < 4 * scale && Math.abs(uy - (phone.height - 600) * scale) < 4 * scale, `up logged at ${up}`);
    }
  });

  it('keeps a stored value through a reload', async () => {
    // A scenario's values go into the store at its start, from the address's ?scenario=.
    await load(url + '?scenario=store_value.json');
    await page.waitFor("harbor.state === 'finished'", 'the scenario run to end', 20000);
    assert.equal((await page.eval('harbor.result')).status, 0, await page.eval('harbor.result.summary'));
    await page.waitFor('harbor.saves > 0', 'the store to reach IndexedDB', 10000);
    await load();
    const prefs = (await dump()).prefs;
    assert.equal(prefs.WebTestMarker, 42);
    assert.equal(prefs.WebTestName, 'Ada');
    assert.equal(await page.eval('harbor.persistent'), true);
  });

  it('starts offline once visited', async () => {
    await page.waitFor(`navigator.serviceWorker.ready.then(() => caches.keys()).then((k) => k.some((n) => n.startsWith('harbor-run-')))`,
      'the service worker to cache the build', 30000);
    server.kill();
    await new Promise((r) => server.once('exit', r));
    server = null;
    const down = await fetch(url).then(() => 'answered', () => 'refused');
    assert.equal(down, 'refused', 'the server still answers');
    await load();
    await advances(3, 'the offline game to draw its frames');
    // Back online, on the same address, for what follows.
    ({ proc: server } = await startServer(new URL(url).port));
  });

  it('shows the game on screen', async () => {
    const shot = await page.send('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(shot.data, 'base64');
    mkdirSync(join(root, 'build'), { recursive: true });
    writeFileSync(join(root, 'build', 'web-phone.png'), png);  // to look at when a check fails
    const img = decodePng(png);
    assert.deepEqual([img.width, img.height], [phone.width * 2, phone.height * 2]);
    // The picture fills the portrait screen: no black bars at its edges.
    const px = (x, y) => { const o = (y * img.width + x) * 4; return [img.rgba[o], img.rgba[o + 1], img.rgba[o + 2]]; };
    const black = (p) => p[0] + p[1] + p[2] < 30;
    for (const [x, y] of [[2, img.height / 2], [img.width - 3, img.height / 2], [img.width / 2, 2], [img.width / 2, img.height - 3]])
      assert.ok(!black(px(x, y)), `black at (${x}, ${y}): the picture does not fill the screen`);
    // The sea fills much of the picture (its colour depends on the level), and the ship, the
    // props and the labels add colours of their own.
    const buckets = new Map();
    let n = 0;
    for (let y = 0; y < img.height; y += 4) {
      for (let x = 0; x < img.width; x += 4, n++) {
        const [r, g, b] = px(x, y);
        const k = (r >> 5) * 64 + (g >> 5) * 8 + (b >> 5);
        buckets.set(k, (buckets.get(k) || 0) + 1);
      }
    }
    const sea = Math.max(...buckets.values());
    const colours = [...buckets.values()].filter((c) => c > n * 0.003).length;
    assert.ok(sea > n * 0.3, `the commonest colour covers only ${(100 * sea / n).toFixed(1)} % of the screen`);
    assert.ok(colours >= 6, `only ${colours} colours cover more than 0.3 % each: not the game's picture`);
  });

  it('shows the portrait game centred on a phone held on its side', async () => {
    await governed();
    await page.send('Emulation.setDeviceMetricsOverride', { ...phone, width: phone.height, height: phone.width,
      screenOrientation: { type: 'landscapePrimary', angle: 90 } });
    const want = Math.round(phone.width * 9 / 16);
    await page.waitFor(`document.getElementById('canvas').getBoundingClientRect().width === ${want}`, 'the canvas to turn into a column', 10000);
    const box = await page.eval(`(() => { const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return { left: r.left, w: r.width, h: r.height, px: c.width }; })()`);
    assert.equal(box.h, phone.width);
    assert.ok(Math.abs(box.left + box.w / 2 - phone.height / 2) <= 1, `the column is not centred (left ${box.left})`);
    assert.equal(box.px, (await bufferOf(want, phone.width))[0], 'the column has the device pixels of its size');
    await advances(3, 'the game to draw on its side');
    await page.send('Emulation.setDeviceMetricsOverride', phone);
  });

  it('keeps the HUD clear of a notch and a home bar', async () => {
    await load();
    await governed();
    let snap = await dump();
    if (objectAt(snap, 'Dialogs/StartGameMenu')?.activeInHierarchy) {
      await tap(cssOf(snap, 'Dialogs/StartGameMenu/TapHint'));
      await page.waitFor(`JSON.parse(harbor.dump()).snapshots[0].objects.find((o) => o.path === 'Canvas/GameplayMenu').activeInHierarchy`,
        'a tap to bring up the HUD', 10000);
    }
    const canvasBox = "(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; })()";
    // The coin counter at the top and the stick at the bottom, on the page.
    const hud = async () => {
      await advances(3, 'the game to lay out its HUD');
      const [snap, box] = [await dump(), await page.eval(canvasBox)];
      return { box, coins: cssOf(snap, 'Canvas/GameplayMenu/Coins', box), stick: cssOf(snap, 'Canvas/Joystick/Ring', box) };
    };
    const near = (a, b, what) => assert.ok(Math.abs(a[0] - b[0]) <= 1 && Math.abs(a[1] - b[1]) <= 1, `${what}: at ${a}, not ${b}`);
    const before = await hud();
    assert.deepEqual(before.box, { left: 0, top: 0, width: phone.width, height: phone.height });

    const inset = { top: 47, bottom: 34 };  // a notch and a home bar, in CSS pixels
    await page.send('Emulation.setSafeAreaInsetsOverride', { insets: inset });
    try {
      const height = phone.height - inset.top - inset.bottom;
      const fitted = await bufferOf(phone.width, height);
      await page.waitFor(`document.getElementById('canvas').height === ${fitted[1]}`, 'the canvas to fit the safe area', 10000);
      const clear = await hud();
      assert.deepEqual(clear.box, { left: 0, top: inset.top, width: phone.width, height });
      // The HUD keeps its place on the canvas, so it moves with the canvas edges it is held to.
      near(clear.coins, [before.coins[0], before.coins[1] + inset.top], 'the coin counter under the notch');
      near(clear.stick, [before.stick[0], before.stick[1] - inset.bottom], 'the stick over the home bar');
    } finally {
      await page.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
    }
    const filled = await bufferOf(phone.width, phone.height);
    await page.waitFor(`document.getElementById('canvas').height === ${filled[1]}`, 'the canvas to fill the screen again', 10000);
    const after = await hud();
    assert.deepEqual(after.box, before.box);
    near(after.coins, before.coins, 'the coin counter with no insets');
    near(after.stick, before.stick, 'the stick with no insets');
  });

  it('says what failed when a file of the address cannot be loaded', async () => {
    await page.send('Page.navigate', { url: url + '?scenario=no_such_scenario.json' });
    await page.waitFor("window.harbor && harbor.state === 'error'", 'the page to give up', 20000);
    const error = await page.eval('harbor.error');
    assert.equal(error.title, 'A file of the game could not be loaded');
    assert.match(error.text, /no_such_scenario\.json: 404/);
    assert.equal(await page.eval("document.getElementById('message').hidden"), false, 'the message is not on the page');
  });

  it('plays on, and says so once, where IndexedDB is refused', async () => {
    // As a private window with storage refused does: opening a database throws.
    const { identifier } = await page.send('Page.addScriptToEvaluateOnNewDocument', { source:
      "IDBFactory.prototype.open = function () { throw new DOMException('storage refused', 'InvalidStateError'); };" });
    try {
      await load(url + '?scenario=store_value.json');
      assert.equal(await page.eval('harbor.persistent'), false);
      const notice = await page.eval("(() => { const n = document.getElementById('notice'); return { hidden: n.hidden, text: n.textContent }; })()");
      assert.equal(notice.hidden, false);
      assert.match(notice.text, /will not be kept/);
      // The values live in memory for the visit, and the game goes on.
      assert.equal((await dump()).prefs.WebTestMarker, 42);
      await page.waitFor("harbor.state === 'finished'", 'the scenario run to end', 20000);
      assert.equal((await page.eval('harbor.result')).status, 0);
    } finally {
      await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
    }
  });
});

// A copy of the site in a folder of its own, served on an origin of its own (its own service worker
// and caches), for the tests that change what the host serves.
function copySite() {
  const dir = mkdtempSync(join(tmpdir(), 'harbor-site-'));
  cpSync(site, dir, { recursive: true });
  return dir;
}

// Where the packed content keeps one file: harbor-run.data starts with its listing
// (web/pack_content.py); offsets into the whole file.
function packedFile(dir, name) {
  const data = readFileSync(join(dir, 'harbor-run.data'));
  const head = data.readUInt32LE(0);
  const entry = JSON.parse(data.subarray(4, 4 + head).toString('utf8')).find((f) => f.path === name);
  assert.ok(entry, `harbor-run.data lists no ${name}`);
  return { start: 4 + head + entry.start, end: 4 + head + entry.end };
}

describe('the site as a host changes it', { timeout: 240000 }, () => {
  let other, dirs = [], servers = [];

  before(async () => {
    assert.ok(existsSync(join(site, 'index.html')), `no site in ${site}: run scripts/web --build first`);
    other = await launchChromium();
  });

  after(async () => {
    for (const s of servers) s.kill();
    if (other) await other.close();
    for (const d of dirs) rmSync(d, { recursive: true, force: true });
  });

  async function phonePage() {
    const p = await other.newPage();
    await p.send('Runtime.enable');
    await p.send('Page.enable');
    await p.send('Emulation.setDeviceMetricsOverride', phone);
    return p;
  }

  // The game runs on every page here. A fresh browser whose first page is the game is the case that
  // matters: Chromium's own look for a new sw.js waits until it judges its start over, which a busy
  // page holds off for about a minute, so the page's own look is what brings each build in. Two new
  // builds, one for each moment the page looks: the tab coming back into view while the old build
  // plays, and the game opened again (a reload serves the old build from its cache).
  it('replaces the cached build with a new one while the game runs, and drops the old cache', async () => {
    const dir = copySite();
    dirs.push(dir);
    const buildOf = () => readFileSync(join(dir, 'build.txt'), 'utf8').trim();
    const { proc, url: address } = await startServer(0, dir);
    servers.push(proc);
    const elsewhere = await other.newPage();  // another tab, to take the game's out of view
    const p = await phonePage();  // opened last: the tab in view
    // Well inside the minute after which Chromium looks for a new sw.js by itself.
    const visit = async (want) => {
      await p.waitFor(`window.harbor && harbor.build === '${want}' && harbor.state !== 'loading'`, `the page of build ${want}`, 30000);
      assert.equal(await p.eval('harbor.state'), 'running', `the page says: ${JSON.stringify(await p.eval('harbor.error'))}`);
    };
    // What the old page was doing when the new worker took it over, kept across its reload.
    await p.send('Page.addScriptToEvaluateOnNewDocument', { source: `navigator.serviceWorker.addEventListener('controllerchange',
      () => sessionStorage.setItem('replaced', JSON.stringify({ build: window.harbor && harbor.build, state: window.harbor && harbor.state })));` });
    try {
      await p.send('Page.navigate', { url: address });
      let old = buildOf();
      await visit(old);
      await p.waitFor(`navigator.serviceWorker.controller !== null && caches.has('harbor-run-${old}')`,
        'the first build\'s worker to cache it and control the page', 30000);

      const sources = mkdtempSync(join(tmpdir(), 'harbor-site-src-'));
      dirs.push(sources);
      cpSync(join(root, 'web', 'site'), sources, { recursive: true });
      // `playing`: the old build's game runs when the new worker takes over (a reload may come
      // before the old page's game has started).
      const moments = [
        { moment: 'the tab comes back into view while the game plays', playing: true, happen: async () => {
          await fetch(`http://127.0.0.1:${elsewhere.port}/json/activate/${elsewhere.id}`);
          await p.waitFor("document.visibilityState === 'hidden'", 'the game\'s tab to go out of view', 10000);
          await fetch(`http://127.0.0.1:${p.port}/json/activate/${p.id}`);
        } },
        { moment: 'the game is opened again', playing: false, happen: () => p.send('Page.reload') },
      ];
      for (const [i, { moment, playing, happen }] of moments.entries()) {
        // The next build: one page file differs, so the stamp gives a new digest, a new sw.js and
        // a new build.js, written over the served folder as a deploy would.
        const marker = `<!-- build ${i + 2} -->`;
        const page = join(sources, 'index.html');
        writeFileSync(page, readFileSync(page, 'utf8').replace('</body>', marker + '\n</body>'));
        const stamp = spawnSync(process.execPath, [join(root, 'web', 'stamp_site.mjs'), sources, dir, '--no-compressed'], { encoding: 'utf8' });
        assert.equal(stamp.status, 0, stamp.stderr);
        const next = buildOf();
        assert.notEqual(next, old, 'the changed page did not change the digest');
        assert.equal(await p.eval('harbor.build'), old, `${moment}: the page already left build ${old}`);

        await happen();
        await visit(next);
        const replaced = JSON.parse(await p.eval("sessionStorage.getItem('replaced')"));
        assert.equal(replaced?.build, old, `${moment}: the new worker did not take over a page of build ${old}`);
        if (playing) assert.equal(replaced.state, 'running', `${moment}: the old build was not playing`);
        assert.ok((await p.eval('document.documentElement.outerHTML')).includes(marker), `${moment}: the page is not the new build's`);
        assert.equal(await p.eval('navigator.serviceWorker.controller.state'), 'activated');
        assert.deepEqual(await p.eval("caches.keys().then((k) => k.filter((n) => n.startsWith('harbor-run-')))"), [`harbor-run-${next}`],
          `${moment}: the caches are not the new build's alone`);
        old = next;
      }
      // Served from the new cache, not from the host: the last build also opens offline.
      proc.kill();
      await new Promise((r) => proc.once('exit', r));
      await p.send('Page.navigate', { url: address });
      await visit(old);
    } finally {
      await elsewhere.close();
      await p.close();
    }
  });

  it('shows the desktop\'s message, not a blank canvas, when the content fails its checks', async () => {
    // One unknown component type in the port template, the same bytes in the site's packed content
    // and in a content folder for the desktop runner.
    const broken = ['"type": "BoxCollider", "isTrigger"', '"type": "BoxCollidxr", "isTrigger"'];
    const dir = copySite();
    dirs.push(dir);
    const where = packedFile(dir, 'Game/Port.json');
    const data = readFileSync(join(dir, 'harbor-run.data'));
    const original = readFileSync(join(root, 'content', 'Game', 'Port.json'));
    assert.ok(data.subarray(where.start, where.end).equals(original), 'the site was built from other content: run scripts/web --build');
    const text = original.toString('utf8');
    assert.ok(text.includes(broken[0]), 'Game/Port.json no longer has the field this test breaks');
    const bad = Buffer.from(text.replace(broken[0], broken[1]), 'utf8');
    assert.equal(bad.length, original.length);
    bad.copy(data, where.start);
    writeFileSync(join(dir, 'harbor-run.data'), data);

    const content = mkdtempSync(join(tmpdir(), 'harbor-content-'));
    dirs.push(content);
    cpSync(join(root, 'content'), content, { recursive: true });
    writeFileSync(join(content, 'Game', 'Port.json'), bad);
    const native = process.env.HARBOR_NATIVE || join(root, 'build/release/harbor-run');
    const desktop = spawnSync(native, ['--headless', '--content', content, '--data-dir', join(content, '.data'), '--seconds', '0.1'],
      { encoding: 'utf8', timeout: 60000 });
    assert.equal(desktop.status, 1, `the desktop runner did not refuse the content: ${desktop.stderr}`);
    assert.match(desktop.stderr, /Game\/Port\.json: .*unknown component type "BoxCollidxr"/);

    const { proc, url: address } = await startServer(0, dir);
    servers.push(proc);
    const p = await phonePage();
    try {
      await p.send('Page.navigate', { url: address });
      await p.waitFor("window.harbor && harbor.state !== 'loading'", 'the page to start or give up', 60000);
      const error = await p.eval('harbor.error');
      assert.equal(await p.eval('harbor.state'), 'error', 'the game started on broken content');
      assert.equal(error.title, 'The game\'s files have problems');
      assert.equal(error.text.trim(), desktop.stderr.trim());
      const shown = await p.eval(`(() => { const m = document.getElementById('message');
        return { hidden: m.hidden, title: m.querySelector('h1').textContent, text: m.querySelector('pre').textContent,
                 canvas: getComputedStyle(document.getElementById('canvas')).visibility }; })()`);
      assert.deepEqual(shown, { hidden: false, title: error.title, text: error.text, canvas: 'hidden' });
    } finally {
      await p.close();
    }
  });
});
