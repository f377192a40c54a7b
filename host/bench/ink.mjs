// Ink as a user sees it, against Debian's Chromium showing a one-canvas page,
// measured side by side in one run on displays of the same size (each its own
// Xvfb with xcompmgr). Prints `name: value unit`:
//   ink_settle_ms{,_4k}               XTest drag (8 px every 8 ms over 600 px) until the ink on
//                                     screen stops advancing after the last move, median
//   bare_chromium_ink_settle_ms{,_4k} the same probe against chromium --app with a canvas page
//   ink_settle_ratio{,_4k}            the two medians' ratio
//   ink_settle_ratio_highlighter{,_4k} the same drag with the highlighter, its translucent
//                                     ink read as ink, against the same Chromium median
//   bare_chromium_jump_settle_ms{,_4k} the same drag on Chromium, then one 48 px jump with the button
//                                     held: from the jump until the ink shows at the pointer's new
//                                     place (the last part of the jump on the row), median
//   ink_settle_ms_<tool>{,_4k}        that jump on the app with the line (its far end), rectangle (its
//   ink_settle_ratio_<tool>{,_4k}     corner), laser (its head) and eraser (pen ink laid along the path
//                                     beforehand vanishing), the drawn cursor's pixels left out; a drag
//                                     that shows nothing within 3 s counts as 3 s; the ratio to the
//                                     Chromium median
//   pointer_delivery_pct              share of the drag's XTest moves that reach the overlay page
//   early_flicks_inked                flicks pressed 50-300 ms after the drawing hotkey that leave ink, of 8
//   early_flicks_inked_loaded         the same with a busy loop on every core
//   handover_changed_pct, rest_gap_px see pen_handover.mjs (1920x1080 only)
//   cursor_ready_ms                   drawing hotkey until the drawn cursor shows at the pointer, median
//   toggle_latency_ms                 drawing hotkey until the overlay holds the pointer, median (same run)
//   cursor_ready_ratio                cursor_ready_ms / toggle_latency_ms
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnChromium } from '../../tests/support/chromium.mjs';
import { REPO, startQuillet } from '../../tests/support/quillet.mjs';
import { overlaySession } from './devtools.mjs';
import { PEN_WIDTH, PenScreen, penHandoverFigures } from './pen_handover.mjs';

const probe = join(REPO, 'build', 'ink_probe');
const STROKES = Number(process.env.BENCH_INK_STROKES ?? 7);
const LENGTH = 600;
const STEP = 8;
const INTERVAL_MS = 8;
const JUMP = 48;
const HOTKEY = ['d', 'Control_L', 'Shift_L'];
const CLEAR = ['c', 'Control_L', 'Shift_L'];
const PORT = 9400 + (process.pid % 100);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
/** The key that picks a tool in the overlay, from the views' tool table. */
const TOOL_TABLE = readFileSync(join(REPO, 'ui', 'src', 'shared', 'tools.ts'), 'utf8');
const toolKey = (id) => {
  const m = new RegExp(`tool\\('${id}', '([^']+)'`).exec(TOOL_TABLE);
  if (!m) throw new Error(`no key for the tool ${id} in tools.ts`);
  return m[1];
};
const children = [];
const started = (child) => {
  children.push(child);
  return child;
};

/** A private Xvfb of the given size with xcompmgr; its DISPLAY value. */
async function startDisplay(size) {
  let n = 140;
  while (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) n++;
  started(spawn('Xvfb', [`:${n}`, '-screen', '0', `${size}x24`, '-nolisten', 'tcp', '+extension', 'RANDR'], { stdio: 'ignore' }));
  for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${n}`); i++) await sleep(50);
  started(spawn('xcompmgr', [], { env: { ...process.env, DISPLAY: `:${n}` }, stdio: 'ignore' }));
  await sleep(300);
  return `:${n}`;
}

function runProbe(display, args) {
  return execFileSync(probe, args, { env: { ...process.env, DISPLAY: display }, timeout: 60_000 })
    .toString()
    .trim();
}

/**
 * Runs the drag probe `STROKES` times on separate rows from `firstRow`
 * (`faint`: translucent ink counts); the settle times and, when asked, a
 * per-stroke hook's results.
 */
async function strokes(display, afterEach, { firstRow = 200, faint = false } = {}) {
  const settles = [];
  const extra = [];
  for (let i = 0; i < STROKES; i++) {
    const args = ['stroke', '300', String(firstRow + i * 40), String(LENGTH), String(STEP), String(INTERVAL_MS)];
    const out = runProbe(display, faint ? [...args, 'faint'] : args);
    const m = /settle_ms ([\d.]+) inked_pct ([\d.]+)/.exec(out);
    if (!m) throw new Error(`ink_probe: ${out}`);
    if (Number(m[2]) < 95) console.error(`ink_probe: only ${m[2]} % of the path inked on ${display}`);
    settles.push(Number(m[1]));
    if (afterEach) extra.push(await afterEach());
  }
  return { settle: median(settles), extra };
}

/**
 * Runs the jump probe `STROKES` times on separate rows from `firstRow`
 * (`watch`: ink, faint or erase; `rise`: the press that far above the row);
 * the median settle time, and a note on the drags that showed nothing.
 */
async function jumps(display, { firstRow = 200, watch = 'ink', rise = 0 } = {}) {
  const settles = [];
  let missed = 0;
  for (let i = 0; i < STROKES; i++) {
    const args = ['jump', 300, firstRow + i * 40, LENGTH, STEP, INTERVAL_MS, JUMP, watch, rise].map(String);
    const out = runProbe(display, args);
    const m = /settle_ms (-?[\d.]+) from/.exec(out);
    if (!m) throw new Error(`ink_probe: ${out}`);
    // A drag that showed nothing within the probe's 3 s counts as 3 s.
    if (Number(m[1]) < 0) missed++;
    settles.push(Number(m[1]) < 0 ? 3000 : Number(m[1]));
  }
  const note = missed ? ` (${missed} of ${STROKES} drags showed nothing at the pointer within 3 s, counted as 3000)` : '';
  return { settle: median(settles), note };
}

/** Five pen lines along the row, overlapping into a band of ink 11 px wide: what the eraser's jump cuts. */
function inkAlong(display, y) {
  for (const dy of [-4, -2, 0, 2, 4]) {
    const row = String(y + dy);
    runProbe(display, ['path', '8', '20', '-', '0', '0', '1', '1', '280', row, String(320 + LENGTH + JUMP), row]);
  }
}

/** The line, rectangle, laser and eraser jumps on the app, each after clearing the screen, against Chromium's. */
async function toolJumps(display, reference, suffix) {
  const tools = [{ id: 'line' }, { id: 'rect', rise: 30 }, { id: 'laser' }, { id: 'eraser', watch: 'erase', predraw: true }];
  for (const { id, rise = 0, watch = 'ink', predraw = false } of tools) {
    runProbe(display, ['hotkey', ...CLEAR]);
    await sleep(300);
    if (predraw) {
      runProbe(display, ['hotkey', toolKey('pen')]);
      await sleep(200);
      for (let i = 0; i < STROKES; i++) inkAlong(display, 200 + i * 40);
      await sleep(500);
    }
    runProbe(display, ['hotkey', toolKey(id)]);
    await sleep(300);
    const { settle, note } = await jumps(display, { watch, rise });
    console.log(`ink_settle_ms_${id}${suffix}: ${settle.toFixed(2)} ms${note}`);
    console.log(`ink_settle_ratio_${id}${suffix}: ${(settle / reference).toFixed(2)} x`);
  }
}

async function startApp(display, home) {
  const app = startQuillet(home, { DISPLAY: display, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${PORT}` });
  started(app.child);
  let output = '';
  const keep = (chunk) => {
    output += chunk;
  };
  app.child.stdout.on('data', keep);
  app.child.stderr.on('data', keep);
  await app.ready;
  app.child.output = () => output;
  return app.child;
}

/** Debian's Chromium showing a full-screen canvas that inks every coalesced pointer sample. */
async function startChromium(display, size, dir) {
  const page = join(dir, 'canvas.html');
  // A profile of its own per display: a second start on one profile would only open a window of the first.
  const profile = join(dir, `chromium-${size}`);
  writeFileSync(
    page,
    `<!doctype html><body style="margin:0;overflow:hidden"><canvas id=c></canvas><script>
const c = document.getElementById('c'); c.width = innerWidth; c.height = innerHeight;
const g = c.getContext('2d'); g.strokeStyle = '#FF0000'; g.lineWidth = 3; g.lineCap = 'round';
let last = null;
c.onpointerdown = (e) => { last = [e.clientX, e.clientY]; c.setPointerCapture(e.pointerId); };
c.onpointermove = (e) => { if (!last) return; for (const s of e.getCoalescedEvents()) { g.beginPath(); g.moveTo(...last); g.lineTo(s.clientX, s.clientY); g.stroke(); last = [s.clientX, s.clientY]; } };
c.onpointerup = () => { last = null; };
</script>`,
  );
  const [w, h] = size.split('x');
  started(
    spawnChromium([`--user-data-dir=${profile}`, '--window-position=0,0', `--window-size=${w},${h}`, `--app=file://${page}`], {
      env: { ...process.env, DISPLAY: display },
      stdio: 'ignore',
    }),
  );
  await sleep(4000);
}

// Counts the distinct pointer positions the page sees after the press while the button is held,
// coalesced samples included; the release reports the last position when no move did.
const COUNT_SAMPLES = `(() => {
  const seen = new Set();
  let press = null;
  globalThis.__inkSamples = seen;
  const key = (e) => e.clientX + ',' + e.clientY;
  const take = (e) => { if (!(e.buttons & 1)) return; for (const s of (e.getCoalescedEvents?.() ?? []).concat([e])) if (key(s) !== press) seen.add(key(s)); };
  addEventListener('pointerdown', (e) => { press = key(e); }, true);
  addEventListener('pointermove', take, true);
  addEventListener('pointerrawupdate', take, true);
  addEventListener('pointerup', (e) => { if (key(e) !== press) seen.add(key(e)); }, true);
  return true;
})()`;

async function inkFigures(size, suffix, dir) {
  const appDisplay = await startDisplay(size);
  const refDisplay = await startDisplay(size);
  const home = mkdtempSync(join(tmpdir(), 'quillet-ink-'));
  const app = await startApp(appDisplay, home);
  await startChromium(refDisplay, size, dir);
  await sleep(1000);
  runProbe(appDisplay, ['hotkey', ...HOTKEY]);
  await sleep(1500);

  const page = suffix === '' ? await overlaySession(PORT) : null;
  if (page) await page.evaluate(COUNT_SAMPLES);
  const delivered = [];
  const quillet = await strokes(appDisplay, async () => {
    if (!page) return null;
    delivered.push(await page.evaluate('globalThis.__inkSamples.size'));
    await page.evaluate('globalThis.__inkSamples.clear()');
    return null;
  });
  // The highlighter, on rows below the pen's strokes.
  runProbe(appDisplay, ['hotkey', toolKey('highlighter')]);
  await sleep(500);
  const highlighter = await strokes(appDisplay, null, { firstRow: 200 + STROKES * 40 + 40, faint: true });
  const chromium = await strokes(refDisplay);
  const chromiumJump = await jumps(refDisplay, { firstRow: 200 + STROKES * 40 + 40 });
  console.log(`ink_settle_ms${suffix}: ${quillet.settle.toFixed(2)} ms (${size})`);
  console.log(`bare_chromium_ink_settle_ms${suffix}: ${chromium.settle.toFixed(2)} ms`);
  console.log(`ink_settle_ratio${suffix}: ${(quillet.settle / chromium.settle).toFixed(2)} x`);
  console.log(`ink_settle_ms_highlighter${suffix}: ${highlighter.settle.toFixed(2)} ms`);
  console.log(`ink_settle_ratio_highlighter${suffix}: ${(highlighter.settle / chromium.settle).toFixed(2)} x`);
  console.log(`bare_chromium_jump_settle_ms${suffix}: ${chromiumJump.settle.toFixed(2)} ms${chromiumJump.note}`);
  await toolJumps(appDisplay, chromiumJump.settle, suffix);
  if (page) {
    const moves = LENGTH / STEP;
    const pct = (100 * Math.min(moves, median(delivered))) / moves;
    console.log(`pointer_delivery_pct: ${pct.toFixed(1)} % (median of ${delivered.length} drags, ${moves} moves each)`);
    page.close();
  }
  if (suffix === '') {
    runProbe(appDisplay, ['hotkey', ...HOTKEY]);
    await sleep(800);
    await earlyFlicks(appDisplay, 'early_flicks_inked');
    await underLoad(() => earlyFlicks(appDisplay, 'early_flicks_inked_loaded'));
    await cursorReady(appDisplay);
  }
  app.kill('SIGTERM');
  await sleep(1000);
  rmSync(home, { recursive: true, force: true });
  if (suffix === '') await penFigures(appDisplay);
}

/** The hand-over and rest figures, on an app whose pen draws PEN_WIDTH wide. */
async function penFigures(display) {
  const home = mkdtempSync(join(tmpdir(), 'quillet-ink-'));
  const folder = join(home, '.config', 'com.quillet.app');
  mkdirSync(folder, { recursive: true });
  const config = JSON.parse(readFileSync(join(REPO, 'tests', 'fixtures', 'default-config.json'), 'utf8'));
  config.general.lineWidths.stroke = PEN_WIDTH;
  writeFileSync(join(folder, 'config.json'), JSON.stringify(config));
  const app = await startApp(display, home);
  runProbe(display, ['hotkey', ...HOTKEY]);
  await sleep(1500);
  const screen = new PenScreen(display, (args) => runProbe(display, args), app.output, home);
  await penHandoverFigures(screen, async () => {
    runProbe(display, ['hotkey', ...CLEAR]);
    await sleep(300);
  });
  app.kill('SIGTERM');
  await sleep(1000);
  rmSync(home, { recursive: true, force: true });
}

/** Runs `work` with a busy loop on every core, ended (by their own ids) however it ends. */
async function underLoad(work) {
  const loops = Array.from({ length: availableParallelism() }, () => spawn(process.execPath, ['-e', 'for (;;);'], { stdio: 'ignore' }));
  try {
    await sleep(200);
    return await work();
  } finally {
    for (const loop of loops) loop.kill('SIGKILL');
  }
}

async function earlyFlicks(display, name) {
  const delays = [50, 85, 120, 155, 190, 225, 260, 300];
  let inked = 0;
  for (const [i, delay] of delays.entries()) {
    const out = runProbe(display, ['flick', String(delay), String(300 + i * 160), '700', ...HOTKEY]);
    if (out === 'inked 1') inked++;
    else console.error(`flick ${delay} ms after the hotkey: ${out}`);
    runProbe(display, ['hotkey', ...HOTKEY]);
    await sleep(700);
  }
  console.log(`${name}: ${inked} of ${delays.length}`);
}

async function cursorReady(display) {
  const ready = [];
  for (let i = 0; i < 7; i++) {
    const out = runProbe(display, ['cursor', String(400 + i * 100), '900', ...HOTKEY]);
    const m = /cursor_ms ([\d.]+)/.exec(out);
    if (m) ready.push(Number(m[1]));
    else console.error(`cursor probe: ${out}`);
    await sleep(300);
    runProbe(display, ['hotkey', ...HOTKEY]);
    await sleep(700);
  }
  const toggles = execFileSync(join(REPO, 'build', 'toggle_probe'), ['7', ...HOTKEY], {
    env: { ...process.env, DISPLAY: display },
    timeout: 120_000,
  })
    .toString()
    .trim()
    .split('\n')
    .filter((l) => l !== 'timeout')
    .map(Number);
  const cursorMs = median(ready);
  const toggleMs = median(toggles);
  console.log(`cursor_ready_ms: ${cursorMs.toFixed(1)} ms`);
  console.log(`toggle_latency_ms: ${toggleMs.toFixed(1)} ms`);
  console.log(`cursor_ready_ratio: ${(cursorMs / toggleMs).toFixed(2)} x`);
}

const dir = mkdtempSync(join(tmpdir(), 'quillet-ink-ref-'));
try {
  await inkFigures('1920x1080', '', dir);
  await inkFigures('3840x2160', '_4k', dir);
} finally {
  for (const c of children.reverse()) c.kill('SIGTERM');
  await sleep(500);
  rmSync(dir, { recursive: true, force: true });
}
