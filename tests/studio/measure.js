// Figures of the studio page in headless Chromium, measured and printed,
// never asserted: the file's size, the time to open the default HUD, frames
// a second at two screen sizes, and the memory the page holds while a sweep
// plays for a while (node tests/studio/measure.js [SWEEP_SECONDS] [SCREENSHOT]).
'use strict';

const fs = require('fs');
const { Browser } = require('./cdp.js');
const f = require('./fixture.js');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function framesPerSecond(page, seconds) {
  const a = await f.studioState(page);
  const started = Date.now();
  await sleep(seconds * 1000);
  const b = await f.studioState(page);
  return ((b.frames - a.frames) * 1000) / (Date.now() - started);
}

async function memory(page) {
  const { metrics } = await page.send('Performance.getMetrics');
  const get = (name) => metrics.find((m) => m.name === name).value;
  const state = await f.studioState(page);
  return `JS heap ${(get('JSHeapUsedSize') / 1048576).toFixed(1)} MB used of ` +
    `${(get('JSHeapTotalSize') / 1048576).toFixed(1)} MB, module memory ` +
    `${(state.moduleBytes / 1048576).toFixed(0)} MB, ${get('Nodes')} DOM nodes`;
}

async function main() {
  const sweepSeconds = Number(process.argv[2] || 60);
  const screenshot = process.argv[3];
  console.log(`file: ${f.paths.html}, ${(fs.statSync(f.paths.html).size / 1048576).toFixed(2)} MB`);
  const browser = await Browser.launch(f.paths.chromium);
  try {
    const page = await f.openStudio(browser);
    await page.send('Performance.enable');
    const folder = f.makeGame();
    const started = Date.now();
    await f.openFolder(page, folder);
    console.log(`open the default HUD: ${Date.now() - started} ms from choosing the folder; ` +
      `page says "${await page.eval(`document.getElementById('status').textContent`)}"`);
    if (screenshot) {
      await page.send('Emulation.setDeviceMetricsOverride', { width: 1680, height: 1000, deviceScaleFactor: 1, mobile: false });
      await page.eval(`(() => { const s = document.getElementById('slider-rpm'); s.value = 5200;
        s.dispatchEvent(new Event('input')); })()`);
      await sleep(1000);
      await page.screenshot(screenshot);
      console.log(`screenshot: ${screenshot}`);
      await page.send('Emulation.setDeviceMetricsOverride', { width: 2300, height: 1300, deviceScaleFactor: 1, mobile: false });
    }
    await sleep(2000);
    console.log(`1280x720: ${(await framesPerSecond(page, 10)).toFixed(1)} frames/s`);
    await page.eval(`(() => { const s = document.getElementById('size'); s.value = '1920x1080';
      s.dispatchEvent(new Event('change')); })()`);
    await page.waitFor(`dwStudio.state().openings > 1 && !dwStudio.state().busy`, 60000);
    await sleep(2000);
    console.log(`1920x1080: ${(await framesPerSecond(page, 10)).toFixed(1)} frames/s`);

    await page.eval(`document.getElementById('sweep').click()`);
    console.log(`sweep at 1920x1080, start: ${await memory(page)}`);
    const end = Date.now() + sweepSeconds * 1000;
    const step = Math.max(10, Math.min(60, sweepSeconds / 10)) * 1000;
    while (Date.now() < end) {
      await sleep(Math.min(step, end - Date.now()));
      const state = await f.studioState(page);
      console.log(`  after ${((sweepSeconds * 1000 - (end - Date.now())) / 1000).toFixed(0)} s ` +
        `(${state.seconds.toFixed(0)} virtual s): ${await memory(page)}`);
    }
    await page.send('HeapProfiler.collectGarbage');
    console.log(`sweep end, after collecting garbage: ${await memory(page)}`);
  } finally {
    await browser.close();
    f.cleanUp();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
