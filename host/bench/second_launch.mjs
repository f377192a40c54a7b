// Launching Quillet again while it runs, against the toggle hotkey in the same
// run on the display in $DISPLAY. Prints `name: value unit`:
//   toggle_latency_ms    XTest press of the toggle hotkey until the pointer is held, median of 20
//   second_launch_ms     start of a second process until the running copy holds the pointer
//                        (the second process hands over its request and ends), median of 20
//   second_launch_ratio  second_launch_ms / toggle_latency_ms
//   verb_toggle_ms       the same for `quillet --toggle`, median of 15
//   verb_toggle_ratio    verb_toggle_ms / second_launch_ms
// The plain and the verb launches take turns, so that a change in the shared
// machine's load weighs on both alike.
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

/** Runs a probe and returns its latencies; runs that timed out are left out. */
function probe(name, args, env) {
  const out = execFileSync(join(REPO, 'build', name), args, { timeout: 600_000, env }).toString();
  return out
    .trim()
    .split('\n')
    .filter((l) => l !== 'timeout')
    .map(Number);
}

/** The latencies of `runs` runs of a probe, with the number that timed out reported. */
function reported(name, values, runs) {
  if (values.length < runs) console.error(`${name}: ${runs - values.length} runs timed out`);
  return values;
}

const home = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const app = startQuillet(home);
try {
  await app.ready;
  await new Promise((r) => setTimeout(r, 1000));
  const toggle = median(reported('toggle_probe', probe('toggle_probe', [String(RUNS), 'd', 'Control_L', 'Shift_L'], process.env), RUNS));
  // The launches run as the app does: the same home, so they find its lock.
  const env = quilletEnvironment(home);
  const plain = [];
  const verbs = [];
  for (let i = 0; i < Math.max(RUNS, VERB_RUNS); i++) {
    if (i < RUNS) plain.push(...probe('launch_probe', ['1', EXECUTABLE], env));
    if (i < VERB_RUNS) verbs.push(...probe('launch_probe', ['1', EXECUTABLE, '--toggle'], env));
  }
  const launch = median(reported('launch_probe', plain, RUNS));
  const verb = median(reported('launch_probe --toggle', verbs, VERB_RUNS));
  console.log(`toggle_latency_ms: ${toggle.toFixed(1)} ms`);
  console.log(`second_launch_ms: ${launch.toFixed(1)} ms`);
  console.log(`second_launch_ratio: ${(launch / toggle).toFixed(2)}`);
  console.log(`verb_toggle_ms: ${verb.toFixed(1)} ms`);
  console.log(`verb_toggle_ratio: ${(verb / launch).toFixed(2)}`);
} finally {
  await stopQuillet(app, home);
}
