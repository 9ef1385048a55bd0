// The page: a menu of the programs, the canvas the browser host draws into
// (platform/host/browser.cpp), the host keys as buttons, the help from the
// README. Each start makes a new instance of the module, so a program can
// be run again, or another one, without reloading the page.
//
// Address settings: ?program=texture&pace=display|none|HZ&mouse=0&fpu=0
'use strict';

(function () {
  const programs = window.torusPrograms || [];
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const box = document.getElementById('screen-box');
  const statusLine = document.getElementById('status');
  const errorsBox = document.getElementById('errors');
  const consoleBox = document.getElementById('console');
  const buttons = {
    pause: document.getElementById('pause'),
    screenshot: document.getElementById('screenshot'),
    fullscreen: document.getElementById('fullscreen'),
    record: document.getElementById('record'),
    stop: document.getElementById('stop'),
  };
  const paceSelect = document.getElementById('pace');

  // What the tests (and the curious) can read: window.torusState.
  const state = {
    program: null, running: false, exitCode: null, frames: 0, programFrames: 0, errors: [], console: '',
    shownWidth: 0, shownHeight: 0,
  };
  window.torusState = state;

  let queue = [];
  let instance = null;
  let userTexture = null;  // bytes of a dropped TEXTURE.BMP
  let recorder = null;

  // --- errors and status, on the page and not only in the console ---

  function showError(text) {
    state.errors.push(String(text));
    errorsBox.hidden = false;
    errorsBox.textContent = state.errors.join('\n');
  }
  // The runtime ends a program by throwing its ExitStatus: an end, not an error.
  const isExit = (x) => x && x.name === 'ExitStatus';
  window.addEventListener('error', (e) => {
    if (isExit(e.error)) { e.preventDefault(); return; }
    showError(e.message || e.error || 'error');
  });
  window.addEventListener('unhandledrejection', (e) => {
    if (isExit(e.reason)) { e.preventDefault(); return; }
    showError(e.reason && e.reason.message || e.reason);
  });

  function setStatus(text) { statusLine.textContent = text; }

  function appendConsole(text) {
    state.console += text + '\n';
    consoleBox.hidden = false;
    consoleBox.textContent = state.console;
    consoleBox.scrollTop = consoleBox.scrollHeight;
  }

  // --- the picture: whole multiples of the screen that fit the box ---

  function layout() {
    const w = canvas.width, h = canvas.height;
    const k = Math.max(1, Math.floor(Math.min(box.clientWidth / w, box.clientHeight / h)));
    canvas.style.width = (w * k) + 'px';
    canvas.style.height = (h * k) + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  // --- sound: the speaker as a square wave, BEL as a short beep ---

  let audio = null, oscillator = null;
  function audioContext() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    return audio;
  }
  function tone(hz) {
    const a = audioContext();
    if (!a) return;
    if (oscillator) { oscillator.stop(); oscillator = null; }
    if (hz > 0) {
      const gain = a.createGain();
      gain.gain.value = 0.05;
      oscillator = a.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = hz;
      oscillator.connect(gain).connect(a.destination);
      oscillator.start();
    }
  }
  function beep() {
    const a = audioContext();
    if (!a) return;
    const gain = a.createGain();
    gain.gain.value = 0.05;
    const o = a.createOscillator();
    o.type = 'square';
    o.frequency.value = 800;
    o.connect(gain).connect(a.destination);
    o.start();
    o.stop(a.currentTime + 0.1);
  }

  // --- waiting: for the next display frame, a turn of the event loop, or a time ---

  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const r = yielded.shift(); if (r) r(); };
  function wait(how, ms) {
    if (how === 0) return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    if (how === 1) return new Promise((resolve) => { yielded.push(resolve); channel.port2.postMessage(0); });
    return new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)));
  }

  // --- the host's side of the module (Module.torusPage) ---

  const page = {
    takeEvent: () => queue.shift(),
    show(bytes, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        layout();
      }
      context.putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length),
                                         width, height), 0, 0);
      state.frames++;
      state.shownWidth = width;
      state.shownHeight = height;
    },
    frameDone() { state.programFrames++; },
    ended: (code) => ended(code),
    wait,
    tone,
    beep,
    paused(on) {
      buttons.pause.textContent = on ? 'Resume' : 'Pause';
      setStatus(on ? state.program + ' paused' : state.program + ' running');
    },
    offerFile(path, name) {
      const bytes = instance.FS.readFile(path);
      download(new Blob([bytes], { type: 'image/png' }), name);
    },
  };

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // --- input: keys by position, mouse motion and buttons over the canvas ---

  function modifierBits(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState('CapsLock') ? 8 : 0) |
      (e.getModifierState && e.getModifierState('NumLock') ? 16 : 0);
  }
  document.addEventListener('keydown', (e) => {
    if (!state.running) return;
    const target = e.target;
    if (target && (target.tagName === 'SELECT' || target.tagName === 'INPUT')) return;
    // Browser shortcuts with Ctrl or Meta stay the browser's, except Ctrl with a letter
    // or arrow the program may want.
    if (e.metaKey) return;
    queue.push({ kind: 1, a: modifierBits(e), code: e.code });
    e.preventDefault();
  });

  let buttonMask = 0;
  function locked() { return document.pointerLockElement === canvas; }
  canvas.addEventListener('click', () => {
    audioContext();
    if (state.running && !locked() && canvas.requestPointerLock) {
      const p = canvas.requestPointerLock();
      if (p && p.catch) p.catch(() => {});
    }
    canvas.focus();
  });
  document.addEventListener('mousemove', (e) => {
    if (!state.running) return;
    if (!locked() && e.target !== canvas) return;
    if (e.movementX || e.movementY) queue.push({ kind: 2, a: Math.round(e.movementX), b: Math.round(e.movementY) });
  });
  function buttonBit(e) { return e.button === 0 ? 1 : e.button === 2 ? 2 : 0; }
  canvas.addEventListener('mousedown', (e) => {
    buttonMask |= buttonBit(e);
    queue.push({ kind: 3, a: buttonMask });
  });
  document.addEventListener('mouseup', (e) => {
    if (!(buttonMask & buttonBit(e))) return;
    buttonMask &= ~buttonBit(e);
    queue.push({ kind: 3, a: buttonMask });
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- the host keys as buttons ---

  buttons.pause.addEventListener('click', () => queue.push({ kind: 4 }));
  buttons.screenshot.addEventListener('click', () => queue.push({ kind: 5 }));
  buttons.stop.addEventListener('click', () => queue.push({ kind: 6 }));
  buttons.fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else box.requestFullscreen().catch((e) => showError('fullscreen: ' + e.message));
  });
  buttons.record.addEventListener('click', () => {
    if (recorder) { recorder.stop(); return; }
    if (!canvas.captureStream || !window.MediaRecorder) { showError('this browser cannot record the canvas'); return; }
    const chunks = [];
    recorder = new MediaRecorder(canvas.captureStream(60), { mimeType: 'video/webm' });
    recorder.ondataavailable = (e) => { if (e.data.size) chunks.push(e.data); };
    recorder.onstop = () => {
      download(new Blob(chunks, { type: 'video/webm' }), (state.program || 'torus') + '.webm');
      recorder = null;
      buttons.record.textContent = 'Record';
    };
    recorder.start();
    buttons.record.textContent = 'Stop recording';
  });

  // --- a dropped TEXTURE.BMP replaces the generated one ---

  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dropping'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      userTexture = new Uint8Array(buffer);
      document.getElementById('texture-note').textContent =
        'Texture: your ' + file.name + ' (' + userTexture.length + ' bytes), read by the program as TEXTURE.BMP.';
      if (state.program) start(state.program);
    });
  });

  // --- starting and ending a program ---

  function settingsArguments() {
    const args = ['--pace', paceSelect.value];
    if (params.get('mouse') === '0') args.push('--no-mouse');
    if (params.get('fpu') === '0') args.push('--no-fpu');
    return args;
  }

  function setRunning(running) {
    state.running = running;
    buttons.pause.disabled = buttons.screenshot.disabled = buttons.stop.disabled = !running;
    buttons.record.disabled = !running && !recorder;
    if (!running && document.pointerLockElement) document.exitPointerLock();
  }

  function ended(code) {
    if (!state.running && state.exitCode !== null) return;
    tone(0);
    setRunning(false);
    state.exitCode = code;
    setStatus(state.program + ' ended with exit code ' + code + '. Choose a program to run again.');
  }

  async function start(name) {
    if (instance && state.running) {
      queue.push({ kind: 6 });  // the running program is switched off first
      while (state.running) await wait(2, 10);
    }
    queue = [];
    buttonMask = 0;
    state.program = name;
    state.exitCode = null;
    state.frames = 0;
    state.programFrames = 0;
    state.console = '';
    consoleBox.hidden = true;
    for (const a of document.querySelectorAll('#menu a')) a.classList.toggle('current', a.dataset.program === name);
    const url = new URL(location.href);
    url.searchParams.set('program', name.replace(/^torus_/, ''));
    history.replaceState(null, '', url);
    setStatus('starting ' + name + '…');
    setRunning(true);
    canvas.focus();
    try {
      instance = await createTorus({
        arguments: [name].concat(settingsArguments()),
        torusPage: page,
        print: (text) => appendConsole(text),
        printErr: (text) => { appendConsole(text); if (!/^warning:/.test(text)) showError(name + ': ' + text); },
        preRun: [(module) => { if (userTexture) module.FS.writeFile('/TEXTURE.BMP', userTexture); }],
        onAbort: (what) => { showError(name + ' stopped: ' + what); ended(-1); },
      });
      if (state.running) setStatus(name + ' running: click the picture to capture the mouse (Esc releases it)');
    } catch (e) {
      if (e && e.name === 'ExitStatus') ended(e.status);
      else { showError(name + ': ' + (e && e.message || e)); ended(-1); }
    }
  }

  // --- the menu and the help ---

  const menu = document.getElementById('menu');
  for (const p of programs) {
    const item = document.createElement('a');
    item.textContent = p.name;
    item.href = '?program=' + p.name.replace(/^torus_/, '');
    item.dataset.program = p.name;
    item.addEventListener('click', (e) => { e.preventDefault(); start(p.name); });
    menu.appendChild(item);
  }
  const pace = params.get('pace');
  if (pace) {
    if (![...paceSelect.options].some((o) => o.value === pace)) paceSelect.add(new Option(pace + ' Hz', pace));
    paceSelect.value = pace;
  }
  paceSelect.addEventListener('change', () => {
    const url = new URL(location.href);
    url.searchParams.set('pace', paceSelect.value);
    history.replaceState(null, '', url);
    if (state.program) start(state.program);
  });

  // The README's sections on the programs, their controls and the page.
  function inline(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/`([^`]+)`/g, '<code>$1</code>')
      .replace(/\*\*([^*]+)\*\*/g, '<strong>$1</strong>').replace(/\[([^\]]+)\]\([^)]+\)/g, '$1');
  }
  function markdown(text) {
    const out = [];
    const lines = text.split('\n');
    for (let i = 0; i < lines.length;) {
      const line = lines[i];
      if (/^#{2,3} /.test(line)) { out.push('<h2>' + inline(line.replace(/^#+ /, '')) + '</h2>'); i++; continue; }
      if (line.startsWith('|')) {
        const rows = [];
        while (i < lines.length && lines[i].startsWith('|')) rows.push(lines[i++]);
        const cells = (r) => r.replace(/^\||\|$/g, '').split('|').map((c) => inline(c.trim()));
        let html = '<table><tr>' + cells(rows[0]).map((c) => '<th>' + c + '</th>').join('') + '</tr>';
        for (const r of rows.slice(2)) html += '<tr>' + cells(r).map((c) => '<td>' + c + '</td>').join('') + '</tr>';
        out.push(html + '</table>');
        continue;
      }
      if (line.startsWith('    ')) {
        const block = [];
        while (i < lines.length && (lines[i].startsWith('    ') || lines[i] === '')) block.push(lines[i++].slice(4));
        out.push('<pre>' + inline(block.join('\n').trim()) + '</pre>');
        continue;
      }
      if (line.trim() === '' || line.startsWith('![')) { i++; continue; }
      const para = [];
      while (i < lines.length && lines[i].trim() !== '' && !lines[i].startsWith('|') && !/^#/.test(lines[i]))
        para.push(lines[i++]);
      out.push('<p>' + inline(para.join(' ')) + '</p>');
    }
    return out.join('\n');
  }
  fetch('README.md').then((r) => r.text()).then((text) => {
    const wanted = /^## (The programs|In a web browser)/;
    const sections = text.split(/\n(?=## )/).filter((s) => wanted.test(s));
    document.getElementById('help').innerHTML = markdown(sections.join('\n'));
  }).catch((e) => { document.getElementById('help').textContent = 'The help could not be loaded: ' + e.message; });

  layout();
  const wantedProgram = params.get('program');
  if (wantedProgram) {
    const p = programs.find((q) => q.name === wantedProgram || q.name === 'torus_' + wantedProgram);
    if (p) start(p.name);
    else showError('no program "' + wantedProgram + '" in this page');
  }
  if (typeof createTorus !== 'function') showError('torus.js did not load: the page needs its torus.js and torus.wasm');
})();
