// The page: a menu of the programs, the canvas the browser host draws into
// (platform/host/browser.cpp), the host keys as buttons, touch gestures as
// the mouse, and a short help beside the picture. Each start makes a new
// instance of the module, so a program can be run again, or another one,
// without reloading the page.
//
// Address settings: ?program=texture&pace=display|none|HZ&mouse=0&fpu=0,
// script=URL: replays that session script, and step=1: frame by frame,
// each display wait holds until torusStep(n).
//
// Every run is saved as the script that replays it (Save session); a
// script dropped on the page, or named by script=, is replayed.
'use strict';

(function () {
  const programs = window.torusPrograms || [];
  const params = new URLSearchParams(location.search);
  const element = (id) => document.getElementById(id);
  const canvas = element('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const box = element('screen-box');
  const player = element('player');
  const statusLine = element('status');
  const errorsBox = element('errors');
  const consoleBox = element('console');
  const endedBox = element('ended');
  const buttons = {
    pause: element('pause'),
    screenshot: element('screenshot'),
    fullscreen: element('fullscreen'),
    record: element('record'),
    saveSession: element('save-session'),
    stop: element('stop'),
    runAgain: element('run-again'),
  };
  const paceSelect = element('pace');
  const sharpBox = element('sharp');
  const touchKeys = element('touch-keys');

  // What each program does with the page: reads TEXTURE.BMP, has keys of
  // its own (shown in the touch key row), or is the wireframe that any key ends.
  const traits = {
    torus_texture: { texture: true, keys: [] },
    torus_gouraud: { texture: true, keys: ['g'] },
    torus_material: { texture: false, keys: ['m'] },
    torus_lightbutton: { texture: false, keys: [] },
    torus_wire: { texture: false, keys: [], anyKey: true },
  };
  const traitsOf = (name) => traits[name] || { texture: false, keys: [] };

  // What the tests (and the curious) can read: window.torusState.
  const state = {
    program: null, running: false, paused: false, exitCode: null, frames: 0, programFrames: 0, starts: 0,
    errors: [], console: '', shownWidth: 0, shownHeight: 0, scale: 0, held: false, ended: null,
    sent: [], sentCount: 0,  // the latest events given to the program, each with its number n
    replay: null,  // the name of the script being replayed
  };
  window.torusState = state;

  let queue = [];
  let instance = null;
  let userTexture = null;  // a dropped texture: {name, bytes}
  let replay = null;       // the script the running program replays: {name, text}
  // Where the module keeps the session as it is saved, and the script it replays.
  const kSessionPath = '/tmp/torus-session.txt', kReplayPath = '/tmp/torus-replay.txt';
  let recorder = null;
  let switching = false;   // a program is being switched off to start another
  let stopAsked = false;

  // Every event to the program goes through here.
  const kKey = 1, kMotion = 2, kButtons = 3, kPause = 4, kScreenshot = 5, kStop = 6;
  function send(event) {
    queue.push(event);
    state.sent.push(Object.assign({ n: state.sentCount++ }, event));
    if (state.sent.length > 512) state.sent.splice(0, 256);
    if (event.kind === kStop) releaseHold();
  }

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

  const touchScreen = () => navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  let notice = '';  // said once in the status line, until the next change
  function refreshStatus() {
    const name = state.program;
    let text;
    if (notice) text = notice;
    else if (!name) text = 'Choose a program.';
    else if (!state.running) text = state.exitCode === null ? 'starting ' + name + '…' : name + ' ended.';
    else if (state.paused) text = name + ' paused: Resume goes on.';
    else if (replay) text = 'Replaying ' + replay.name + ' in ' + name + ': the page\'s keys and mouse are ignored; Stop ends it.';
    else if (locked()) text = 'Mouse captured: Esc releases it (Ctrl+F10 too).';
    else if (touchScreen()) text = name + ' running: drag the picture to turn it.';
    else if (document.activeElement === canvas) text = name + ' running: click to capture the mouse.';
    else text = name + ' running: click the picture to give it the keys.';
    statusLine.textContent = text;
  }
  function say(text) { notice = text; refreshStatus(); notice = ''; }

  function appendConsole(text) {
    state.console += text + '\n';
    element('console-box').hidden = false;
    consoleBox.textContent = state.console;
    consoleBox.scrollTop = consoleBox.scrollHeight;
  }

  // --- the picture: the largest that fits the box, in device pixels ---

  // Whole multiples when one comes within this share of the space, or when
  // sharp asks for them; otherwise nearest-neighbour at any scale. Below
  // 1x the picture always shrinks to fit.
  const kWholeMultipleShare = 0.92;
  let sharp = false;
  try { sharp = localStorage.getItem('torus.sharp') === '1'; } catch { /* no storage */ }
  sharpBox.checked = sharp;

  function pictureScale(spaceWidth, spaceHeight, width, height) {
    const fill = Math.min(spaceWidth / width, spaceHeight / height);
    if (fill < 1) return fill;
    const whole = Math.floor(fill);
    return sharp || whole >= fill * kWholeMultipleShare ? whole : fill;
  }

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const space = box.getBoundingClientRect();
    const spaceWidth = Math.floor(space.width * ratio + 1e-6), spaceHeight = Math.floor(space.height * ratio + 1e-6);
    const w = canvas.width, h = canvas.height;
    const scale = pictureScale(spaceWidth, spaceHeight, w, h);
    const shownWidth = Math.min(spaceWidth, Math.floor(w * scale + 1e-6));
    const shownHeight = Math.min(spaceHeight, Math.floor(h * scale + 1e-6));
    canvas.style.width = shownWidth / ratio + 'px';
    canvas.style.height = shownHeight / ratio + 'px';
    canvas.style.left = Math.floor((spaceWidth - shownWidth) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((spaceHeight - shownHeight) / 2) / ratio + 'px';
    state.scale = scale;
  }
  new ResizeObserver(layout).observe(box);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    const on = document.fullscreenElement === player;
    buttons.fullscreen.textContent = on ? 'Exit fullscreen' : 'Fullscreen';
    buttons.fullscreen.setAttribute('aria-pressed', String(on));
    if (on && state.running) canvas.focus();  // fullscreen is for the picture
    layout();
  });
  sharpBox.addEventListener('change', () => {
    sharp = sharpBox.checked;
    try { localStorage.setItem('torus.sharp', sharp ? '1' : '0'); } catch { /* no storage */ }
    layout();
  });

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
  const displayFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));

  // Frame by frame (step=1): a display wait holds the program right after
  // its present, where events given now are seen by the next frame's reads.
  const stepping = params.get('step') === '1';
  let stepsGranted = 0, hold = null;
  function releaseHold() {
    if (!hold) return;
    const resume = hold;
    hold = null;
    state.held = false;
    resume();
  }
  window.torusStep = (frames = 1) => {
    stepsGranted += frames;
    if (hold) { stepsGranted--; releaseHold(); }
  };

  function wait(how, ms) {
    if (how === 0) {
      if (!stepping) return displayFrame();
      if (stepsGranted > 0) { stepsGranted--; return displayFrame(); }
      return new Promise((resolve) => { hold = resolve; state.held = true; });
    }
    if (how === 1) return new Promise((resolve) => { yielded.push(resolve); channel.port2.postMessage(0); });
    return new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)));
  }

  // --- the host's side of the module (Module.torusPage) ---

  const page = {
    stepping,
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
    paused: (on) => showPaused(on),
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

  // --- keys: the picture takes them while it has the focus ---

  function modifierBits(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState('CapsLock') ? 8 : 0) |
      (e.getModifierState && e.getModifierState('NumLock') ? 16 : 0);
  }
  // The window's host keys, kept by the page as there.
  function hostKey(e) {
    if (e.altKey && e.code === 'Enter') return toggleFullscreen;
    if (e.altKey && e.code === 'Pause') return () => buttons.pause.click();
    if (e.ctrlKey && e.code === 'F5') return () => buttons.screenshot.click();
    if (e.ctrlKey && e.code === 'F9') return () => buttons.stop.click();
    if (e.ctrlKey && e.code === 'F10') return () => { if (locked()) document.exitPointerLock(); };
    return null;
  }
  canvas.addEventListener('keydown', (e) => {
    // Tab moves on to the controls; Meta shortcuts stay the browser's.
    if (e.code === 'Tab' || e.metaKey) return;
    const action = hostKey(e);
    if (action) { e.preventDefault(); action(); return; }
    if (!state.running) return;
    send({ kind: kKey, a: modifierBits(e), code: e.code });
    e.preventDefault();
  });
  canvas.addEventListener('focus', () => { box.classList.add('focused'); refreshStatus(); });
  canvas.addEventListener('blur', () => { box.classList.remove('focused'); refreshStatus(); });

  // --- the mouse: motion while captured (or over the picture), buttons ---

  let buttonMask = 0;
  function locked() { return document.pointerLockElement === canvas; }
  canvas.addEventListener('click', () => {
    audioContext();
    canvas.focus();
    if (state.running && !locked() && canvas.requestPointerLock) {
      const p = canvas.requestPointerLock();
      if (p && p.catch) p.catch(() => {});
    }
  });
  document.addEventListener('pointerlockchange', refreshStatus);
  document.addEventListener('mousemove', (e) => {
    if (!state.running) return;
    if (!locked() && e.target !== canvas) return;
    if (e.movementX || e.movementY) send({ kind: kMotion, a: Math.round(e.movementX), b: Math.round(e.movementY) });
  });
  function setButtons(mask) {
    if (mask === buttonMask) return;
    buttonMask = mask;
    send({ kind: kButtons, a: mask });
  }
  function buttonBit(e) { return e.button === 0 ? 1 : e.button === 2 ? 2 : 0; }
  canvas.addEventListener('mousedown', (e) => setButtons(buttonMask | buttonBit(e)));
  document.addEventListener('mouseup', (e) => setButtons(buttonMask & ~buttonBit(e)));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- touch: one finger drags (motion), a long press holds the left button,
  // two fingers the right (pan), a pinch both (zoom) ---

  // Touch events rather than pointer events: one touchmove carries every
  // finger, so a two-finger gesture is seen whole, not a finger at a time.
  const kLongPressMs = 500;
  const kSlopPx = 8;  // CSS pixels a finger may wander before it drags
  let gesture = null;  // {kind: 'press'|'drag'|'light'|'two'|'pan'|'zoom'|'rest', from, last}
  let longPress = 0;
  const carry = { x: 0, y: 0 };  // fractions of a count left over between moves

  // Finger motion in CSS pixels as counts: one screen pixel of the picture is one count.
  function sendMotion(dx, dy) {
    const perPixel = canvas.width / canvas.getBoundingClientRect().width;
    carry.x += dx * perPixel;
    carry.y += dy * perPixel;
    const x = Math.trunc(carry.x), y = Math.trunc(carry.y);
    carry.x -= x;
    carry.y -= y;
    if ((x || y) && state.running) send({ kind: kMotion, a: x, b: y });
  }
  function fingersAt(touches) {
    const p = touches[0], q = touches[1] || touches[0];
    return { x: (p.clientX + q.clientX) / 2, y: (p.clientY + q.clientY) / 2,
             apart: Math.hypot(p.clientX - q.clientX, p.clientY - q.clientY) };
  }
  function endGesture() {
    clearTimeout(longPress);
    setButtons(0);
    carry.x = carry.y = 0;
  }

  // Fingers down or up: which gesture the fingers on the picture now make.
  function regroup(touches) {
    const n = touches.length;
    if (n === 0) {
      endGesture();
      gesture = null;
    } else if (n === 1 && gesture === null) {
      const at = fingersAt(touches);
      gesture = { kind: 'press', from: at, last: at };
      longPress = setTimeout(() => {
        if (gesture && gesture.kind === 'press') { gesture.kind = 'light'; setButtons(1); }
      }, kLongPressMs);
    } else if (n === 1 && ['two', 'pan', 'zoom'].includes(gesture.kind)) {
      endGesture();
      gesture = { kind: 'rest' };  // the finger left does nothing until lifted
    } else if (n === 2 && (gesture === null || ['press', 'drag', 'light'].includes(gesture.kind))) {
      endGesture();
      const at = fingersAt(touches);
      gesture = { kind: 'two', from: at, last: at };
      setButtons(2);
    }
  }

  function follow(touches) {
    const g = gesture;
    if (!g) return;
    const now = fingersAt(touches);
    if (touches.length === 1 && (g.kind === 'press' || g.kind === 'drag' || g.kind === 'light')) {
      if (g.kind === 'press') {
        if (Math.hypot(now.x - g.from.x, now.y - g.from.y) < kSlopPx) return;
        clearTimeout(longPress);
        g.kind = 'drag';
      }
      sendMotion(now.x - g.last.x, now.y - g.last.y);
      g.last = now;
    } else if (touches.length === 2 && (g.kind === 'two' || g.kind === 'pan' || g.kind === 'zoom')) {
      if (g.kind === 'two') {
        const spread = Math.abs(now.apart - g.from.apart);
        const moved = Math.hypot(now.x - g.from.x, now.y - g.from.y);
        if (spread < kSlopPx && moved < kSlopPx) return;
        g.kind = spread > moved ? 'zoom' : 'pan';
        if (g.kind === 'zoom') setButtons(3);
      }
      // Fingers parting zoom in: the program zooms in on upward motion.
      if (g.kind === 'pan') sendMotion(now.x - g.last.x, now.y - g.last.y);
      else sendMotion(0, g.last.apart - now.apart);
      g.last = now;
    }
  }

  const untilLifted = { passive: false };
  canvas.addEventListener('touchstart', (e) => {
    e.preventDefault();  // no mouse events made up from the touch, no scrolling
    showTouchKeys();
    audioContext();
    canvas.focus();
    regroup(e.targetTouches);
  }, untilLifted);
  canvas.addEventListener('touchmove', (e) => { e.preventDefault(); follow(e.targetTouches); }, untilLifted);
  canvas.addEventListener('touchend', (e) => { e.preventDefault(); regroup(e.targetTouches); }, untilLifted);
  canvas.addEventListener('touchcancel', () => regroup([]));

  // The key row under the picture, for screens without a keyboard.
  function showTouchKeys() {
    if (!touchKeys.hidden) return;
    touchKeys.hidden = false;
    layout();
  }
  function fitTouchKeys() {
    const own = traitsOf(state.program);
    for (const b of touchKeys.querySelectorAll('button[data-for]')) b.hidden = !own.keys.includes(b.dataset.for);
  }
  for (const b of touchKeys.querySelectorAll('button')) {
    b.addEventListener('click', () => {
      if (state.running) send({ kind: kKey, a: b.dataset.shift ? 1 : 0, code: b.dataset.code });
    });
  }

  // --- the host keys as buttons, each showing the state it controls ---

  function showPaused(on) {
    state.paused = on;
    buttons.pause.textContent = on ? 'Resume' : 'Pause';
    buttons.pause.setAttribute('aria-pressed', String(on));
    if (on && locked()) document.exitPointerLock();
    refreshStatus();
  }
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else player.requestFullscreen().catch((e) => showError('fullscreen: ' + e.message));
  }
  buttons.pause.addEventListener('click', () => send({ kind: kPause }));
  buttons.screenshot.addEventListener('click', () => send({ kind: kScreenshot }));
  buttons.stop.addEventListener('click', () => { stopAsked = true; send({ kind: kStop }); });
  buttons.fullscreen.addEventListener('click', toggleFullscreen);
  buttons.runAgain.addEventListener('click', () => { if (state.program) start(state.program, replay); });
  // The session so far: whole frames up to the last one, and how it ended once it has.
  buttons.saveSession.addEventListener('click', () => {
    if (!instance || replay || !instance.FS.analyzePath(kSessionPath).exists) return;
    const text = instance.FS.readFile(kSessionPath);
    download(new Blob([text], { type: 'text/plain' }), state.program + '-session.txt');
  });
  function showRecording(on) {
    buttons.record.textContent = on ? 'Stop recording' : 'Record';
    buttons.record.setAttribute('aria-pressed', String(on));
  }
  buttons.record.addEventListener('click', () => {
    if (recorder) { recorder.stop(); return; }
    if (!canvas.captureStream || !window.MediaRecorder) { showError('this browser cannot record the canvas'); return; }
    const chunks = [];
    recorder = new MediaRecorder(canvas.captureStream(60), { mimeType: 'video/webm' });
    recorder.ondataavailable = (e) => { if (e.data.size) chunks.push(e.data); };
    recorder.onstop = () => {
      download(new Blob(chunks, { type: 'video/webm' }), (state.program || 'torus') + '.webm');
      recorder = null;
      showRecording(false);
      buttons.record.disabled = !state.running;
    };
    recorder.start();
    showRecording(true);
  });

  // --- dropped files, by kind: each kind has its handler here ---

  function droppedKind(bytes) {
    if (bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d) return 'texture';  // "BM"
    // A script is text whose first line that holds anything is a comment or an event.
    const head = bytes.subarray(0, 4096);
    if (!head.includes(0) && /^\s*[#@]/.test(new TextDecoder('latin1').decode(head))) return 'script';
    return null;
  }
  const dropHandlers = {
    script(name, bytes) { replayScript(name, new TextDecoder().decode(bytes)); },
    texture(name, bytes) {
      userTexture = { name, bytes };
      const note = element('texture-note');
      note.textContent = 'Texture: your ' + name + ' (' + bytes.length + ' bytes), read by the texture and ' +
        'gouraud viewers as TEXTURE.BMP.';
      if (!state.program) return;
      if (traitsOf(state.program).texture) {
        start(state.program);
      } else {
        const text = state.program + ' reads no texture: your ' + name + ' is kept for texture and gouraud.';
        note.textContent = text;
        say(text);
      }
    },
  };

  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dropping'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const kind = droppedKind(bytes);
      if (kind) dropHandlers[kind](file.name, bytes);
      else say(file.name + ' is neither a BMP texture nor a session script: nothing was changed.');
    });
  });

  // --- starting and ending a program ---

  // A dropped texture keeps its name in the module's file system, so that
  // the saved session names the file it was played with.
  const textureFileName = (name) =>
    /^[^/\\\0]+$/.test(name) && name !== '.' && name !== '..' ? name : 'dropped.bmp';

  // The run's options: the address's, or a replayed session's own.
  function settingsArguments(script) {
    const args = ['--pace', paceSelect.value];
    const options = script ? scriptOptions(script.text) : [];
    if (script ? options.includes('--no-mouse') : params.get('mouse') === '0') args.push('--no-mouse');
    if (script ? options.includes('--no-fpu') : params.get('fpu') === '0') args.push('--no-fpu');
    if (userTexture) args.push('--texture', textureFileName(userTexture.name));
    if (script) args.push('--script', kReplayPath);
    else args.push('--save-script', kSessionPath);
    return args;
  }

  // What a saved session's header says: the program, and the options that
  // change the run.
  function scriptProgram(text) {
    const m = /^# torus_run session of (\w+)/m.exec(text);
    return m ? m[1] : null;
  }
  function scriptOptions(text) {
    const m = /^# options that change the run:(.*)$/m.exec(text);
    return m ? m[1].trim().split(/\s+/) : [];
  }

  // A script replays in the program its header names (else the one shown).
  function replayScript(name, text) {
    const wanted = scriptProgram(text) || state.program || (programs[0] && programs[0].name);
    const p = programs.find((q) => q.name === wanted);
    if (!p) { showError(name + ': no program "' + wanted + '" in this page'); return; }
    start(p.name, { name, text });
  }

  function setRunning(running) {
    state.running = running;
    buttons.pause.disabled = buttons.screenshot.disabled = buttons.stop.disabled = !running;
    buttons.record.disabled = !running && !recorder;
    showPaused(false);
    if (!running && locked()) document.exitPointerLock();
  }

  // The end over the picture: how it ended, what the program wrote to the
  // DOS console (a run-time error's report), and Run again.
  function showEnd(code) {
    const name = state.program;
    const title = stopAsked ? name + ' stopped (exit code ' + code + ').'
      : code === 0 ? name + ' ended (exit code 0).'
        : code < 0 ? name + ' stopped by an error.' : name + ' ended with exit code ' + code + '.';
    const report = state.console.replace(/^\n+|\n+$/g, '') + (code < 0 ? state.errors.join('\n') : '');
    element('ended-title').textContent = title;
    const pre = element('ended-report');
    pre.textContent = report;
    pre.hidden = report === '';
    endedBox.hidden = false;
    state.ended = { title, report };
    buttons.runAgain.focus();
  }

  function ended(code) {
    if (!state.running && state.exitCode !== null) return;
    tone(0);
    state.exitCode = code;
    setRunning(false);
    if (!switching) showEnd(code);
    refreshStatus();
  }

  async function start(name, script = null) {
    if (instance && state.running) {
      switching = true;
      buttons.saveSession.disabled = true;
      send({ kind: kStop });  // the running program is switched off first
      while (state.running) await wait(2, 10);
      switching = false;
    }
    queue = [];
    buttonMask = 0;
    replay = script;
    state.replay = script ? script.name : null;
    stopAsked = false;
    state.program = name;
    state.exitCode = null;
    state.ended = null;
    state.frames = 0;
    state.programFrames = 0;
    state.starts++;
    state.console = '';
    endedBox.hidden = true;
    element('console-box').hidden = true;
    for (const a of document.querySelectorAll('#menu a')) {
      if (a.dataset.program === name) a.setAttribute('aria-current', 'page');
      else a.removeAttribute('aria-current');
    }
    fitTouchKeys();
    const url = new URL(location.href);
    url.searchParams.set('program', name.replace(/^torus_/, ''));
    history.replaceState(null, '', url);
    setRunning(true);
    canvas.focus();
    try {
      instance = null;
      instance = await createTorus({
        arguments: [name].concat(settingsArguments(script)),
        torusPage: page,
        print: (text) => appendConsole(text),
        printErr: (text) => { appendConsole(text); if (!/^warning:/.test(text)) showError(name + ': ' + text); },
        preRun: [(module) => {
          if (userTexture) module.FS.writeFile('/' + textureFileName(userTexture.name), userTexture.bytes);
          if (script) module.FS.writeFile(kReplayPath, script.text);
          // The module is there from its first frame: the session can be saved.
          instance = module;
          buttons.saveSession.disabled = !!script;
        }],
        onAbort: (what) => { showError(name + ' stopped: ' + what); ended(-1); },
      });
      refreshStatus();
    } catch (e) {
      if (e && e.name === 'ExitStatus') ended(e.status);
      else { showError(name + ': ' + (e && e.message || e)); ended(-1); }
    }
  }

  // --- the menu and the settings ---

  const menu = element('menu');
  for (const p of programs) {
    const item = document.createElement('a');
    item.textContent = p.name.replace(/^torus_/, '');
    item.href = '?program=' + p.name.replace(/^torus_/, '');
    item.dataset.program = p.name;
    item.setAttribute('aria-label', p.name);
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

  if (touchScreen()) showTouchKeys();
  layout();
  refreshStatus();
  if (typeof createTorus !== 'function') {
    showError('torus.js did not load: the page needs its torus.js and torus.wasm');
  } else {
    // The landing page runs the first program; the address may name another.
    const wanted = params.get('program');
    const p = wanted ? programs.find((q) => q.name === wanted || q.name === 'torus_' + wanted) : programs[0];
    const scriptUrl = params.get('script');
    if (scriptUrl) {
      fetch(scriptUrl).then((r) => {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.text();
      }).then((text) => replayScript(scriptUrl.replace(/^.*\//, '') || scriptUrl, text),
              (e) => showError('script ' + scriptUrl + ': ' + e.message));
    } else if (p) start(p.name);
    else if (wanted) showError('no program "' + wanted + '" in this page');
  }
})();
