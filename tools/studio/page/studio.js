// Dashwright Studio's page: reads the author's game folder into the module,
// runs the virtual clock, and keeps the controls, the address and the lists
// of findings and problems in step with what the module draws. The module
// (studio_api.h) does everything the plug-in does; this script only feeds
// it and shows its answers.
'use strict';

(() => {
  // The game runs at 60 frames a second; so does the studio's clock.
  const FRAME_MS = 1000 / 60;
  // Live reload looks at the files about twice a second.
  const POLL_MS = 500;
  // A save often lands as several writes: a change is taken once the files
  // have held still this long.
  const SETTLE_MS = 150;
  // Other mods keep their own things under scripts\; none of a HUD's files
  // comes near this size.
  const LARGEST_FILE = 64 << 20;
  // Chromium throttles pages that rewrite their address too often.
  const QUERY_DELAY_MS = 300;

  // Slider ranges for the numeric telemetry names; other names get a field.
  const RANGES = {
    rpm: [0, 12000, 10],
    redline: [0, 12000, 10],
    speed: [0, 400, 0.1],
    gear: [0, 9, 1],
    boost: [0, 30, 0.1],
    nos: [0, 1, 0.01],
    noscount: [0, 10, 1],
    speedbreaker: [0, 1, 0.01],
    shake: [0, 1, 0.01],
  };
  const FLAGS = new Set(['metric', 'perfect', 'hasboost', 'hasnos', 'hasnoscount',
    'hasspeedbreaker', 'ready']);

  const $ = (id) => document.getElementById(id);
  const canvas = $('hud');
  const context = canvas.getContext('2d');

  const state = {
    module: null,
    api: null,
    files: new Map(),   // path -> {bytes, size, modified}, as last read
    directory: null,    // a picked folder's handle: live reload
    watchToken: 0,
    width: 1280,
    height: 720,
    playing: true,
    speed: 1,
    outline: false,
    script: null,       // 'sweep' or the CSV's file name while one plays
    row: 0,
    opened: false,      // a HUD has been drawn at least once
    busy: false,
    openings: 0,        // successful openings, reloads included
    tries: 0,           // openings tried, failed ones included
    frames: 0,          // frames drawn since the last opening, as the preview counts them
    lag: 0,
    lastTick: 0,
    fps: 0,
    fpsFrames: 0,
    fpsSince: 0,
    defaults: {},       // telemetry before the query: what the address leaves out
    queryTimer: 0,
    queryBroken: false,
    problemsText: '',
  };

  // ---- Messages ---------------------------------------------------------

  function status(text) { $('status').textContent = text; }

  // The page's own complaints (a bad address, an unreadable file), each once.
  function notice(text) {
    const list = $('notices');
    for (const item of list.children) if (item.textContent === text) return;
    const item = document.createElement('li');
    item.textContent = text;
    list.appendChild(item);
  }

  function fillList(list, lines, classOf) {
    list.replaceChildren(...lines.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      if (classOf) item.className = classOf(line);
      return item;
    }));
  }

  // What the plug-in told the player and the module's own errors.
  function showProblems() {
    const text = state.api.problems();
    if (text === state.problemsText) return;
    state.problemsText = text;
    fillList($('problems'), JSON.parse(text));
  }

  function showFindings() {
    const findings = JSON.parse(state.api.findings());
    fillList($('findings'), findings, (line) => (/: (error|warning|note):/.exec(line) || [])[1] || '');
  }

  // A failure inside the module leaves it unusable; the last frame stays up
  // and the author is told what happened.
  function fail(where, error) {
    state.playing = false;
    $('play').textContent = 'Play';
    notice(`${where}: ${error && error.message ? error.message : error}`);
    console.error(error);
  }

  // ---- The module -------------------------------------------------------

  function bindModule(m) {
    const c = (name, ret, args) => m.cwrap(name, ret, args);
    const api = {
      clear: c('dw_studio_clear_files', null, []),
      putRaw: c('dw_studio_put_file', null, ['string', 'number', 'number']),
      open: c('dw_studio_open', 'number', ['number', 'number']),
      set: c('dw_studio_set', 'number', ['string', 'string']),
      telemetry: c('dw_studio_telemetry', 'string', []),
      loadScriptRaw: c('dw_studio_load_script', 'number', ['number']),
      sweep: c('dw_studio_sweep', 'number', ['number']),
      playRow: c('dw_studio_play_row', null, ['number']),
      scriptRows: c('dw_studio_script_rows', 'number', []),
      scriptDt: c('dw_studio_script_dt', 'number', ['number', 'number']),
      draw: c('dw_studio_draw', null, ['number', 'number']),
      pixels: c('dw_studio_pixels', 'number', []),
      width: c('dw_studio_width', 'number', []),
      height: c('dw_studio_height', 'number', []),
      seconds: c('dw_studio_seconds', 'number', []),
      findings: c('dw_studio_findings', 'string', []),
      problems: c('dw_studio_problems', 'string', []),
      inspect: c('dw_studio_inspect', 'string', ['number', 'number']),
    };
    // Bytes go through the module's heap rather than its small stack.
    api.put = (path, bytes) => {
      const at = m._malloc(Math.max(bytes.length, 1));
      m.HEAPU8.set(bytes, at);
      try { api.putRaw(path, at, bytes.length); } finally { m._free(at); }
    };
    api.loadScript = (text) => {
      const bytes = new TextEncoder().encode(text);
      const at = m._malloc(bytes.length + 1);
      m.HEAPU8.set(bytes, at);
      m.HEAPU8[at + bytes.length] = 0;
      try { return api.loadScriptRaw(at); } finally { m._free(at); }
    };
    return api;
  }

  // ---- Drawing and the clock ---------------------------------------------

  function drawFrame(frameMs) {
    const { api, module } = state;
    api.draw(frameMs, state.outline ? 1 : 0);
    if (frameMs > 0) state.frames++;
    const width = api.width(), height = api.height();
    if (!width || !height) return;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    // A view of the module's own pixels, opaque already: no copy before
    // the canvas's.
    const at = api.pixels();
    const view = new Uint8ClampedArray(module.HEAPU8.buffer, at, width * height * 4);
    context.putImageData(new ImageData(view, width, height), 0, 0);
  }

  // Until a HUD is drawn the frame says what it waits for.
  function placeholder(text) {
    context.fillStyle = '#2b3440';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = '#dde3ea';
    context.font = `${Math.max(14, canvas.height / 30)}px system-ui, sans-serif`;
    context.textAlign = 'center';
    context.fillText(text, canvas.width / 2, canvas.height / 2);
  }

  // Redraws without moving the clock, for a change made while paused.
  function redraw() {
    if (!state.opened || state.playing) return;
    try {
      drawFrame(0);
      showProblems();
    } catch (error) { fail('Drawing', error); }
  }

  function nextFrame() {
    const { api } = state;
    let ms = FRAME_MS;
    if (state.script) {
      const rows = api.scriptRows();
      if (state.row >= rows) state.row = 0;
      api.playRow(state.row);
      ms = api.scriptDt(state.row, FRAME_MS);
      state.row++;
    }
    drawFrame(ms * state.speed);
  }

  // requestAnimationFrame paces the frames; a slow frame is not caught up
  // on, so the virtual clock slows with the machine rather than jumping.
  function tick(now) {
    requestAnimationFrame(tick);
    const elapsed = state.lastTick ? now - state.lastTick : 0;
    state.lastTick = now;
    if (!state.opened || !state.playing || state.busy) return;
    state.lag += elapsed;
    if (state.lag < FRAME_MS * 0.9) return;
    state.lag = Math.min(state.lag - FRAME_MS, FRAME_MS);
    try {
      nextFrame();
    } catch (error) {
      fail('Drawing', error);
      return;
    }
    state.fpsFrames++;
    if (now - state.fpsSince >= 500) {
      state.fps = (state.fpsFrames * 1000) / (now - state.fpsSince);
      state.fpsFrames = 0;
      state.fpsSince = now;
      showClock();
      showProblems();
      if (state.script) showTelemetry();
    }
  }

  function showClock() {
    const seconds = state.api.seconds().toFixed(3);
    const rate = state.playing ? ` · ${state.fps.toFixed(1)} frames/s` : ' · paused';
    const script = state.script ? ` · playing ${state.script}, row ${state.row}` : '';
    $('clock').textContent = `frame ${state.frames} since loading · ${seconds} s${rate}${script}`;
  }

  // ---- Opening a folder ---------------------------------------------------

  // The files the plug-in may read: the settings and everything beside them
  // in scripts\, and each car's own HUD folder. The rest of a game folder
  // (gigabytes of game data) is never read.
  function wanted(path) {
    const parts = path.toLowerCase().split('/');
    if (parts[0] === 'scripts') return parts.length >= 2;
    return parts[0] === 'cars' && parts.length >= 4 && parts[2] === 'dashwright';
  }
  function worthEntering(path) {
    const parts = path.toLowerCase().split('/');
    if (parts[0] === 'scripts') return true;
    return parts[0] === 'cars' && (parts.length <= 2 || parts[2] === 'dashwright');
  }

  // Every wanted file below a directory handle: path -> file handle.
  async function listDirectory(handle, prefix = '', out = new Map()) {
    for await (const [name, entry] of handle.entries()) {
      const path = prefix + name;
      if (entry.kind === 'directory') {
        if (worthEntering(path)) await listDirectory(entry, path + '/', out);
      } else if (wanted(path)) {
        out.set(path, entry);
      }
    }
    return out;
  }

  // Reads the files whose size or time differs from what is held, with
  // progress, and forgets those that are gone. `sources` maps each path to
  // a function giving its File.
  async function readFiles(sources) {
    const changed = [];
    const files = new Map();
    for (const [path, getFile] of sources) {
      const file = await getFile();
      const held = state.files.get(path);
      if (held && held.size === file.size && held.modified === file.lastModified) {
        files.set(path, held);
      } else {
        changed.push([path, file]);
      }
    }
    let done = 0, lastShown = 0;
    for (const [path, file] of changed) {
      done++;
      if (file.size > LARGEST_FILE) {
        notice(`${path} was not read: ${(file.size / 1048576).toFixed(0)} MB is more than any HUD file`);
        continue;
      }
      if (performance.now() - lastShown > 100) {
        status(`Reading ${done} of ${changed.length}: ${path}`);
        lastShown = performance.now();
        // Lets the browser show the progress.
        await new Promise((resolve) => setTimeout(resolve));
      }
      try {
        files.set(path, { bytes: new Uint8Array(await file.arrayBuffer()),
          size: file.size, modified: file.lastModified });
      } catch (error) {
        notice(`${path} cannot be read: ${error.message}`);
      }
    }
    state.files = files;
    return changed.length;
  }

  // Hands every held file to the module and loads the HUD from them.
  async function openHud(reason) {
    const { api } = state;
    status(`${reason}: loading the HUD…`);
    await new Promise((resolve) => setTimeout(resolve));
    const started = performance.now();
    api.clear();
    for (const [path, file] of state.files) api.put(path, file.bytes);
    const result = api.open(state.width, state.height);
    showFindings();
    if (result === 0) {
      state.opened = true;
      state.openings++;
      state.frames = 0;
      drawFrame(FRAME_MS * state.speed);
      showTelemetry();
      showClock();
      const took = (performance.now() - started).toFixed(0);
      status(`${reason}: ${state.files.size} files, HUD loaded in ${took} ms` +
        (state.directory ? '; saved changes reload by themselves' : ''));
    } else if (state.opened) {
      status(`${reason}: not loaded; the HUD before stays up (see below)`);
    } else {
      status(`${reason}: no HUD to draw (see below)`);
      placeholder('No HUD to draw: the messages above say why');
    }
    showProblems();
    return result === 0;
  }

  // The busy flag stops the clock while files are read, so that frames
  // never see half a folder.
  async function withBusy(job) {
    if (state.busy) return;
    state.busy = true;
    try {
      await job();
    } catch (error) {
      fail('Opening', error);
    } finally {
      state.busy = false;
      state.tries++;
    }
  }

  // A folder upload: a snapshot. The browser puts the picked folder's own
  // name first in each path; the game folder is that folder.
  function openSnapshot(fileList) {
    const sources = new Map();
    for (const file of fileList) {
      const path = (file.webkitRelativePath || file.name).split('/').slice(1).join('/');
      if (wanted(path)) sources.set(path, async () => file);
    }
    stopWatching();
    state.files = new Map();
    return withBusy(async () => {
      if (!sources.size) {
        status('That folder holds no scripts folder: pick the game folder');
        return;
      }
      await readFiles(sources);
      await openHud('Snapshot');
    });
  }

  function handleSources(handles) {
    return new Map([...handles].map(([path, handle]) => [path, () => handle.getFile()]));
  }

  // A picked folder (or one the tests hand over): read now, then watched.
  async function openDirectoryHandle(handle) {
    stopWatching();
    state.directory = handle;
    state.files = new Map();
    await withBusy(async () => {
      status(`Listing ${handle.name || 'the folder'}…`);
      const handles = await listDirectory(handle);
      if (!handles.size) {
        status('That folder holds no scripts folder: pick the game folder');
        return;
      }
      await readFiles(handleSources(handles));
      await openHud('Opened');
    });
    watch(++state.watchToken);
  }

  function stopWatching() {
    state.directory = null;
    state.watchToken++;
  }

  async function fingerprint(handles) {
    const parts = [];
    for (const [path, handle] of handles) {
      const file = await handle.getFile();
      parts.push(`${path}:${file.size}:${file.lastModified}`);
    }
    return parts.sort().join('\n');
  }

  function heldFingerprint() {
    return [...state.files].map(([path, f]) => `${path}:${f.size}:${f.modified}`).sort().join('\n');
  }

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // Live reload: any file added, removed or saved reloads the HUD once the
  // folder holds still. Telemetry and the clock are the module's and stay.
  async function watch(token) {
    // A file removed between listing and reading fails one look; only a
    // folder that stays unreadable ends the watch.
    let failures = 0;
    while (token === state.watchToken) {
      await sleep(POLL_MS);
      if (token !== state.watchToken || state.busy) continue;
      try {
        const handles = await listDirectory(state.directory);
        const seen = await fingerprint(handles);
        if (seen === heldFingerprint()) continue;
        await sleep(SETTLE_MS);
        if (token !== state.watchToken) return;
        const again = await listDirectory(state.directory);
        if ((await fingerprint(again)) !== seen) continue;
        await withBusy(async () => {
          await readFiles(handleSources(again));
          await openHud('Reloaded');
        });
        failures = 0;
      } catch (error) {
        if (++failures < 5) continue;
        notice(`The folder can no longer be read (${error.message}); open it again`);
        stopWatching();
      }
    }
  }

  async function pickFolder() {
    try {
      await openDirectoryHandle(await window.showDirectoryPicker({ id: 'dashwright', mode: 'read' }));
    } catch (error) {
      if (error.name !== 'AbortError') notice(`The folder cannot be opened: ${error.message}`);
    }
  }

  function reload() {
    if (state.directory) {
      openDirectoryHandle(state.directory);
    } else {
      // A snapshot cannot be read again: the browser asks for the folder anew.
      $('folder').value = '';
      $('folder').click();
    }
  }

  // ---- Telemetry controls -----------------------------------------------

  function setValue(name, value) {
    if (state.api.set(name, value) !== 0) {
      notice(`${name} = ${value} was not used: ${JSON.parse(state.api.problems()).slice(-1)[0] || 'bad value'}`);
      showTelemetry();
      return false;
    }
    return true;
  }

  function buildTelemetryControls(telemetry) {
    const box = $('telemetry');
    for (const name of Object.keys(telemetry)) {
      if (name === 'gearLabel' || name === 'car') continue;
      const label = document.createElement('label');
      label.textContent = name;
      label.htmlFor = `field-${name}`;
      const field = document.createElement('input');
      field.id = `field-${name}`;
      field.dataset.name = name;
      let slider = document.createElement('span');
      if (FLAGS.has(name)) {
        field.type = 'checkbox';
      } else if (RANGES[name]) {
        field.type = 'number';
        slider = document.createElement('input');
        slider.type = 'range';
        slider.id = `slider-${name}`;
        [slider.min, slider.max, slider.step] = RANGES[name];
        field.step = 'any';
        slider.addEventListener('input', () => changed(name, slider.value));
      } else {
        field.type = 'text';
      }
      field.addEventListener('change', () =>
        changed(name, field.type === 'checkbox' ? (field.checked ? '1' : '0') : field.value));
      box.append(label, slider, field);
    }
  }

  function changed(name, value) {
    if (setValue(name, value)) {
      showTelemetry();
      redraw();
      queryLater();
    }
  }

  // Shows the module's values; a field being typed in is left alone.
  function showTelemetry() {
    const telemetry = JSON.parse(state.api.telemetry());
    for (const [name, value] of Object.entries(telemetry)) {
      const field = $(`field-${name}`);
      if (field && field !== document.activeElement) {
        if (field.type === 'checkbox') field.checked = value !== '0';
        else field.value = value;
      }
      const slider = $(`slider-${name}`);
      if (slider && slider !== document.activeElement) slider.value = value;
    }
    $('gear-label').textContent = telemetry.gearLabel;
    if ($('car') !== document.activeElement) $('car').value = telemetry.car;
    return telemetry;
  }

  // ---- The address ------------------------------------------------------

  function sizeText() { return `${state.width}x${state.height}`; }

  function sizeOffered(text) {
    return [...$('size').options].some((option) => option.value === text);
  }

  // The starting state comes from the address, in the preview's names plus
  // size, car and paused; anything that cannot be used is said so.
  function readQuery() {
    const params = new URLSearchParams(location.search);
    const telemetryNames = new Set(Object.keys(state.defaults));
    for (const [name, value] of params) {
      if (name === 'size') {
        if (sizeOffered(value)) [state.width, state.height] = value.split('x').map(Number);
        else notice(`Address: size=${value} is not one of the offered screens (${[...$('size').options].map((o) => o.value).join(', ')})`);
      } else if (name === 'paused') {
        if (value === '1' || value === '0') state.playing = value !== '1';
        else notice(`Address: paused=${value} must be 1 or 0`);
      } else if (telemetryNames.has(name) && name !== 'gearLabel') {
        if (state.api.set(name, value) !== 0) {
          const why = JSON.parse(state.api.problems()).slice(-1)[0] || 'bad value';
          notice(`Address: ${name}=${value} was not used: ${why}`);
        }
      } else {
        notice(`Address: unknown name '${name}' (the preview's names, size, car and paused)`);
      }
    }
  }

  function writeQuery() {
    state.queryTimer = 0;
    const params = new URLSearchParams();
    const telemetry = JSON.parse(state.api.telemetry());
    if (sizeText() !== '1280x720') params.set('size', sizeText());
    for (const [name, value] of Object.entries(telemetry)) {
      if (name !== 'gearLabel' && value !== state.defaults[name]) params.set(name, value);
    }
    if (!state.playing) params.set('paused', '1');
    const query = params.toString();
    if (location.search.replace(/^\?/, '') === query) return;
    try {
      history.replaceState(null, '', query ? `?${query}` : location.pathname);
    } catch (error) {
      if (!state.queryBroken) notice(`The address cannot follow the controls here: ${error.message}`);
      state.queryBroken = true;
    }
  }

  // A sweep changes the telemetry every frame; the address follows it at a
  // pace the browser allows.
  function queryLater() {
    if (!state.queryTimer) state.queryTimer = setTimeout(writeQuery, QUERY_DELAY_MS);
  }

  // ---- Inspect ------------------------------------------------------------

  function inspectAt(event) {
    if (!state.opened) return;
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * canvas.width) / box.width);
    const y = Math.floor(((event.clientY - box.top) * canvas.height) / box.height);
    const sections = JSON.parse(state.api.inspect(x, y)).reverse();
    const out = $('inspect');
    const where = (file, line) => `${file}:${line}`;
    const heading = document.createElement('p');
    heading.textContent = sections.length ? `At ${x}, ${y} (topmost first):` : `Nothing at ${x}, ${y}`;
    out.replaceChildren(heading);
    for (const section of sections) {
      const title = document.createElement('h3');
      title.textContent = `[${section.section}] `;
      const at = document.createElement('span');
      at.className = 'where';
      at.textContent = where(section.file, section.line);
      title.appendChild(at);
      const table = document.createElement('table');
      for (const key of section.keys) {
        const row = table.insertRow();
        row.insertCell().textContent = key.key;
        row.insertCell().textContent = key.value;
        const cell = row.insertCell();
        cell.className = 'where';
        cell.textContent = where(key.file, key.line);
      }
      out.append(title, table);
    }
  }

  // ---- Wiring -------------------------------------------------------------

  function setPlaying(playing) {
    state.playing = playing;
    $('play').textContent = playing ? 'Pause' : 'Play';
    state.lag = 0;
    state.fpsFrames = 0;
    state.fpsSince = performance.now();
    if (state.api) {
      showClock();
      queryLater();
    }
  }

  function playScript(name, load) {
    if (load() !== 0) {
      showProblems();
      return;
    }
    state.script = name;
    state.row = 0;
    if (!state.playing) setPlaying(true);
  }

  function wire() {
    const open = $('open');
    if (window.showDirectoryPicker) {
      open.addEventListener('click', pickFolder);
    } else {
      open.disabled = true;
      open.title = 'This browser has no folder picker: use the folder snapshot and Reload';
    }
    $('folder').addEventListener('change', (event) => openSnapshot(event.target.files));
    $('reload').addEventListener('click', reload);
    $('car').addEventListener('change', () => {
      if (setValue('car', $('car').value.trim()) && state.files.size) withBusy(() => openHud('Car'));
      queryLater();
    });
    $('size').addEventListener('change', () => {
      [state.width, state.height] = $('size').value.split('x').map(Number);
      if (state.files.size) {
        withBusy(() => openHud('Screen'));
      } else {
        canvas.width = state.width;
        canvas.height = state.height;
        placeholder('Open a game folder');
      }
      queryLater();
    });
    $('outline').addEventListener('change', () => {
      state.outline = $('outline').checked;
      redraw();
    });
    $('save').addEventListener('click', () => {
      canvas.toBlob((blob) => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = `dashwright-${canvas.width}x${canvas.height}.png`;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      }, 'image/png');
    });
    $('play').addEventListener('click', () => setPlaying(!state.playing));
    $('step').addEventListener('click', () => {
      if (state.playing) setPlaying(false);
      if (!state.opened) return;
      try {
        nextFrame();
        showClock();
        showTelemetry();
        showProblems();
      } catch (error) { fail('Drawing', error); }
    });
    $('speed').addEventListener('change', () => { state.speed = Number($('speed').value); });
    $('sweep').addEventListener('click', () => playScript('sweep', () => state.api.sweep(240)));
    $('script').addEventListener('change', async (event) => {
      const file = event.target.files[0];
      if (!file) return;
      const text = await file.text();
      playScript(file.name, () => state.api.loadScript(text));
    });
    $('stop').addEventListener('click', () => {
      state.script = null;
      showTelemetry();
      showClock();
      queryLater();
    });
    canvas.addEventListener('click', inspectAt);
  }

  // ---- HUD packages -------------------------------------------------------

  // A package is read by the module (the checker's own code) and opened as
  // a game folder of its files beside the default settings; Export HUD
  // writes the HUD in force as dashwright-check --pack does.
  function wirePackages() {
    const m = state.module;
    const c = (name, ret, args) => m.cwrap(name, ret, args);
    const api = {
      read: c('dw_studio_read_package', 'number', ['number', 'number']),
      path: c('dw_studio_package_path', 'string', ['number']),
      data: c('dw_studio_package_data', 'number', ['number']),
      size: c('dw_studio_package_size', 'number', ['number']),
      car: c('dw_studio_package_car', 'string', []),
      error: c('dw_studio_package_error', 'string', []),
      exportPackage: c('dw_studio_export_package', 'number', []),
      exportData: c('dw_studio_export_data', 'number', []),
      exportName: c('dw_studio_export_name', 'string', []),
    };

    function openPackage(name, bytes) {
      stopWatching();
      return withBusy(async () => {
        const at = m._malloc(Math.max(bytes.length, 1));
        m.HEAPU8.set(bytes, at);
        let count;
        try { count = api.read(at, bytes.length); } finally { m._free(at); }
        if (count < 0) {
          notice(`${name} was refused: ${api.error()}`);
          status(`${name}: not a HUD package the studio opens`);
          return;
        }
        const files = new Map();
        for (let i = 0; i < count; i++) {
          const copy = m.HEAPU8.slice(api.data(i), api.data(i) + api.size(i));
          files.set(api.path(i), { bytes: copy, size: copy.length, modified: 0 });
        }
        state.files = files;
        setValue('car', api.car());
        showTelemetry();
        await openHud(`Package ${name}`);
      });
    }

    function exportPackage() {
      if (!state.opened) {
        notice('Export HUD: open a game folder first');
        return null;
      }
      const size = api.exportPackage();
      // The module drew the package's preview in a fresh load of the HUD.
      drawFrame(0);
      showFindings();
      showProblems();
      if (!size) {
        notice(`Export HUD: ${api.error()}`);
        return null;
      }
      const at = api.exportData();
      return { name: api.exportName(), bytes: m.HEAPU8.slice(at, at + size) };
    }

    $('package').addEventListener('change', async () => {
      const file = $('package').files[0];
      if (file) await openPackage(file.name, new Uint8Array(await file.arrayBuffer()));
      $('package').value = '';
    });
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', async (event) => {
      event.preventDefault();
      const file = [...(event.dataTransfer ? event.dataTransfer.files : [])]
        .find((f) => /\.zip$/i.test(f.name));
      if (file) await openPackage(file.name, new Uint8Array(await file.arrayBuffer()));
      else notice('Only a HUD package (.zip) can be dropped on the page');
    });
    $('export').addEventListener('click', () => {
      const written = exportPackage();
      if (!written) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([written.bytes], { type: 'application/zip' }));
      link.download = written.name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      status(`Exported ${written.name}: ${written.bytes.length} bytes`);
    });
    // For the browser tests, which read the bytes without a download.
    window.dwStudio.exportPackage = exportPackage;
  }

  async function start() {
    window.addEventListener('error', (event) => notice(`Error: ${event.message}`));
    window.addEventListener('unhandledrejection', (event) =>
      notice(`Error: ${event.reason && event.reason.message ? event.reason.message : event.reason}`));
    if (typeof window.DashwrightModule !== 'function') {
      status('The studio module is missing from this page: it was not built into it');
      return;
    }
    try {
      state.module = await window.DashwrightModule();
    } catch (error) {
      status(`The studio module cannot start: ${error.message}`);
      return;
    }
    state.api = bindModule(state.module);
    state.defaults = JSON.parse(state.api.telemetry());
    readQuery();
    buildTelemetryControls(state.defaults);
    $('size').value = sizeText();
    canvas.width = state.width;
    canvas.height = state.height;
    wire();
    wirePackages();
    setPlaying(state.playing);
    showTelemetry();
    writeQuery();
    status('Open a game folder: the one that holds scripts\\Dashwright.ini');
    placeholder('Open a game folder');
    requestAnimationFrame(tick);
  }

  // For the browser tests, which hand over a directory in place of the
  // picker's (which needs a person), and watch the page's progress.
  window.dwStudio = {
    openDirectoryHandle,
    state: () => ({
      ready: Boolean(state.api),
      busy: state.busy,
      opened: state.opened,
      openings: state.openings,
      tries: state.tries,
      frames: state.frames,
      seconds: state.api ? state.api.seconds() : 0,
      playing: state.playing,
      width: state.width,
      height: state.height,
      fps: state.fps,
      moduleBytes: state.module ? state.module.HEAPU8.length : 0,
    }),
  };

  start();
})();
