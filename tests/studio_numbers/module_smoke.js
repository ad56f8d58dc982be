// The studio's module under node, driven as the page drives it: the sample
// game's files handed over one by one, a 1280x720 screen, telemetry set by
// name, frames drawn and read back, and the answers in JSON.
// usage: node module_smoke.js MODULE_JS GAME_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');

const [moduleFile, gameFolder] = process.argv.slice(2);
let passed = 0;
let failed = 0;
function check(holds, what) {
  if (holds) {
    passed++;
  } else {
    failed++;
    console.log('FAILED: ' + what);
  }
}

function filesBelow(folder, prefix = '') {
  const files = [];
  for (const entry of fs.readdirSync(folder, {withFileTypes: true})) {
    const relative = prefix + entry.name;
    if (entry.isDirectory()) files.push(...filesBelow(path.join(folder, entry.name), relative + '/'));
    else files.push(relative);
  }
  return files;
}

function main(m) {
  const call = (name, ret, types, args) => m.ccall(name, ret, types, args);
  const json = (name, ...args) => JSON.parse(call(name, 'string', args.map(() => 'number'), args));
  const put = (relative, bytes) => {
    const at = m._malloc(Math.max(bytes.length, 1));
    m.HEAPU8.set(bytes, at);
    call('dw_studio_put_file', null, ['string', 'number', 'number'], [relative, at, bytes.length]);
    m._free(at);
  };
  const loadScript = (text) => {
    const bytes = Buffer.from(text);
    const at = m._malloc(Math.max(bytes.length, 1));
    m.HEAPU8.set(bytes, at);
    try { return m._dw_studio_load_script(at, bytes.length); } finally { m._free(at); }
  };
  const set = (name, value) => call('dw_studio_set', 'number', ['string', 'string'], [name, value]);
  const frame = () => {
    const at = m._dw_studio_pixels();
    return m.HEAPU8.slice(at, at + 4 * m._dw_studio_width() * m._dw_studio_height());
  };
  const differing = (a, b) => {
    let count = 0;
    for (let i = 0; i < a.length; i += 4)
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count++;
    return count;
  };
  const frameMs = 1000 / 60;

  const files = filesBelow(gameFolder);
  for (const relative of files) put(relative, fs.readFileSync(path.join(gameFolder, relative)));
  check(files.includes('scripts/Dashwright.ini'), 'the sample game has its settings file');

  check(m._dw_studio_open(1280, 720) === 0, 'the sample game opens');
  check(set('rpm', '5000') === 0 && set('gear', '4') === 0, 'rpm and gear are set');
  // Without a car ready the plug-in draws nothing: the backdrop alone.
  set('ready', '0');
  m._dw_studio_draw(frameMs, 0);
  check(m._dw_studio_width() === 1280 && m._dw_studio_height() === 720, 'the frame is 1280x720');
  const backdrop = frame();
  set('ready', '1');
  m._dw_studio_draw(frameMs, 0);
  const hud = frame();
  const hudPixels = differing(backdrop, hud);
  check(hudPixels > 1280 * 720 / 50, `the HUD covers more than 2 % of the frame (${hudPixels})`);

  const telemetry = json('dw_studio_telemetry');
  check(telemetry.rpm === '5000' && telemetry.gear === '4', 'the telemetry reads back');
  check(telemetry.gearLabel === '3', `gear 4 of the game shows as 3 (${telemetry.gearLabel})`);

  const findings = json('dw_studio_findings');
  const form = /^[^:]+:\d+: (error|warning|note): ./;
  check(Array.isArray(findings) && findings.every((f) => form.test(f)),
        'findings are FILE:LINE: severity: message');
  check(json('dw_studio_problems').length === 0, 'the sample game loads without problems');

  // A click somewhere on the tachometer names it, with its keys' lines.
  let tachometer = null;
  for (let y = 0; y < 720 && !tachometer; y += 20)
    for (let x = 0; x < 1280 && !tachometer; x += 20)
      tachometer = json('dw_studio_inspect', x, y).find((s) => s.section === 'TACHOMETER_GAUGE');
  check(tachometer !== null && tachometer !== undefined, 'a click finds TACHOMETER_GAUGE');
  if (tachometer) {
    check(tachometer.file === 'scripts/Dashwright/hud.ini', `its file (${tachometer.file})`);
    check(tachometer.keys.length > 0 && tachometer.keys.every((k) => k.line > tachometer.line),
          'its keys stand below its header');
  }
  const watched = json('dw_studio_watched');
  check(watched.includes('scripts/Dashwright.ini') && watched.includes('scripts/Dashwright/hud.ini'),
        'the settings and the HUD file are watched');

  // The elements, each with its file and header line.
  const elements = json('dw_studio_elements');
  check(elements.length === 15 && elements.every((e) => e.file === 'scripts/Dashwright/hud.ini' && e.line > 0),
        'fifteen elements with the HUD file and their header lines');
  const tachometerElement = elements.find((e) => e.section === 'TACHOMETER_GAUGE');
  check(tachometerElement && tachometerElement.enabled && tachometerElement.draws && tachometerElement.box,
        'the tachometer is on, draws and has a box');

  // A pick names only elements whose boxes hold the pixel, and not every
  // one of them: a box is larger than what is drawn in it.
  let narrower = 0, outside = 0;
  for (let y = 4; y < 720; y += 40) {
    for (let x = 4; x < 1280; x += 40) {
      const boxes = json('dw_studio_inspect', x, y).map((s) => s.section);
      const picked = json('dw_studio_pick', x, y);
      if (picked.some((section) => !boxes.includes(section))) outside++;
      if (picked.length < boxes.length) narrower++;
    }
  }
  check(outside === 0, `a pick names an element whose box does not hold the pixel (${outside} pixels)`);
  check(narrower > 0, 'a pick is never narrower than the boxes');
  m._dw_studio_draw(frameMs, 0);

  // Edits: the line in force rewritten in the file the section is read
  // from, nothing else; what cannot be written is refused.
  const held = (file) => {
    const at = call('dw_studio_file', 'number', ['string'], [file]);
    const size = call('dw_studio_file_size', 'number', ['string'], [file]);
    return Buffer.from(m.HEAPU8.slice(at, at + size)).toString('latin1');
  };
  const edit = (section, key, value) => JSON.parse(call('dw_studio_edit', 'string',
    ['string', 'string', 'string'], [section, key, value]));
  const keyOf = (section, key) => JSON.parse(call('dw_studio_keys', 'string', ['string'], [section]))
    .find((k) => k.key === key);
  const edits = [
    ['TACHOMETER_GAUGE', 'PositionX', '57.5', 'scripts/Dashwright/hud.ini'],
    ['GEAR', 'Color', '0xFF3366CC', 'scripts/Dashwright/hud.ini'],
    ['SPEEDOMETER_GAUGE', 'ArrowMinAngle', '-45', 'scripts/Dashwright/hud.ini'],
    ['GENERAL', 'Scale', '1.25', 'scripts/Dashwright.ini'],
  ];
  for (const [section, key, value, file] of edits) {
    const before = held(file).split('\n');
    const answer = edit(section, key, value);
    const after = held(file).split('\n');
    const changed = after.map((line, i) => (line !== before[i] ? i + 1 : 0)).filter(Boolean);
    check(answer.error === '' && answer.file === file, `${key}=${value} goes to ${file} (${JSON.stringify(answer)})`);
    check(after.length === before.length && changed.length <= 1 && (changed[0] || answer.line) === answer.line,
          `${key}=${value} changes its line ${answer.line} only (${changed.slice(0, 5)})`);
    check(m._dw_studio_open(1280, 720) === 0 && keyOf(section, key).inForce === value &&
          keyOf(section, key).line === answer.line, `${key} is ${value} in force after the edit`);
  }
  // A digit drawn black is still drawn: picks see it over any ground. The
  // HUD is built by the first frame after an opening.
  m._dw_studio_draw(frameMs, 0);
  const gear = json('dw_studio_elements').find((e) => e.section === 'GEAR');
  const gearPixels = [];
  for (let y = Math.ceil(gear.box.top); y < gear.box.bottom && gearPixels.length < 5; y += 2)
    for (let x = Math.ceil(gear.box.left); x < gear.box.right && gearPixels.length < 5; x += 2)
      if (json('dw_studio_pick', x, y)[0] === 'GEAR') gearPixels.push([x, y]);
  check(gearPixels.length === 5, 'the gear digit is picked where it is drawn');
  edit('GEAR', 'Color', '0xFF000000');
  m._dw_studio_open(1280, 720);
  m._dw_studio_draw(frameMs, 0);
  check(gearPixels.every(([x, y]) => json('dw_studio_pick', x, y)[0] === 'GEAR'),
        'a black gear digit is picked where it is drawn');

  const refused = held('scripts/Dashwright/hud.ini');
  check(edit('GEAR', 'Size', '40;0').error !== '' && held('scripts/Dashwright/hud.ini') === refused,
        'a value with a comment mark is refused and the file kept');
  const absent = keyOf('TACHOMETER_GAUGE', 'ArrowMaskedSize');
  check(absent && absent.written === null && absent.default === '128' && absent.inForce === '128',
        'an absent key shows no text and its default');

  check(set('rpm', 'fast') !== 0, 'a bad value is refused');
  check(json('dw_studio_problems').some((p) => p.includes('fast')), 'and named in the problems');
  set('rpm', '5000');

  // A reload without the settings fails and keeps the HUD in force.
  const before = m._dw_studio_seconds();
  m._dw_studio_clear_files();
  for (const relative of files)
    if (relative !== 'scripts/Dashwright.ini')
      put(relative, fs.readFileSync(path.join(gameFolder, relative)));
  check(m._dw_studio_open(1280, 720) !== 0, 'a folder without settings does not open');
  check(json('dw_studio_problems').some((p) => p.includes('Dashwright.ini')),
        'the problem names the settings file');
  m._dw_studio_draw(frameMs, 0);
  check(differing(backdrop, frame()) > 1280 * 720 / 50, 'the last good HUD is still drawn');
  check(m._dw_studio_seconds() > before, 'the clock goes on');

  // Each good opening is a fresh load of the plug-in on a fresh session; the
  // clock goes on from the seconds of the sessions before it.
  const putAll = () => {
    m._dw_studio_clear_files();
    for (const relative of files) put(relative, fs.readFileSync(path.join(gameFolder, relative)));
  };
  for (const reload of [1, 2]) {
    for (let i = 0; i < 60; i++) m._dw_studio_draw(frameMs, 0);
    const drawn = m._dw_studio_seconds();
    putAll();
    check(m._dw_studio_open(1280, 720) === 0, `reload ${reload} opens`);
    const reopened = m._dw_studio_seconds();
    check(Math.abs(reopened - drawn) < 1e-9, `reload ${reload} keeps the clock at ${drawn} s (${reopened} s)`);
    m._dw_studio_draw(frameMs, 0);
    const next = m._dw_studio_seconds();
    check(Math.abs(next - (drawn + frameMs / 1000)) < 1e-9,
          `and its first frame comes a frame later (${next} s)`);
  }

  // A script's rows set the telemetry; its dt column times the frames.
  check(loadScript('rpm,gear,dt\n1000,2,10\n2000,3,20\n') === 0,
        'a script loads');
  m._dw_studio_play_row(1);
  check(m._dw_studio_script_rows() === 2 && json('dw_studio_telemetry').rpm === '2000',
        'a row of the script sets the telemetry');
  check(m._dw_studio_script_dt(1, 16) === 20, 'the script times its frames');
  check(loadScript('rpm,bogus\n1,2\n') !== 0 &&
        json('dw_studio_problems').some((p) => p.startsWith('script:1')),
        'a bad script is refused with its line');

  console.log(`module: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

require(path.resolve(moduleFile))().then(main, (error) => {
  console.log('FAILED: the module does not load: ' + error);
  process.exit(1);
});
