// The page around the virtual PC: it fills drive C: with the sample art (and the user's own
// files), starts the program the address asks for, turns keys and the mouse into PC input,
// draws the frames, and tells scripts and embedders what happens through window.kolbrin.
//
// Address: ?program=kolbrin|blaze|vortex, ?open=NAME (a file on C: opened at once),
// ?script=URL (an input script, as --script), ?options=--cpu=286,--ems=0 (host options),
// ?pace=off (run as fast as possible; scripted runs give the same frames either way).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const programs = ['kolbrin', 'blaze', 'vortex'];
  const asked = (params.get('program') || 'kolbrin').toLowerCase();
  const program = programs.includes(asked) ? asked : 'kolbrin';
  const dosName = program.toUpperCase() + '.EXE';
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  const screen = document.getElementById('screen');
  const stateText = document.getElementById('state');
  const consoleText = document.getElementById('console');
  const restartButton = document.getElementById('restart');

  // What embedders and tests read.
  const api = window.kolbrin = {
    program: program,
    state: 'loading',      // "loading", "running", "ended", or "failed"
    status: null,          // the exit status once ended
    snapshots: {},         // NAME -> {width, height, rgba} for each `snapshot NAME`
    console: '',           // the text the program wrote (standard output and error)
    error: null,           // why the page could not start the program
    runs: 0,               // runs started (a new one starts when files are added)
    presents: 0,           // frames drawn into the canvas
    frames: 0,             // frames the machine has completed
    lateFrames: 0,         // of those, how many came later than their time
    drawTimes: [],         // performance.now() of the latest draws (the last 2,000)
    firstFrameMs: null,    // page start to the first frame drawn
    frame: function () {   // the frame now on the canvas, as {width, height, rgba}
      return lastFrame ? {width: lastFrame.width, height: lastFrame.height,
        rgba: lastFrame.rgba.slice()} : null;
    },
    addFiles: addFiles,    // [{name, data: Uint8Array}]: adds them to C: and opens the first
  };
  let lastFrame = null;
  let image = null;
  const art = new Map();      // C:'s files: host name -> bytes
  let wasmBytes = null;
  let scriptText = null;
  let run = null;             // the running instance's page object
  let openName = params.get('open');

  function setState(state, text) {
    api.state = state;
    stateText.textContent = text || state;
  }

  // The window's size for the screen, at 4:3 whatever the mode, as the native window does.
  function fit() {
    const box = screen.getBoundingClientRect();
    let width = box.width, height = width * 3 / 4;
    if (height > box.height) { height = box.height; width = height * 4 / 3; }
    canvas.style.width = Math.floor(width) + 'px';
    canvas.style.height = Math.floor(height) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  // The CRC-16 (polynomial A001h reflected, start 0) that Kolbrin's self check expects in
  // the last two bytes of its program file.
  function crcStamp(bytes) {
    const table = new Uint16Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >>> 1) ^ 0xA001 : c >>> 1;
      table[n] = c;
    }
    let crc = 0;
    for (let i = 0; i < bytes.length; ++i) crc = (crc >>> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    const out = new Uint8Array(bytes.length + 2);
    out.set(bytes);
    out[bytes.length] = crc & 0xFF;
    out[bytes.length + 1] = crc >>> 8;
    return out;
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function load() {
    const list = await (await fetch('art.txt')).text();
    const names = list.split('\n').filter(function (n) { return n.length > 0; });
    const jobs = names.map(async function (name) { art.set(name, await fetchBytes('art/' + name)); });
    jobs.push(fetchBytes(program + '.wasm').then(function (b) { wasmBytes = b; }));
    const script = params.get('script');
    if (script) {
      jobs.push(fetch(script).then(function (r) {
        if (!r.ok) throw new Error('the script ' + script + ': ' + r.status);
        return r.text();
      }).then(function (t) { scriptText = t; }));
    }
    jobs.push(new Promise(function (resolve, reject) {
      const tag = document.createElement('script');
      tag.src = program + '.js';
      tag.onload = resolve;
      tag.onerror = function () { reject(new Error(program + '.js did not load')); };
      document.head.appendChild(tag);
    }));
    await Promise.all(jobs);
  }

  // Key names by the browser's KeyboardEvent.code (the key's position); the machine
  // tells the page the numbers of its keys by these names.
  const keyCodes = {
    Escape: 'Esc', Enter: 'Enter', Space: 'Space', Tab: 'Tab', Backspace: 'Backspace',
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    Home: 'Home', End: 'End', PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del',
    Numpad8: 'KpUp', Numpad2: 'KpDown', Numpad4: 'KpLeft', Numpad6: 'KpRight',
    Numpad7: 'KpHome', Numpad1: 'KpEnd', Numpad9: 'KpPgUp', Numpad3: 'KpPgDn',
    Numpad0: 'KpIns', NumpadDecimal: 'KpDel', Numpad5: 'Kp5', NumpadAdd: 'KpPlus',
    NumpadSubtract: 'KpMinus', NumpadEnter: 'KpEnter', NumpadDivide: 'KpSlash',
    NumpadMultiply: 'KpStar', NumLock: 'NumLock', CapsLock: 'CapsLock',
    ScrollLock: 'ScrollLock', ShiftLeft: 'LShift', ShiftRight: 'RShift',
    ControlLeft: 'Ctrl', ControlRight: 'RCtrl', AltLeft: 'Alt', AltRight: 'RAlt',
    Minus: 'Minus', Equal: 'Equals', BracketLeft: 'LBracket', BracketRight: 'RBracket',
    Semicolon: 'Semicolon', Quote: 'Apostrophe', Backquote: 'Grave', Backslash: 'Backslash',
    IntlBackslash: 'Backslash', Comma: 'Comma', Period: 'Period', Slash: 'Slash',
    PrintScreen: 'PrintScreen', Pause: 'Pause',
  };
  for (let i = 1; i <= 12; ++i) keyCodes['F' + i] = 'F' + i;
  for (let i = 0; i < 26; ++i) {
    const letter = String.fromCharCode(65 + i);
    keyCodes['Key' + letter] = letter;
  }
  for (let i = 0; i < 10; ++i) keyCodes['Digit' + i] = String(i);

  const held = new Set();   // the browser codes of keys down
  function keyEvent(event, down) {
    if (!run || api.state !== 'running') return;
    const name = keyCodes[event.code];
    const number = name && run.keys.get(name.toLowerCase());
    if (!number) return;
    // Alt-Enter is full screen, as in the native window; the program never sees that Enter.
    if (down && event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    event.preventDefault();
    if (down) {
      // The PC repeats a held key itself, at its own rate.
      if (held.has(event.code)) return;
      held.add(event.code);
    } else {
      if (!held.has(event.code)) return;
      held.delete(event.code);
    }
    run.input.push([down ? 1 : 2, number, 0]);
  }
  document.addEventListener('keydown', function (e) { keyEvent(e, true); });
  document.addEventListener('keyup', function (e) { keyEvent(e, false); });
  function releaseAll() {
    if (!run) return;
    held.forEach(function (code) {
      const number = run.keys.get(keyCodes[code].toLowerCase());
      if (number) run.input.push([2, number, 0]);
    });
    held.clear();
  }
  window.addEventListener('blur', releaseAll);

  function mouseAt(event) {
    const box = canvas.getBoundingClientRect();
    const fx = Math.min(Math.max((event.clientX - box.left) / box.width, 0), 0.99998);
    const fy = Math.min(Math.max((event.clientY - box.top) / box.height, 0), 0.99998);
    return [3, Math.floor(fx * 65536), Math.floor(fy * 65536)];
  }
  const buttons = {0: 1, 1: 4, 2: 2};
  canvas.addEventListener('mousemove', function (e) { if (run) run.input.push(mouseAt(e)); });
  canvas.addEventListener('mousedown', function (e) {
    screen.focus();
    if (!run || !buttons[e.button]) return;
    run.input.push(mouseAt(e));
    run.input.push([4, buttons[e.button], 0]);
    e.preventDefault();
  });
  canvas.addEventListener('mouseup', function (e) {
    if (run && buttons[e.button]) run.input.push([5, buttons[e.button], 0]);
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screen.requestFullscreen) screen.requestFullscreen();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // Files the user adds join C: (a name is kept if DOS can have it; otherwise DOS sees it
  // by its short name); the run starts again with the first of them open.
  function addFiles(files) {
    if (!files.length) return;
    files.forEach(function (f) { art.set(f.name.replace(/[\/\\]/g, '_'), f.data); });
    openName = files[0].name.replace(/[\/\\]/g, '_');
    restart();
  }
  async function addBrowserFiles(list) {
    const files = [];
    for (const file of Array.from(list)) {
      files.push({name: file.name, data: new Uint8Array(await file.arrayBuffer())});
    }
    addFiles(files);
  }
  screen.addEventListener('dragover', function (e) {
    e.preventDefault();
    screen.classList.add('dropping');
    document.getElementById('drop-hint').hidden = false;
  });
  screen.addEventListener('dragleave', function () {
    screen.classList.remove('dropping');
    document.getElementById('drop-hint').hidden = true;
  });
  screen.addEventListener('drop', function (e) {
    e.preventDefault();
    screen.classList.remove('dropping');
    document.getElementById('drop-hint').hidden = true;
    if (e.dataTransfer && e.dataTransfer.files.length) addBrowserFiles(e.dataTransfer.files);
  });
  document.getElementById('picker').addEventListener('change', function (e) {
    addBrowserFiles(e.target.files);
    e.target.value = '';
  });
  restartButton.addEventListener('click', function () { restart(); });

  let pendingRestart = false;
  function restart() {
    if (run && api.state === 'running') {
      // Ctrl-Break first, as the window's close button; the new run starts when this ends.
      pendingRestart = true;
      run.input.push([6, 0, 0]);
      return;
    }
    start();
  }

  // The console as a terminal would show it: a backspace steps back over the line, so the
  // start-up figures end as "100%" (window.kolbrin.console keeps the text as written).
  function shownConsole(text) {
    return text.split('\n').map(function (line) {
      let out = '', at = 0;
      for (const c of line) {
        if (c === '\b') { at = Math.max(at - 1, 0); continue; }
        out = out.slice(0, at) + c + out.slice(at + 1);
        ++at;
      }
      return out;
    }).join('\n');
  }
  function writeConsole(text) {
    api.console += text;
    consoleText.textContent = shownConsole(api.console);
  }

  // A fresh machine for each run: a new instance of the program's module.
  function start() {
    pendingRestart = false;
    restartButton.hidden = true;
    api.runs++;
    setState('loading', program + ' starting');
    api.status = null;
    api.snapshots = {};
    api.console = '';
    api.frames = 0;
    api.lateFrames = 0;
    consoleText.textContent = '';
    const page = {
      keys: new Map(),
      input: [],
      paced: params.get('pace') !== 'off',
      draw: function (rgba, width, height) {
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          image = null;
          fit();
        }
        if (!image) image = context.createImageData(width, height);
        image.data.set(rgba);
        context.putImageData(image, 0, 0);
        lastFrame = {width: width, height: height, rgba: image.data};
        api.presents++;
        api.drawTimes.push(performance.now());
        if (api.drawTimes.length > 2000) api.drawTimes.shift();
        if (api.firstFrameMs === null) api.firstFrameMs = performance.now();
      },
      keepSnapshot: function (name, rgba, width, height) {
        api.snapshots[name] = {width: width, height: height, rgba: rgba};
      },
      console: function (stream, text) { writeConsole(text); },
      progress: function (frames, late) { api.frames = frames; api.lateFrames = late; },
      nextInput: function () { return page.input.shift(); },
      knowKey: function (number, name) { page.keys.set(name.toLowerCase(), number); },
      ended: function (status) {
        api.status = status;
        releaseAll();
        setState('ended', program + ' ended (status ' + status + ')');
        restartButton.hidden = false;
        if (pendingRestart) setTimeout(start, 0);
      },
    };
    run = page;
    const args = ['--mount=C:/art', '--mount=D:/prog'];
    const options = params.get('options');
    if (options) options.split(',').forEach(function (o) { if (o) args.push(o); });
    if (scriptText !== null) args.push('--script=/web/input.script');
    if (openName) args.push(openName);
    const factory = window['start_' + program];
    factory({
      wasmBinary: wasmBytes,
      kolbrinPage: page,
      print: function (text) { writeConsole(text + '\n'); },
      printErr: function (text) { writeConsole(text + '\n'); console.warn(text); },
    }).then(function (module) {
      const FS = module.FS;
      FS.mkdir('/art');
      art.forEach(function (data, name) {
        const parts = name.split('/');
        let dir = '/art';
        for (let i = 0; i < parts.length - 1; ++i) {
          dir += '/' + parts[i];
          try { FS.mkdir(dir); } catch (e) { /* there already */ }
        }
        FS.writeFile('/art/' + name, data);
      });
      FS.mkdir('/prog');
      // The program's own file: the module the page runs, stamped as the native build
      // stamps its program file.
      FS.writeFile('/prog/' + dosName, crcStamp(wasmBytes));
      if (scriptText !== null) {
        FS.mkdir('/web');
        FS.writeFile('/web/input.script', scriptText);
      }
      FS.chdir('/art');
      setState('running', program + ' running');
      screen.focus();
      module.callMain(args);
    }, function (error) { fail(error); });
  }

  function fail(error) {
    api.error = String(error && error.message || error);
    setState('failed', 'failed: ' + api.error);
  }

  fit();
  load().then(start, fail);
})();
