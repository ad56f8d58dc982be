// Dashwright Studio's page: reads the author's game folder into the module,
// runs the virtual clock, shows the frame fitted to the window, and edits
// the HUD's files as an author would by hand: the module (studio_api.h)
// does everything the plug-in does and rewrites the lines; this script
// feeds it, shows its answers, and writes the files back. Its parts follow
// the controls: messages, the module, the frame and its view, the folder,
// edits and undo, the elements, the properties, the pointer on the frame,
// telemetry and playback, the address; each group wires its own controls.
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
  // The zoom the slider offers; fitting may go below it for the widest screens.
  const ZOOM_LEAST = 0.25, ZOOM_MOST = 4;
  // A pointer this close (screen pixels) to a handle or an edge takes it.
  const GRAB_PX = 8;
  // Positions written by a drag keep this many decimals of a reference unit.
  const UNIT_DECIMALS = 1;
  // The screen shapes shown side by side, all 1080 high so the HUD's units
  // are the same pixels in each.
  const SHAPES = [['4:3', 1440, 1080], ['16:9', 1920, 1080], ['21:9', 2520, 1080]];
  const IMAGE_FILE = /\.(dds|png|bmp|jpe?g|tga)$/i;
  const THUMB_SIDE = 32;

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
  const overlay = $('overlay');

  const state = {
    module: null,
    api: null,
    files: new Map(),   // path -> {bytes, size, modified}, as last read or written
    directory: null,    // a picked folder's handle: live reload, saves
    snapshotAt: null,   // when a snapshot was read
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
    // The view: the canvas shown `zoom` times its pixels, moved by the pan.
    view: { fit: true, zoom: 1, panX: 0, panY: 0, shapes: false, guides: false },
    // Edits: each entry the files it changed, bytes before and after.
    undo: [],
    redo: [],
    unsaved: new Set(), // paths edited since they were last saved or downloaded
    elements: [],       // dw_studio_elements() of the HUD in force
    selected: null,     // a section name
    keys: [],           // dw_studio_keys(selected)
    pick: null,         // {x, y, sections, index}: what Alt+click cycles through
    gesture: null,      // the drag under way
    snap: { on: false, grid: 10 },
    lastEdit: null,     // timings of the last edit, for the tests' figures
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

  // As the checker says it on the command line when all is well.
  function showFindings() {
    const findings = JSON.parse(state.api.findings());
    if (!findings.length) {
      fillList($('findings'), ['no problems found'], () => 'none');
      return;
    }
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

  // Every function of studio_api.h, from the list the build makes of it,
  // under its name without the prefix in camel case: dw_studio_put_file
  // becomes api.putFile.
  function bindModule(m) {
    const api = {};
    for (const [name, result, args] of window.DashwrightFunctions) {
      const short = name.replace(/^dw_studio_/, '').replace(/_([a-z])/g, (_, c) => c.toUpperCase());
      api[short] = m.cwrap(name, result, args);
    }
    // Bytes go through the module's heap rather than its small stack.
    const withBytes = (bytes, job) => {
      const at = m._malloc(Math.max(bytes.length, 1));
      m.HEAPU8.set(bytes, at);
      try { return job(at); } finally { m._free(at); }
    };
    api.put = (path, bytes) => withBytes(bytes, (at) => api.putFile(path, at, bytes.length));
    api.loadText = (text) => {
      const bytes = new TextEncoder().encode(text);
      return withBytes(bytes, (at) => api.loadScript(at, bytes.length));
    };
    api.readPackageBytes = (bytes) => withBytes(bytes, (at) => api.readPackage(at, bytes.length));
    // A copy: the module's memory may move with its next call.
    api.bytes = (path) => {
      const size = api.fileSize(path);
      if (size < 0) return null;
      return m.HEAPU8.slice(api.file(path), api.file(path) + size);
    };
    api.json = (name, ...args) => JSON.parse(api[name](...args));
    return api;
  }

  // ---- The frame and the clock --------------------------------------------

  function drawFrame(frameMs) {
    const { api, module } = state;
    api.draw(frameMs, state.outline ? 1 : 0);
    if (frameMs > 0) state.frames++;
    const width = api.width(), height = api.height();
    if (!width || !height) return;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      layoutView();
    }
    // A view of the module's own pixels, opaque already: no copy before
    // the canvas's.
    const at = api.pixels();
    const view = new Uint8ClampedArray(module.HEAPU8.buffer, at, width * height * 4);
    context.putImageData(new ImageData(view, width, height), 0, 0);
    // The fields show the frame on screen, whatever moved its values.
    showTelemetry();
  }

  // Until a HUD is drawn the frame says what it waits for.
  function placeholder(text) {
    context.fillStyle = '#2b3440';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = '#dde3ea';
    context.font = `${Math.max(14, canvas.height / 30)}px system-ui, sans-serif`;
    context.textAlign = 'center';
    context.fillText(text, canvas.width / 2, canvas.height / 2);
    layoutView();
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
    if (!state.opened || !state.playing || state.busy || state.gesture) return;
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
      refreshDraws();
    }
  }

  function showClock() {
    const seconds = state.api.seconds().toFixed(3);
    const rate = state.playing ? ` · ${state.fps.toFixed(1)} frames/s` : ' · paused';
    const script = state.script ? ` · playing ${state.script}, row ${state.row}` : '';
    $('clock').textContent = `frame ${state.frames} since loading · ${seconds} s${rate}${script}`;
  }

  // ---- The view: fit, zoom, pan, shapes, guides ----------------------------

  // Places the canvas in the frame's room: fitted whole, or at the zoom
  // chosen, centred and then moved by the pan.
  function layoutView() {
    const { view } = state;
    const room = $('frame');
    const roomWidth = room.clientWidth, roomHeight = room.clientHeight;
    if (view.fit && roomWidth && roomHeight) {
      view.zoom = Math.min(roomWidth / canvas.width, roomHeight / canvas.height, ZOOM_MOST);
      view.panX = view.panY = 0;
    }
    const width = canvas.width * view.zoom, height = canvas.height * view.zoom;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    const stage = $('stage');
    stage.style.left = `${(roomWidth - width) / 2 + view.panX}px`;
    stage.style.top = `${(roomHeight - height) / 2 + view.panY}px`;
    stage.hidden = view.shapes;
    overlay.width = Math.max(1, Math.round(width));
    overlay.height = Math.max(1, Math.round(height));
    overlay.style.width = `${width}px`;
    overlay.style.height = `${height}px`;
    $('zoom').value = String(Math.round(Math.min(Math.max(view.zoom, ZOOM_LEAST), ZOOM_MOST) * 100));
    $('zoom-value').textContent = `${Math.round(view.zoom * 100)} %`;
    drawOverlay();
  }

  function setZoom(zoom, around) {
    const { view } = state;
    const next = Math.min(Math.max(zoom, ZOOM_LEAST), ZOOM_MOST);
    if (around) {
      // The point under the pointer stays under it.
      const box = canvas.getBoundingClientRect();
      const fx = (around.clientX - box.left) / box.width - 0.5;
      const fy = (around.clientY - box.top) / box.height - 0.5;
      view.panX -= fx * canvas.width * (next - view.zoom);
      view.panY -= fy * canvas.height * (next - view.zoom);
    }
    view.fit = false;
    view.zoom = next;
    layoutView();
  }

  // The three shapes side by side, each the same HUD drawn at its own
  // screen, fitted to the room; the frame in force is opened again after.
  function drawShapes() {
    const row = $('shape-row');
    row.hidden = !state.view.shapes;
    if (!state.view.shapes || !state.opened) return;
    const { api, module } = state;
    const room = $('frame');
    const gaps = 12 * (SHAPES.length + 1);
    const scale = Math.min((room.clientWidth - gaps) / SHAPES.reduce((sum, s) => sum + s[1], 0),
      (room.clientHeight - 40) / 1080);
    const figures = [];
    for (const [name, width, height] of SHAPES) {
      if (api.open(width, height) !== 0) continue;
      api.draw(0, state.outline ? 1 : 0);
      const shape = document.createElement('canvas');
      shape.width = width;
      shape.height = height;
      shape.style.width = `${width * scale}px`;
      shape.style.height = `${height * scale}px`;
      const view = new Uint8ClampedArray(module.HEAPU8.buffer, api.pixels(), width * height * 4);
      shape.getContext('2d').putImageData(new ImageData(view, width, height), 0, 0);
      const figure = document.createElement('figure');
      const caption = document.createElement('figcaption');
      caption.textContent = `${name} · ${width}x${height}`;
      figure.append(shape, caption);
      figures.push(figure);
    }
    row.replaceChildren(...figures);
    api.open(state.width, state.height);
    drawFrame(0);
  }

  // The selected element's box and anchor point, the handle that sizes it,
  // the safe areas and the numbers of a drag, over the frame.
  function drawOverlay() {
    const g = overlay.getContext('2d');
    g.clearRect(0, 0, overlay.width, overlay.height);
    const k = overlay.width / canvas.width;
    if (state.view.guides) {
      g.save();
      g.setLineDash([8, 6]);
      g.lineWidth = 1.5;
      const h = canvas.height, w = canvas.width;
      // Where a 4:3 screen's sides and a 21:9 screen's top and bottom fall
      // on this frame, centred.
      g.strokeStyle = '#7ddc8f';
      const narrow = Math.min(w, (h * 4) / 3);
      g.strokeRect(((w - narrow) / 2) * k, 0.5, narrow * k, h * k - 1);
      g.strokeStyle = '#ffd27a';
      const low = Math.min(h, (w * 9) / 21);
      g.strokeRect(0.5, ((h - low) / 2) * k, w * k - 1, low * k);
      g.restore();
    }
    const element = selectedElement();
    if (!element || !element.box) return;
    const box = shownBox(element);
    g.strokeStyle = '#4cc3ff';
    g.lineWidth = 2;
    g.strokeRect(box.left * k, box.top * k, (box.right - box.left) * k, (box.bottom - box.top) * k);
    const anchor = anchorPoint(element);
    g.fillStyle = '#ff5533';
    g.beginPath();
    g.arc(anchor.x * k, anchor.y * k, 6, 0, Math.PI * 2);
    g.fill();
    const handle = handlePoint(element, box);
    g.fillStyle = '#4cc3ff';
    g.fillRect(handle.x * k - 5, handle.y * k - 5, 10, 10);
  }

  function wireView() {
    $('fit').addEventListener('click', () => { state.view.fit = true; layoutView(); });
    $('one').addEventListener('click', () => {
      Object.assign(state.view, { fit: false, zoom: 1, panX: 0, panY: 0 });
      layoutView();
    });
    $('zoom').addEventListener('input', () => setZoom(Number($('zoom').value) / 100));
    $('frame').addEventListener('wheel', (event) => {
      if (state.view.shapes) return;
      event.preventDefault();
      setZoom(state.view.zoom * (event.deltaY < 0 ? 1.1 : 1 / 1.1), event);
    }, { passive: false });
    $('shapes').addEventListener('change', () => {
      state.view.shapes = $('shapes').checked;
      layoutView();
      drawShapes();
    });
    $('guides').addEventListener('change', () => { state.view.guides = $('guides').checked; drawOverlay(); });
    $('outline').addEventListener('change', () => {
      state.outline = $('outline').checked;
      redraw();
    });
    $('size').addEventListener('change', () => {
      const custom = $('size').value === 'custom';
      $('custom-size').hidden = !custom;
      if (!custom) useSize(...$('size').value.split('x').map(Number));
    });
    $('custom-apply').addEventListener('click', () => {
      const width = Math.round(Number($('custom-width').value));
      const height = Math.round(Number($('custom-height').value));
      if (!(width >= 1 && width <= 8192 && height >= 1 && height <= 8192)) {
        notice(`A screen of ${$('custom-width').value}x${$('custom-height').value} is not offered (1 to 8192 pixels a side)`);
        return;
      }
      useSize(width, height);
    });
    $('save').addEventListener('click', () => {
      canvas.toBlob((blob) => offer(blob, `dashwright-${canvas.width}x${canvas.height}.png`), 'image/png');
    });
    window.addEventListener('resize', () => { layoutView(); drawShapes(); });
  }

  function useSize(width, height) {
    [state.width, state.height] = [width, height];
    state.view.fit = true;
    if (state.files.size) {
      withBusy(() => reopen('Screen'));
    } else {
      canvas.width = state.width;
      canvas.height = state.height;
      placeholder('Open a game folder');
    }
    queryLater();
  }

  // A file for the browser to save where the person says.
  function offer(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // ---- The folder: opening, live reload, saving ---------------------------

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
    api.clearFiles();
    for (const [path, file] of state.files) api.put(path, file.bytes);
    return reopen(reason);
  }

  // Loads the HUD again from the files the module holds, edited or read.
  async function reopen(reason) {
    const { api } = state;
    const started = performance.now();
    const result = api.open(state.width, state.height);
    // What lay under the pointer was the old HUD's.
    state.pick = null;
    showFindings();
    if (result === 0) {
      state.opened = true;
      state.openings++;
      state.frames = 0;
      drawFrame(FRAME_MS * state.speed);
      showClock();
      const took = (performance.now() - started).toFixed(0);
      status(`${reason}: ${state.files.size} files, HUD loaded in ${took} ms` +
        (state.directory ? '; edits are saved into the folder, saved changes reload by themselves' : ''));
    } else if (state.opened) {
      status(`${reason}: not loaded; the HUD shown is the last good one and is stale (see below)`);
    } else {
      status(`${reason}: no HUD to draw (see below)`);
      placeholder('No HUD to draw: the messages above say why');
    }
    showProblems();
    refreshElements();
    drawShapes();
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
        staleSnapshot('Reload found no scripts folder');
        return;
      }
      await readFiles(sources);
      state.snapshotAt = new Date();
      forgetEdits();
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
    state.snapshotAt = null;
    forgetEdits();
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

  // What live reload compares: the files the module says change the
  // picture, and any file that comes or goes beside them; every file read
  // while no HUD is drawn.
  async function fingerprint(handles) {
    const watched = state.opened ? state.api.json('watched') : [];
    const folderOf = (path) => path.slice(0, path.lastIndexOf('/') + 1);
    const folders = new Set(watched.map(folderOf));
    const paths = new Set(watched);
    for (const path of handles.keys()) if (!watched.length || folders.has(folderOf(path))) paths.add(path);
    const parts = [];
    for (const path of paths) {
      const handle = handles.get(path);
      const file = handle ? await handle.getFile() : null;
      parts.push(file ? `${path}:${file.size}:${file.lastModified}` : `${path}:absent`);
    }
    return parts.sort().join('\n');
  }

  function heldFingerprint() {
    return fingerprint(new Map([...state.files].map(([path, file]) => [path,
      { getFile: async () => ({ size: file.size, lastModified: file.modified }) }])));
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
        if (seen === (await heldFingerprint())) continue;
        await sleep(SETTLE_MS);
        if (token !== state.watchToken) return;
        const again = await listDirectory(state.directory);
        if ((await fingerprint(again)) !== seen) continue;
        await withBusy(async () => {
          await readFiles(handleSources(again));
          await openHud('Reloaded');
          forgetEdits();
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
      await openDirectoryHandle(await window.showDirectoryPicker({ id: 'dashwright', mode: 'readwrite' }));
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

  // A snapshot's reload that was cancelled leaves the old files up.
  function staleSnapshot(why) {
    if (!state.opened || !state.snapshotAt) return;
    const at = state.snapshotAt.toLocaleTimeString();
    notice(`${why}: the HUD shown is the snapshot read at ${at} and may be stale`);
    status(`${why}: the HUD shown is stale (read at ${at})`);
  }

  // Writes one file of the game folder through the folder's handle, and
  // holds what was written, so that live reload does not take the save for
  // a change made elsewhere.
  async function writeFile(path, bytes) {
    const parts = path.split('/');
    let folder = state.directory;
    for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part);
    const handle = await folder.getFileHandle(parts.at(-1));
    const writer = await handle.createWritable();
    await writer.write(bytes);
    await writer.close();
    const file = await handle.getFile();
    state.files.set(path, { bytes, size: file.size, modified: file.lastModified });
  }

  function wireFolder() {
    const open = $('open');
    if (window.showDirectoryPicker) {
      open.addEventListener('click', pickFolder);
    } else {
      open.disabled = true;
      open.title = 'This browser has no folder picker: use the folder snapshot and Reload';
    }
    $('folder').addEventListener('change', (event) => {
      if (event.target.files.length) openSnapshot(event.target.files);
      else staleSnapshot('Reload cancelled');
    });
    $('folder').addEventListener('cancel', () => staleSnapshot('Reload cancelled'));
    $('reload').addEventListener('click', reload);
    $('download').addEventListener('click', download);
    $('car').addEventListener('change', () => {
      if (setValue('car', $('car').value.trim()) && state.files.size) withBusy(() => reopen('Car'));
      queryLater();
    });
    window.addEventListener('beforeunload', (event) => {
      if (!state.unsaved.size) return;
      event.preventDefault();
      event.returnValue = 'The edits are not saved';
    });
  }

  // ---- Edits, saving, undo and redo ------------------------------------------

  function forgetEdits() {
    state.undo = [];
    state.redo = [];
    state.unsaved.clear();
    showEditState();
  }

  function showEditState() {
    $('undo').disabled = !state.undo.length;
    $('redo').disabled = !state.redo.length;
    $('unsaved').hidden = !state.unsaved.size;
    $('undo').title = state.undo.length ? `Undo ${state.undo.at(-1).label} (Ctrl+Z)` : 'Nothing to undo';
    $('redo').title = state.redo.length ? `Redo ${state.redo.at(-1).label} (Ctrl+Y)` : 'Nothing to redo';
  }

  // Gives each key its text, in the file its section is read from, as one
  // step of undo; then saves and draws the HUD from the edited files.
  // `changes` are {section, key, value}. Returns false when the module
  // refused one (every file is left as it was).
  async function edit(changes, label) {
    const { api } = state;
    const started = performance.now();
    const before = new Map();
    for (const change of changes) {
      const answer = JSON.parse(api.edit(change.section, change.key, change.value));
      if (!answer.error && !before.has(answer.file)) before.set(answer.file, state.files.get(answer.file).bytes);
      if (answer.error) {
        for (const [file, bytes] of before) api.put(file, bytes);
        notice(`${change.key}=${change.value} was not written: ${answer.error}`);
        return false;
      }
    }
    const step = { label, files: [] };
    for (const [path, bytes] of before) step.files.push({ path, before: bytes, after: api.bytes(path) });
    state.undo.push(step);
    state.redo = [];
    const saved = await apply(step, 'after');
    state.lastEdit = { label, saved: saved - started, drawn: performance.now() - started };
    return true;
  }

  // Puts one side of an undo step into the module and the folder, and draws.
  async function apply(step, side) {
    const { api } = state;
    for (const file of step.files) {
      api.put(file.path, file[side]);
      const held = state.files.get(file.path);
      state.files.set(file.path, { ...(held || {}), bytes: file[side] });
      state.unsaved.add(file.path);
    }
    const saved = await save();
    showEditState();
    await reopen(side === 'after' ? `Edited (${step.label})` : `Undone (${step.label})`);
    return saved;
  }

  // With a folder's handle every edit goes to disk at once; a snapshot's
  // edits wait to be downloaded.
  async function save() {
    if (!state.directory) return performance.now();
    state.busy = true;
    try {
      for (const path of [...state.unsaved]) {
        await writeFile(path, state.files.get(path).bytes);
        state.unsaved.delete(path);
      }
    } catch (error) {
      notice(`The edits cannot be saved into the folder (${error.message}): download the file instead`);
    } finally {
      state.busy = false;
    }
    return performance.now();
  }

  async function undo() {
    if (state.busy || !state.undo.length) return;
    const step = state.undo.pop();
    state.redo.push(step);
    await apply(step, 'before');
  }

  async function redo() {
    if (state.busy || !state.redo.length) return;
    const step = state.redo.pop();
    state.undo.push(step);
    await apply(step, 'after');
  }

  // The HUD file as edited (and the settings too when they were), as
  // downloads.
  function download() {
    const hudPath = elementFile('BACKGROUND');
    const paths = new Set([...state.unsaved].filter((path) => state.files.has(path)));
    if (hudPath && state.files.has(hudPath)) paths.add(hudPath);
    for (const path of paths) {
      offer(new Blob([state.files.get(path).bytes]), path.split('/').at(-1));
      if (!state.directory) state.unsaved.delete(path);
    }
    showEditState();
  }

  function wireEdits() {
    $('undo').addEventListener('click', undo);
    $('redo').addEventListener('click', redo);
    document.addEventListener('keydown', (event) => {
      if (!(event.ctrlKey || event.metaKey) || isTyping(event.target)) return;
      const key = event.key.toLowerCase();
      if (key === 'z' && !event.shiftKey) {
        event.preventDefault();
        undo();
      } else if (key === 'y' || (key === 'z' && event.shiftKey)) {
        event.preventDefault();
        redo();
      }
    });
  }

  function isTyping(target) {
    return target && (target.tagName === 'TEXTAREA' ||
      (target.tagName === 'INPUT' && !['checkbox', 'range', 'button', 'color'].includes(target.type)));
  }

  // ---- The elements ---------------------------------------------------------

  function selectedElement() {
    return state.elements.find((element) => element.section === state.selected) || null;
  }

  // The file a section is read from: the settings for theirs, the HUD file
  // in force for the elements'.
  function elementFile(section) {
    if (SETTINGS_SECTIONS.includes(section)) return 'scripts/Dashwright.ini';
    const element = state.elements.find((e) => e.section === section) || state.elements[0];
    return element ? element.file : null;
  }

  // The settings' sections head the list: their keys are edited in the
  // settings file as the elements' are in the HUD file.
  const SETTINGS_SECTIONS = ['GENERAL', 'HAZEL'];

  function settingsItem(section) {
    const item = document.createElement('li');
    item.dataset.section = section;
    item.className = section === state.selected ? 'selected' : '';
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = `[${section}]`;
    const where = document.createElement('span');
    where.className = 'where';
    where.textContent = 'scripts/Dashwright.ini';
    item.append(document.createElement('span'), name, where);
    item.addEventListener('click', () => select(section));
    return item;
  }

  function refreshElements() {
    state.elements = state.opened ? state.api.json('elements') : [];
    const list = $('elements');
    const settings = state.opened ? SETTINGS_SECTIONS.map(settingsItem) : [];
    list.replaceChildren(...settings, ...state.elements.map((element) => {
      const item = document.createElement('li');
      item.dataset.section = element.section;
      item.className = (element.section === state.selected ? 'selected ' : '') +
        (element.draws ? '' : 'silent');
      const enabled = document.createElement('input');
      enabled.type = 'checkbox';
      enabled.checked = element.enabled;
      enabled.title = 'Enabled';
      enabled.addEventListener('click', (event) => event.stopPropagation());
      enabled.addEventListener('change', () =>
        edit([{ section: element.section, key: 'Enabled', value: enabled.checked ? '1' : '0' }],
          `${element.section} ${enabled.checked ? 'on' : 'off'}`));
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = element.section + (element.draws ? '' : ' (draws nothing now)');
      const where = document.createElement('span');
      where.className = 'where';
      where.textContent = element.line ? `${element.file}:${element.line}` : `${element.file}: no section`;
      item.append(enabled, name, where);
      item.addEventListener('click', () => select(element.section));
      return item;
    }));
    showProperties();
    drawOverlay();
  }

  // Whether each element draws follows the telemetry: asked again while
  // playing and after a change, the list kept as it is.
  function refreshDraws() {
    if (!state.opened || state.gesture || state.busy) return;
    state.elements = state.api.json('elements');
    for (const item of $('elements').children) {
      const element = state.elements.find((e) => e.section === item.dataset.section);
      if (!element) continue;
      item.classList.toggle('silent', !element.draws);
      item.querySelector('.name').textContent = element.section + (element.draws ? '' : ' (draws nothing now)');
    }
  }

  function select(section) {
    state.selected = section;
    for (const item of $('elements').children)
      item.classList.toggle('selected', item.dataset.section === section);
    showProperties();
    drawOverlay();
  }

  // Where the element's anchor is on the screen: the corner, edge middle
  // or centre it hangs from.
  function anchorPoint(element) {
    const name = element.anchor;
    const x = /Left/.test(name) ? 0 : /Right/.test(name) ? canvas.width : canvas.width / 2;
    const y = /Top/.test(name) ? 0 : /Bottom/.test(name) ? canvas.height : canvas.height / 2;
    return { x, y };
  }

  // The sign of a margin's growth on the screen: a margin from the right or
  // the bottom grows leftward or upward, any other rightward or downward.
  function marginSigns(element) {
    return { x: /Right/.test(element.anchor) ? -1 : 1, y: /Bottom/.test(element.anchor) ? -1 : 1 };
  }


  // ---- The properties ---------------------------------------------------------

  const ANCHORS = ['BottomRight', 'BottomLeft', 'TopLeft', 'TopRight', 'Bottom', 'Top', 'Left', 'Right', 'Center'];

  // Every key of the selected section in a field of its kind: the text the
  // file gives it, or greyed the value it has when absent; a text the
  // plug-in reads otherwise shows in red what it uses, with the finding.
  function showProperties() {
    const box = $('properties');
    const section = state.selected;
    $('property-section').textContent = section ? `[${section}]` : '';
    $('property-hint').hidden = Boolean(section);
    state.keys = section && state.opened ? state.api.json('keys', section) : [];
    const cells = [];
    for (const key of state.keys) {
      const label = document.createElement('label');
      label.textContent = key.key;
      label.htmlFor = `key-${key.key}`;
      label.title = key.words;
      const field = document.createElement('span');
      field.className = 'field';
      field.title = key.words;
      field.append(...keyField(section, key));
      cells.push(label, field);
      if (key.misread) {
        const used = document.createElement('span');
        used.className = 'misread';
        used.id = `used-${key.key}`;
        used.textContent = `reads as ${key.inForce}`;
        field.append(used);
      }
      for (const text of key.findings) {
        const finding = document.createElement('span');
        finding.className = 'finding';
        finding.textContent = `line ${key.line}: ${text}`;
        cells.push(finding);
      }
    }
    box.replaceChildren(...cells);
  }

  function write(section, key, value) {
    return edit([{ section, key, value }], `${section} ${key}=${value}`);
  }

  function keyField(section, key) {
    const shown = key.written === null ? key.default : key.written;
    const absent = key.written === null;
    const id = `key-${key.key}`;
    const input = (type) => {
      const element = document.createElement('input');
      element.type = type;
      element.id = id;
      if (absent) element.classList.add('absent');
      return element;
    };
    const unit = () => {
      const span = document.createElement('span');
      span.className = 'unit';
      span.textContent = key.unit;
      return span;
    };
    switch (key.kind) {
      case 'switch': {
        const box = input('checkbox');
        box.checked = (key.written === null ? key.inForce : key.inForce) !== '0';
        box.addEventListener('change', () => write(section, key.key, box.checked ? '1' : '0'));
        return [box];
      }
      case 'number':
      case 'integer': {
        const field = input('number');
        field.step = key.step === null ? (key.kind === 'integer' ? '1' : 'any') : String(key.step);
        if (key.min !== null) field.min = String(key.min);
        if (key.max !== null) field.max = String(key.max);
        // A text the field cannot hold ("0,85", "0x78") stays as written.
        if (absent) field.placeholder = shown;
        else if (Number.isFinite(Number(shown))) field.value = shown;
        else {
          field.type = 'text';
          field.value = shown;
        }
        field.addEventListener('change', () => write(section, key.key, field.value.trim()));
        return [field, unit()];
      }
      case 'colour': {
        const argb = /^0x[0-9a-f]{8}$/i.test(key.inForce) ? key.inForce.slice(2) : '00000000';
        const text = input('text');
        text.value = absent ? '' : shown;
        text.placeholder = key.default;
        text.spellcheck = false;
        const picker = document.createElement('input');
        picker.type = 'color';
        picker.id = `${id}-picker`;
        picker.value = `#${argb.slice(2).toLowerCase()}`;
        const alpha = document.createElement('input');
        alpha.type = 'range';
        alpha.id = `${id}-alpha`;
        alpha.min = '0';
        alpha.max = '255';
        alpha.value = String(parseInt(argb.slice(0, 2), 16));
        alpha.title = 'Alpha';
        const composed = () => `0x${Number(alpha.value).toString(16).padStart(2, '0')}${picker.value.slice(1)}`.toUpperCase().replace(/^0X/, '0x');
        picker.addEventListener('change', () => write(section, key.key, composed()));
        alpha.addEventListener('change', () => write(section, key.key, composed()));
        text.addEventListener('change', () => write(section, key.key, text.value.trim()));
        return [picker, alpha, text];
      }
      case 'texture': {
        const choice = document.createElement('select');
        choice.id = id;
        const folder = (elementFile(section) || '').replace(/[^/]*$/, '');
        const names = [...state.files.keys()]
          .filter((path) => path.startsWith(folder) && IMAGE_FILE.test(path))
          .map((path) => path.slice(folder.length)).sort();
        if (shown && !names.includes(shown)) names.unshift(shown);
        for (const name of ['', ...names]) {
          const option = document.createElement('option');
          option.value = name;
          option.textContent = name || '(none)';
          choice.appendChild(option);
        }
        choice.value = shown;
        const thumb = thumbnail(folder + shown);
        choice.addEventListener('change', () => write(section, key.key, choice.value));
        return thumb ? [thumb, choice] : [choice];
      }
      case 'anchor': {
        const choice = document.createElement('select');
        choice.id = id;
        for (const name of ANCHORS) {
          const option = document.createElement('option');
          option.value = name;
          option.textContent = name;
          choice.appendChild(option);
        }
        choice.value = ANCHORS.includes(key.inForce) ? key.inForce : 'BottomRight';
        if (absent) choice.classList.add('absent');
        choice.addEventListener('change', () => write(section, key.key, choice.value));
        return [choice];
      }
      default: {
        const field = input('text');
        field.value = absent ? '' : shown;
        field.placeholder = key.default;
        field.addEventListener('change', () => write(section, key.key, field.value.trim()));
        return [field];
      }
    }
  }

  // The texture as the plug-in loads it, shrunk; nothing when it loads none.
  function thumbnail(path) {
    const at = path && state.files.has(path) ? state.api.thumbnail(path, THUMB_SIDE) : 0;
    if (!at) return null;
    const thumb = document.createElement('canvas');
    thumb.className = 'thumb';
    thumb.width = thumb.height = THUMB_SIDE;
    const pixels = new Uint8ClampedArray(state.module.HEAPU8.buffer, at, THUMB_SIDE * THUMB_SIDE * 4).slice();
    thumb.getContext('2d').putImageData(new ImageData(pixels, THUMB_SIDE, THUMB_SIDE), 0, 0);
    return thumb;
  }


  // ---- The pointer on the frame: pick, drag, resize, nudge, snap ----------------

  // The frame's pixel under the pointer.
  function framePoint(event) {
    const box = canvas.getBoundingClientRect();
    return {
      x: Math.floor(((event.clientX - box.left) * canvas.width) / box.width),
      y: Math.floor(((event.clientY - box.top) * canvas.height) / box.height),
    };
  }

  const format = (value) => String(Number(value.toFixed(UNIT_DECIMALS)));

  // The selected element's box as a drag under way shows it.
  function shownBox(element) {
    const { box } = element;
    const g = state.gesture;
    if (!g || g.section !== element.section) return box;
    if (g.kind === 'move') {
      return { left: box.left + g.dx, right: box.right + g.dx, top: box.top + g.dy, bottom: box.bottom + g.dy };
    }
    if (g.kind === 'size') {
      const grow = (g.size - element.size) * element.unitPixels;
      const s = marginSigns(element);
      return {
        left: s.x < 0 ? box.left - grow : box.left, right: s.x < 0 ? box.right : box.right + grow,
        top: s.y < 0 ? box.top - grow : box.top, bottom: s.y < 0 ? box.bottom : box.bottom + grow,
      };
    }
    return box;
  }

  // The corner away from the anchor's sides, which a resize pulls.
  function handlePoint(element, box) {
    const s = marginSigns(element);
    return { x: s.x < 0 ? box.left : box.right, y: s.y < 0 ? box.top : box.bottom };
  }

  // Moves a shift of `d` frame pixels along one axis onto the nearest edge
  // or centre of another element, or else onto the grid, when snapping.
  function snapShift(element, d, axis) {
    if (!state.snap.on) return d;
    const [low, high] = axis === 'x' ? ['left', 'right'] : ['top', 'bottom'];
    const box = element.box;
    const mine = [box[low] + d, box[high] + d, (box[low] + box[high]) / 2 + d];
    const reach = GRAB_PX / state.view.zoom;
    let best = null;
    for (const other of state.elements) {
      if (other === element || !other.box) continue;
      const theirs = [other.box[low], other.box[high], (other.box[low] + other.box[high]) / 2];
      for (const a of mine) for (const b of theirs) {
        if (Math.abs(b - a) <= reach && (best === null || Math.abs(b - a) < Math.abs(best))) best = b - a;
      }
    }
    if (best !== null) return d + best;
    const grid = state.snap.grid;
    if (!(grid > 0)) return d;
    const s = marginSigns(element)[axis];
    const start = axis === 'x' ? element.positionX : element.positionY;
    const units = Math.round((start + (s * d) / element.unitPixels) / grid) * grid;
    return ((units - start) * element.unitPixels) / s;
  }

  // The margins a shift of (dx, dy) frame pixels gives the element, in
  // reference units: the same place on every screen shape.
  function movedMargins(element, dx, dy) {
    const s = marginSigns(element);
    return {
      PositionX: format(element.positionX + (s.x * dx) / element.unitPixels),
      PositionY: format(element.positionY + (s.y * dy) / element.unitPixels),
    };
  }

  function readout(text) {
    $('readout').hidden = !text;
    $('readout').textContent = text || '';
  }

  function pointerDown(event) {
    if (!state.opened || event.button !== 0) return;
    const p = framePoint(event);
    canvas.setPointerCapture(event.pointerId);
    $('frame').focus();
    const element = selectedElement();
    if (element && element.box && !event.altKey) {
      const handle = handlePoint(element, element.box);
      const reach = GRAB_PX / state.view.zoom;
      if (Math.abs(p.x - handle.x) <= reach && Math.abs(p.y - handle.y) <= reach) {
        state.gesture = { kind: 'size', section: element.section, from: p, size: element.size };
        return;
      }
    }
    // Alt+click at the same pixel goes to the next element below.
    const again = state.pick && state.pick.x === p.x && state.pick.y === p.y;
    if (!again) state.pick = { x: p.x, y: p.y, sections: state.api.json('pick', p.x, p.y), index: 0 };
    else if (event.altKey) state.pick.index = (state.pick.index + 1) % Math.max(state.pick.sections.length, 1);
    const section = state.pick.sections[event.altKey ? state.pick.index : 0];
    if (event.altKey) state.pick.index = state.pick.sections.indexOf(section);
    if (!section) {
      state.gesture = { kind: 'pan', from: { x: event.clientX, y: event.clientY },
        pan: { x: state.view.panX, y: state.view.panY } };
      return;
    }
    if (section !== state.selected) select(section);
    state.gesture = { kind: 'move', section, from: p, dx: 0, dy: 0 };
  }

  function pointerMove(event) {
    const g = state.gesture;
    if (!g) return;
    if (g.kind === 'pan') {
      state.view.fit = false;
      state.view.panX = g.pan.x + event.clientX - g.from.x;
      state.view.panY = g.pan.y + event.clientY - g.from.y;
      layoutView();
      return;
    }
    const element = selectedElement();
    if (!element) return;
    const p = framePoint(event);
    if (g.kind === 'move') {
      g.dx = snapShift(element, p.x - g.from.x, 'x');
      g.dy = snapShift(element, p.y - g.from.y, 'y');
      const m = movedMargins(element, g.dx, g.dy);
      readout(`PositionX ${m.PositionX} · PositionY ${m.PositionY}`);
    } else {
      const s = marginSigns(element);
      const pulled = (s.x * (p.x - g.from.x) + s.y * (p.y - g.from.y)) / 2;
      let size = element.size + pulled / element.unitPixels;
      if (state.snap.on && state.snap.grid > 0) size = Math.round(size / state.snap.grid) * state.snap.grid;
      g.size = Math.max(1, Number(format(size)));
      readout(`Size ${format(g.size)}`);
    }
    drawOverlay();
  }

  async function pointerUp() {
    const g = state.gesture;
    state.gesture = null;
    readout('');
    const element = selectedElement();
    if (!g || g.kind === 'pan' || !element) return drawOverlay();
    if (g.kind === 'move' && (g.dx || g.dy)) {
      const m = movedMargins(element, g.dx, g.dy);
      const changes = [];
      if (Number(m.PositionX) !== element.positionX) changes.push({ section: element.section, key: 'PositionX', value: m.PositionX });
      if (Number(m.PositionY) !== element.positionY) changes.push({ section: element.section, key: 'PositionY', value: m.PositionY });
      if (changes.length) await edit(changes, `move ${element.section}`);
    } else if (g.kind === 'size' && g.size !== element.size) {
      await edit([{ section: element.section, key: 'Size', value: format(g.size) }], `size ${element.section}`);
    }
    drawOverlay();
  }

  const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

  // Arrows move the selected element by a reference unit, ten with Shift.
  function nudge(event) {
    const arrow = ARROWS[event.key];
    const element = selectedElement();
    if (!arrow || !element || isTyping(event.target) || event.ctrlKey || event.altKey || state.busy) return;
    if (event.target.tagName === 'SELECT') return;
    event.preventDefault();
    const units = event.shiftKey ? 10 : 1;
    const s = marginSigns(element);
    const changes = [];
    if (arrow[0]) changes.push({ section: element.section, key: 'PositionX', value: format(element.positionX + s.x * arrow[0] * units) });
    if (arrow[1]) changes.push({ section: element.section, key: 'PositionY', value: format(element.positionY + s.y * arrow[1] * units) });
    edit(changes, `nudge ${element.section}`);
  }

  function wireFrame() {
    canvas.addEventListener('pointerdown', pointerDown);
    canvas.addEventListener('pointermove', pointerMove);
    canvas.addEventListener('pointerup', pointerUp);
    canvas.addEventListener('pointercancel', pointerUp);
    document.addEventListener('keydown', nudge);
    $('snap').addEventListener('change', () => { state.snap.on = $('snap').checked; });
    $('grid').addEventListener('change', () => { state.snap.grid = Number($('grid').value) || 0; });
  }

  // ---- Telemetry and playback ---------------------------------------------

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
      refreshDraws();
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

  function wirePlayback() {
    $('play').addEventListener('click', () => setPlaying(!state.playing));
    $('step').addEventListener('click', () => {
      if (state.playing) setPlaying(false);
      if (!state.opened) return;
      try {
        nextFrame();
        showClock();
        showProblems();
      } catch (error) { fail('Drawing', error); }
    });
    $('speed').addEventListener('change', () => { state.speed = Number($('speed').value); });
    $('sweep').addEventListener('click', () => playScript('sweep', () => state.api.sweep(240)));
    $('script').addEventListener('change', async (event) => {
      const file = event.target.files[0];
      if (!file) return;
      const text = await file.text();
      playScript(file.name, () => state.api.loadText(text));
    });
    $('stop').addEventListener('click', () => {
      state.script = null;
      showTelemetry();
      showClock();
      queryLater();
    });
  }

  // ---- The address ------------------------------------------------------

  function sizeText() { return `${state.width}x${state.height}`; }

  function sizeOffered(text) {
    return /^\d+x\d+$/.test(text) && [...$('size').options].some((option) => option.value === text);
  }

  // The starting state comes from the address, in the preview's names plus
  // size, car and paused; anything that cannot be used is said so.
  function readQuery() {
    const params = new URLSearchParams(location.search);
    const telemetryNames = new Set(Object.keys(state.defaults));
    for (const [name, value] of params) {
      if (name === 'size') {
        if (sizeOffered(value)) [state.width, state.height] = value.split('x').map(Number);
        else notice(`Address: size=${value} is not one of the offered screens (${[...$('size').options].map((o) => o.value).filter((v) => v !== 'custom').join(', ')})`);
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

  // ---- Starting -------------------------------------------------------------

  // ---- HUD packages -------------------------------------------------------

  // A package is read by the module (the checker's own code) and opened as
  // a game folder of its files beside the default settings; Export HUD
  // writes the HUD in force as dashwright-check --pack does.
  function wirePackages() {
    const m = state.module;
    const api = state.api;

    // A refused package leaves the folder open as it was; an opened one
    // takes its place, with none of its edits to undo or save.
    function openPackage(name, bytes) {
      return withBusy(async () => {
        const count = api.readPackageBytes(bytes);
        if (count < 0) {
          notice(`${name} was refused: ${api.packageError()}`);
          status(`${name}: not a HUD package the studio opens`);
          return;
        }
        stopWatching();
        forgetEdits();
        const files = new Map();
        for (let i = 0; i < count; i++) {
          const copy = m.HEAPU8.slice(api.packageData(i), api.packageData(i) + api.packageSize(i));
          files.set(api.packagePath(i), { bytes: copy, size: copy.length, modified: 0 });
        }
        state.files = files;
        setValue('car', api.packageCar());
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
        notice(`Export HUD: ${api.packageError()}`);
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
    if (typeof window.DashwrightModule !== 'function' || !window.DashwrightFunctions) {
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
    wireFolder();
    wireView();
    wireEdits();
    wireFrame();
    wirePlayback();
    wirePackages();
    setPlaying(state.playing);
    showTelemetry();
    showEditState();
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
      zoom: state.view.zoom,
      selected: state.selected,
      picked: state.pick ? state.pick.sections : [],
      undo: state.undo.length,
      redo: state.redo.length,
      unsaved: state.unsaved.size,
      lastEdit: state.lastEdit,
      elements: state.elements,
      telemetry: state.api ? JSON.parse(state.api.telemetry()) : {},
    }),
  };

  start();
})();
