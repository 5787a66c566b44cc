// The same scenarios through the desktop's headless runner and through the one built to wasm for
// node, from the same sources and content: their dumps must agree. Stored values, the log, which
// objects exist and are active, and every component field (menus, orders, counters) are equal;
// numbers (positions, angles, timers) agree within 1e-3.
//   node --test tests/web/node_scenarios_test.mjs
// HARBOR_NATIVE (default build/release/harbor-run) and HARBOR_WEB_NODE (default
// build/web-build/harbor-run.js) name the two runners; the scenarios are the sandbox's (on the
// sandbox scene) and every scenario file under tests/scenarios/ (on the game's first scene).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const native = process.env.HARBOR_NATIVE || join(root, 'build/release/harbor-run');
const wasm = process.env.HARBOR_WEB_NODE || join(root, 'build/web-build/harbor-run.js');
const tolerance = 1e-3;

function scenarioFiles() {
  const found = [{ file: join(root, 'tests/fixtures/app/sandbox_run.json'), scene: 'Sandbox' }];
  const walk = (dir) => {
    if (!existsSync(dir)) return;
    for (const f of readdirSync(dir).sort()) {
      const p = join(dir, f);
      if (statSync(p).isDirectory()) walk(p);
      else if (f.endsWith('.json')) {
        try {
          if (Array.isArray(JSON.parse(readFileSync(p, 'utf8')).steps)) found.push({ file: p, scene: '' });
        } catch { /* not a scenario */ }
      }
    }
  };
  walk(join(root, 'tests/scenarios'));
  // The Game scene's main roads, as the desktop's road tests wrote them (tests/web/run has them
  // kept in HARBOR_WEB_SCENARIOS).
  if (process.env.HARBOR_WEB_SCENARIOS) walk(process.env.HARBOR_WEB_SCENARIOS);
  return found;
}

function run(command, args, work) {
  const r = spawnSync(command, args, { cwd: work, encoding: 'utf8', timeout: 300000, env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: '' } });
  if (r.error) throw new Error(`${command}: ${r.error.message}`);
  return r;
}

// Every difference between two dumps, as "where: what" lines (empty when they agree).
export function compareDumps(a, b) {
  const out = [];
  const walk = (x, y, where) => {
    if (typeof x === 'number' && typeof y === 'number') {
      if (!(Math.abs(x - y) <= tolerance * Math.max(1, Math.abs(x)))) out.push(`${where}: ${x} against ${y}`);
    } else if (Array.isArray(x) && Array.isArray(y)) {
      if (x.length !== y.length) out.push(`${where}: ${x.length} entries against ${y.length}`);
      for (let i = 0; i < Math.min(x.length, y.length); i++) walk(x[i], y[i], `${where}[${i}]`);
    } else if (x && y && typeof x === 'object' && typeof y === 'object') {
      for (const k of new Set([...Object.keys(x), ...Object.keys(y)])) {
        if (!(k in x) || !(k in y)) out.push(`${where}.${k}: only in the ${k in x ? 'desktop' : 'wasm'} dump`);
        else walk(x[k], y[k], `${where}.${k}`);
      }
    } else if (x !== y) {
      out.push(`${where}: ${JSON.stringify(x)} against ${JSON.stringify(y)}`);
    }
  };
  if (a.snapshots.length !== b.snapshots.length) out.push(`${a.snapshots.length} snapshots against ${b.snapshots.length}`);
  a.snapshots.forEach((s, i) => {
    const t = b.snapshots[i];
    if (!t) return;
    const name = s.name;
    walk(s.prefs, t.prefs, `${name}.prefs`);
    walk(s.frame, t.frame, `${name}.frame`);
    // The log, line by line; the wasm build says once which graphics it runs on, the desktop too.
    walk(s.log.map((l) => `${l.level} ${l.text}`), t.log.map((l) => `${l.level} ${l.text}`), `${name}.log`);
    const byPath = (list) => new Map(list.map((o) => [o.path, o]));
    const x = byPath(s.objects), y = byPath(t.objects);
    for (const p of new Set([...x.keys(), ...y.keys()])) {
      if (!x.has(p) || !y.has(p)) out.push(`${name}: object ${p} only in the ${x.has(p) ? 'desktop' : 'wasm'} dump`);
      else walk(x.get(p), y.get(p), `${name}:${p}`);
    }
  });
  return out;
}

describe('the wasm runner under node against the desktop runner', () => {
  it('finds both runners', () => {
    assert.ok(existsSync(native), `no desktop runner at ${native}`);
    assert.ok(existsSync(wasm), `no wasm runner at ${wasm}: run scripts/web --build --node`);
  });

  it('reports a difference where there is one', () => {
    const dump = (x, field) => ({ snapshots: [{ name: 'final', frame: 3, prefs: { Coins: 5 }, log: [],
      objects: [{ path: 'Ship', position: [x, 0, 0], components: [{ type: 'Order', fields: { port: field } }] }] }] });
    assert.deepEqual(compareDumps(dump(1, 'Bay'), dump(1.0005, 'Bay')), []);
    assert.equal(compareDumps(dump(1, 'Bay'), dump(1.01, 'Bay')).length, 1);
    assert.equal(compareDumps(dump(1, 'Bay'), dump(1, 'Cove')).length, 1);
  });

  for (const { file, scene } of scenarioFiles()) {
    it(`plays ${relative(root, file)} alike`, () => {
      const work = mkdtempSync(join(tmpdir(), 'harbor-wasm-'));
      try {
        const args = (dir) => ['--headless', '--scenario', file, ...(scene ? ['--scene', scene] : []), '--content', join(root, 'content'),
          '--data-dir', join(work, dir, 'data'), '--dump', join(work, dir, 'dump.json')];
        const n = run(native, args('desktop'), work);
        assert.equal(n.status, 0, `desktop run failed: ${n.stderr}`);
        const w = run(process.execPath, ['--no-experimental-fetch', wasm, ...args('wasm')], work);
        assert.equal(w.status, 0, `wasm run failed: ${w.stderr}`);
        const summary = (r) => r.stdout.split('\n').filter((l) => l.startsWith('harbor-run:')).join('\n').replaceAll(work, '').replace(/\/(desktop|wasm)\//g, '/');
        assert.equal(summary(w), summary(n), 'the runs end differently');
        const a = JSON.parse(readFileSync(join(work, 'desktop', 'dump.json'), 'utf8'));
        const b = JSON.parse(readFileSync(join(work, 'wasm', 'dump.json'), 'utf8'));
        const diffs = compareDumps(a, b);
        assert.deepEqual(diffs.slice(0, 20), [], `${diffs.length} differences`);
      } finally {
        rmSync(work, { recursive: true, force: true });
      }
    });
  }
});
