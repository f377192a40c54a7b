// Toolbar benchmarks of the real executable on the display in $DISPLAY.
// Prints `name: value unit`:
//   toggle_latency_ms    XTest press of the toggle hotkey until the pointer is held, median of 20
//   toolbar_popup_ms     Space pressed (by an xdotool already running, fed from a pipe) until
//                        the toolbar window is mapped (its MapNotify, watched by xev),
//                        median of 20; each popup is checked to sit centred on the pointer
//   toolbar_popup_ratio  toolbar_popup_ms / toggle_latency_ms
//   state_sync_ms        a click on a tool button of the toolbar, from its pointerdown in the
//                        toolbar page until the frame that shows the button pressed (the
//                        overlay took the tool and sent its state back), median of 20
//   idle_frame_ms        the toolbar page's frame interval while nothing happens, median of 60
//   state_sync_frames    state_sync_ms / idle_frame_ms
// Toggles and popups are timed in alternating blocks (a quarter of the runs each),
// so that both medians see the same load on the machine; popups are timed in a
// drawing session whose layout has settled. The toolbar page is never polled while
// a click is timed: the page itself says when the pressed button has been drawn.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { REPO, startQuillet, stopQuillet } from '../../tests/support/quillet.mjs';
import { overlaySession } from './devtools.mjs';

const RUNS = Number(process.env.BENCH_TOOLBAR_RUNS ?? 20);
const PORT = 9400 + (process.pid % 100);
const TOOLBAR_PAGE = 'quillet://app/index.html#toolbar';
/** Toggles and popups are timed in this many alternating blocks. */
const BLOCKS = 4;
/** Untimed popups first: the first runs of the path pay for compiling its scripts. */
const WARM_UP_POPUPS = 2;
/** Quiet time before each timed step, so that the previous one has fully ended. */
const STEP_PAUSE_MS = 150;
/** Entering drawing settles the overlay's layout over some frames; a popup then needs none. */
const LAYOUT_SETTLE_MS = 600;

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const xdotool = (...args) => execFileSync('xdotool', args).toString();

/** Polls `probe` until it returns something other than undefined (10 s at most). */
async function until(probe, what) {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const v = await probe();
    if (v !== undefined) return v;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(10);
  }
}

function geometry(id) {
  const out = execFileSync('xwininfo', ['-id', String(id)]).toString();
  const field = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)?.[1]);
  return {
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    width: field('Width'),
    height: field('Height'),
    mapped: out.includes('IsViewable'),
  };
}

function shownWindows() {
  let ids = [];
  try {
    ids = xdotool('search', '--name', '^Quillet$').trim().split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
  return ids.map((id) => ({ id, ...geometry(id) })).filter((w) => w.mapped);
}

/** Structure events of one window as xev prints them; `next(kind)` resolves at the next one of that kind. */
function watchStructure(id) {
  const xev = spawn('xev', ['-id', String(id), '-event', 'structure'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let waiter = null;
  // A read may end inside a line: only whole lines are looked at.
  let partial = '';
  xev.stdout.on('data', (chunk) => {
    const at = performance.now();
    const lines = (partial + String(chunk)).split('\n');
    partial = lines.pop();
    for (const line of lines) {
      const kind = /^(\w+) event/.exec(line)?.[1];
      if (waiter && waiter.kind === kind) {
        waiter.resolve(at);
        waiter = null;
      }
    }
  });
  return {
    next: (kind) =>
      new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no ${kind} of the toolbar window within 10 s`)), 10_000);
        waiter = { kind, resolve: (at) => (clearTimeout(timer), resolve(at)) };
      }),
    close: () => xev.kill(),
  };
}

const home = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const app = startQuillet(home, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${PORT}` });
try {
  await app.ready;
  await sleep(1000);

  const overlayShown = () => until(() => shownWindows()[0], 'the overlay');
  const overlayHidden = () => until(() => (shownWindows().length === 0 ? true : undefined), 'the overlay to be hidden');
  /** `runs` toggles by the probe, each entering drawing and leaving it again. */
  const toggles = (runs) => {
    const out = execFileSync(join(REPO, 'build', 'toggle_probe'), [String(runs), 'd', 'Control_L', 'Shift_L'], {
      timeout: 300_000,
    }).toString();
    const times = out
      .trim()
      .split('\n')
      .filter((l) => l !== 'timeout')
      .map(Number);
    if (times.length < runs) console.error(`toggle_probe: ${runs - times.length} runs timed out`);
    return times;
  };

  // Enter drawing and pop the toolbar up once, so that its window exists and its view has drawn.
  xdotool('mousemove', '600', '400');
  await overlayHidden();
  xdotool('key', 'ctrl+shift+d');
  const overlay = await overlayShown();
  await sleep(500);
  xdotool('key', 'space');
  const toolbar = await until(() => shownWindows().find((w) => w.id !== overlay.id), 'the toolbar');
  xdotool('key', 'space');
  await until(() => (geometry(toolbar.id).mapped ? undefined : true), 'the toolbar to close');
  xdotool('key', 'ctrl+shift+d');

  const watch = watchStructure(toolbar.id);
  // Keys come from one xdotool reading commands from a pipe, so no process start is timed.
  const keys = spawn('xdotool', ['-'], { stdio: ['pipe', 'ignore', 'ignore'] });
  await sleep(200);
  const latencies = [];
  const popups = [];
  for (let block = 0; block < BLOCKS; block++) {
    const runs = Math.round((RUNS * (block + 1)) / BLOCKS) - Math.round((RUNS * block) / BLOCKS);
    await overlayHidden();
    latencies.push(...toggles(runs));
    await overlayHidden();
    xdotool('key', 'ctrl+shift+d');
    await overlayShown();
    await sleep(LAYOUT_SETTLE_MS);
    for (let i = block === 0 ? -WARM_UP_POPUPS : 0; i < runs; i++) {
      const [px, py] = i % 2 ? [900, 500] : [600, 400];
      xdotool('mousemove', String(px), String(py));
      await sleep(STEP_PAUSE_MS);
      const mapped = watch.next('MapNotify');
      const start = performance.now();
      keys.stdin.write('key space\n');
      const popup = (await mapped) - start;
      const g = geometry(toolbar.id);
      if (Math.abs(g.x + g.width / 2 - px) > 2 || Math.abs(g.y + g.height / 2 - py) > 2) {
        throw new Error(`toolbar at ${JSON.stringify(g)}, not centred on the pointer (${px}, ${py})`);
      }
      const unmapped = watch.next('UnmapNotify');
      xdotool('key', 'space');
      await unmapped;
      if (i >= 0) popups.push(popup);
    }
    xdotool('key', 'ctrl+shift+d');
  }
  watch.close();
  keys.stdin.end();
  const toggle = median(latencies);
  const popup = median(popups);
  console.log(`toggle_latency_ms: ${toggle.toFixed(1)} ms`);
  console.log(`toolbar_popup_ms: ${popup.toFixed(1)} ms`);
  console.log(`toolbar_popup_ratio: ${(popup / toggle).toFixed(2)}`);

  // State sync: the popup stays open while tools are picked in it.
  xdotool('mousemove', '600', '400');
  await overlayHidden();
  xdotool('key', 'ctrl+shift+d');
  await overlayShown();
  await sleep(LAYOUT_SETTLE_MS);
  xdotool('key', 'space');
  const at = await until(() => {
    const g = geometry(toolbar.id);
    return g.mapped ? g : undefined;
  }, 'the toolbar');
  const page = await overlaySession(PORT, TOOLBAR_PAGE);
  await page.evaluate(`(() => {
    const state = { start: 0, tool: null, times: [] };
    addEventListener('pointerdown', (e) => {
      const b = e.target.closest('button[data-tool]');
      if (!b || b.getAttribute('aria-pressed') === 'true') return;
      state.start = performance.now();
      state.tool = b.dataset.tool;
    }, true);
    new MutationObserver(() => {
      if (!state.tool) return;
      const b = document.querySelector('button[data-tool="' + state.tool + '"]');
      if (b?.getAttribute('aria-pressed') !== 'true') return;
      state.tool = null;
      requestAnimationFrame(() => {
        state.times.push(performance.now() - state.start);
        state.drawn?.();
      });
    }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['aria-pressed'] });
    // Resolves once the n-th click has been drawn: the bench waits on this instead of polling.
    state.wait = (n) => new Promise((resolve) => {
      const check = () => (state.times.length >= n ? resolve(true) : (state.drawn = check));
      check();
    });
    globalThis.__benchSync = state;
    return true;
  })()`);
  for (let i = 0; i < RUNS; i++) {
    const tool = i % 2 ? 'pen' : 'highlighter';
    const c = await page.evaluate(`(() => { const r = document.querySelector('button[data-tool="${tool}"]').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
    xdotool('mousemove', String(Math.round(at.x + c.x)), String(Math.round(at.y + c.y)));
    await sleep(STEP_PAUSE_MS);
    const drawn = page.evaluate(`__benchSync.wait(${i + 1})`);
    xdotool('click', '1');
    const shown = await Promise.race([drawn, sleep(10_000)]);
    if (!shown) throw new Error(`timed out waiting for the toolbar to show ${tool}`);
  }
  const sync = median(await page.evaluate('__benchSync.times'));
  xdotool('mousemove', String(at.x + at.width + 200), '300');
  await sleep(300);
  const frames = await page.evaluate(`new Promise((resolve) => {
    const times = [];
    const tick = (t) => { times.push(t); if (times.length > 60) resolve(times.slice(1).map((v, i) => v - times[i])); else requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  })`);
  page.close();
  const frame = median(frames);

  console.log(`state_sync_ms: ${sync.toFixed(1)} ms`);
  console.log(`idle_frame_ms: ${frame.toFixed(1)} ms`);
  console.log(`state_sync_frames: ${(sync / frame).toFixed(2)}`);
} finally {
  await stopQuillet(app, home);
}
