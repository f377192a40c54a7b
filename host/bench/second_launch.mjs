// Launching Quillet again while it runs, against the toggle hotkey in the same
// run on the display in $DISPLAY. Prints `name: value unit`:
//   toggle_latency_ms    XTest press of the toggle hotkey until the pointer is held, median of 20
//   second_launch_ms     start of a second process until the running copy holds the pointer
//                        (the second process hands over its request and ends), median of 20
//   second_launch_ratio  second_launch_ms / toggle_latency_ms
//   verb_toggle_ms       the same for `quillet --toggle`, median of 15
//   verb_toggle_ratio    verb_toggle_ms / second_launch_ms
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { EXECUTABLE, REPO, quilletEnvironment, startQuillet, stopQuillet } from '../../tests/support/quillet.mjs';

const RUNS = Number(process.env.BENCH_TOGGLE_RUNS ?? 20);
const VERB_RUNS = Number(process.env.BENCH_VERB_RUNS ?? 15);

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** Runs a probe and returns its latencies; runs that timed out are reported and left out. */
function probe(name, args, env, runs = RUNS) {
  const out = execFileSync(join(REPO, 'build', name), args, { timeout: 600_000, env }).toString();
  const values = out
    .trim()
    .split('\n')
    .filter((l) => l !== 'timeout')
    .map(Number);
  if (values.length < runs) console.error(`${name}: ${runs - values.length} runs timed out`);
  return values;
}

const home = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const app = startQuillet(home);
try {
  await app.ready;
  await new Promise((r) => setTimeout(r, 1000));
  const toggle = median(probe('toggle_probe', [String(RUNS), 'd', 'Control_L', 'Shift_L'], process.env));
  // The launches run as the app does: the same home, so they find its lock.
  const launch = median(probe('launch_probe', [String(RUNS), EXECUTABLE], quilletEnvironment(home)));
  const verb = median(probe('launch_probe', [String(VERB_RUNS), EXECUTABLE, '--toggle'], quilletEnvironment(home), VERB_RUNS));
  console.log(`toggle_latency_ms: ${toggle.toFixed(1)} ms`);
  console.log(`second_launch_ms: ${launch.toFixed(1)} ms`);
  console.log(`second_launch_ratio: ${(launch / toggle).toFixed(2)}`);
  console.log(`verb_toggle_ms: ${verb.toFixed(1)} ms`);
  console.log(`verb_toggle_ratio: ${(verb / launch).toFixed(2)}`);
} finally {
  await stopQuillet(app, home);
}
