// The studio page in a real browser: what an author does with it, story by
// story, each on a page of its own in one headless Chromium. Ends with
// "studio: N passed, N failed" and a non-zero status on any failure.
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { Browser } = require('./cdp.js');
const f = require('./fixture.js');

const figure = (text) => console.log(`  figure: ${text}`);

// Backdrop, textures and blending are integer work and equal bit for bit.
// What may differ is the last bit of sin and cos (the needles' and the
// sweep's rotation), which the WebAssembly build takes from its own maths
// library: a rotated quad's edge pixel can then land a step of coverage
// apart. Bounded at a few dozen of the frame's pixels, each by at most a
// few levels in any channel (none differ today).
const MAY_DIFFER_PIXELS = 64;
const MAY_DIFFER_LEVELS = 4;

function compare(a, b) {
  assert.equal(a.width, b.width, 'width');
  assert.equal(a.height, b.height, 'height');
  let differing = 0, largest = 0;
  for (let p = 0; p < a.width * a.height; p++) {
    let worst = 0;
    // The game never shows the back buffer's alpha; the page shows the
    // frame opaque, so colour is compared.
    for (let c = 0; c < 3; c++) worst = Math.max(worst, Math.abs(a.rgba[p * 4 + c] - b.rgba[p * 4 + c]));
    if (worst) differing++;
    largest = Math.max(largest, worst);
  }
  return { differing, largest };
}

// Pixels of `a` and `b` that differ within a circle.
function changedIn(a, b, centre) {
  let changed = 0, all = 0;
  for (let y = Math.floor(centre.y - centre.radius); y < centre.y + centre.radius; y++) {
    for (let x = Math.floor(centre.x - centre.radius); x < centre.x + centre.radius; x++) {
      if (Math.hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) > centre.radius) continue;
      all++;
      const i = (y * a.width + x) * 4;
      if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2])
        changed++;
    }
  }
  return changed / all;
}

// Where the frame's pixels are on the page: the canvas is fitted to the
// window, so one pixel of the frame is `scale` pixels of the screen.
async function canvasBox(page) {
  return page.eval(`(() => {
    const canvas = document.getElementById('hud');
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / canvas.width };
  })()`);
}

// The screen point of the frame's pixel (x, y), its centre.
async function screenPoint(page, x, y) {
  const box = await canvasBox(page);
  return { x: box.left + (x + 0.5) * box.scale, y: box.top + (y + 0.5) * box.scale };
}

// Clicks the frame at one of its pixels; returns the sections the page
// picked there, topmost first, and the one selected.
async function clickFrame(page, x, y, modifiers = 0) {
  const at = await screenPoint(page, x, y);
  await page.click(at.x, at.y, modifiers);
  const { picked, selected } = await f.studioState(page);
  return { picked: picked.join(' '), selected };
}

async function advancing(page) {
  const before = await f.studioState(page);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const after = await f.studioState(page);
  return after.seconds > before.seconds && after.frames > before.frames;
}

// The page on the loopback with the game folder copied into the browser's
// origin-private file system, which has the picker's handle interface: the
// page is handed that folder in place of one a person picks, and writes
// into it as into a real one.
async function openServedGame(browser, served, query) {
  const page = await f.openStudio(browser, query, `http://127.0.0.1:${served.port}/studio.html`);
  await page.eval(`(async () => {
    const root = await navigator.storage.getDirectory();
    await root.removeEntry('game', { recursive: true }).catch(() => {});
    const game = await root.getDirectoryHandle('game', { create: true });
    for (const file of await (await fetch('/game.json')).json()) {
      let folder = game;
      const parts = file.split('/');
      for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part, { create: true });
      const writer = await (await folder.getFileHandle(parts.at(-1), { create: true })).createWritable();
      await writer.write(await (await fetch('/game/' + file)).arrayBuffer());
      await writer.close();
    }
    window.testGame = game;
    await dwStudio.openDirectoryHandle(game);
  })()`);
  return page;
}

// The HUD file as the page's folder holds it now, byte for byte (Latin-1,
// one character a byte).
function savedHud(page) {
  return page.eval(`(async () => {
    const folder = await (await window.testGame.getDirectoryHandle('scripts')).getDirectoryHandle('Dashwright');
    const bytes = new Uint8Array(await (await (await folder.getFileHandle('hud.ini')).getFile()).arrayBuffer());
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return text;
  })()`);
}

// The lines where two texts differ, 1-based, and the line count of each.
function changedLines(before, after) {
  const a = before.split('\n'), b = after.split('\n');
  const lines = [];
  for (let i = 0; i < Math.max(a.length, b.length); i++) if (a[i] !== b[i]) lines.push(i + 1);
  return lines;
}

// Waits for the page to finish an edit it was asked for: the undo stack
// and the openings move on, nothing is left unsaved.
async function edited(page, before, what) {
  await page.waitFor(`dwStudio.state().openings > ${before.openings} && !dwStudio.state().busy` +
    ` && dwStudio.state().unsaved === 0`, 10000, what);
  return f.studioState(page);
}

const stories = [
  {
    name: 'the default HUD opened through the folder input equals the native preview',
    async run(browser) {
      const folder = f.makeGame();
      const page = await f.openStudio(browser, 'rpm=5000&gear=4&paused=1');
      const state = await f.openFolder(page, folder);
      assert.ok(state.opened, 'the HUD did not open');
      assert.ok(!state.playing, 'paused=1 was not taken');
      const canvas = await f.canvasPixels(page);
      const native = f.previewPicture(folder, 1280, 720, { rpm: 5000, gear: 4 }, state.frames);
      const { differing, largest } = compare(canvas, native);
      figure(`1280x720 after ${state.frames} frame(s): ${differing} pixels differ, largest difference ${largest}`);
      assert.ok(differing <= MAY_DIFFER_PIXELS && largest <= MAY_DIFFER_LEVELS,
        `${differing} pixels differ (at most ${MAY_DIFFER_PIXELS}), by up to ${largest} (at most ${MAY_DIFFER_LEVELS})`);
      // The comparison can fail: another rpm is another picture.
      const other = f.previewPicture(folder, 1280, 720, { rpm: 2000, gear: 4 }, state.frames);
      assert.ok(compare(canvas, other).differing > MAY_DIFFER_PIXELS, 'the comparison sees no needle');
    },
  },
  {
    name: 'moving the rpm slider moves the tachometer needle',
    async run(browser) {
      const folder = f.makeGame();
      const page = await f.openStudio(browser, 'paused=1&gear=4');
      await f.openFolder(page, folder);
      const tachometer = f.readSection(fs.readFileSync(path.join(folder, f.hudFile), 'utf8'), 'TACHOMETER_GAUGE');
      const [least, most] = [Number(tachometer.ArrowMinAngle), Number(tachometer.ArrowMaxAngle)];
      const fullScale = Number(tachometer.Value) * 1000;
      const angles = [];
      for (const fraction of [0.15, 0.5]) {
        const slider = await page.eval(`(() => {
          const s = document.getElementById('slider-rpm');
          s.scrollIntoView({ block: 'center' });
          const r = s.getBoundingClientRect();
          return { left: r.left, top: r.top, width: r.width, height: r.height };
        })()`);
        await page.click(slider.left + slider.width * fraction, slider.top + slider.height / 2);
        const rpm = Number(await page.eval(`document.getElementById('slider-rpm').value`));
        assert.equal(Number(await page.eval(`document.getElementById('field-rpm').value`)), rpm,
          'the rpm field does not follow the slider');
        const canvas = await f.canvasPixels(page);
        const angle = f.needleAngle(canvas.rgba, canvas.width,
          f.dial(folder, 'TACHOMETER_GAUGE', canvas.width, canvas.height));
        const expected = least + ((most - least) * Math.min(rpm, fullScale)) / fullScale;
        figure(`slider at ${rpm} rpm: needle at ${angle.toFixed(2)}°, expected ${expected.toFixed(2)}°`);
        assert.ok(Math.abs(angle - expected) < 2, `needle at ${angle}°, expected ${expected}° for ${rpm} rpm`);
        angles.push(angle);
        await page.waitFor(`new URLSearchParams(location.search).get('rpm') === '${rpm}'`, 5000,
          `the address to hold rpm=${rpm}`);
      }
      assert.ok(angles[1] - angles[0] > 30, `the needle moved only ${angles[1] - angles[0]}°`);
    },
  },
  {
    name: 'live reload: an edited HUD file moves an element, a broken key shows its finding',
    async run(browser) {
      const folder = f.makeGame();
      const served = await serve(folder);
      try {
        const page = await openServedGame(browser, served, 'paused=1');
        const opened = await f.studioState(page);
        assert.ok(opened.opened, 'the folder did not open');
        const original = fs.readFileSync(path.join(folder, f.hudFile), 'utf8');
        const speedometer = f.readSection(original, 'SPEEDOMETER_GAUGE');
        const { width, height } = opened;
        const before = await f.canvasPixels(page);
        const oldPlace = f.dial(folder, 'SPEEDOMETER_GAUGE', width, height);
        const newPlace = { ...oldPlace, y: oldPlace.y - (360 * height) / 1080 };
        assert.match((await clickFrame(page, oldPlace.x, oldPlace.y)).picked, /SPEEDOMETER_GAUGE/);
        assert.doesNotMatch((await clickFrame(page, newPlace.x, newPlace.y)).picked, /SPEEDOMETER_GAUGE/);

        // A burst of saves, the last one moving the speedometer up.
        const lines = original.split('\n');
        const edit = (line, text) => lines.map((l, i) => (i === line - 1 ? text : l)).join('\n');
        const positionY = speedometer.lines.PositionY;
        const moved = edit(positionY, `PositionY=${Number(speedometer.PositionY) + 360}`);
        const write = (text) => page.eval(`(async () => {
          const folder = await (await window.testGame.getDirectoryHandle('scripts')).getDirectoryHandle('Dashwright');
          const writer = await (await folder.getFileHandle('hud.ini')).createWritable();
          await writer.write(${JSON.stringify(text)});
          await writer.close();
          return performance.now();
        })()`);
        await write(edit(positionY, 'PositionY=90'));
        await new Promise((resolve) => setTimeout(resolve, 60));
        await write(edit(positionY, 'PositionY=200'));
        await new Promise((resolve) => setTimeout(resolve, 60));
        const saved = await write(moved);
        const reloadedAt = await page.waitFor(
          `dwStudio.state().openings > ${opened.openings} && !dwStudio.state().busy && performance.now()`,
          10000, 'the reload');
        figure(`live reload: drawn ${(reloadedAt - saved).toFixed(0)} ms after the last save`);
        await new Promise((resolve) => setTimeout(resolve, 1500));
        assert.equal((await f.studioState(page)).openings, opened.openings + 1, 'a burst of saves reloaded more than once');
        const after = await f.canvasPixels(page);
        assert.ok(changedIn(before, after, oldPlace) > 0.2, 'the speedometer did not leave its place');
        assert.ok(changedIn(before, after, newPlace) > 0.2, 'the speedometer did not arrive');
        assert.match((await clickFrame(page, newPlace.x, newPlace.y)).picked, /SPEEDOMETER_GAUGE/);
        assert.doesNotMatch((await clickFrame(page, oldPlace.x, oldPlace.y)).picked, /SPEEDOMETER_GAUGE/);
        const telemetryKept = await page.eval(`document.getElementById('field-rpm').value`);

        // A misspelt key: the checker names it with its file and line.
        const scaleLine = speedometer.lines.ArrowScale;
        assert.ok(!(await f.listText(page, 'findings')).some((l) => l.includes('ArowScale')));
        await write(moved.split('\n').map((l, i) => (i === scaleLine - 1 ? l.replace('ArrowScale', 'ArowScale') : l)).join('\n'));
        const finding = await page.waitFor(`[...document.querySelectorAll('#findings li')]
          .map((item) => item.textContent).find((text) => text.includes('ArowScale'))`, 10000, 'the finding');
        figure(`finding: ${finding}`);
        assert.ok(finding.startsWith(`${f.hudFile}:${scaleLine}: `), `not at ${f.hudFile}:${scaleLine}: ${finding}`);
        assert.equal(await page.eval(`document.getElementById('field-rpm').value`), telemetryKept);
      } finally {
        served.server.close();
      }
    },
  },
  {
    name: 'a click on the tachometer selects TACHOMETER_GAUGE with its file, line and keys; the outline toggles',
    async run(browser) {
      const folder = f.makeGame();
      const page = await f.openStudio(browser, 'paused=1&rpm=3000&gear=3');
      const state = await f.openFolder(page, folder);
      const hud = fs.readFileSync(path.join(folder, f.hudFile), 'utf8');
      const tachometer = f.readSection(hud, 'TACHOMETER_GAUGE');
      const centre = f.dial(folder, 'TACHOMETER_GAUGE', state.width, state.height);
      const { selected } = await clickFrame(page, Math.round(centre.x + centre.radius / 2), Math.round(centre.y));
      assert.equal(selected, 'TACHOMETER_GAUGE');
      const shown = await page.eval(`(() => ({
        heading: document.getElementById('property-section').textContent,
        where: document.querySelector('#elements li.selected .where').textContent,
        minAngle: document.getElementById('key-ArrowMinAngle').value,
      }))()`);
      assert.equal(shown.heading, '[TACHOMETER_GAUGE]');
      assert.equal(shown.where, `${f.hudFile}:${tachometer.line}`);
      assert.equal(shown.minAngle, tachometer.ArrowMinAngle, 'ArrowMinAngle is not shown as written');
      assert.equal((await clickFrame(page, 100, 100)).picked, '', 'the sky is no element');

      const plain = await f.canvasPixels(page);
      await page.eval(`document.getElementById('outline').click()`);
      const outlined = await f.canvasPixels(page);
      assert.ok(compare(plain, outlined).differing > 1000, 'the outline drew nothing');
      await page.eval(`document.getElementById('outline').click()`);
      assert.equal(compare(plain, await f.canvasPixels(page)).differing, 0, 'the outline stayed');
    },
  },
  {
    name: 'a broken folder is told in words and the page keeps running',
    async run(browser) {
      // Each broken folder opened first, or after a good one (whose frame stays).
      const rows = [
        { broken: 'a texture missing', without: ['scripts/Dashwright/needle.dds'], said: /needle\.dds/, draws: true,
          // Named as the game names it, as the checker does, in the message too.
          finding: /^scripts\/Dashwright\/hud\.ini:\d+: error: texture file not found: scripts\/Dashwright\/needle\.dds;/ },
        { broken: 'no settings file', without: ['scripts/Dashwright.ini'], said: /Dashwright\.ini/, draws: false },
        { broken: 'no HUD file', without: ['scripts/Dashwright/hud.ini'], said: /hud\.ini/, draws: false },
      ];
      for (const row of rows) {
        const page = await f.openStudio(browser, 'rpm=4000&gear=3');
        let good = null;
        if (!row.draws) {
          await f.openFolder(page, f.makeGame());
          good = await f.canvasPixels(page);
        }
        const folder = f.makeGame(row.without);
        const state = await f.openFolder(page, folder);
        const said = await page.waitFor(`[...document.querySelectorAll('#problems li, #notices li, #status')]
          .map((item) => item.textContent).find((text) => ${row.said}.test(text))`, 10000, `a word on ${row.broken}`);
        figure(`${row.broken}: "${said}"`);
        if (row.finding) {
          const findings = await f.listText(page, 'findings');
          assert.ok(findings.some((line) => row.finding.test(line)), JSON.stringify(findings));
        }
        assert.ok(state.opened, `${row.broken}: nothing drawn`);
        assert.ok(await advancing(page), `${row.broken}: frames stopped`);
        if (good) {
          const now = await f.canvasPixels(page);
          // The needle and the sweep stand still at a steady rpm: the last
          // good HUD is what is drawn.
          const { differing } = compare(good, now);
          figure(`${row.broken}: ${differing} pixels differ from the last good frame`);
          assert.ok(differing <= MAY_DIFFER_PIXELS, `${row.broken}: the last good frame is gone`);
        }
        await browser.send('Target.closeTarget', { targetId: page.targetId });
      }
    },
  },
  {
    name: 'every query parameter is read, a bad value is reported',
    async run(browser) {
      const plain = await f.openStudio(browser);
      const defaults = await plain.eval(`(() => {
        const values = {};
        for (const field of document.querySelectorAll('#telemetry input[id^="field-"]'))
          values[field.id.slice(6)] = field.type === 'checkbox' ? (field.checked ? '1' : '0') : field.value;
        return values;
      })()`);
      const flip = (name) => (defaults[name] === '1' ? '0' : '1');
      // Values as real HUDs see them; each flag the other way from its default.
      const good = [
        ['rpm', '6150'], ['redline', '7000'], ['speed', '187.4'], ['gear', '4'], ['boost', '12.5'],
        ['nos', '0.72'], ['noscount', '3'], ['speedbreaker', '0.35'], ['shake', '0.25'],
        ...['metric', 'perfect', 'hasboost', 'hasnos', 'hasnoscount', 'hasspeedbreaker', 'ready']
          .map((name) => [name, flip(name)]),
        ['car', 'Example'], ['size', '1920x1080'], ['paused', '1'],
      ];
      const names = new Set(good.map(([name]) => name));
      for (const name of [...Object.keys(defaults), 'car'])
        assert.ok(names.has(name), `the table has no row for ${name}`);
      const query = good.map(([n, v]) => `${n}=${encodeURIComponent(v)}`).join('&');
      const page = await f.openStudio(browser, query);
      const shown = await page.eval(`(() => {
        const values = {};
        for (const field of document.querySelectorAll('#telemetry input[id^="field-"]'))
          values[field.id.slice(6)] = field.type === 'checkbox' ? (field.checked ? '1' : '0') : field.value;
        values.car = document.getElementById('car').value;
        values.size = document.getElementById('size').value + '/' + document.getElementById('hud').width + 'x' + document.getElementById('hud').height;
        values.paused = dwStudio.state().playing ? '0' : '1';
        values.gearLabel = document.getElementById('gear-label').textContent;
        values.notices = [...document.querySelectorAll('#notices li')].map((item) => item.textContent);
        values.search = location.search;
        return values;
      })()`);
      assert.deepEqual(shown.notices, [], 'good values were reported');
      const address = new URLSearchParams(shown.search);
      for (const [name, value] of good) {
        const expected = name === 'size' ? `${value}/${value}` : value;
        assert.equal(shown[name], expected, `${name}=${value} was not taken`);
        assert.equal(address.get(name), value, `the address lost ${name}=${value}`);
      }
      assert.equal(shown.gearLabel, '3', 'gear 4 (third gear) is not shown as the HUD shows it');

      const bad = [
        ['rpm', 'fast'], ['gear', '4.5'], ['speed', ''], ['boost', '12,5'], ['metric', 'on'],
        ['car', '../Example'], ['size', '800x600'], ['size', 'wide'], ['paused', 'yes'], ['colour', 'red'],
      ];
      const badPage = await f.openStudio(browser, bad.map(([n, v]) => `${n}=${encodeURIComponent(v)}`).join('&'));
      const notices = await f.listText(badPage, 'notices');
      for (const [name, value] of bad) {
        assert.ok(notices.some((text) => text.includes(`${name}=${value}`) || text.includes(`'${name}'`)),
          `${name}=${value} was not reported: ${JSON.stringify(notices)}`);
      }
      figure(`a bad address: ${notices.length} notices, e.g. "${notices[0]}"`);
      assert.equal(await badPage.eval(`document.getElementById('field-rpm').value`), defaults.rpm,
        'a bad rpm was used');
      assert.equal(await badPage.eval(`document.getElementById('size').value`), '1280x720');
    },
  },
  {
    name: 'dragging the tachometer at 1920x1080 writes PositionX and PositionY by the exact units on their lines only',
    async run(browser) {
      const folder = f.makeGame();
      const served = await serve(folder);
      try {
        const page = await openServedGame(browser, served, 'paused=1&size=1920x1080&rpm=3000&gear=3');
        const opened = await f.studioState(page);
        assert.ok(opened.opened && opened.width === 1920, 'the folder did not open at 1920x1080');
        const original = await savedHud(page);
        const tachometer = f.readSection(original, 'TACHOMETER_GAUGE');
        const centre = f.dial(folder, 'TACHOMETER_GAUGE', 1920, 1080);
        const before = await f.canvasPixels(page);
        // 1080 pixels high: a reference unit is a pixel. Left 120 and up 45
        // on a bottom-right anchor: margins 120 and 45 larger.
        const [dx, dy] = [-120, -45];
        const grab = { x: Math.round(centre.x + centre.radius / 2), y: Math.round(centre.y) };
        assert.equal((await clickFrame(page, grab.x, grab.y)).selected, 'TACHOMETER_GAUGE');
        const from = await screenPoint(page, grab.x, grab.y);
        const { scale } = await canvasBox(page);
        const last = await f.studioState(page);
        await page.drag(from, { x: from.x + dx * scale, y: from.y + dy * scale });
        const after = await edited(page, last, 'the drag to be saved');
        const saved = await savedHud(page);
        const lines = changedLines(original, saved);
        assert.deepEqual(lines, [tachometer.lines.PositionX, tachometer.lines.PositionY].sort((a, b) => a - b),
          'other lines changed');
        const moved = f.readSection(saved, 'TACHOMETER_GAUGE');
        assert.equal(Number(moved.PositionX), Number(tachometer.PositionX) - dx);
        assert.equal(Number(moved.PositionY), Number(tachometer.PositionY) - dy);
        assert.ok(saved.split('\n')[tachometer.lines.PositionX - 1].endsWith('\r'), 'the line ending was lost');
        figure(`drag: PositionX ${tachometer.PositionX} -> ${moved.PositionX}, PositionY ${tachometer.PositionY} -> ${moved.PositionY}; ` +
          `saved ${after.lastEdit.saved.toFixed(0)} ms and drawn ${after.lastEdit.drawn.toFixed(0)} ms after the drop`);
        const now = await f.canvasPixels(page);
        const arrived = { ...centre, x: centre.x + dx, y: centre.y + dy };
        assert.ok(changedIn(before, now, arrived) > 0.2, 'the frame does not show the tachometer moved');
        assert.equal((await clickFrame(page, grab.x + dx, grab.y + dy)).selected, 'TACHOMETER_GAUGE');
        // With snapping, a drop lands on the grid or on another element's
        // edge or centre.
        await page.eval(`(() => { const s = document.getElementById('snap'); s.click(); })()`);
        const grid = Number(await page.eval(`document.getElementById('grid').value`));
        const dropped = await f.studioState(page);
        const start = await screenPoint(page, grab.x + dx, grab.y + dy);
        await page.drag(start, { x: start.x - 33 * scale, y: start.y });
        const snapped = await edited(page, dropped, 'the snapped drag to be saved');
        const placed = snapped.elements.find((e) => e.section === 'TACHOMETER_GAUGE');
        const lines3 = (e) => [e.box.left, e.box.right, (e.box.left + e.box.right) / 2];
        const onEdge = snapped.elements.some((other) => other.section !== placed.section && other.box &&
          lines3(placed).some((a) => lines3(other).some((b) => Math.abs(a - b) < 0.5)));
        figure(`snapped drag of 33 pixels: PositionX ${placed.positionX}${onEdge ? ', on another element\'s line' : ''}`);
        assert.ok(placed.positionX % grid === 0 || onEdge, `PositionX ${placed.positionX} is on no grid line nor edge`);
        assert.ok(placed.positionX !== Number(moved.PositionX) + 33 || onEdge, 'the drop was not snapped');
        await page.screenshot(path.join(f.scratch, 'drag.png'));
        if (process.env.DW_STUDIO_SHOTS) fs.copyFileSync(path.join(f.scratch, 'drag.png'), path.join(process.env.DW_STUDIO_SHOTS, 'drag.png'));
      } finally {
        served.server.close();
      }
    },
  },
  {
    name: 'resize, nudge, a switch off and on, a colour through the picker and a texture each write their line; undo gives the file back byte for byte',
    async run(browser) {
      const folder = f.makeGame();
      const served = await serve(folder);
      try {
        const page = await openServedGame(browser, served, 'paused=1&size=1920x1080');
        const original = await savedHud(page);
        let text = original;
        // Each step: what it does, then the key and section it must write.
        const step = async (what, section, key, expected, act) => {
          const last = await f.studioState(page);
          await act();
          await edited(page, last, what);
          const saved = await savedHud(page);
          const line = f.readSection(text, section).lines[key] || null;
          const lines = changedLines(text, saved);
          const now = f.readSection(saved, section);
          assert.equal(now[key], expected, `${what}: ${key}=${now[key]}`);
          if (line) assert.deepEqual(lines, [line], `${what}: other lines changed`);
          figure(`${what}: line ${now.lines[key]} now "${key}=${now[key]}"`);
          text = saved;
        };
        const selectInList = (section) => page.eval(`document.querySelector('#elements li[data-section="${section}"] .name').click()`);
        await selectInList('TACHOMETER_GAUGE');
        const tachometer = f.readSection(original, 'TACHOMETER_GAUGE');
        const element = (await f.studioState(page)).elements.find((e) => e.section === 'TACHOMETER_GAUGE');
        // The handle is the corner away from the bottom-right anchor.
        const handle = await screenPoint(page, element.box.left, element.box.top);
        const { scale } = await canvasBox(page);
        await step('resize', 'TACHOMETER_GAUGE', 'Size', String(Number(tachometer.Size) + 40),
          () => page.drag(handle, { x: handle.x - 40 * scale, y: handle.y - 40 * scale }));
        await page.eval(`document.getElementById('frame').focus()`);
        await step('nudge left', 'TACHOMETER_GAUGE', 'PositionX', String(Number(tachometer.PositionX) + 1),
          () => page.press('ArrowLeft', 37));
        await step('nudge up ten', 'TACHOMETER_GAUGE', 'PositionY', String(Number(tachometer.PositionY) + 10),
          () => page.press('ArrowUp', 38, 8));
        const toggle = (section) => page.eval(`document.querySelector('#elements li[data-section="${section}"] input').click()`);
        await step('switch off', 'SPEEDOMETER_DIGITAL', 'Enabled', '0', () => toggle('SPEEDOMETER_DIGITAL'));
        assert.ok(!(await f.studioState(page)).elements.find((e) => e.section === 'SPEEDOMETER_DIGITAL').draws,
          'a switched-off element still draws');
        await step('switch on', 'SPEEDOMETER_DIGITAL', 'Enabled', '1', () => toggle('SPEEDOMETER_DIGITAL'));
        await selectInList('TACHOMETER_GAUGE');
        const alpha = tachometer.ArrowColor.slice(2, 4);
        await step('colour picker', 'TACHOMETER_GAUGE', 'ArrowColor', `0x${alpha}3366CC`, () => page.eval(`(() => {
          const picker = document.getElementById('key-ArrowColor-picker');
          picker.value = '#3366cc';
          picker.dispatchEvent(new Event('change'));
        })()`));
        const other = tachometer.BackgroundTexture === 'shade.dds' ? 'zone.dds' : 'shade.dds';
        await step('texture', 'TACHOMETER_GAUGE', 'BackgroundTexture', other, () => page.eval(`(() => {
          const choice = document.getElementById('key-BackgroundTexture');
          choice.value = '${other}';
          choice.dispatchEvent(new Event('change'));
        })()`));
        const thumbnails = await page.eval(`document.querySelectorAll('#properties canvas.thumb').length`);
        assert.ok(thumbnails >= 3, `only ${thumbnails} texture thumbnails`);

        // Bounded one past the edits made, so that an undo stack that never
        // empties fails here and not at the story's deadline.
        let undone = 0;
        while (undone <= 7 && !(await page.eval(`document.getElementById('undo').disabled`))) {
          const last = await f.studioState(page);
          await page.press('z', 90, 2);
          await edited(page, last, 'an undo');
          undone++;
        }
        assert.equal(undone, 7, 'not every edit was undone');
        assert.ok((await savedHud(page)) === original, 'after undoing everything the file differs from the original');
        const last = await f.studioState(page);
        await page.eval(`document.getElementById('redo').click()`);
        await edited(page, last, 'a redo');
        assert.equal(f.readSection(await savedHud(page), 'TACHOMETER_GAUGE').Size, String(Number(tachometer.Size) + 40));
      } finally {
        served.server.close();
      }
    },
  },
  {
    name: 'a key written 0,85 shows 0 in red with the finding',
    async run(browser) {
      const folder = f.makeGame();
      const file = path.join(folder, f.hudFile);
      const hud = fs.readFileSync(file, 'latin1');
      const tachometer = f.readSection(hud, 'TACHOMETER_GAUGE');
      const lines = hud.split('\n');
      lines[tachometer.lines.ArrowScale - 1] = 'ArrowScale=0,85\r';
      fs.writeFileSync(file, lines.join('\n'), 'latin1');
      const page = await f.openStudio(browser, 'paused=1');
      await f.openFolder(page, folder);
      await page.eval(`document.querySelector('#elements li[data-section="TACHOMETER_GAUGE"] .name').click()`);
      const shown = await page.eval(`(() => {
        const used = document.getElementById('used-ArrowScale');
        return { field: document.getElementById('key-ArrowScale').value, used: used && used.textContent,
          colour: used && getComputedStyle(used).color,
          findings: [...document.querySelectorAll('#properties .finding')].map((item) => item.textContent) };
      })()`);
      figure(`ArrowScale "${shown.field}": "${shown.used}" in ${shown.colour}; ${shown.findings[0]}`);
      assert.equal(shown.field, '0,85', 'the text as written is not shown');
      assert.equal(shown.used, 'reads as 0');
      const [red, green, blue] = shown.colour.match(/\d+/g).map(Number);
      assert.ok(red > 200 && green < 130 && blue < 130, `not red: ${shown.colour}`);
      assert.ok(shown.findings.some((text) => text.startsWith(`line ${tachometer.lines.ArrowScale}: error: ArrowScale becomes 0`)),
        `no finding: ${JSON.stringify(shown.findings)}`);
    },
  },
  {
    name: 'a click on the speed digits picks the speed readout; Alt+click the dial below it',
    async run(browser) {
      const folder = f.makeGame();
      const page = await f.openStudio(browser, 'paused=1&size=1920x1080&speed=187&rpm=4000&gear=4');
      const state = await f.openFolder(page, folder);
      const readout = state.elements.find((e) => e.section === 'SPEEDOMETER_DIGITAL');
      const frame = await f.canvasPixels(page);
      // The digits' brightest pixel: a digit's, not the gap between two.
      let best = null;
      for (let y = Math.ceil(readout.box.top); y < readout.box.bottom; y++) {
        for (let x = Math.ceil(readout.box.left); x < readout.box.right; x++) {
          const i = (y * frame.width + x) * 4;
          const light = frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2];
          if (!best || light > best.light) best = { x, y, light };
        }
      }
      const picked = await clickFrame(page, best.x, best.y);
      figure(`speed digits at ${best.x},${best.y}: ${picked.picked}`);
      assert.equal(picked.selected, 'SPEEDOMETER_DIGITAL');
      const below = await clickFrame(page, best.x, best.y, 1);
      assert.equal(below.selected, picked.picked.split(' ')[1], 'Alt+click did not go below');
      assert.notEqual(below.selected, 'SPEEDOMETER_DIGITAL');
      // The readout's box is wide: its corner is no digit, and the dial's.
      const corner = await clickFrame(page, Math.ceil(readout.box.left) + 1, Math.ceil(readout.box.top) + 1);
      assert.notEqual(corner.selected, 'SPEEDOMETER_DIGITAL', 'a pixel of the box without a digit picked the readout');
    },
  },
  {
    name: 'zoom to fit at 3440x1440 shows the whole frame; 1:1 and the zoom slider',
    async run(browser) {
      const folder = f.makeGame();
      const page = await f.openStudio(browser, 'paused=1&size=3440x1440');
      await f.openFolder(page, folder);
      const geometry = () => page.eval(`(() => {
        const c = document.getElementById('hud').getBoundingClientRect();
        const r = document.getElementById('frame').getBoundingClientRect();
        return { c: { l: c.left, t: c.top, r: c.right, b: c.bottom }, r: { l: r.left, t: r.top, r: r.right, b: r.bottom },
          zoom: dwStudio.state().zoom, label: document.getElementById('zoom-value').textContent };
      })()`);
      const fit = await geometry();
      figure(`fit: 3440x1440 shown at ${fit.label} in a room of ${(fit.r.r - fit.r.l).toFixed(0)}x${(fit.r.b - fit.r.t).toFixed(0)}`);
      const inside = (g) => g.c.l >= g.r.l - 0.5 && g.c.t >= g.r.t - 0.5 && g.c.r <= g.r.r + 0.5 && g.c.b <= g.r.b + 0.5;
      assert.ok(inside(fit), `the fitted frame reaches past its room: ${JSON.stringify(fit)}`);
      assert.ok(Math.abs((fit.c.r - fit.c.l) - (fit.r.r - fit.r.l)) < 1 || Math.abs((fit.c.b - fit.c.t) - (fit.r.b - fit.r.t)) < 1,
        'the fitted frame does not fill its room');
      await page.eval(`document.getElementById('one').click()`);
      const one = await geometry();
      assert.equal(one.zoom, 1);
      assert.equal(Math.round(one.c.r - one.c.l), 3440, 'at 1:1 a frame pixel is not a screen pixel');
      await page.eval(`(() => { const z = document.getElementById('zoom'); z.value = '25'; z.dispatchEvent(new Event('input')); })()`);
      assert.equal((await geometry()).label, '25 %');
      await page.eval(`document.getElementById('fit').click()`);
      assert.ok(inside(await geometry()), 'Fit did not fit again');
      // A narrow screen in a wide room is fitted by its height.
      const before = await f.studioState(page);
      await page.eval(`(() => { const s = document.getElementById('size'); s.value = '1024x768'; s.dispatchEvent(new Event('change')); })()`);
      await page.waitFor(`dwStudio.state().openings > ${before.openings} && !dwStudio.state().busy`, 10000, 'the 4:3 screen');
      const narrow = await geometry();
      assert.ok(inside(narrow) && Math.abs((narrow.c.b - narrow.c.t) - (narrow.r.b - narrow.r.t)) < 1,
        `1024x768 is not fitted by its height: ${JSON.stringify(narrow)}`);
      // The safe areas: on a 4:3 frame a 21:9 screen keeps the rows between
      // two dashed lines, drawn over the frame and nowhere else.
      await page.eval(`document.getElementById('guides').click()`);
      const guides = await page.eval(`(() => {
        const o = document.getElementById('overlay'), k = o.width / document.getElementById('hud').width;
        const g = o.getContext('2d');
        const row = (y) => { const d = g.getImageData(0, Math.round(y * k), o.width, 1).data; let n = 0;
          for (let i = 3; i < d.length; i += 4) if (d[i]) n++; return n; };
        return { line: row((768 - 1024 * 9 / 21) / 2), clear: row(300) };
      })()`);
      figure(`safe areas on 1024x768: ${guides.line} pixels on the 21:9 line, ${guides.clear} on row 300`);
      assert.ok(guides.line > 100 && guides.clear < 10, `the 21:9 guide is not where it belongs: ${JSON.stringify(guides)}`);
      await page.eval(`document.getElementById('shapes').click()`);
      const shapes = await page.eval(`[...document.querySelectorAll('#shape-row canvas')].map((c) => c.width / c.height)`);
      assert.deepEqual(shapes.map((r) => r.toFixed(3)), [4 / 3, 16 / 9, 21 / 9].map((r) => r.toFixed(3)));
      await page.screenshot(path.join(f.scratch, 'shapes.png'));
      if (process.env.DW_STUDIO_SHOTS) fs.copyFileSync(path.join(f.scratch, 'shapes.png'), path.join(process.env.DW_STUDIO_SHOTS, 'shapes.png'));
    },
  },
  {
    name: 'paused after a sweep, the rpm field equals the frame\'s rpm; no findings say "no problems found"',
    async run(browser) {
      const folder = f.makeGame();
      const page = await f.openStudio(browser, 'gear=3');
      await f.openFolder(page, folder);
      assert.deepEqual(await f.listText(page, 'findings'), ['no problems found']);
      await page.eval(`document.getElementById('sweep').click()`);
      await new Promise((resolve) => setTimeout(resolve, 1200));
      await page.eval(`document.getElementById('play').click()`);
      await new Promise((resolve) => setTimeout(resolve, 300));
      const field = Number(await page.eval(`document.getElementById('field-rpm').value`));
      const rpm = Number((await f.studioState(page)).telemetry.rpm);
      const hud = fs.readFileSync(path.join(folder, f.hudFile), 'utf8');
      const tachometer = f.readSection(hud, 'TACHOMETER_GAUGE');
      const [least, most] = [Number(tachometer.ArrowMinAngle), Number(tachometer.ArrowMaxAngle)];
      const fullScale = Number(tachometer.Value) * 1000;
      const canvas = await f.canvasPixels(page);
      const angle = f.needleAngle(canvas.rgba, canvas.width, f.dial(folder, 'TACHOMETER_GAUGE', canvas.width, canvas.height));
      const shown = least + ((most - least) * Math.min(field, fullScale)) / fullScale;
      figure(`paused in a sweep: field ${field} rpm, module ${rpm} rpm, needle ${angle.toFixed(1)}° for ${shown.toFixed(1)}°`);
      assert.equal(field, rpm, 'the field is not the frame\'s rpm');
      assert.ok(field > 0, 'the sweep did not move the engine');
      assert.ok(Math.abs(angle - shown) < 2, 'the needle on screen is not at the field\'s rpm');
    },
  },
  {
    name: 'a cancelled reload of a snapshot says the HUD shown is stale',
    async run(browser) {
      const page = await f.openStudio(browser, 'paused=1');
      await f.openFolder(page, f.makeGame());
      assert.ok(!(await f.listText(page, 'notices')).some((text) => /stale/.test(text)));
      // What the browser tells the input when its dialog is closed unchosen.
      await page.eval(`document.getElementById('folder').dispatchEvent(new Event('cancel'))`);
      const said = await f.listText(page, 'notices');
      figure(`cancelled: "${said.find((text) => /stale/.test(text))}"`);
      assert.ok(said.some((text) => /^Reload cancelled: the HUD shown is the snapshot read at .* and may be stale$/.test(text)));
      assert.match(await page.eval(`document.getElementById('status').textContent`), /stale/);
    },
  },
  {
    name: 'in a snapshot, edits are marked unsaved and asked about on closing; Download gives the edited files',
    async run(browser) {
      const folder = f.makeGame();
      const page = await f.openStudio(browser, 'paused=1');
      await f.openFolder(page, folder);
      const downloads = fs.mkdtempSync(path.join(f.scratch, 'downloads-'));
      await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      const original = fs.readFileSync(path.join(folder, f.hudFile), 'latin1');
      const settings = fs.readFileSync(path.join(folder, 'scripts/Dashwright.ini'), 'latin1');
      const tachometer = f.readSection(original, 'TACHOMETER_GAUGE');
      const change = async (section, key, value) => {
        const before = await f.studioState(page);
        await page.eval(`(() => {
          document.querySelector('#elements li[data-section="${section}"] .name').click();
          const field = document.getElementById('key-${key}');
          field.value = '${value}';
          field.dispatchEvent(new Event('change'));
        })()`);
        await page.waitFor(`dwStudio.state().undo > ${before.undo} && !dwStudio.state().busy`, 10000, `${key}=${value}`);
      };
      const asks = () => page.eval(`(() => {
        const event = new Event('beforeunload', { cancelable: true });
        window.dispatchEvent(event);
        return event.defaultPrevented;
      })()`);
      assert.equal(await asks(), false, 'closing asks with nothing edited');
      await change('TACHOMETER_GAUGE', 'Size', '380');
      await change('GENERAL', 'Scale', '1.25');
      const state = await f.studioState(page);
      assert.equal(state.unsaved, 2, 'the two edited files are not marked');
      assert.equal(await page.eval(`document.getElementById('unsaved').hidden`), false, 'no unsaved marker');
      assert.equal(await asks(), true, 'closing with unsaved edits does not ask');
      await page.eval(`document.getElementById('download').click()`);
      const got = (name) => path.join(downloads, name);
      const end = Date.now() + 10000;
      while (!(fs.existsSync(got('hud.ini')) && fs.existsSync(got('Dashwright.ini'))) && Date.now() < end)
        await new Promise((resolve) => setTimeout(resolve, 100));
      assert.ok(fs.existsSync(got('hud.ini')) && fs.existsSync(got('Dashwright.ini')),
        `the downloads are missing: ${fs.readdirSync(downloads)}`);
      const hud = fs.readFileSync(got('hud.ini'), 'latin1');
      assert.deepEqual(changedLines(original, hud), [tachometer.lines.Size]);
      assert.equal(f.readSection(hud, 'TACHOMETER_GAUGE').Size, '380');
      const scaleLine = settings.split('\n').findIndex((line) => line.startsWith('Scale=')) + 1;
      assert.deepEqual(changedLines(settings, fs.readFileSync(got('Dashwright.ini'), 'latin1')), [scaleLine]);
      assert.equal((await f.studioState(page)).unsaved, 0, 'downloaded edits are still marked');
      assert.equal(await asks(), false);
    },
  },
  {
    name: 'a HUD package: Export HUD writes what --pack writes, and a dropped package checks and draws as its folder',
    async run(browser) {
      const { execFileSync } = require('child_process');
      const checker = checkerPath();
      const folder = f.makeGame();
      // A warning to carry through: the units label without its colour.
      const hud = path.join(folder, f.hudFile);
      fs.writeFileSync(hud, fs.readFileSync(hud, 'utf8')
        .replace(/(\[UNITS\][^[]*?)Color=0x[0-9A-F]+\r\n/, '$1'));
      const native = path.join(f.scratch, 'native.zip');
      execFileSync(checker, ['--pack', native, folder], { stdio: 'ignore' });
      const unpack = (zip) => {
        const into = fs.mkdtempSync(path.join(f.scratch, 'unpacked-'));
        execFileSync('unzip', ['-q', zip, '-d', into]);
        return into;
      };
      const listing = (dir) => execFileSync('find', ['.', '-type', 'f'], { cwd: dir, encoding: 'utf8' })
        .split('\n').filter(Boolean).sort();

      const page = await f.openStudio(browser, 'rpm=5000&gear=4&paused=1');
      await f.openFolder(page, folder);
      const exported = await page.eval(`(() => {
        const written = dwStudio.exportPackage();
        if (!written) return null;
        let text = '';
        for (let i = 0; i < written.bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, written.bytes.subarray(i, i + 0x8000));
        return { name: written.name, data: btoa(text) };
      })()`);
      assert.ok(exported, `Export HUD wrote nothing: ${JSON.stringify(await f.listText(page, 'notices'))}`);
      assert.equal(exported.name, 'Dashwright.zip');
      const studioZip = path.join(f.scratch, 'studio.zip');
      fs.writeFileSync(studioZip, Buffer.from(exported.data, 'base64'));
      const [fromStudio, fromChecker] = [unpack(studioZip), unpack(native)];
      assert.deepEqual(listing(fromStudio), listing(fromChecker), 'the packages hold other files');
      for (const file of listing(fromChecker)) {
        if (file.endsWith('preview.png')) continue;
        assert.ok(fs.readFileSync(path.join(fromStudio, file)).equals(fs.readFileSync(path.join(fromChecker, file))),
          `${file} differs between the studio's package and the checker's`);
      }
      const previews = [fromStudio, fromChecker].map((dir) =>
        require('./png.js').readPng(path.join(dir, 'scripts/Dashwright/preview.png')));
      const previewDiff = compare(previews[0], previews[1]);
      figure(`package ${fs.statSync(native).size} bytes; the two previews differ in ${previewDiff.differing} pixels`);
      assert.ok(previewDiff.differing <= MAY_DIFFER_PIXELS && previewDiff.largest <= MAY_DIFFER_LEVELS,
        `the previews differ in ${previewDiff.differing} pixels, by up to ${previewDiff.largest}`);

      // The checker's package dropped on a fresh page.
      const viewer = await f.openStudio(browser, 'rpm=5000&gear=4&paused=1');
      const before = (await f.studioState(viewer)).tries;
      await viewer.eval(`(() => {
        const bytes = Uint8Array.from(atob('${fs.readFileSync(native).toString('base64')}'), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], 'native.zip', { type: 'application/zip' }));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      })()`);
      await viewer.waitFor(`dwStudio.state().tries > ${before} && !dwStudio.state().busy`, 60000,
        'the page to open the dropped package');
      const state = await f.studioState(viewer);
      assert.ok(state.opened, `the package did not open: ${JSON.stringify(await f.listText(viewer, 'problems'))}`);
      let checked = '';
      try {
        checked = execFileSync(checker, [native], { encoding: 'utf8' });
      } catch (error) {
        checked = error.stdout;  // a warning is exit status 1
      }
      const expected = checked.split('\n').filter((line) => line.startsWith(`${native}/`))
        .map((line) => line.slice(native.length + 1));
      assert.equal(expected.length, 1, `the checker found ${JSON.stringify(checked)}`);
      assert.deepEqual(await f.listText(viewer, 'findings'), expected);
      const canvas = await f.canvasPixels(viewer);
      const drawn = f.previewPicture(folder, 1280, 720, { rpm: 5000, gear: 4 }, state.frames);
      const { differing, largest } = compare(canvas, drawn);
      figure(`the dropped package against its folder: ${differing} pixels differ, by up to ${largest}`);
      assert.ok(differing <= MAY_DIFFER_PIXELS && largest <= MAY_DIFFER_LEVELS,
        `${differing} pixels differ, by up to ${largest}`);

      // A bad package is refused with its line, and the HUD stays.
      await refuse(viewer, badPackage(native));
      const notices = await f.listText(viewer, 'notices');
      assert.ok(notices.some((text) => text.includes("bad.zip was refused: entry 'scripts/../../../REA")),
        JSON.stringify(notices));
    },
  },
  {
    name: 'a refused package leaves the folder open and saving; an opened one leaves none of the folder\'s edits to undo or save',
    async run(browser) {
      const { execFileSync } = require('child_process');
      const folder = f.makeGame();
      const native = path.join(f.scratch, 'kept.zip');
      execFileSync(checkerPath(), ['--pack', native, folder], { stdio: 'ignore' });
      const served = await serve(folder);
      try {
        const page = await openServedGame(browser, served, 'paused=1');
        const size = async (value) => {
          const last = await f.studioState(page);
          await page.eval(`(() => {
            document.querySelector('#elements li[data-section="TACHOMETER_GAUGE"] .name').click();
            const field = document.getElementById('key-Size');
            field.value = '${value}';
            field.dispatchEvent(new Event('change'));
          })()`);
          return edited(page, last, `Size=${value} to be saved into the folder`);
        };
        await size('380');
        await refuse(page, badPackage(native));
        const kept = await size('390');
        assert.equal(f.readSection(await savedHud(page), 'TACHOMETER_GAUGE').Size, '390');
        assert.equal(kept.undo, 2, 'the refusal dropped the undo steps');

        const before = kept.tries;
        await page.setFiles('#package', [native]);
        await page.waitFor(`dwStudio.state().tries > ${before} && !dwStudio.state().busy`, 60000,
          'the page to open the package');
        const opened = await f.studioState(page);
        assert.ok(opened.opened, 'the package did not open');
        assert.equal(opened.undo, 0, 'the folder\'s edits can be undone into the package');
        assert.equal(opened.unsaved, 0, 'the folder\'s edits are marked unsaved in the package');
        assert.equal(f.readSection(await savedHud(page), 'TACHOMETER_GAUGE').Size, '390',
          'opening the package wrote into the folder');
      } finally {
        served.server.close();
      }
    },
  },
];

function checkerPath() {
  return path.join(path.dirname(f.paths.preview), '../check/dashwright-check');
}

// `native` with its README named to leave the folder: a package to refuse.
function badPackage(native) {
  const bad = Buffer.from(fs.readFileSync(native));
  const name = Buffer.from('scripts/Dashwright/README.txt');
  let at = bad.indexOf(name);
  while (at >= 0) {
    Buffer.from('scripts/../../../README.txt').copy(bad, at, 0, name.length);
    at = bad.indexOf(name, at + 1);
  }
  const file = path.join(f.scratch, 'bad.zip');
  fs.writeFileSync(file, bad);
  return file;
}

async function refuse(page, file) {
  await page.setFiles('#package', [file]);
  await page.waitFor(`[...document.querySelectorAll('#notices li')].some((i) => i.textContent.includes('refused'))`,
    30000, 'the bad package to be refused');
}

// Serves the page and a game folder (its file list at /game.json) on the
// loopback, so that the page has an origin with its own file system.
function serve(folder) {
  const files = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(path.join(folder, dir), { withFileTypes: true })) {
      const relative = dir ? `${dir}/${entry.name}` : entry.name;
      if (entry.isDirectory()) walk(relative);
      else files.push(relative);
    }
  };
  walk('scripts');
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(request.url.split('?')[0]);
    let body = null, type = 'application/octet-stream';
    if (url === '/studio.html') {
      body = fs.readFileSync(f.paths.html);
      type = 'text/html; charset=utf-8';
    } else if (url === '/game.json') {
      body = JSON.stringify(files);
      type = 'application/json';
    } else if (url.startsWith('/game/') && files.includes(url.slice(6))) {
      body = fs.readFileSync(path.join(folder, url.slice(6)));
    }
    response.writeHead(body ? 200 : 404, { 'Content-Type': type });
    response.end(body || 'not found');
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, port: server.address().port }));
  });
}

async function main() {
  const only = process.argv[2] ? Number(process.argv[2]) : 0;
  let passed = 0, failed = 0;
  let browser = null;
  try {
    for (const [file, what] of [[f.paths.html, 'the studio page (make studio)'],
      [f.paths.preview, 'the native preview (DW_PREVIEW)'], [f.paths.art, 'the art tool (DW_ART)']]) {
      if (!fs.existsSync(file)) throw new Error(`${what} is missing: ${file}`);
    }
    browser = await Browser.launch(f.paths.chromium);
  } catch (error) {
    console.log(`FAIL studio set-up: ${error.message}`);
    console.log('studio: 0 passed, 1 failed');
    f.cleanUp();
    process.exit(1);
  }
  for (const [index, story] of stories.entries()) {
    if (only && index + 1 !== only) continue;
    const started = Date.now();
    try {
      await Promise.race([story.run(browser), new Promise((resolve, reject) =>
        setTimeout(() => reject(new Error('timed out after 240 s')), 240000))]);
      passed++;
      console.log(`ok ${index + 1} - ${story.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${index + 1} - ${story.name}: ${error.message}`);
    }
  }
  await browser.close();
  f.cleanUp();
  console.log(`studio: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
