// What the studio stories share: the default HUD as a game folder, the
// native preview's picture of it, the page opened in the browser, and the
// geometry of the default HUD's dials read from its own hud.ini.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { readPng } = require('./png.js');

const root = path.resolve(__dirname, '../..');
const paths = {
  html: path.resolve(process.env.DW_STUDIO_HTML || path.join(root, 'dist/Dashwright-Studio.html')),
  preview: path.resolve(process.env.DW_PREVIEW ||
    path.join(root, 'build/native/tools/preview/dashwright-preview')),
  chromium: process.env.DW_CHROMIUM || '/usr/bin/chromium',
  settings: path.join(root, 'package/Dashwright.ini'),
};
// The art tool is built beside the preview.
paths.art = path.resolve(process.env.DW_ART ||
  path.join(path.dirname(paths.preview), '../art/dashwright-art'));

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dw-studio-stories-'));
let folders = 0;

// The package's game folder: the default HUD and the example car from the
// art tool, with the package's settings (whose debug overlay is off: it
// prints the drawing time, which differs from machine to machine).
// `without` lists files (relative to the game folder) to leave out.
function makeGame(without = []) {
  const folder = path.join(scratch, `game-${++folders}`);
  execFileSync(paths.art, [folder]);
  fs.copyFileSync(paths.settings, path.join(folder, 'scripts/Dashwright.ini'));
  for (const file of without) fs.rmSync(path.join(folder, file));
  return folder;
}

const hudFile = 'scripts/Dashwright/hud.ini';

// A section's keys and the line of its header and of each key.
function readSection(text, section) {
  const lines = text.split(/\r?\n/);
  const start = lines.findIndex((line) => line.trim() === `[${section}]`);
  if (start < 0) throw new Error(`no [${section}] in the HUD`);
  const keys = { line: start + 1, lines: {} };
  for (let i = start + 1; i < lines.length && !lines[i].startsWith('['); i++) {
    const match = /^(\w+)=(.*)$/.exec(lines[i].trim());
    if (match) {
      keys[match[1]] = match[2];
      keys.lines[match[1]] = i + 1;
    }
  }
  return keys;
}

// Where a dial of the default HUD sits on a screen: its sizes and margins
// are in units of a screen 1080 high, from the bottom-right corner.
function dial(folder, section, width, height) {
  const keys = readSection(fs.readFileSync(path.join(folder, hudFile), 'utf8'), section);
  const unit = height / 1080;
  const half = (Number(keys.Size) / 2) * unit;
  return {
    x: width - Number(keys.PositionX) * unit - half,
    y: height - Number(keys.PositionY) * unit - half,
    radius: half,
  };
}

// The needle's angle in the HUD's own terms (0 pointing left, 90 up,
// growing clockwise), from the needle-coloured pixels between the pivot's
// cap and the numerals, each counted by its direction from the centre.
function needleAngle(rgba, width, centre) {
  let sumX = 0, sumY = 0, count = 0;
  const r = centre.radius;
  for (let y = Math.floor(centre.y - r); y < centre.y + r; y++) {
    for (let x = Math.floor(centre.x - r); x < centre.x + r; x++) {
      const dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y, d = Math.hypot(dx, dy);
      if (d < 0.3 * r || d > 0.7 * r) continue;
      const i = (y * width + x) * 4;
      const [red, green, blue] = [rgba[i], rgba[i + 1], rgba[i + 2]];
      if (red > 170 && green < 130 && blue < 110 && red - green > 80) {
        sumX += dx / d;
        sumY += dy / d;
        count++;
      }
    }
  }
  if (count < 20) throw new Error(`no needle found near ${centre.x.toFixed(0)},${centre.y.toFixed(0)}`);
  return (Math.atan2(-sumY, -sumX) * 180) / Math.PI;
}

// The native preview's picture of a game folder.
function previewPicture(folder, width, height, sets, frames) {
  const out = path.join(scratch, `preview-${++folders}.png`);
  const args = ['--game', folder, '--size', `${width}x${height}`, '--frames', String(frames), '--out', out];
  for (const [name, value] of Object.entries(sets)) args.push('--set', `${name}=${value}`);
  execFileSync(paths.preview, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  return readPng(out);
}

// The page, ready: its module started.
async function openStudio(browser, query = '', base = `file://${paths.html}`) {
  const page = await browser.newPage();
  await page.goto(`${base}${query ? `?${query}` : ''}`);
  await page.waitFor('window.dwStudio && dwStudio.state().ready', 60000, 'the studio module');
  return page;
}

const studioState = (page) => page.eval('dwStudio.state()');

// Opens a folder through the folder input, as a person picking it, and
// waits until the page has tried to load it.
async function openFolder(page, folder) {
  const before = (await studioState(page)).tries;
  await page.setFiles('#folder', [folder]);
  await page.waitFor(`dwStudio.state().tries > ${before} && !dwStudio.state().busy`, 60000,
    `the page to load ${folder}`);
  return studioState(page);
}

// The canvas's pixels, RGBA, row by row.
async function canvasPixels(page) {
  const { width, height, data } = await page.eval(`(() => {
    const canvas = document.getElementById('hud');
    const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  })()`);
  return { width, height, rgba: new Uint8Array(Buffer.from(data, 'base64')) };
}

const listText = (page, id) =>
  page.eval(`[...document.querySelectorAll('#${id} li')].map((item) => item.textContent)`);

function cleanUp() { fs.rmSync(scratch, { recursive: true, force: true }); }

module.exports = {
  paths, scratch, makeGame, hudFile, readSection, dial, needleAngle, previewPicture, openStudio,
  studioState, openFolder, canvasPixels, listText, cleanUp,
};
