// Opening the settings window from the tray menu, on the display in $DISPLAY,
// against a bare Qt WebEngine window measured in the same run. The menu is
// the app's real StatusNotifierItem menu, chosen over D-Bus by a watcher
// stand-in on a private session bus. Prints `name: value unit`:
//   settings_open_ms         cold: "Settings" chosen in a freshly started app until the settings
//                            window is mapped (its view reveals it once its theme is applied),
//                            median of BENCH_SETTINGS_RUNS app starts
//   settings_pages_ms        cold: the same click until the view has drawn its pages and
//                            revealed the window again
//   settings_reopen_ms       warm: "Settings" chosen after the window was closed until it is
//                            mapped again, median over every reopen of every run
//   bare_webengine_ready_ms  process start until a bare window's page makes its first bridge call
//   settings_open_ratio      settings_open_ms / bare_webengine_ready_ms
//   settings_reopen_frames   settings_reopen_ms over one 60 Hz frame
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { REPO, quilletEnvironment, startQuillet } from '../../tests/support/quillet.mjs';
import { StatusNotifierWatcher, startSessionBus } from '../../tests/support/tray_host.mjs';

const RUNS = Number(process.env.BENCH_SETTINGS_RUNS ?? 7);
const REOPENS = 5;
const FRAME_MS = 1000 / 60;
const SETTINGS_REVEALED = 'Command reveal_settings_window from settings';

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls probe until it returns something other than undefined (20 s at most). */
async function until(probe, what) {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const v = await probe();
    if (v !== undefined) return v;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(10);
  }
}

/** Map and unmap events of every top-level window, with the time each was read. */
function watchTopLevels() {
  const xev = spawn('xev', ['-root', '-event', 'substructure'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const seen = [];
  let waiters = [];
  let text = '';
  xev.stdout.on('data', (chunk) => {
    const at = performance.now();
    text += chunk;
    // The second line of each event names the window, followed by a comma.
    let used = 0;
    for (const m of text.matchAll(/^(MapNotify|UnmapNotify) event[^\n]*\n[^\n]*window (0x[0-9a-f]+),/gm)) {
      seen.push({ kind: m[1], window: Number.parseInt(m[2], 16), at });
      used = m.index + m[0].length;
    }
    // Other events are dropped, keeping a tail that may hold the start of a wanted one.
    text = text.slice(Math.max(used, text.length - 512));
    waiters = waiters.filter((w) => !w());
  });
  return {
    /** The first event of this kind for the window after `since`. */
    next(kind, window, since) {
      const find = () => seen.find((e) => e.kind === kind && e.window === window && e.at >= since);
      return new Promise((resolve) => {
        const check = () => {
          const found = find();
          if (found) resolve(found.at);
          return Boolean(found);
        };
        if (!check()) waiters.push(check);
      });
    },
    close: () => xev.kill(),
  };
}

/** The settings window's X id, once it exists. */
function settingsWindow() {
  try {
    return Number(execFileSync('xdotool', ['search', '--name', '^Quillet Settings$']).toString().trim().split('\n')[0]) || undefined;
  } catch {
    return undefined;
  }
}

/** Times of each line of the app's output that contains `text`. */
function watchOutput(child, text) {
  const times = [];
  let out = '';
  const onData = (chunk) => {
    const at = performance.now();
    out += chunk;
    let end;
    while ((end = out.indexOf('\n')) >= 0) {
      if (out.slice(0, end).includes(text)) times.push(at);
      out = out.slice(end + 1);
    }
  };
  child.stdout.on('data', onData);
  child.stderr.on('data', onData);
  return times;
}

function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 5000).unref();
  });
}

/** Process start until the bare window prints "ready", in ms. */
function bareReady(home) {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const child = spawn(join(REPO, 'build', 'bare_webengine'), [], { env: quilletEnvironment(home), stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('ready')) resolve(performance.now() - start);
    });
    child.on('exit', () => (out.includes('ready') ? undefined : reject(new Error('bare_webengine ended without "ready"'))));
  });
}

// One home for every run, as on a machine where Quillet has run before.
const home = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const bus = await startSessionBus();
const watcher = await StatusNotifierWatcher.start(bus.address);
const topLevels = watchTopLevels();
const cold = [];
const pages = [];
const warm = [];
const bare = [];
try {
  for (let run = 0; run <= RUNS; run++) {
    const b = await bareReady(home);
    if (run > 0) bare.push(b);
    const app = startQuillet(home, { DBUS_SESSION_BUS_ADDRESS: bus.address });
    const revealed = watchOutput(app.child, SETTINGS_REVEALED);
    try {
      await app.ready;
      await watcher.item(run + 1);
      const entry = (await watcher.menu()).find((e) => e.label === 'Settings').id;
      await sleep(1000);

      const start = performance.now();
      await watcher.click(entry);
      const id = await until(settingsWindow, 'the settings window');
      const mapped = await topLevels.next('MapNotify', id, start);
      await until(() => (revealed.length >= 2 ? true : undefined), 'the settings pages');
      // The first run starts the web engine's profile on this home and is not counted.
      if (run > 0) {
        cold.push(mapped - start);
        pages.push(revealed[1] - start);
      }
      await sleep(300);

      for (let i = 0; i < REOPENS; i++) {
        const closing = performance.now();
        execFileSync('/usr/bin/python3', [join(REPO, 'tests', 'support', 'close_window.py'), String(id)]);
        await topLevels.next('UnmapNotify', id, closing);
        await sleep(200);
        const again = performance.now();
        await watcher.click(entry);
        const shown = await topLevels.next('MapNotify', id, again);
        if (run > 0) warm.push(shown - again);
        await sleep(200);
      }
      if (process.env.BENCH_VERBOSE)
        console.error(
          `run ${run}: bare ${b.toFixed(0)} ms, cold ${(mapped - start).toFixed(0)} ms, pages ${(revealed[1] - start).toFixed(0)} ms, warm ${warm
            .slice(-REOPENS)
            .map((w) => w.toFixed(1))
            .join(' ')} ms`,
        );
    } finally {
      await stop(app.child);
    }
  }
} finally {
  topLevels.close();
  await watcher.stop();
  await bus.stop();
  rmSync(home, { recursive: true, force: true });
}

const coldMs = median(cold);
const bareMs = median(bare);
const warmMs = median(warm);
console.log(`settings_open_ms: ${coldMs.toFixed(0)} ms`);
console.log(`settings_pages_ms: ${median(pages).toFixed(0)} ms`);
console.log(`settings_reopen_ms: ${warmMs.toFixed(1)} ms`);
console.log(`bare_webengine_ready_ms: ${bareMs.toFixed(0)} ms`);
console.log(`settings_open_ratio: ${(coldMs / bareMs).toFixed(2)} x`);
console.log(`settings_reopen_frames: ${(warmMs / FRAME_MS).toFixed(2)} frames`);
