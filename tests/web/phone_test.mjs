// The site's first minute on a phone, in headless Chromium: the loading screen through a slow load,
// a failed download and its retry; the resolution governor under a slowed CPU; the phone's
// vibration at a bite; the page's refusals (?scenario= from anywhere but its own folder, anything
// its Content-Security-Policy does not allow).
//   node --experimental-websocket --test tests/web/phone_test.mjs     (after scripts/web --build)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.HARBOR_WEB_SITE || join(root, 'build', 'web');
const phone = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };

function startServer(dir = site) {
  return new Promise((resolve, reject) => {
    const proc = spawn(process.execPath, [join(root, 'tests/web/static_server.mjs'), dir, '0', 'games/harbor',
      join(root, 'tests/web/fixtures')], { stdio: ['ignore', 'pipe', 'inherit'] });
    const t = setTimeout(() => reject(new Error('the static server did not start in 10 s')), 10000);
    proc.stdout.once('data', (d) => { clearTimeout(t); resolve({ proc, url: String(d).trim().split(' ')[1] }); });
    proc.once('exit', (code) => reject(new Error(`the static server exited (${code})`)));
  });
}

async function phonePage(browser, metrics = phone) {
  const p = await browser.newPage();
  await p.send('Runtime.enable');
  await p.send('Page.enable');
  await p.send('Emulation.setDeviceMetricsOverride', metrics);
  return p;
}

async function load(p, address) {
  await p.send('Page.navigate', { url: address });
  await p.waitFor("window.harbor && harbor.state !== 'loading'", 'the game to start', 90000);
  assert.equal(await p.eval('harbor.state'), 'running', `the page says: ${JSON.stringify(await p.eval('harbor.error'))}`);
}

// The browser's language as a phone set to `locale` has it (navigator.language and languages).
async function speaks(p, locale) {
  const { userAgent } = await p.send('Browser.getVersion');
  await p.send('Emulation.setUserAgentOverride', { userAgent, acceptLanguage: locale });
}

const prefsOf = async (p) => JSON.parse(await p.eval('harbor.dump()')).snapshots[0].prefs;
const siteInfo = () => {
  const js = readFileSync(join(site, 'build.js'), 'utf8');
  return JSON.parse(/self\.harborSite = (\{.*\});/.exec(js)[1]);
};

// ---- the loading screen ------------------------------------------------------------------------------
// A host whose two large files come when the test says: each request of a gated file sends its
// first bytes, then waits for the gate's word ('rest' or 'fail'). Ungated files come at once.
function gatedHost(dir) {
  const gates = new Map();
  const waiting = new Set();
  const server = createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = normalize(join(dir, name));
    if (!file.startsWith(normalize(dir) + sep) || !existsSync(file) || statSync(file).isDirectory()) { res.writeHead(404).end(); return; }
    const body = readFileSync(file);
    const type = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
      '.png': 'image/png', '.json': 'application/json' }[extname(file)] || 'application/octet-stream';
    res.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length, 'Cache-Control': 'no-store' });
    const gate = gates.get(name);
    if (!gate) { res.end(body); return; }
    gates.delete(name);
    res.write(body.subarray(0, gate.first));
    waiting.add(res);
    gate.word.then((word) => {
      waiting.delete(res);
      if (word === 'fail') res.destroy(); else res.end(body.subarray(gate.first));
    });
  });
  return {
    server,
    // Gates the next request of `name`: `first` bytes, then the word that `say` gives.
    gate(name, first) {
      let say;
      gates.set(name, { first, word: new Promise((r) => { say = r; }) });
      return (word) => say(word);
    },
    close() { for (const r of waiting) r.destroy(); server.closeAllConnections(); server.close(); },
  };
}

describe('the loading screen', { timeout: 240000 }, () => {
  let browser, host, url;
  before(async () => {
    assert.ok(existsSync(join(site, 'index.html')), `no site in ${site}: run scripts/web --build first`);
    host = gatedHost(site);
    await new Promise((r) => host.server.listen(0, '127.0.0.1', r));
    url = `http://127.0.0.1:${host.server.address().port}/`;
    browser = await launchChromium();
  });
  after(async () => {
    if (browser) await browser.close();
    if (host) host.close();
  });

  it('speaks the player\'s language, the content\'s own rule: the browser\'s, else English', async () => {
    const p = await phonePage(browser);
    try {
      for (const [locale, want, lang] of [['fr-FR', 'Chargement… 0\u00a0%', 'fr'], ['de-AT', 'Wird geladen… 0\u00a0%', 'de'],
        ['ru-RU', 'Загрузка… 0\u00a0%', 'ru'], ['tr-TR', 'Yükleniyor… %0', 'tr'], ['pt-BR', 'Carregando… 0%', 'pt'],
        ['ja-JP', '読み込み中… 0%', 'ja'], ['sv-SE', 'Loading… 0%', 'en'], ['en-GB', 'Loading… 0%', 'en']]) {
        await speaks(p, locale);
        // Nothing of either large file arrives: the screen stays at its start.
        const hold = [host.gate('harbor-run.wasm', 0), host.gate('harbor-run.data', 0)];
        await p.send('Page.navigate', { url });
        await p.waitFor(`document.getElementById('status')?.textContent === ${JSON.stringify(want)}`, `${locale}: "${want}"`, 20000);
        assert.equal(await p.eval('document.documentElement.lang'), lang);
        assert.equal(await p.eval("document.getElementById('title').textContent"), 'Harbor Run');
        for (const say of hold) say('fail');
      }
    } finally {
      await p.close();
    }
  });

  it('counts the bytes in percent through a slow load, names a failed file, and retries it', async () => {
    const { sizes, strings } = siteInfo();
    const wasm = sizes['harbor-run.wasm'], data = sizes['harbor-run.data'];
    const part = Math.floor(data / 3);
    const percent = (bytes) => Math.floor(100 * bytes / (wasm + data));
    const fr = strings.fr;
    const loading = (n) => fr['web.loading'].replace('{0}', n);
    const p = await phonePage(browser);
    // Every text the status line shows, and when the loading screen went away.
    await p.send('Page.addScriptToEvaluateOnNewDocument', { source: `
      window.__texts = []; window.__hiddenAt = null;
      document.addEventListener('DOMContentLoaded', () => {
        const s = document.getElementById('status'), m = document.getElementById('message');
        new MutationObserver(() => { if (__texts[__texts.length - 1] !== s.textContent) __texts.push(s.textContent); })
          .observe(s, { childList: true, characterData: true, subtree: true });
        new MutationObserver(() => { if (m.hidden && __hiddenAt === null) __hiddenAt = performance.now(); })
          .observe(m, { attributes: true });
      });` });
    await speaks(p, 'fr-FR');
    try {
      const wasmWord = host.gate('harbor-run.wasm', 0);
      const dataWord = host.gate('harbor-run.data', part);
      await p.send('Page.navigate', { url });
      const status = "document.getElementById('status')?.textContent";
      // A third of the content in, nothing of the wasm.
      await p.waitFor(`${status} === ${JSON.stringify(loading(percent(part)))}`, `"${loading(percent(part))}"`, 20000);
      assert.equal(await p.eval("document.getElementById('fill').style.width"), `${percent(part)}%`);
      // The wasm in whole.
      wasmWord('rest');
      await p.waitFor(`${status} === ${JSON.stringify(loading(percent(wasm + part)))}`, `"${loading(percent(wasm + part))}"`, 30000);
      assert.equal(await p.eval('harbor.state'), 'loading');
      // The content's connection breaks: the file is named, a retry offered, the game waits.
      dataWord('fail');
      const failedText = fr['web.download_failed'].replace('{0}', 'harbor-run.data');
      await p.waitFor(`${status} === ${JSON.stringify(failedText)}`, `"${failedText}"`, 20000);
      const button = await p.eval(`(() => { const b = document.getElementById('retry'), r = b.getBoundingClientRect();
        return { hidden: b.hidden, text: b.textContent, x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
      assert.deepEqual([button.hidden, button.text], [false, fr['web.retry']]);
      assert.equal(await p.eval('harbor.state'), 'loading');
      // A tap on it fetches the file again (ungated now), and the game starts.
      for (const type of ['mousePressed', 'mouseReleased'])
        await p.send('Input.dispatchMouseEvent', { type, x: button.x, y: button.y, button: 'left', clickCount: 1 });
      await p.waitFor("window.harbor && harbor.state !== 'loading'", 'the game to start after the retry', 90000);
      assert.equal(await p.eval('harbor.state'), 'running', JSON.stringify(await p.eval('harbor.error')));
      await p.waitFor("document.getElementById('message').hidden", 'the loading screen to go', 5000);
      const seen = await p.eval('__texts');
      assert.ok(seen.includes(loading(100)), `the bar never reached 100 %: ${JSON.stringify(seen)}`);
      for (const t of seen) {
        assert.doesNotMatch(t, /\d+\s*\/\s*\d+|\d{4,}/, `a raw byte count on the screen: "${t}"`);
        assert.ok(t === failedText || /^Chargement… \d{1,3}\u00a0%$/.test(t), `not the page's French: "${t}"`);
      }
      // The first frame was on the canvas before the loading screen left: no blank moment between.
      assert.ok(await p.eval('__hiddenAt >= harbor.firstFrameAt'), 'the loading screen left before the first frame');
    } finally {
      await p.close();
    }
  });
});

// ---- the phone itself: the governor and the vibration -------------------------------------------------
describe('the browser as the game\'s phone', { timeout: 300000 }, () => {
  let server, url;
  before(async () => {
    assert.ok(existsSync(join(site, 'index.html')), `no site in ${site}: run scripts/web --build first`);
    ({ proc: server, url } = await startServer());
  });
  after(() => { if (server) server.kill(); });

  it('lowers a slow phone to 1280 pixels high, stores it, and starts there on every later visit', async () => {
    const browser = await launchChromium();
    try {
      const p = await phonePage(browser);
      // A phone four times slower than this machine: its first three seconds stay under 40 frames a second.
      await p.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await load(p, url);
      await p.waitFor('JSON.parse(harbor.dump()).snapshots[0].prefs.LowRes === 1', 'the governor to store "LowRes"', 30000);
      const screen = [phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor];
      const low = [Math.ceil(screen[0] * 1280 / screen[1]), 1280];
      const canvas = "(() => { const c = document.getElementById('canvas'), r = c.getBoundingClientRect(); return [c.width, c.height, r.width, r.height]; })()";
      await p.waitFor(`${canvas}[1] === 1280`, 'the drawing buffer to follow the governor', 5000);
      assert.deepEqual(await p.eval(canvas), [...low, phone.width, phone.height], 'the buffer at 1280 high, the canvas still the screen');

      // The next visit, at full speed: the first frame is already drawn at that height.
      await p.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await load(p, url);
      assert.deepEqual(await p.eval('harbor.firstFrameCanvas'), low);
      // A screen with fewer pixels than that keeps its own: the buffer never exceeds the screen.
      await p.send('Emulation.setDeviceMetricsOverride', { ...phone, deviceScaleFactor: 1 });
      await load(p, url);
      assert.deepEqual(await p.eval('harbor.firstFrameCanvas'), [phone.width, phone.height]);
      assert.equal((await prefsOf(p)).LowRes, 1);
      await p.close();
    } finally {
      await browser.close();
    }
  });

  it('vibrates briefly at a bite, never while the sound is muted', async () => {
    const browser = await launchChromium();
    try {
      const p = await phonePage(browser, { ...phone, deviceScaleFactor: 1 });
      await p.send('Page.addScriptToEvaluateOnNewDocument', { source:
        "window.__buzzes = []; Navigator.prototype.vibrate = function (ms) { __buzzes.push(ms); return true; };" });
      // Three bites: sound on, muted by the speaker button, on again.
      await load(p, url + '?scenario=vibrate_bites.json');
      await p.waitFor("harbor.state === 'finished'", 'the scenario run to end', 60000);
      assert.equal((await p.eval('harbor.result')).status, 0, await p.eval('harbor.result.summary'));
      assert.deepEqual(await p.eval('__buzzes'), [80, 80]);
      assert.equal((await prefsOf(p)).SoundMuted, 0);
      await p.close();
    } finally {
      await browser.close();
    }
  });
});

// ---- what the page refuses ----------------------------------------------------------------------------
describe('the page refuses what is not its own', { timeout: 240000 }, () => {
  let server, url, browser, p;
  before(async () => {
    assert.ok(existsSync(join(site, 'index.html')), `no site in ${site}: run scripts/web --build first`);
    ({ proc: server, url } = await startServer());
    browser = await launchChromium();
    p = await phonePage(browser, { ...phone, deviceScaleFactor: 1 });
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) server.kill();
  });

  it('takes ?scenario= only from a file under the page\'s folder, and stores nothing from anywhere else', async () => {
    const crafted = JSON.stringify({ until: 0.1, prefs: { WebTestRefused: 7, CoinsCount: 999999 }, steps: [] });
    const origin = new URL(url).origin;
    for (const address of [
      'https://example.com/run.json', '//example.com/run.json', `data:application/json,${crafted}`,
      `blob:${origin}/3f0c9a1e-1b7d-4d2c-9a57-2f8a1c9b0d11`, 'javascript:alert(1)', '../run.json', 'a/../../run.json',
      '%2e%2e/run.json', '/run.json', 'a\\..\\..\\run.json']) {
      await p.send('Page.navigate', { url: url + '?scenario=' + encodeURIComponent(address) });
      await p.waitFor("window.harbor && harbor.state !== 'loading'", `the page to answer ${address}`, 20000);
      const error = await p.eval('harbor.error');
      assert.equal(error?.title, 'This address\u2019s scenario is refused', `${address}: ${JSON.stringify(error)}`);
      assert.ok(error.text.includes(JSON.stringify(address)), `${address}: the message does not name it: ${error.text}`);
      assert.equal(await p.eval("document.getElementById('message').hidden"), false, `${address}: no message on the page`);
      // The game did not even start (its files may be preloaded, but its script never runs): nothing
      // ran that could store.
      assert.deepEqual(await p.eval("[typeof window.Module, !!document.querySelector('script[src=\"harbor-run.js\"]')]"), ['undefined', false]);
    }
    await load(p, url);
    const prefs = await prefsOf(p);
    assert.equal(prefs.WebTestRefused, undefined);
    assert.notEqual(prefs.CoinsCount, 999999);
  });

  it('runs under a Content-Security-Policy that lets in only the site\'s own scripts, wasm and connections', async () => {
    await p.send('Page.addScriptToEvaluateOnNewDocument', { source:
      "window.__violations = []; document.addEventListener('securitypolicyviolation', (e) => __violations.push(e.effectiveDirective));" });
    await load(p, url);
    assert.deepEqual(await p.eval('__violations'), [], 'the game itself broke the policy');
    // Another origin is out of reach, an injected inline script does not run, eval is refused.
    const other = await p.eval("fetch('http://127.0.0.1:9/steal', { mode: 'no-cors' }).then(() => 'sent', () => 'refused')");
    assert.equal(other, 'refused');
    await p.eval("(() => { const s = document.createElement('script'); s.textContent = 'window.__injected = 1'; document.body.appendChild(s); })()");
    assert.equal(await p.eval('window.__injected'), undefined);
    // Code of the site's own folder runs, but may not turn text into code (DevTools' own evaluation
    // is exempt from the policy, so the probe is a file of the site).
    await p.eval("new Promise((r) => { const s = document.createElement('script'); s.src = 'csp_probe.js'; s.onload = r; document.body.appendChild(s); })");
    assert.deepEqual(await p.eval('window.__probe'), { ran: true, eval: 'EvalError', fn: 'EvalError' });
    await p.waitFor('__violations.length >= 4', 'the violations to be reported', 5000);
    assert.deepEqual((await p.eval('__violations')).sort(), ['connect-src', 'script-src', 'script-src', 'script-src-elem']);
  });
});
