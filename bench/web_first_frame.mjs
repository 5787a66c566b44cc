// From navigation to the game's first frame on screen, in headless Chromium on this machine, from
// a static server on 127.0.0.1: each load is cold (a new browser with an empty profile, so nothing
// is cached and no service worker answers).
//   node --experimental-websocket bench/web_first_frame.mjs [LOADS]     (after scripts/web --build)
// Prints each load and the median, in milliseconds.
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium } from '../tests/web/chromium.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const loads = Number(process.argv[2] || 5);
const server = spawn(process.execPath, [join(root, 'tests/web/static_server.mjs'), join(root, 'build/web'), '0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((r) => server.stdout.once('data', (d) => r(String(d).trim().split(' ')[1])));
const times = [];
try {
  for (let i = 0; i < loads; i++) {
    const browser = await launchChromium();
    try {
      const page = await browser.newPage();
      await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
      await page.send('Page.navigate', { url });
      await page.waitFor("window.harbor && harbor.state !== 'loading'", 'the first frame', 60000);
      const state = await page.eval('harbor.state');
      if (state !== 'running') throw new Error(`the page says ${JSON.stringify(await page.eval('harbor.error'))}`);
      // performance.now() counts from the navigation's start.
      const ms = await page.eval('harbor.firstFrameAt');
      times.push(ms);
      console.log(`load ${i + 1}: ${ms.toFixed(0)} ms`);
      await page.close();
    } finally {
      await browser.close();
    }
  }
} finally {
  server.kill();
}
times.sort((a, b) => a - b);
console.log(`median of ${times.length} cold loads, navigation to the first frame: ${times[Math.floor(times.length / 2)].toFixed(0)} ms`);
