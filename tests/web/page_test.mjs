// The page in Chromium, for every program it carries: the page starts the
// program, frames advance, a key and mouse motion change what they should,
// Esc (or any key, for torus_wire) ends it, and the page shows no errors.
// One screenshot per program is kept in the output directory.
//
//   node page_test.mjs PAGE_DIR OUT_DIR [--fps SECONDS] [--only PROGRAM]
//
// --fps: also runs torus_texture flat out (pace none) and prints its frames
// per second. Chromium is the one on PATH, or TORUS_CHROMIUM.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const [pageDir, outDir] = process.argv.slice(2);
const fpsIndex = process.argv.indexOf('--fps');
const fpsSeconds = fpsIndex > 0 ? Number(process.argv[fpsIndex + 1]) : 0;
if (!pageDir || !outDir) {
  console.error('usage: node page_test.mjs PAGE_DIR OUT_DIR [--fps SECONDS]');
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

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [join(here, '..', '..', 'web', 'serve.py'), '--port', '0', pageDir],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.stdout.once('data', (data) => resolve({ server, url: data.toString().trim() }));
    server.once('exit', (code) => reject(new Error('the server ended with ' + code)));
  });
}

const onlyIndex = process.argv.indexOf('--only');
const only = onlyIndex > 0 ? process.argv[onlyIndex + 1] : null;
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

async function testProgram(browser, url, name) {
  console.log(name);
  const page = await browser.newPage({ viewport: { width: 1400, height: 1100 }, acceptDownloads: true });
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') pageErrors.push(m.text()); });
  await page.goto(url + '?program=' + name.replace(/^torus_/, ''));
  check(await until(page, () => window.torusState.running && window.torusState.programFrames > 5),
        'the page starts it and frames are presented');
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
  await page.screenshot({ path: join(outDir, name + '.png') });
  await page.keyboard.press(wire ? 'KeyQ' : 'Escape');
  check(await until(page, () => !window.torusState.running && window.torusState.exitCode !== null),
        wire ? 'a key ends it' : 'Esc ends it');
  const state = await page.evaluate(() => window.torusState);
  if (state.running) console.log('  (still running: ' + JSON.stringify(state) + ')');
  check(state.exitCode === 0, 'exit code 0 (got ' + state.exitCode + ')');
  check(await page.evaluate(() => window.torusState.shownWidth === 720 || window.torusState.shownWidth === 640),
        'it ends on a text screen or the picture');
  const errors = pageErrors.concat(state.errors);
  check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
  await page.close();
}

// A TEXTURE.BMP dropped on the page runs the program again with it: here
// the generated one with its palette inverted.
async function testDroppedTexture(browser, url) {
  console.log('torus_texture with a dropped TEXTURE.BMP');
  const page = await browser.newPage({ viewport: { width: 1400, height: 1100 } });
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.goto(url + '?program=texture');
  await until(page, () => window.torusState.programFrames > 5);
  const before = await steadyDigest(page, 160, 640);
  await page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch('torus.data')).arrayBuffer());
    for (let i = 54; i < 54 + 1024; i++) if ((i - 54) % 4 !== 3) bytes[i] = 255 - bytes[i];
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], 'TEXTURE.BMP'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  check(await until(page, () => /your TEXTURE\.BMP/.test(document.getElementById('texture-note').textContent) &&
                             window.torusState.running && window.torusState.programFrames > 5),
        'the page runs it again with the dropped file');
  const after = await steadyDigest(page, 160, 640);
  check(after !== null && after !== before, 'the torus and wall wear the dropped texture');
  check(pageErrors.length === 0, 'no page errors' + (pageErrors.length ? ': ' + pageErrors.join(' | ') : ''));
  await page.close();
}

async function measureFps(browser, url, seconds) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1100 } });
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
let browser;
try {
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  if (programs.length === 0) check(false, 'the page carries programs');
  for (const name of programs) await testProgram(browser, url, name);
  if (programs.includes('torus_texture')) await testDroppedTexture(browser, url);
  if (fpsSeconds > 0) await measureFps(browser, url, fpsSeconds);
} catch (e) {
  check(false, 'the browser run: ' + (e && e.stack || e));
} finally {
  if (browser) await browser.close();
  server.kill();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
