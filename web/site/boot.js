// Starts the game in the page: checks WebGL 2, downloads the wasm (compiled while it streams) and
// the packed content with a loading screen, mounts the stored progress from IndexedDB, fetches a
// scenario named by ?scenario=FILE, passes the game its command line, and keeps IndexedDB in step
// with the store. Also the page's test hooks: window.harbor.dump() and window.harbor.state.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const message = document.getElementById('message');
  const notice = document.getElementById('notice');
  const params = new URLSearchParams(location.search);
  const site = window.harborSite || { sizes: {}, strings: {}, language: 'system' };

  const harbor = window.harbor = {
    state: 'loading',     // loading, running, finished, error
    error: null,          // {title, text} once something failed
    firstFrameAt: null,   // performance.now() when the first frame was on screen
    firstFrameCanvas: null,  // [width, height] of the drawing buffer at the first frame
    result: null,         // {status, summary} when a scenario run ended
    persistent: true,     // false where the browser refuses IndexedDB
    saves: 0,             // copies of the store completed into IndexedDB
    build: window.harborBuild || null,  // the build's digest (build.js), as its service worker names it
    replaced: false,      // true once a new build took over and this page is about to reload into it
    language: 'en',       // the loading screen's language
    loading: null,        // {percent, text, failed} of the loading screen
    dump() {
      if (!Module._harbor_dump || harbor.state === 'loading' || harbor.state === 'error') return null;
      const ptr = Module._harbor_dump();
      const text = Module.UTF8ToString(ptr);
      Module._free(ptr);
      return text;
    },
  };
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  function showError(title, text) {
    if (harbor.state === 'error') return;
    harbor.state = 'error';
    harbor.error = { title, text };
    message.hidden = false;
    message.className = 'error';
    const card = document.getElementById('card');
    card.innerHTML = '';
    const h = document.createElement('h1');
    h.textContent = title;
    card.appendChild(h);
    if (text) {
      const pre = document.createElement('pre');
      pre.textContent = text;
      card.appendChild(pre);
    }
    canvas.style.visibility = 'hidden';
  }

  let noticeShown = false;
  function noticeOnce(text) {
    if (noticeShown) return;
    noticeShown = true;
    notice.textContent = text;
    notice.hidden = false;
    setTimeout(() => { notice.hidden = true; }, 6000);
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    showError('This browser has no WebGL 2',
      'Harbor Run draws with WebGL 2. Try a current browser, or turn on hardware acceleration.');
    return;
  }

  // ---- the loading screen, in the player's language -----------------------------------------------
  // The game's own rule: the content's fixed language if it names one, else the browser's language,
  // else English. The texts come from the language files (web.* keys), written into build.js.
  harbor.language = (() => {
    const known = (code) => code && site.strings[code] ? code : null;
    if (site.language && site.language !== 'system' && known(site.language)) return site.language;
    for (const tag of navigator.languages || [navigator.language]) {
      const code = known(String(tag).toLowerCase().split(/[-_]/)[0]);
      if (code) return code;
    }
    return 'en';
  })();
  document.documentElement.lang = harbor.language;
  const text = (key, value) => {
    const own = site.strings[harbor.language] || {}, en = site.strings.en || {};
    return String(own[key] || en[key] || key).replace('{0}', value);
  };
  const status = document.getElementById('status'), fill = document.getElementById('fill');
  const retry = document.getElementById('retry');
  retry.textContent = text('web.retry');
  // Bytes of the downloads the bar follows (what the browser hands over, before any decompression).
  const total = Object.values(site.sizes).reduce((a, b) => a + b, 0);
  const received = {};
  function showProgress() {
    if (harbor.state !== 'loading' || failed.size) return;
    const got = Object.values(received).reduce((a, b) => a + b, 0);
    const percent = total > 0 ? Math.min(100, Math.floor(100 * got / total)) : 0;
    fill.style.width = percent + '%';
    status.textContent = text('web.loading', percent);
    harbor.loading = { percent, text: status.textContent, failed: null };
  }
  // A download that failed names its file and offers to try again; the others keep what they have.
  const failed = new Map();  // file -> what retries it
  function downloadFailed(file, again) {
    if (harbor.state !== 'loading') return;
    failed.set(file, again);
    status.textContent = text('web.download_failed', file);
    retry.hidden = false;
    harbor.loading = { percent: harbor.loading ? harbor.loading.percent : 0, text: status.textContent, failed: file };
  }
  retry.addEventListener('click', () => {
    const again = [...failed.values()];
    failed.clear();
    retry.hidden = true;
    showProgress();
    for (const f of again) f();
  });
  showProgress();

  // Reads a response's body to the end, counting its bytes into the bar.
  async function readCounted(file, response) {
    const reader = response.body.getReader();
    const parts = [];
    received[file] = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received[file] += value.length;
      showProgress();
    }
    const out = new Uint8Array(received[file]);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out;
  }
  function fetchOk(file) {
    return fetch(file, { credentials: 'same-origin' }).then((r) => {
      if (!r.ok) throw new Error(file + ': ' + r.status);
      return r;
    });
  }

  // The wasm: compiled while it streams (the host's application/wasm), its bytes counted from a copy
  // of the stream; a host with another type gets the whole file compiled once it is in. The game's
  // script instantiates it when it runs (Module.instantiateWasm).
  let compiled = null, whenCompiled = null;
  function loadWasm() {
    const file = 'harbor-run.wasm';
    fetchOk(file).then((response) => {
      const counted = readCounted(file, response.clone());
      const compiling = WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(response).catch(() => counted.then((bytes) => WebAssembly.compile(bytes)))
        : counted.then((bytes) => WebAssembly.compile(bytes));
      return Promise.all([compiling, counted]).then(([module]) => module);
    }).then((module) => {
      performance.mark('harbor: wasm compiled');
      compiled = module;
      if (whenCompiled) whenCompiled(module);
    }, () => { received[file] = 0; downloadFailed(file, loadWasm); });
  }
  function instantiateWasm(imports, done) {
    performance.mark('harbor: script ran');
    const go = (module) => WebAssembly.instantiate(module, imports).then((instance) => { performance.mark('harbor: wasm instantiated'); done(instance, module); },
      (e) => showError('The game stopped', String(e)));
    if (compiled) go(compiled); else whenCompiled = go;
    return {};  // the exports come through done
  }

  // The packed content: a listing, then the files' bytes (web/pack_content.py), written into
  // /content before the game starts.
  let contentBytes = null, contentReady = null;
  function loadContent() {
    const file = 'harbor-run.data';
    fetchOk(file).then((r) => readCounted(file, r)).then((bytes) => {
      contentBytes = bytes;
      if (contentReady) contentReady();
    }, () => { received[file] = 0; downloadFailed(file, loadContent); });
  }
  function writeContent() {
    const FS = Module.FS, bytes = contentBytes;
    const head = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true);
    const listing = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + head)));
    const base = 4 + head;
    for (const f of listing) {
      const path = '/content/' + f.path;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes.subarray(base + f.start, base + f.end));
    }
    contentBytes = null;
  }
  function mountContent() {
    Module.addRunDependency('harbor-content');
    const write = () => {
      performance.mark('harbor: content in');
      try { writeContent(); } catch (e) { showError('A file of the game could not be loaded', 'harbor-run.data: ' + e.message); return; }
      Module.removeRunDependency('harbor-content');
    };
    if (contentBytes) write(); else contentReady = write;
  }

  // ---- progress: the data folder lives in IndexedDB --------------------------------------------
  let syncing = false, again = false;
  function persist() {
    if (!harbor.persistent) return;
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        harbor.persistent = false;
        noticeOnce('This browser refuses to store the game\u2019s progress: it will not be kept after this visit.');
      } else {
        harbor.saves++;
      }
      if (again) { again = false; persist(); }
    });
  }

  function mountData() {
    performance.mark('harbor: runtime ready');
    const FS = Module.FS;
    FS.mkdir('/data');
    let mounted = false;
    try {
      if (typeof indexedDB === 'undefined') throw new Error('no IndexedDB');
      FS.mount(Module.IDBFS || IDBFS, {}, '/data');
      mounted = true;
    } catch (e) { /* falls through to memory */ }
    if (!mounted) { storeRefused(); return; }
    Module.addRunDependency('harbor-data');
    FS.syncfs(true, (err) => {
      if (err) {
        try { FS.unmount('/data'); } catch (e) { /* already gone */ }
        storeRefused();
      }
      Module.removeRunDependency('harbor-data');
    });
  }
  function storeRefused() {
    harbor.persistent = false;
    noticeOnce('This browser refuses to store the game\u2019s progress: it will not be kept after this visit.');
  }

  // ---- a scenario named by the address -------------------------------------------------------------
  const args = ['--content', '/content', '--data-dir', '/data'];
  for (const name of ['scene', 'seed']) if (params.has(name)) args.push('--' + name, params.get(name));
  // Only a file of this site, under the page's own folder, as a plain relative path: another host,
  // data:, blob: or javascript: addresses, an absolute path or a '..' step out of the folder are
  // refused before anything runs, so no address can write into the player's stored progress.
  const scenario = params.get('scenario');
  function scenarioAddress(raw) {
    if (!/^[A-Za-z0-9_][A-Za-z0-9_.\-/]*$/.test(raw)) return null;
    if (raw.split('/').some((step) => step === '' || step === '.' || step === '..')) return null;
    const url = new URL(raw, location.href), folder = new URL('./', location.href);
    return url.origin === location.origin && url.pathname.startsWith(folder.pathname) ? url : null;
  }
  const scenarioUrl = scenario === null ? null : scenarioAddress(scenario);
  if (scenario !== null && !scenarioUrl) {
    showError('This address\u2019s scenario is refused',
      `?scenario= takes a file of this game's site, as a path under the page's folder (such as tests/run.json); ` +
      `${JSON.stringify(scenario)} is not one. The game did not start and nothing was stored.`);
    return;
  }
  function fetchScenario() {
    if (!scenarioUrl) return;
    Module.addRunDependency('harbor-scenario');
    fetch(scenarioUrl, { credentials: 'same-origin' }).then((r) => {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.text();
    }).then((text) => {
      Module.FS.writeFile('/scenario.json', text);
      Module.removeRunDependency('harbor-scenario');
    }).catch((e) => showError('A file of the game could not be loaded', scenario + ': ' + e.message));
  }
  if (scenario) args.push('--scenario', '/scenario.json');

  // ---- sound: browsers start audio only from a tap or a key ----------------------------------------
  const contexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (!Base) continue;
    window[name] = function (...a) { const c = new Base(...a); contexts.push(c); return c; };
    window[name].prototype = Base.prototype;
  }
  let unlocked = false;
  function unlock() {
    unlocked = true;
    for (const c of contexts) if (c.state === 'suspended') c.resume();
  }
  for (const ev of ['pointerdown', 'touchstart', 'keydown'])
    document.addEventListener(ev, unlock, { capture: true, passive: true });

  // ---- a hidden tab pauses and saves ---------------------------------------------------------------
  document.addEventListener('visibilitychange', () => {
    const hidden = document.visibilityState === 'hidden';
    if (Module._harbor_set_hidden && harbor.state === 'running') Module._harbor_set_hidden(hidden ? 1 : 0);
    for (const c of contexts) hidden ? c.suspend() : (unlocked && c.resume());
    if (hidden) persist();
  });
  window.addEventListener('pagehide', persist);

  // ---- the canvas fills the viewport's safe area -------------------------------------------------
  const frame = document.getElementById('frame');
  let sized = '', windowMade = false;
  // Resizes before the game made its window (while the wasm still loads) wait for its first call.
  function fit() {
    if (!windowMade || harbor.state === 'error') return;
    const r = frame.getBoundingClientRect();
    // A screen wider than tall (a phone on its side, a desktop window) shows the portrait game
    // in a column at its centre, at the shape the game is laid out for.
    const h = Math.round(r.height), w = Math.min(Math.round(r.width), Math.round(r.height * 9 / 16));
    const size = w + 'x' + h + '@' + devicePixelRatio;
    if (size === sized) return;
    sized = size;
    canvas.style.left = Math.floor((r.width - w) / 2) + 'px';
    Module._harbor_resize(w, h);
  }
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  // The safe area (a notch, a home bar) can change with no resize event: the box itself is watched.
  if (window.ResizeObserver) new ResizeObserver(fit).observe(frame);

  window.harborPage = {
    error: showError,
    started() {
      harbor.state = 'running';
      harbor.firstFrameAt = performance.now();
      harbor.firstFrameCanvas = [canvas.width, canvas.height];
      // The first frame is under the loading screen already: the screen fades off it.
      message.classList.add('gone');
      setTimeout(() => { if (harbor.state !== 'error') message.hidden = true; }, 300);
      afterFirstFrame();
    },
    vibrate(ms) {
      if (navigator.vibrate) navigator.vibrate(ms);
    },
    persist,
    fit() { performance.mark('harbor: window made'); windowMade = true; fit(); },
    finished(status, summary) {
      harbor.state = 'finished';
      harbor.result = { status, summary };
      persist();
    },
  };

  window.addEventListener('error', (e) => {
    if (harbor.state === 'loading') showError('A file of the game could not be loaded', String(e.message || e) + (e.error && e.error.stack ? '\n' + e.error.stack : ''));
  });

  window.Module = {
    canvas,
    arguments: args,
    preRun: [mountContent, mountData, fetchScenario],
    instantiateWasm,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: () => {},  // the loading screen is the page's own
    monitorRunDependencies: () => {},
    onAbort: (what) => showError('The game stopped', String(what)),
  };
  // The three downloads start together; the script runs as soon as it is in and waits for the rest.
  loadWasm();
  loadContent();
  (function loadScript() {
    const script = document.createElement('script');
    script.src = 'harbor-run.js';
    script.onerror = () => { script.remove(); downloadFailed('harbor-run.js', loadScript); };
    document.body.appendChild(script);
  })();

  // ---- a new build replaces the cached one ----------------------------------------------------------
  // sw.js names the build's digest, so every build changes its bytes. The worker is registered at an
  // address naming the build it came with (sw.js?build=DIGEST; a static host serves sw.js for it).
  // Browsers look for a new sw.js on their own, but Chromium holds that look (with the rest of its
  // background work) until it judges its own start over, and a page as busy as the game keeps that
  // from happening for up to a minute: a player who opens the browser straight into the game would
  // keep the old build that long. So the page asks the host itself, at load and whenever the tab
  // comes back into view: a sw.js with another digest is registered at that build's address, which
  // the browser installs at once. The new worker caches its build, takes over and drops the old
  // cache; a page that was running the old build then reloads, once, into the new one.
  // The worker is registered once the game's first frame is on screen: the page has downloaded every
  // file of the build by then, and the worker takes them from the browser's HTTP cache (checking
  // each against the build's digest of it) instead of downloading them a second time.
  let afterFirstFrame = () => {};
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    const sw = navigator.serviceWorker;
    const hadController = !!sw.controller;
    const buildOf = (worker) => worker && new URL(worker.scriptURL).searchParams.get('build');
    let reloading = false;
    sw.addEventListener('controllerchange', () => {
      // The worker's address says which build took over: the page's own (the first visit's worker,
      // or the same build registered again) is no reason to restart the game. A worker of no named
      // build is a new one unless this is the first visit.
      const theirs = buildOf(sw.controller);
      if (reloading || !(harbor.build && theirs ? theirs !== harbor.build : hadController)) return;
      reloading = true;
      harbor.replaced = true;
      // The store is written through after every change; one more copy covers the last frame's.
      const reload = () => location.reload();
      if (harbor.persistent && Module.FS && harbor.state !== 'loading' && harbor.state !== 'error') {
        const t = setTimeout(reload, 2000);
        Module.FS.syncfs(false, () => { clearTimeout(t); reload(); });
      } else {
        reload();
      }
    });
    const register = (build) => sw.register(build ? 'sw.js?build=' + build : 'sw.js', { updateViaCache: 'none' });
    // One small request (the worker's script, not cached anywhere) on each look.
    function lookForNewBuild() {
      if (!harbor.build || reloading) return;
      fetch('sw.js', { cache: 'no-store' }).then((r) => (r.ok ? r.text() : ''))
        .then((text) => {
          const served = /const BUILD = '([0-9a-f]+)'/.exec(text);
          if (served && served[1] !== harbor.build) return register(served[1]);
        })
        .catch(() => { /* offline, or the host is away: the cached build plays on */ });
    }
    afterFirstFrame = () => {
      afterFirstFrame = () => {};
      register(harbor.build).then(lookForNewBuild, () => { /* offline play is a bonus, not a must */ });
    };
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') lookForNewBuild();
    });
  }
})();
