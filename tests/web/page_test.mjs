// The page in Chromium, for every program it carries: the page starts the
// program, frames advance, a key and mouse motion change what they should,
// Esc (or any key, for torus_wire) ends it, and the page shows no errors.
// Then the page as people use it: the picture's size at common screen
// sizes (a screenshot of each in the output directory), fullscreen, the
// landing page and what it transfers, the controls and the keyboard, the
// end of a program over the picture, dropped files, touch gestures against
// a native headless run of the same input, sessions saved in the page and
// replayed natively (and saved natively, replayed in the page), and the
// server's answers.
//
//   node page_test.mjs PAGE_DIR OUT_DIR [--native TORUS_RUN] [--fps SECONDS] [--only PROGRAM] [--case PARTS]
//
// --native: the native torus_run (default build/ci/bin/torus_run), with its
// TEXTURE.BMP beside it. --fps: also runs torus_texture flat out (pace none)
// and prints its frames per second. --case: only some of server, programs,
// sizes, landing, fullscreen, controls, error, drop, touch, sessions. Chromium is the one on PATH, or TORUS_CHROMIUM.
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync, inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const [pageDir, outDir] = process.argv.slice(2);
const option = (name) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : null; };
const fpsSeconds = Number(option('--fps') || 0);
const nativeRun = resolve(option('--native') || join(here, '..', '..', 'build', 'ci', 'bin', 'torus_run'));
if (!pageDir || !outDir) {
  console.error('usage: node page_test.mjs PAGE_DIR OUT_DIR [--native TORUS_RUN] [--fps SECONDS] [--only PROGRAM]');
  process.exit(64);
}
mkdirSync(outDir, { recursive: true });

function findChromium() {
  if (process.env.TORUS_CHROMIUM) return process.env.TORUS_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set TORUS_CHROMIUM)');
}

let serverErrors = '';
function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [join(here, '..', '..', 'web', 'serve.py'), '--port', '0', pageDir],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    server.on('error', reject);
    server.stderr.on('data', (data) => { serverErrors += data.toString(); });
    server.stdout.once('data', (data) => resolve({ server, url: data.toString().trim() }));
    server.once('exit', (code) => reject(new Error('the server ended with ' + code)));
  });
}

const only = option('--only');
const programs = [...readFileSync(join(pageDir, 'torus_programs.js'), 'utf8')
  .matchAll(/name: '(\w+)'/g)].map((m) => m[1])
  .filter((name) => !only || only.split(',').some((o) => name === o || name === 'torus_' + o));

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) { passed++; console.log('  ok   ' + what); } else { failed++; console.log('  FAIL ' + what); }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(page, predicate, arg, ms = 20000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: ms, polling: 50 });
    return true;
  } catch {
    return false;
  }
}
const running = (page, frames = 5) =>
  until(page, (f) => window.torusState.running && window.torusState.programFrames > f, frames);

// A digest of the canvas pixels in columns [x0, x1): what the program shows there.
function digest(page, x0, x1) {
  return page.evaluate(([x0, x1]) => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(x0, 0, Math.min(x1, c.width) - x0, c.height).data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i += 4) h = Math.imul(h ^ (d[i] | d[i + 1] << 8 | d[i + 2] << 16), 16777619);
    return h >>> 0;
  }, [x0, x1]);
}

// The picture standing still: two digests a few shown frames apart agree.
async function steadyDigest(page, x0, x1) {
  let last = await digest(page, x0, x1);
  for (let i = 0; i < 20; i++) {
    const frames = await page.evaluate(() => window.torusState.frames);
    await until(page, (f) => window.torusState.frames >= f + 3, frames, 2000);
    const now = await digest(page, x0, x1);
    if (now === last) return now;
    last = now;
  }
  return null;
}

async function newPage(browser, viewport, more = {}) {
  const context = await browser.newContext(Object.assign({ viewport, acceptDownloads: true }, more));
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  page.finish = async () => {
    const errors = page.errors.concat(await page.evaluate(() => window.torusState.errors).catch(() => []));
    check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
    await context.close();
  };
  return page;
}

// An indexed PNG: size, palette, one index per pixel.
function readIndexedPng(bytes) {
  let at = 8, width = 0, height = 0, palette = null;
  const idat = [];
  while (at < bytes.length) {
    const n = bytes.readUInt32BE(at), kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + n);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error('not an 8-bit indexed PNG');
    } else if (kind === 'PLTE') palette = Buffer.from(body);
    else if (kind === 'IDAT') idat.push(body);
    at += 12 + n;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const pixels = Buffer.alloc(width * height);
  for (let y = 0; y < height; y++) {
    const kind = raw[y * (width + 1)];
    for (let x = 0; x < width; x++) {
      const left = x > 0 ? pixels[y * width + x - 1] : 0, up = y > 0 ? pixels[(y - 1) * width + x] : 0;
      const upLeft = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
      let predicted = 0;
      if (kind === 1) predicted = left;
      else if (kind === 2) predicted = up;
      else if (kind === 3) predicted = (left + up) >> 1;
      else if (kind === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * width + x] = (raw[y * (width + 1) + 1 + x] + predicted) & 255;
    }
  }
  return { width, height, palette, pixels };
}

// --- the program itself, at a roomy size ---

async function testProgram(browser, url, name) {
  console.log(name);
  const page = await newPage(browser, { width: 1400, height: 1100 });
  await page.goto(url + '?program=' + name.replace(/^torus_/, ''));
  check(await running(page), 'the page starts it and frames are presented');
  const frames = await page.evaluate(() => window.torusState.programFrames);
  await sleep(500);
  check(await page.evaluate((f) => window.torusState.programFrames > f + 5, frames), 'frames advance');
  const canvas = page.locator('#screen');
  const box = await canvas.boundingBox();
  const wire = name === 'torus_wire';

  if (!wire) {
    // The picture (columns 160..639) stands still without input; Right adds sectors,
    // mouse motion turns the torus.
    const still = await steadyDigest(page, 160, 640);
    check(still !== null, 'the picture stands still without input');
    await page.keyboard.press('ArrowRight');
    const afterKey = await steadyDigest(page, 160, 640);
    check(afterKey !== null && afterKey !== still, 'the Right key changes the torus');
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.move(box.x + box.width / 2 + 40, box.y + box.height / 2 + 25, { steps: 5 });
    const afterMotion = await steadyDigest(page, 160, 640);
    check(afterMotion !== null && afterMotion !== afterKey, 'mouse motion turns the torus');
  } else {
    // The grid turns by itself; mouse motion changes nothing and does not end it.
    const a = await digest(page, 0, 640);
    await until(page, () => window.torusState.frames > 30);
    await sleep(300);
    check(a !== await digest(page, 0, 640), 'the grid turns');
    await page.mouse.move(box.x + 100, box.y + 100);
    await page.mouse.move(box.x + 200, box.y + 150, { steps: 5 });
    await sleep(200);
    check(await page.evaluate(() => window.torusState.running), 'mouse motion leaves it running');
  }
  // The host keys' buttons: pause holds the frames, the screenshot is the
  // indexed PNG of the screen.
  await page.click('#pause');
  await sleep(300);
  const held = await page.evaluate(() => window.torusState.programFrames);
  await sleep(400);
  check(await page.evaluate((f) => window.torusState.programFrames === f, held), 'Pause holds the frames');
  await page.click('#pause');
  check(await until(page, (f) => window.torusState.programFrames > f + 3, held, 5000), 'Resume lets them run');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.click('#screenshot')]);
  const png = readFileSync(await download.path());
  check(download.suggestedFilename() === name + '-0001.png' && png.readUInt32BE(16) === 640 &&
        png.readUInt32BE(20) === 480 && png[24] === 8 && png[25] === 3,
        'Screenshot downloads the indexed 640 x 480 PNG (' + download.suggestedFilename() + ')');
  await page.focus('#screen');
  await page.keyboard.press(wire ? 'KeyQ' : 'Escape');
  check(await until(page, () => !window.torusState.running && window.torusState.exitCode !== null),
        wire ? 'a key ends it' : 'Esc ends it');
  const state = await page.evaluate(() => window.torusState);
  if (state.running) console.log('  (still running: ' + JSON.stringify(state) + ')');
  check(state.exitCode === 0, 'exit code 0 (got ' + state.exitCode + ')');
  check(state.shownWidth === 720 || state.shownWidth === 640, 'it ends on a text screen or the picture');
  check(state.ended && /ended \(exit code 0\)/.test(state.ended.title) &&
        await page.locator('#ended').isVisible() && await page.locator('#run-again').isVisible(),
        'its end is shown over the picture (' + (state.ended && state.ended.title) + ')');
  await page.finish();
}

// --- the picture at common screen sizes ---

// The smallest scale each size must reach (CSS pixels of picture per screen
// pixel): what the space left by the page's bars and help gives.
const screenSizes = [
  { width: 1920, height: 1080, least: 2 },
  { width: 1366, height: 768, least: 1.3 },
  { width: 1280, height: 800, least: 1.35 },
  { width: 800, height: 600, least: 0.85 },
  { width: 390, height: 844, least: 0.55, touch: true },
];

// Where the picture is and what space it had, in CSS and device pixels.
function measure(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const rect = (e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; };
    return { canvas: rect(c), box: rect(document.getElementById('screen-box')), width: c.width, height: c.height,
             ratio: devicePixelRatio, viewWidth: innerWidth, viewHeight: innerHeight,
             scrollWidth: document.documentElement.scrollWidth };
  });
}

// The largest picture that fits the box with the aspect kept: the fill, or
// the whole multiple just under it when that is within 8 % of it.
function pictureFits(m) {
  const spaceWidth = Math.floor(m.box.w * m.ratio + 1e-6), spaceHeight = Math.floor(m.box.h * m.ratio + 1e-6);
  const fill = Math.min(spaceWidth / m.width, spaceHeight / m.height);
  const shown = m.canvas.w * m.ratio, shownHeight = m.canvas.h * m.ratio;
  const whole = Math.floor(fill);
  const filled = Math.abs(shown - Math.floor(m.width * fill)) <= 1 && Math.abs(shownHeight - Math.floor(m.height * fill)) <= 1;
  const multiple = whole >= 1 && whole >= 0.92 * fill && shown === whole * m.width && shownHeight === whole * m.height;
  const inside = m.canvas.x >= m.box.x - 0.01 && m.canvas.y >= m.box.y - 0.01 &&
    m.canvas.x + m.canvas.w <= m.box.x + m.box.w + 0.01 && m.canvas.y + m.canvas.h <= m.box.y + m.box.h + 0.01;
  const inView = m.box.x >= 0 && m.box.y >= 0 && m.box.x + m.box.w <= m.viewWidth + 0.01 &&
    m.box.y + m.box.h <= m.viewHeight + 0.01 && m.scrollWidth <= m.viewWidth;
  return { fits: (filled || multiple) && inside && inView, fill, scale: m.canvas.w / m.width,
           text: `${(m.canvas.w).toFixed(1)} x ${(m.canvas.h).toFixed(1)} CSS px in ${m.box.w.toFixed(0)} x ` +
                 `${m.box.h.toFixed(0)} (device ratio ${m.ratio})` };
}

// The help can be scrolled into view and is then on the screen, not under anything.
async function helpReachable(page) {
  const last = page.locator('#help > :last-child:not([hidden]), #help #texture-note').last();
  await last.scrollIntoViewIfNeeded();
  return page.evaluate(() => {
    const note = document.getElementById('texture-note');
    const r = note.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + Math.min(20, r.width / 2), r.top + r.height / 2);
    return r.left >= 0 && r.right <= innerWidth && r.top >= 0 && r.bottom <= innerHeight &&
      hit !== null && document.getElementById('help').contains(hit);
  });
}

async function testScreenSizes(browser, url) {
  for (const size of screenSizes) {
    console.log(`the picture at ${size.width} x ${size.height}${size.touch ? ' (touch)' : ''}`);
    for (const name of programs) {
      const page = await newPage(browser, { width: size.width, height: size.height },
                                 size.touch ? { hasTouch: true, isMobile: true, deviceScaleFactor: 3 } : {});
      await page.goto(url + '?program=' + name.replace(/^torus_/, ''));
      const started = await running(page, 2);
      await sleep(200);
      const m = await measure(page);
      const fit = pictureFits(m);
      check(started && fit.fits && fit.scale >= size.least,
            `${name}: the largest picture that fits, ${fit.text}, at least ${size.least} x`);
      await page.screenshot({ path: join(outDir, `size-${size.width}x${size.height}-${name}.png`) });
      if (size.touch) {
        const keys = await page.locator('#touch-keys button:visible').allTextContents();
        const own = { torus_gouraud: 'G', torus_material: 'M' }[name];
        check(keys.length === (own ? 9 : 8) && (!own || keys.includes(own)) &&
              !keys.includes(own === 'G' ? 'M' : 'G'), `${name}: the key row (${keys.join(' ')})`);
      }
      check(await helpReachable(page), `${name}: the help can be reached`);
      await page.finish();
    }
  }
}

// --- fullscreen: the picture grows and the control bar stays in reach ---

async function testFullscreen(browser, url) {
  console.log('fullscreen');
  const page = await newPage(browser, { width: 1280, height: 900 });
  await page.goto(url + '?program=texture');
  await running(page);
  const before = await page.evaluate(() => window.torusState.scale);
  await page.click('#fullscreen');
  check(await until(page, () => document.fullscreenElement && document.fullscreenElement.id === 'player', null, 5000),
        'the picture and its controls go fullscreen');
  await sleep(300);
  const m = await measure(page);
  const fit = pictureFits(m);
  check(fit.fits && fit.scale > 1 && fit.scale > before,
        `the picture fills it: ${fit.text}, scale ${fit.scale.toFixed(2)} (${before.toFixed(2)} before)`);
  const reachable = await page.evaluate(() => [...document.querySelectorAll('#controls button, #controls select')]
    .every((b) => {
      const r = b.getBoundingClientRect();
      return r.bottom <= innerHeight && r.right <= innerWidth && b.contains(document.elementFromPoint(r.left + 3, r.top + 3));
    }));
  check(reachable, 'every control is on the screen');
  check(await page.textContent('#fullscreen') === 'Exit fullscreen', 'the button says it leaves fullscreen');
  await page.screenshot({ path: join(outDir, 'fullscreen-1280x900.png') });
  await page.click('#fullscreen');
  check(await until(page, () => !document.fullscreenElement &&
                              document.getElementById('fullscreen').textContent === 'Fullscreen', null, 5000),
        'it leaves fullscreen, and the button says so');
  await page.finish();
}

// --- the landing page: a program running, the help beside it, small on the wire ---

async function testLanding(browser, url) {
  console.log('the landing page');
  const page = await newPage(browser, { width: 1280, height: 800 });
  const responses = [];
  page.on('requestfinished', (request) => responses.push(request));
  await page.goto(url);
  check(await running(page) && await page.evaluate(() => window.torusState.program === 'torus_texture'),
        'the first program runs without a click');
  await page.screenshot({ path: join(outDir, 'landing-1280x800.png') });
  const help = await page.evaluate(() => {
    const r = document.getElementById('help-title').getBoundingClientRect();
    return { top: r.top, left: r.left, text: document.getElementById('help').textContent };
  });
  check(help.top >= 0 && help.top < 200 && help.left < 1280, `the help is on the first screen (top at ${help.top.toFixed(0)} px)`);
  check(!/cmake|ctest|check\.sh|preset|npm/i.test(help.text), 'the help has no build or test instructions');
  await page.click('#screen');
  check(await page.evaluate(() => document.activeElement === document.getElementById('screen')),
        'one click gives the picture the keys');
  let total = 0;
  const sizes = [];
  for (const request of responses) {
    const s = await request.sizes();
    const response = await request.response();
    total += s.responseBodySize + s.responseHeadersSize;
    sizes.push(`${request.url().replace(url, '/')} ${s.responseBodySize} (${(response && response.headers()['content-encoding']) || 'identity'})`);
  }
  writeFileSync(join(outDir, 'transfer.txt'), `${total} bytes\n${sizes.join('\n')}\n`);
  console.log('  transferred: ' + sizes.join(', '));
  check(total > 0 && total < 450000, `the page loads in ${(total / 1000).toFixed(1)} KB transferred (under 450 KB)`);
  await page.finish();
}

// --- controls: state, keys, focus ---

async function testControls(browser, url) {
  console.log('the controls and the keyboard');
  const page = await newPage(browser, { width: 1280, height: 800 });
  await page.goto(url + '?program=material');
  await running(page);
  const pause = async () => ({ text: await page.textContent('#pause'), pressed: await page.getAttribute('#pause', 'aria-pressed'),
                               disabled: await page.isDisabled('#pause') });
  await page.click('#pause');
  await until(page, () => window.torusState.paused, null, 5000);
  let p = await pause();
  check(p.text === 'Resume' && p.pressed === 'true', 'Pause says Resume while paused');
  await page.click('#stop');
  await until(page, () => !window.torusState.running);
  p = await pause();
  check(p.text === 'Pause' && p.pressed === 'false' && p.disabled, 'after Stop it says Pause, disabled');
  check(/stopped/.test(await page.textContent('#ended-title')), 'the end says it was stopped');
  await page.click('#run-again');
  await running(page);
  await page.click('#pause');
  await page.click('#menu a[data-program="torus_texture"]');
  check(await until(page, () => window.torusState.program === 'torus_texture' && window.torusState.programFrames > 5),
        'switching program while paused runs the other one');
  p = await pause();
  check(p.text === 'Pause' && p.pressed === 'false' && !p.disabled, 'and the button says Pause');

  // Keys reach the program only while the picture has the focus, which it shows.
  const keysSent = () => page.evaluate(() => window.torusState.sent.filter((e) => e.kind === 1).length);
  await page.focus('#screen');
  const outline = () => page.evaluate(() => getComputedStyle(document.getElementById('screen-box')).outlineStyle);
  check(await outline() !== 'none', 'the picture shows it has the focus');
  let sent = await keysSent();
  await page.keyboard.press('ArrowUp');
  check(await keysSent() === sent + 1, 'a key reaches the program while the picture has the focus');
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.outerHTML.slice(0, 40));
  check(focused !== 'screen' && await outline() === 'none', `Tab leaves the picture (to ${focused})`);
  sent = await keysSent();
  await page.keyboard.press('ArrowUp');
  check(await keysSent() === sent, 'keys elsewhere stay with the page');
  check(/give it the keys/.test(await page.textContent('#status')), 'the status line says how to give it the keys');

  // A click captures the mouse where the browser allows it, and the status line says so.
  await page.click('#screen');
  // (The element is locked a moment before the page hears of it.)
  const captured = await until(page, () => document.pointerLockElement === document.getElementById('screen') &&
                                           /captured.*Esc releases it/.test(document.getElementById('status').textContent), null, 3000);
  check(captured, `a click captures the mouse: "${await page.textContent('#status')}"`);
  await page.evaluate(() => document.exitPointerLock());
  check(await until(page, () => !/captured/.test(document.getElementById('status').textContent), null, 3000),
        'and the status line says when it is released');

  // Sharp keeps to whole multiples, and the page remembers it.
  await page.check('#sharp');
  const sharpScale = await page.evaluate(() => window.torusState.scale);
  await page.reload();
  await running(page);
  const kept = await page.evaluate(() => [document.getElementById('sharp').checked, window.torusState.scale]);
  check(sharpScale === 1 && kept[0] && kept[1] === 1, `Sharp shows whole multiples, remembered (${sharpScale}, ${kept})`);
  await page.uncheck('#sharp');
  check(await page.evaluate(() => window.torusState.scale > 1.3), 'and without it the picture fills its space again');

  // Text against what is behind it: a contrast of 4.5 or more.
  const contrasts = await page.evaluate(() => {
    const rgb = (c) => c.match(/[\d.]+/g).map(Number);
    const luminance = ([r, g, b]) => [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
      .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
    const behind = (e) => {
      for (; e; e = e.parentElement) { const c = rgb(getComputedStyle(e).backgroundColor); if (c.length < 4 || c[3] > 0) return c; }
      return [255, 255, 255];
    };
    return ['#status', '#help p', '#help th', '#help td', '#menu a', '#pause', '#help-link', 'label', '#help dd']
      .map((selector) => {
        const e = document.querySelector(selector);
        const a = luminance(rgb(getComputedStyle(e).color)), b = luminance(behind(e));
        return [selector, (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)];
      });
  });
  const low = contrasts.filter(([, ratio]) => ratio < 4.5);
  check(low.length === 0, 'text contrast 4.5 or more' + (low.length ? ': ' + JSON.stringify(low) : ''));

  const unnamed = await page.evaluate(() => [...document.querySelectorAll('button, select, input, canvas, a')]
    .filter((e) => !(e.getAttribute('aria-label') || e.textContent.trim() || (e.labels && e.labels.length)))
    .map((e) => e.outerHTML.slice(0, 60)));
  check(unnamed.length === 0, 'every control has a name a screen reader reads' + (unnamed.length ? ': ' + unnamed : ''));
  await page.finish();
}

// --- a run-time error shown over the picture, and Run again ---

async function testRunTimeError(browser, url) {
  console.log('run-time error 9 over the picture');
  const page = await newPage(browser, { width: 1280, height: 800 });
  await page.goto(url + '?program=texture');
  await running(page);
  // One steer leaves the light about in the wall's plane: the shadow's corners leave 32 bits.
  await page.evaluate(() => {
    const c = document.getElementById('screen');
    c.dispatchEvent(new MouseEvent('mousedown', { button: 0, bubbles: true }));
    c.dispatchEvent(new MouseEvent('mousemove', { movementX: -5725, movementY: -6914, bubbles: true }));
  });
  check(await until(page, () => window.torusState.exitCode === 9), 'the program ends with exit code 9');
  const shown = await page.evaluate(() => {
    const box = document.getElementById('screen-box').getBoundingClientRect();
    const r = document.getElementById('ended').getBoundingClientRect();
    return { title: document.getElementById('ended-title').textContent, report: document.getElementById('ended-report').textContent,
             console: window.torusState.console, over: r.top >= box.top && r.bottom <= box.bottom && r.left >= box.left &&
             r.right <= box.right && !document.getElementById('ended').hidden };
  });
  check(shown.over && shown.report === shown.console.replace(/^\n+|\n+$/g, '') &&
        shown.report.includes('RUN-TIME ERROR 9: FIX OVERFLOW') && /exit code 9/.test(shown.title),
        `the report over the picture: "${shown.title}" / "${shown.report}"`);
  await page.screenshot({ path: join(outDir, 'error-9-1280x800.png') });
  await page.click('#run-again');
  check(await running(page) && await page.isHidden('#ended') &&
        await page.evaluate(() => window.torusState.starts === 2 && window.torusState.exitCode === null),
        'Run again starts it again');
  await page.finish();
}

// --- dropped files: a TEXTURE.BMP runs a texture viewer again with it ---

// A dropped file: the page's texture with its palette inverted, or TEXT.
function dropFile(page, name, invertPalette, text = 'a note, not a script\n') {
  return page.evaluate(async ([name, invert, text]) => {
    let bytes = new Uint8Array(await (await fetch('torus.data')).arrayBuffer());
    if (invert) for (let i = 54; i < 54 + 1024; i++) if ((i - 54) % 4 !== 3) bytes[i] = 255 - bytes[i];
    if (!invert) bytes = new TextEncoder().encode(text);
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, invertPalette, text]);
}

async function testDroppedFiles(browser, url) {
  console.log('dropped files');
  const page = await newPage(browser, { width: 1400, height: 1100 });
  await page.goto(url + '?program=texture');
  await running(page);
  const before = await steadyDigest(page, 160, 640);
  await dropFile(page, 'TEXTURE.BMP', true);
  check(await until(page, () => /your TEXTURE\.BMP/.test(document.getElementById('texture-note').textContent) &&
                             window.torusState.starts === 2 && window.torusState.programFrames > 5),
        'a texture viewer runs again with the dropped file');
  const after = await steadyDigest(page, 160, 640);
  check(after !== null && after !== before, 'the torus and wall wear the dropped texture');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.click('#save-session')]);
  const header = readFileSync(await download.path(), 'utf8');
  check(/^# options that change the run: --texture TEXTURE\.BMP$/m.test(header) &&
        /^# texture: TEXTURE\.BMP \(308278 bytes\)$/m.test(header),
        'its saved session names the dropped file and its size');

  await page.click('#menu a[data-program="torus_material"]');
  await until(page, () => window.torusState.program === 'torus_material' && window.torusState.programFrames > 5);
  const starts = await page.evaluate(() => window.torusState.starts);
  await dropFile(page, 'TEXTURE.BMP', true);
  check(await until(page, () => /reads no texture/.test(document.getElementById('status').textContent), null, 5000) &&
        await page.evaluate((s) => window.torusState.starts === s && window.torusState.running, starts),
        'torus_material, which reads none, says so and runs on');
  await dropFile(page, 'input.txt', false);
  check(await until(page, () => /neither a BMP texture nor a session script/.test(document.getElementById('status').textContent), null, 5000) &&
        await page.evaluate((s) => window.torusState.starts === s, starts), 'another kind of file is refused');
  await page.finish();

  // A script with a bad line: the line's number over the picture, nothing replayed.
  const bad = await newPage(browser, { width: 1400, height: 1100 });
  await bad.goto(url + '?program=material&mouse=0');
  await running(bad);
  const [saved] = await Promise.all([bad.waitForEvent('download', { timeout: 10000 }), bad.click('#save-session')]);
  check(/^# options that change the run: --no-mouse$/m.test(readFileSync(await saved.path(), 'utf8')),
        'a session without the mouse driver says so in its header');
  await dropFile(bad, 'bad.txt', false, '# a session\n@3 key Nowhere\n');
  check(await until(bad, () => window.torusState.exitCode === 64 &&
                               window.torusState.errors.some((e) => /script line 2: .*Nowhere/.test(e))),
        'a script with a bad line is refused, naming the line');
  await bad.context().close();
}

// --- touch: gestures as the mouse, against a native run of the same input ---

// The native headless run of SCRIPT: the screenshots of FRAMES (to the
// last of them, or to the program's end with untilEnd), and with save the
// session it saved again.
function nativeRun_(program, script, frames, { untilEnd = false, save = false } = {}) {
  const work = mkdtempSync(join(tmpdir(), 'torus-native-'));
  try {
    copyFileSync(join(dirname(nativeRun), 'TEXTURE.BMP'), join(work, 'TEXTURE.BMP'));
    writeFileSync(join(work, 'script.txt'), script);
    const args = [program, '--headless', '--script', 'script.txt', '--shots', frames.join(','), '--out', 'shots'];
    if (!untilEnd) args.push('--frames', String(Math.max(...frames)));
    if (save) args.push('--save-script', 'saved.txt');
    const r = spawnSync(nativeRun, args, { cwd: work, timeout: 120000 });
    if (r.status !== 0) throw new Error('torus_run: exit code ' + r.status + ' ' + r.stderr);
    return { shots: frames.map((f) => readFileSync(join(work, 'shots', `shot-${String(f).padStart(5, '0')}.png`))),
             saved: save ? readFileSync(join(work, 'saved.txt'), 'utf8') : null };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
const nativeShots = (program, script, frames) => nativeRun_(program, script, frames).shots;

// Differences in the viewer's picture (columns 160..639, or from column
// `from`) and the palette; the left columns hold the frame rate, which a
// run repeats only with the clock of its saved session.
function pictureDifference(a, b, from = 160) {
  if (a.width !== b.width || a.height !== b.height) return 'sizes differ';
  if (!a.palette.equals(b.palette)) return 'palettes differ';
  let differing = 0;
  for (let y = 0; y < a.height; y++)
    for (let x = from; x < a.width; x++) if (a.pixels[y * a.width + x] !== b.pixels[y * a.width + x]) differing++;
  return differing ? differing + ' pixels differ' : null;
}

async function testTouch(browser, url) {
  console.log('touch on a phone (390 x 844), against a native run');
  if (!existsSync(nativeRun)) { check(false, 'the native torus_run at ' + nativeRun); return; }
  const page = await newPage(browser, { width: 390, height: 844 }, { hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  const cdp = await page.context().newCDPSession(page);
  await page.goto(url + '?program=texture&step=1');
  const heldAt = (frame) => until(page, (f) => window.torusState.held && window.torusState.programFrames === f - 1, frame);
  let frame = 1;
  check(await heldAt(frame), 'frame by frame: the program holds after its first frame');
  const step = async (frames) => {
    await page.evaluate((n) => window.torusStep(n), frames);
    frame += frames;
    if (!await heldAt(frame)) throw new Error('the program did not hold at frame ' + frame);
  };
  const box = await page.locator('#screen').boundingBox();
  const at = (x, y) => ({ x: box.x + x * box.width, y: box.y + y * box.height });
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i + 1 })) });
  const script = [];
  let seen = await page.evaluate(() => window.torusState.sentCount);
  // What the page gave the program while held at this frame, as script lines.
  const given = async () => {
    const events = await page.evaluate((n) => window.torusState.sent.filter((e) => e.n >= n), seen);
    seen += events.length;
    for (const e of events) script.push(e.kind === 2 ? `@${frame} move ${e.a} ${e.b}` : `@${frame} buttons ${e.a}`);
    return events;
  };
  const shots = [], pageShots = [];
  const shoot = async () => {
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }),
      page.evaluate(() => { document.getElementById('screenshot').click(); window.torusStep(1); })]);
    shots.push(frame);
    frame += 1;
    await heldAt(frame);
    seen = await page.evaluate(() => window.torusState.sentCount);
    pageShots.push(readFileSync(await download.path()));
  };
  const phases = [];
  await step(2);
  await shoot();

  // A drag, over three frames.
  let events = [];
  await touch('touchStart', [at(0.5, 0.5)]);
  await touch('touchMove', [at(0.58, 0.52)]);
  events = events.concat(await given());
  await step(1);
  await touch('touchMove', [at(0.66, 0.6)]);
  await touch('touchEnd', []);
  events = events.concat(await given());
  phases.push({ events, what: 'a drag is motion without buttons', ok: events.length >= 2 && events.every((e) => e.kind === 2) });
  await step(3);
  await shoot();

  // A long press, then the finger moves and lifts.
  await touch('touchStart', [at(0.4, 0.5)]);
  await sleep(800);
  events = await given();
  await step(2);
  await touch('touchMove', [at(0.3, 0.42)]);
  events = events.concat(await given());
  await step(1);
  await touch('touchMove', [at(0.25, 0.35)]);
  events = events.concat(await given());
  await step(1);
  await touch('touchEnd', []);
  events = events.concat(await given());
  phases.push({ events, what: 'a long press holds the left button while the finger moves',
                ok: events.length >= 4 && events[0].kind === 3 && events[0].a === 1 &&
                    events.slice(1, -1).every((e) => e.kind === 2) && events.at(-1).kind === 3 && events.at(-1).a === 0 });
  await step(3);
  await shoot();

  // Two fingers pan.
  await touch('touchStart', [at(0.4, 0.4), at(0.6, 0.4)]);
  events = await given();
  await step(2);
  await touch('touchMove', [at(0.46, 0.48), at(0.66, 0.48)]);
  events = events.concat(await given());
  await step(1);
  await touch('touchMove', [at(0.5, 0.55), at(0.7, 0.55)]);
  events = events.concat(await given());
  await step(1);
  await touch('touchEnd', []);
  events = events.concat(await given());
  phases.push({ events, what: 'two fingers hold the right button while they move',
                ok: events[0].kind === 3 && events[0].a === 2 && events.slice(1, -1).every((e) => e.kind === 2) &&
                    events.length >= 4 && events.at(-1).a === 0 });
  await step(3);
  await shoot();

  // A pinch zooms: both buttons, upward motion as the fingers part.
  await touch('touchStart', [at(0.45, 0.5), at(0.55, 0.5)]);
  events = await given();
  await step(2);
  await touch('touchMove', [at(0.38, 0.5), at(0.62, 0.5)]);
  events = events.concat(await given());
  await step(1);
  await touch('touchMove', [at(0.3, 0.5), at(0.7, 0.5)]);
  events = events.concat(await given());
  await step(1);
  await touch('touchEnd', []);
  events = events.concat(await given());
  const motion = events.filter((e) => e.kind === 2);
  phases.push({ events, what: 'a pinch holds both buttons and zooms in',
                ok: events.some((e) => e.kind === 3 && e.a === 3) && motion.length >= 2 &&
                    motion.every((e) => e.a === 0 && e.b < 0) && events.at(-1).a === 0 });
  await step(3);
  await shoot();

  for (const p of phases) check(p.ok, p.what + ': ' + p.events.map((e) => e.kind === 2 ? `move ${e.a} ${e.b}` : `buttons ${e.a}`).join(', '));
  writeFileSync(join(outDir, 'touch-script.txt'), script.join('\n') + '\n');
  const native = nativeShots('torus_texture', script.join('\n') + '\n', shots);
  for (let i = 0; i < shots.length; i++) {
    const a = readIndexedPng(pageShots[i]), b = readIndexedPng(native[i]);
    const difference = pictureDifference(a, b);
    const changed = i === 0 || pictureDifference(a, readIndexedPng(pageShots[i - 1])) !== null;
    check(difference === null && changed,
          `frame ${shots[i]}: the page's screenshot equals the native run's` +
          (difference ? ` (${difference})` : '') + (changed ? '' : ' (the gesture changed nothing)'));
  }
  await page.evaluate(() => window.torusStep(1000000));
  const before = await page.evaluate(() => window.torusState.sentCount);
  await page.tap('#touch-keys button[aria-label="Plus"]');
  check(await page.evaluate((n) => window.torusState.sent.some((e) => e.n >= n && e.kind === 1 && e.code === 'Equal' && e.a === 1), before),
        'the key row\'s + is Shift and the = key');
  await page.screenshot({ path: join(outDir, 'touch-390x844.png') });
  await page.finish();
}

// --- sessions: saved in the page and replayed natively, and the other way ---

// Frame by frame (step=1): the page held at frame `frame` (its picture
// shown, the frame's events still to come), let on, and screenshotted.
function stepper(page) {
  const s = { frame: 1, shots: [], pictures: [] };
  s.heldAt = (f) => until(page, (f) => window.torusState.held && window.torusState.programFrames === f - 1, f);
  s.step = async (frames) => {
    await page.evaluate((n) => window.torusStep(n), frames);
    s.frame += frames;
    if (!await s.heldAt(s.frame)) throw new Error('the program did not hold at frame ' + s.frame);
  };
  s.to = (frame) => s.step(frame - s.frame);
  s.shoot = async () => {
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }),
      page.evaluate(() => { document.getElementById('screenshot').click(); window.torusStep(1); })]);
    s.shots.push(s.frame);
    s.frame += 1;
    if (!await s.heldAt(s.frame)) throw new Error('the program did not hold at frame ' + s.frame);
    s.pictures.push(readIndexedPng(readFileSync(await download.path())));
  };
  return s;
}

const endedLine = (script) => (/^# the run ended after frame \d+/m.exec(script) || ['(no end)'])[0];

// Played in the page with the mouse, its buttons and keys, real time
// between frames, ended by Esc (any key for torus_wire); the saved session
// replayed natively gives the same pictures, frame rate counter included,
// and ends at the same frame. torus_wire's frames are retraces, which its
// clock brings: its session has no frame-ms.
async function testSessionToNative(browser, url, name) {
  const wire = name === 'torus_wire';
  const page = await newPage(browser, { width: 1400, height: 1100 });
  await page.goto(url + '?program=' + name.replace(/^torus_/, '') + '&step=1');
  const s = stepper(page);
  check(await s.heldAt(1), 'frame by frame: held after the first frame');
  const box = await page.locator('#screen').boundingBox();
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  await s.step(2);
  await s.shoot();
  // Frames of a second and more: the clock's second changes, and the
  // counter shows the frames it saw in it.
  await sleep(1100);
  await s.step(1);
  await page.mouse.move(cx, cy);
  await page.mouse.move(cx + 30, cy + 12, { steps: 3 });
  await sleep(120);
  await s.step(1);
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(cx + 10, cy - 20, { steps: 2 });
  await s.step(2);
  await page.mouse.up({ button: 'right' });
  if (!wire) {
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowUp');
  }
  await sleep(60);
  await s.step(1);
  if (!wire) await page.keyboard.press('Shift+Equal');
  await s.step(3);
  await s.shoot();
  await sleep(200);
  await s.step(2);
  await s.shoot();
  await page.keyboard.press(wire ? 'KeyQ' : 'Escape');
  await page.evaluate(() => window.torusStep(1000));
  check(await until(page, () => !window.torusState.running && window.torusState.exitCode === 0),
        'it ends with exit code 0');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.click('#save-session')]);
  const script = readFileSync(await download.path(), 'utf8');
  writeFileSync(join(outDir, name + '-page-session.txt'), script);
  check(download.suggestedFilename() === name + '-session.txt' &&
        new RegExp('^# torus_run session of ' + name + ', saved \\d{4}-').test(script) &&
        /^# options that change the run: none$/m.test(script) && /^@\d+ frame-ms \d+(\.\d+)?$/m.test(script) !== wire &&
        /^@\d+ move /m.test(script) && /^@\d+ buttons 2$/m.test(script) &&
        (wire ? /^@\d+ key q$/m.test(script) : /^@\d+ key Esc$/m.test(script) && /^@\d+ key \+$/m.test(script)),
        'Save session downloads the script (' + download.suggestedFilename() + ', ' + script.split('\n').length + ' lines)');
  let native = null;
  try {
    native = nativeRun_(name, script, s.shots, { untilEnd: true, save: true });
  } catch (e) {
    check(false, 'the native replay: ' + e.message);
  }
  if (native) {
    for (let i = 0; i < s.shots.length; i++) {
      const difference = pictureDifference(s.pictures[i], readIndexedPng(native.shots[i]), 0);
      check(difference === null, `frame ${s.shots[i]}: the native replay's screenshot equals the page's, ` +
            'frame rate included' + (difference ? ` (${difference})` : ''));
    }
    check(endedLine(native.saved) === endedLine(script), 'the replay ends where the page did: ' + endedLine(script));
  }
  await page.finish();
}

// A hand-written script run natively with --save-script, and that session
// replayed in the page (dropped, or by ?script=): the same pictures; the
// page's own keys and mouse change nothing meanwhile.
const handWritten = {
  viewer: '@2 move 30 -12\n@3 buttons 2\n@4 move -15 20\n@5 buttons 0\n@6 key Right x2\n@7 frame-ms 25\n' +
          '@8 key +\n@9 buttons 1\n@10 move 20 5\n@11 buttons 0\n@12 frame-ms 12.5\n',
  torus_wire: '@16 key Space\n',
};
async function testNativeToPage(browser, url, name, byAddress) {
  const wire = name === 'torus_wire';
  const frames = wire ? [5, 10, 15] : [3, 6, 9, 13];
  let native;
  try {
    native = nativeRun_(name, handWritten[wire ? name : 'viewer'], frames, { save: true, untilEnd: wire });
  } catch (e) {
    check(false, 'the native run: ' + e.message);
    return;
  }
  writeFileSync(join(outDir, name + '-native-session.txt'), native.saved);
  const page = await newPage(browser, { width: 1400, height: 1100 });
  if (byAddress) {
    await page.route('**/saved-session.txt', (route) => route.fulfill({ contentType: 'text/plain', body: native.saved }));
    await page.goto(url + '?step=1&script=saved-session.txt');
  } else {
    await page.goto(url + '?program=lightbutton&step=1');
    await until(page, () => window.torusState.held);
    await dropFile(page, name + '-session.txt', false, native.saved);
  }
  check(await until(page, (n) => window.torusState.replay && window.torusState.program === n && window.torusState.held &&
                                 window.torusState.programFrames === 0, name) &&
        /^Replaying .*: the page's keys and mouse are ignored/.test(await page.locator('#status').textContent()) &&
        await page.locator('#save-session').isDisabled(),
        (byAddress ? '?script= replays' : 'a dropped script replays') + ' in the program it names, and says so');
  const s = stepper(page);
  const box = await page.locator('#screen').boundingBox();
  for (const f of frames) {
    await s.to(f);
    await page.mouse.move(box.x + 100, box.y + 100);
    await page.mouse.move(box.x + 180, box.y + 40, { steps: 2 });
    if (!wire) await page.keyboard.press('ArrowLeft');
    await s.shoot();
  }
  for (let i = 0; i < frames.length; i++) {
    const difference = pictureDifference(s.pictures[i], readIndexedPng(native.shots[i]), 0);
    check(difference === null, `frame ${frames[i]}: the page's replay equals the native run, frame rate included` +
          (difference ? ` (${difference})` : ''));
  }
  await page.click('#stop');
  check(await until(page, () => !window.torusState.running), 'Stop ends the replay');
  await page.finish();
}

// A replay plays at its frame times where the display is quicker: frames
// of 100 ms come at most ten a second, not at the display's rate.
async function testReplayPace(browser, url) {
  console.log('a replay at its own pace');
  const page = await newPage(browser, { width: 1400, height: 1100 });
  await page.route('**/slow.txt', (route) => route.fulfill({ contentType: 'text/plain',
    body: '# torus_run session of torus_material\n@0 frame-ms 100\n' }));
  await page.goto(url + '?script=slow.txt');
  await running(page, 2);
  const [t0, f0] = await page.evaluate(() => [performance.now(), window.torusState.programFrames]);
  await sleep(1500);
  const [t1, f1] = await page.evaluate(() => [performance.now(), window.torusState.programFrames]);
  const rate = (f1 - f0) / ((t1 - t0) / 1000);
  check(f1 > f0 && rate <= 11, `frames of 100 ms: ${rate.toFixed(1)} a second`);
  await page.finish();
}

async function testSessions(browser, url) {
  if (programs.includes('torus_material')) await testReplayPace(browser, url);
  for (const [i, name] of programs.entries()) {
    console.log(name + ': sessions, page and native');
    if (!existsSync(nativeRun)) { check(false, 'the native torus_run at ' + nativeRun); return; }
    await testSessionToNative(browser, url, name);
    await testNativeToPage(browser, url, name, i === 0);
  }
}

// --- the server: bad paths refused, gzip for who asks, no version ---

function get(url, path, headers = {}) {
  return new Promise((resolve) => {
    const { hostname, port } = new URL(url);
    const request = http.request({ hostname, port, path, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', (e) => resolve({ status: 0, error: e.message, headers: {}, body: Buffer.alloc(0) }));
    request.end();
  });
}

async function testServer(url, server) {
  console.log('the server');
  const bad = ['/%00', '/index.html%00.js', '/../../etc/passwd', '/%2e%2e/%2e%2e/etc/passwd', '/..%2f..%2fetc%2fpasswd',
               '/missing.js', '/%ff'];
  for (const path of bad) {
    const r = await get(url, path);
    check(r.status === 400 || r.status === 404, `${path}: ${r.status || r.error}`);
  }
  const page = await get(url, '/');
  check(page.status === 200 && /<canvas id="screen"/.test(page.body.toString()) && server.exitCode === null,
        'the server stays up');
  check(!/\d/.test(page.headers.server || '') && !/python/i.test(page.headers.server || ''),
        `the Server header gives no version ("${page.headers.server}")`);
  const file = readFileSync(join(pageDir, 'torus.wasm'));
  const zipped = await get(url, '/torus.wasm', { 'Accept-Encoding': 'gzip, deflate' });
  check(zipped.headers['content-encoding'] === 'gzip' && gunzipSync(zipped.body).equals(file) &&
        zipped.body.length < file.length / 2, `a gzip request gets gzip (${zipped.body.length} of ${file.length} bytes)`);
  const plain = await get(url, '/torus.wasm', { 'Accept-Encoding': 'gzip;q=0' });
  check(!plain.headers['content-encoding'] && plain.body.equals(file), 'one that refuses gzip gets the file as it is');
  check(!/Traceback/.test(serverErrors), 'no traceback' + (serverErrors ? ': ' + serverErrors.slice(0, 300) : ''));
}

async function measureFps(browser, url, seconds) {
  const page = await newPage(browser, { width: 1400, height: 1100 });
  await page.goto(url + '?program=texture&pace=none');
  await until(page, () => window.torusState.programFrames > 30);
  const t0 = await page.evaluate(() => [performance.now(), window.torusState.programFrames]);
  await sleep(seconds * 1000);
  const t1 = await page.evaluate(() => [performance.now(), window.torusState.programFrames]);
  const fps = (t1[1] - t0[1]) / ((t1[0] - t0[0]) / 1000);
  console.log(`fps: torus_texture in Chromium, pace none, default view: ${fps.toFixed(1)} frames/s over ${seconds} s`);
  writeFileSync(join(outDir, 'fps.txt'), fps.toFixed(1) + '\n');
  await page.close();
}

const { server, url } = await startServer();
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--disable-background-timer-throttling',
              '--disable-renderer-backgrounding', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
let browser;
try {
  // playwright starts each browser with a new empty profile of its own.
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  if (programs.length === 0) check(false, 'the page carries programs');
  const cases = option('--case');  // e.g. --case sizes,touch: only these parts
  const wanted = (part) => !cases || cases.split(',').includes(part);
  if (wanted('server')) await testServer(url, server);
  if (wanted('programs')) for (const name of programs) await testProgram(browser, url, name);
  if (wanted('sizes')) await testScreenSizes(browser, url);
  if (!only || programs.includes('torus_texture')) {
    if (wanted('landing')) await testLanding(browser, url);
    if (wanted('fullscreen')) await testFullscreen(browser, url);
    if (wanted('controls')) await testControls(browser, url);
    if (wanted('error')) await testRunTimeError(browser, url);
    if (wanted('drop')) await testDroppedFiles(browser, url);
    if (wanted('touch')) await testTouch(browser, url);
  }
  if (wanted('sessions')) await testSessions(browser, url);
  if (fpsSeconds > 0) await measureFps(browser, url, fpsSeconds);
} catch (e) {
  check(false, 'the browser run: ' + (e && e.stack || e));
} finally {
  if (browser) await browser.close();
  server.kill();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
