// Headless Chromium from Debian, driven over the DevTools protocol with node's own WebSocket (no
// driver package). One browser per Chromium instance, with a fresh profile that is removed at the end.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

export async function launchChromium({ timeoutMs = 30000 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'harbor-chromium-'));
  const args = ['--headless', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', '--no-default-browser-check', '--disable-features=Translate', 'about:blank'];
  // Chromium's sandbox cannot start as root; anywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const proc = spawn(process.env.HARBOR_CHROMIUM || '/usr/bin/chromium', args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  const deadline = Date.now() + timeoutMs;
  let port = 0;
  while (!port) {
    if (proc.exitCode !== null) throw new Error(`chromium exited at start (${proc.exitCode}): ${stderr.slice(-2000)}`);
    if (Date.now() > deadline) { proc.kill('SIGKILL'); throw new Error(`chromium did not open DevTools in ${timeoutMs} ms`); }
    try { port = Number(readFileSync(join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0]); } catch { await sleep(100); }
  }
  const browser = new Browser(proc, profile, port);
  return browser;
}

class Browser {
  constructor(proc, profile, port) { this.proc = proc; this.profile = profile; this.port = port; }

  async newPage() {
    const res = await fetch(`http://127.0.0.1:${this.port}/json/new?about:blank`, { method: 'PUT' });
    const target = await res.json();
    const page = new Page(target.webSocketDebuggerUrl, target.id, this.port);
    await page.open();
    return page;
  }

  async close() {
    const exited = new Promise((r) => this.proc.once('exit', r));
    this.proc.kill('SIGTERM');
    const t = setTimeout(() => this.proc.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(t);
    // Chromium's helper processes may still write into the profile for a moment after it exits.
    for (let i = 0; i < 20; i++) {
      try { rmSync(this.profile, { recursive: true, force: true }); break; } catch { await sleep(250); }
    }
  }
}

export class Page {
  constructor(url, id, port) { this.url = url; this.id = id; this.port = port; this.next = 1; this.waiting = new Map(); this.listeners = []; }

  open() {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(this.url);
      this.ws.onopen = resolve;
      this.ws.onerror = (e) => reject(new Error('DevTools connection failed: ' + (e.message || e.type)));
      this.ws.onmessage = (m) => {
        const msg = JSON.parse(m.data);
        if (msg.id && this.waiting.has(msg.id)) {
          const { resolve, reject, method } = this.waiting.get(msg.id);
          this.waiting.delete(msg.id);
          msg.error ? reject(new Error(`${method}: ${msg.error.message}`)) : resolve(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) l(msg);
        }
      };
    });
  }

  send(method, params = {}, timeoutMs = 30000) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => {
      const t = setTimeout(() => { this.waiting.delete(id); reject(new Error(`${method}: no answer in ${timeoutMs} ms`)); }, timeoutMs);
      this.waiting.set(id, { method, resolve: (v) => { clearTimeout(t); resolve(v); }, reject: (e) => { clearTimeout(t); reject(e); } });
    });
  }

  on(listener) { this.listeners.push(listener); }

  // The value of a page expression (awaited when it is a promise); page exceptions become errors.
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Polls an expression until it is truthy; throws with `what` after timeoutMs. A page that
  // navigates away under a poll (a reload the page does itself) is polled again once it is back.
  async waitFor(expression, what, timeoutMs = 60000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      let v;
      try {
        v = await this.eval(expression);
      } catch (e) {
        if (!/navigated or closed|Execution context was destroyed|Cannot find context/.test(e.message)) throw e;
      }
      if (v) return v;
      if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
      await sleep(50);
    }
  }

  async close() {
    try { this.ws.close(); } catch { /* gone */ }
    await fetch(`http://127.0.0.1:${this.port}/json/close/${this.id}`).catch(() => {});
  }
}
