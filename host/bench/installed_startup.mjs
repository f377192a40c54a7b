// Start-up of the installed package against the build folder's executable, in
// the same run and the same home, turn about. Prints `name: value unit`.
//   installed_startup_ms    /usr/bin/quillet started until the overlay view's first get_config, median
//   build_startup_ms        the same for build/quillet
//   installed_startup_ratio the two medians' ratio
// The package must be installed (scripts/bench installs it around this run).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { EXECUTABLE, OVERLAY_READY } from '../../tests/support/quillet.mjs';
import { median, stop, timeUntil } from './startup_timing.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const INSTALLED = '/usr/bin/quillet';

// The first (cold) start of each is not counted; which of the two starts
// first changes from one round to the next.
const home = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const installed = [];
const built = [];
try {
  for (let i = 0; i <= RUNS; i++) {
    const pair = [
      [INSTALLED, installed],
      [EXECUTABLE, built],
    ];
    for (const [exe, times] of i % 2 ? pair.reverse() : pair) {
      const started = await timeUntil(exe, OVERLAY_READY, home);
      if (i > 0) times.push(started.ms);
      await stop(started.child);
    }
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}

const installedMs = median(installed);
const builtMs = median(built);
console.log(`installed_startup_ms: ${installedMs.toFixed(0)} ms`);
console.log(`build_startup_ms: ${builtMs.toFixed(0)} ms`);
console.log(`installed_startup_ratio: ${(installedMs / builtMs).toFixed(2)} x`);
