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

async function canvasBox(page) {
  return page.eval(`(() => {
    const canvas = document.getElementById('hud');
    canvas.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top };
  })()`);
}

// Clicks the frame at one of its pixels; returns the inspect panel's text.
async function inspectAt(page, x, y) {
  const box = await canvasBox(page);
  await page.click(box.left + x + 0.5, box.top + y + 0.5);
  return page.eval(`document.getElementById('inspect').textContent`);
}

async function advancing(page) {
  const before = await f.studioState(page);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const after = await f.studioState(page);
  return after.seconds > before.seconds && after.frames > before.frames;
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
        const page = await f.openStudio(browser, 'paused=1', `http://127.0.0.1:${served.port}/studio.html`);
        // The origin-private file system has the picker's handle interface;
        // the page is handed its folder in place of one a person picks.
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
        const opened = await f.studioState(page);
        assert.ok(opened.opened, 'the folder did not open');
        const original = fs.readFileSync(path.join(folder, f.hudFile), 'utf8');
        const speedometer = f.readSection(original, 'SPEEDOMETER_GAUGE');
        const { width, height } = opened;
        const before = await f.canvasPixels(page);
        const oldPlace = f.dial(folder, 'SPEEDOMETER_GAUGE', width, height);
        const newPlace = { ...oldPlace, y: oldPlace.y - (360 * height) / 1080 };
        assert.match(await inspectAt(page, oldPlace.x, oldPlace.y), /SPEEDOMETER_GAUGE/);
        assert.doesNotMatch(await inspectAt(page, newPlace.x, newPlace.y), /SPEEDOMETER_GAUGE/);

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
        assert.match(await inspectAt(page, newPlace.x, newPlace.y), /SPEEDOMETER_GAUGE/);
        assert.doesNotMatch(await inspectAt(page, oldPlace.x, oldPlace.y), /SPEEDOMETER_GAUGE/);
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
    name: 'a click on the tachometer names TACHOMETER_GAUGE; the outline toggles',
    async run(browser) {
      const folder = f.makeGame();
      const page = await f.openStudio(browser, 'paused=1&rpm=3000&gear=3');
      const state = await f.openFolder(page, folder);
      const hud = fs.readFileSync(path.join(folder, f.hudFile), 'utf8');
      const tachometer = f.readSection(hud, 'TACHOMETER_GAUGE');
      const centre = f.dial(folder, 'TACHOMETER_GAUGE', state.width, state.height);
      const text = await inspectAt(page, Math.round(centre.x + centre.radius / 2), Math.round(centre.y));
      assert.match(text, new RegExp(`\\[TACHOMETER_GAUGE\\] ${f.hudFile}:${tachometer.line}`));
      assert.ok(text.includes(`ArrowMinAngle${tachometer.ArrowMinAngle}${f.hudFile}:${tachometer.lines.ArrowMinAngle}`),
        `no ArrowMinAngle with its value and line in: ${text}`);
      assert.doesNotMatch(await inspectAt(page, 100, 100), /TACHOMETER_GAUGE/, 'the sky is no tachometer');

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
    name: 'a HUD package: Export HUD writes what --pack writes, and a dropped package checks and draws as its folder',
    async run(browser) {
      const { execFileSync } = require('child_process');
      const checker = path.join(path.dirname(f.paths.preview), '../check/dashwright-check');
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
      const bad = Buffer.from(fs.readFileSync(native));
      const name = Buffer.from('scripts/Dashwright/README.txt');
      let at = bad.indexOf(name);
      while (at >= 0) {
        Buffer.from('scripts/../../../README.txt').copy(bad, at, 0, name.length);
        at = bad.indexOf(name, at + 1);
      }
      await viewer.setFiles('#package', [(() => {
        const file = path.join(f.scratch, 'bad.zip');
        fs.writeFileSync(file, bad);
        return file;
      })()]);
      await viewer.waitFor(`[...document.querySelectorAll('#notices li')].some((i) => i.textContent.includes('refused'))`,
        30000, 'the bad package to be refused');
      const notices = await f.listText(viewer, 'notices');
      assert.ok(notices.some((text) => text.includes("bad.zip was refused: entry 'scripts/../../../REA")),
        JSON.stringify(notices));
    },
  },
];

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
