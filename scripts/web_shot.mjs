// Takes the README's phone picture: the built site (scripts/web --build) in a phone-sized headless
// Chromium (390 x 844 at 2x, touch), playing a scenario at real time, captured when it ends.
//   node --experimental-websocket scripts/web_shot.mjs [SCENARIO] [OUT]
// Defaults: docs/images/web-phone.scenario.json (sail to the nearest port with 520 coins, so the
// shipyard is open while the boxes load) and docs/images/web-phone.png.
import { spawn } from 'node:child_process';
import { copyFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium } from '../tests/web/chromium.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const scenario = process.argv[2] || join(root, 'docs/images/web-phone.scenario.json');
const out = process.argv[3] || join(root, 'docs/images/web-phone.png');
const site = join(root, 'build/web');
// The page reads a scenario by a path relative to itself, so it goes into the site for the run.
const served = 'shot-scenario.json';
copyFileSync(scenario, join(site, served));
const server = spawn(process.execPath, [join(root, 'tests/web/static_server.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
try {
  const url = await new Promise((r) => server.stdout.once('data', (d) => r(String(d).trim().split(' ')[1])));
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
    await page.send('Page.navigate', { url: `${url}?scenario=${served}` });
    await page.waitFor('window.harbor && (harbor.result || harbor.error)', 'the scenario to end', 120000);
    const result = await page.eval('harbor.result');
    if (!result || result.status !== 0) throw new Error(`the scenario did not end well: ${JSON.stringify(result || await page.eval('harbor.error'))}`);
    const shot = await page.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(out, Buffer.from(shot.data, 'base64'));
    console.log(`web_shot: ${out}`);
  } finally {
    await browser.close();
  }
} finally {
  server.kill();
  rmSync(join(site, served), { force: true });
}
