// Overlay benchmarks of the real executable on the display in $DISPLAY (run it
// on a 3840 x 2160 screen). Prints `name: value unit`:
//   toggle_latency_ms  XTest press of the toggle hotkey until the pointer is held
//                      (another client's pointer grab fails), median of 20
//   copy_screen_ms     copy_screen of the 3840 x 2160 monitor, from the view's call
//                      until the answer (the clipboard then owns the image), median of 7
//   peer_import_ms     what a user would run instead: import -window root -crop ... | xclip, median of 7
//   copy_screen_ratio  copy_screen_ms / peer_import_ms
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { REPO, startQuillet, stopQuillet } from '../../tests/support/quillet.mjs';
import { overlaySession as devtoolsSession } from './devtools.mjs';

const COPY_RUNS = Number(process.env.BENCH_COPY_RUNS ?? 7);
const TOGGLE_RUNS = Number(process.env.BENCH_TOGGLE_RUNS ?? 20);
const PORT = 9300 + (process.pid % 100);

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** A DevTools session on the overlay page, with a call into the host through the page's own bridge. */
async function overlaySession() {
  const { send, evaluate, close } = await devtoolsSession(PORT);
  const proto = await send('Runtime.evaluate', { expression: 'QWebChannel.prototype' });
  const found = await send('Runtime.queryObjects', { prototypeObjectId: proto.result.result.objectId });
  await send('Runtime.callFunctionOn', {
    objectId: found.result.objects.objectId,
    functionDeclaration: 'function () { globalThis.__benchBridge = this[0].objects.bridge; }',
  });
  await evaluate(`(() => {
    const pending = new Map();
    __benchBridge.reply.connect((id, ok, payload) => { const r = pending.get(id); if (r) { pending.delete(id); r(ok ? null : payload); } });
    let next = 2000000000;
    globalThis.__benchTimed = (command) => new Promise((resolve) => {
      const id = next++;
      const start = performance.now();
      pending.set(id, (error) => resolve({ ms: performance.now() - start, error }));
      __benchBridge.invoke(id, command, '{}');
    });
    return true;
  })()`);
  return { evaluate, close };
}

const home = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const app = startQuillet(home, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${PORT}` });
try {
  await app.ready;
  await sleep(1000);

  const probe = execFileSync(join(REPO, 'build', 'toggle_probe'), [String(TOGGLE_RUNS), 'd', 'Control_L', 'Shift_L'], {
    timeout: 300_000,
  }).toString();
  const latencies = probe
    .trim()
    .split('\n')
    .filter((l) => l !== 'timeout')
    .map(Number);
  if (latencies.length < TOGGLE_RUNS) console.error(`toggle_probe: ${TOGGLE_RUNS - latencies.length} runs timed out`);
  console.log(`toggle_latency_ms: ${median(latencies).toFixed(1)} ms`);

  execFileSync('xdotool', ['mousemove', '100', '100']);
  const session = await overlaySession();
  const copies = [];
  for (let i = 0; i < COPY_RUNS; i++) {
    const r = await session.evaluate(`__benchTimed('copy_screen')`);
    if (r.error) throw new Error(`copy_screen failed: ${r.error}`);
    copies.push(r.ms);
  }
  session.close();

  const { width, height } = (() => {
    const m = /dimensions:\s+(\d+)x(\d+)/.exec(execFileSync('xdpyinfo').toString());
    return { width: Number(m[1]), height: Number(m[2]) };
  })();
  const peers = [];
  for (let i = 0; i < COPY_RUNS; i++) {
    const start = process.hrtime.bigint();
    // xclip stays behind to serve the clipboard; it must not hold on to our output pipes.
    execFileSync('sh', [
      '-c',
      `import -window root -crop ${width}x${height}+0+0 png:- | xclip -selection clipboard -t image/png >/dev/null 2>&1`,
    ]);
    peers.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  const copy = median(copies);
  const peer = median(peers);
  console.log(`copy_screen_ms: ${copy.toFixed(1)} ms (${width}x${height})`);
  console.log(`peer_import_ms: ${peer.toFixed(1)} ms`);
  console.log(`copy_screen_ratio: ${(copy / peer).toFixed(3)}`);
} finally {
  await stopQuillet(app, home);
}
