// Start-up and idle-memory benchmark of the real executable, against a bare
// Qt WebEngine window measured in the same run. Prints `name: value unit`.
//   startup_ready_ms        process start until the overlay view's first get_config reaches the host
//   bare_webengine_ready_ms process start until a bare window's page makes its first bridge call
//   startup_ratio           the two medians' ratio
//   startup_first_run_ms    the app's first start with a fresh home (profile folders created)
//   idle_rss_mb             resident memory of the app and its web-engine processes, 3 s after start
//   bare_webengine_idle_rss_mb  the same for the bare window (kept open with --stay)
//   idle_rss_ratio          the two idle medians' ratio
//   idle_pss_mb, bare_webengine_idle_pss_mb, idle_pss_ratio
//                           the same from proportional set sizes: pages shared between the
//                           processes (libraries, the engine's own code) are counted once in all
// BENCH_VERBOSE=1 also prints each process's share (browser, renderer, GPU, utility, zygote).
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { EXECUTABLE, OVERLAY_READY, REPO } from '../../tests/support/quillet.mjs';
import { median, stop, timeUntil } from './startup_timing.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 7);

/** Pids of a process and all its descendants, with every process's parent. */
function processTree(rootPid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(name), ppid);
    } catch {
      // the process ended meanwhile
    }
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) if (p === rootPid) return true;
    return false;
  };
  return { pids: [...parents.keys()].filter(inTree), parents };
}

/** A process's --type= argument; the root (the browser process) has none. */
function processType(pid) {
  try {
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    const type = args.find((a) => a.startsWith('--type='))?.slice(7) ?? 'browser';
    const sub = args.find((a) => a.startsWith('--utility-sub-type='))?.slice(19);
    return sub ? `${type}:${sub}` : type;
  } catch {
    return 'gone';
  }
}

/** A web-engine process's role; renderers are forked from a zygote and keep its arguments. */
function role(pid, parents) {
  const type = processType(pid);
  return type === 'zygote' && processType(parents.get(pid)) === 'zygote' ? 'renderer' : type;
}

const kbField = (text, name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);

/** Resident and proportional memory of a process tree, in MiB, with each process's share. */
function treeMemory(rootPid) {
  const total = { rssMb: 0, pssMb: 0, parts: [] };
  const { pids, parents } = processTree(rootPid);
  for (const pid of pids) {
    try {
      const rss = kbField(readFileSync(`/proc/${pid}/status`, 'utf8'), 'VmRSS') / 1024;
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const pss = kbField(rollup, 'Pss') / 1024;
      const anon = kbField(rollup, 'Pss_Anon') / 1024;
      total.rssMb += rss;
      total.pssMb += pss;
      total.parts.push({ role: role(pid, parents), rss, pss, anon });
    } catch {
      // gone
    }
  }
  return total;
}

/** Waits until 3 s after the process started, then measures its tree. */
async function idleMemory(started) {
  await new Promise((r) => setTimeout(r, Math.max(0, 3000 - started.ms)));
  return treeMemory(started.child.pid);
}

function describe(name, memory) {
  const parts = memory.parts.map((p) => `${p.role} rss ${p.rss.toFixed(0)} pss ${p.pss.toFixed(0)} (anon ${p.anon.toFixed(0)})`).join('; ');
  console.error(`${name}: rss ${memory.rssMb.toFixed(1)} pss ${memory.pssMb.toFixed(1)} MiB: ${parts}`);
}

// One home for every run, as on a machine where Quillet has run before; the
// first (cold) run of each program is reported apart and not counted.
const home = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const app = [];
const bare = [];
const appIdle = [];
const bareIdle = [];
let coldMs = 0;
try {
  for (let i = 0; i <= RUNS; i++) {
    const b = await timeUntil(join(REPO, 'build', 'bare_webengine'), 'ready', home, ['--stay']);
    if (i > 0) {
      bare.push(b.ms);
      bareIdle.push(await idleMemory(b));
    }
    await stop(b.child);
    const a = await timeUntil(EXECUTABLE, OVERLAY_READY, home);
    if (process.env.BENCH_VERBOSE) console.error(`run ${i}: bare ${b.ms.toFixed(0)} ms, app ${a.ms.toFixed(0)} ms`);
    if (i === 0) coldMs = a.ms;
    else {
      app.push(a.ms);
      appIdle.push(await idleMemory(a));
    }
    await stop(a.child);
    if (i > 0 && process.env.BENCH_VERBOSE) {
      describe(`run ${i} bare`, bareIdle.at(-1));
      describe(`run ${i} app`, appIdle.at(-1));
    }
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}

const appMs = median(app);
const bareMs = median(bare);
console.log(`startup_ready_ms: ${appMs.toFixed(0)} ms`);
console.log(`bare_webengine_ready_ms: ${bareMs.toFixed(0)} ms`);
console.log(`startup_ratio: ${(appMs / bareMs).toFixed(2)} x`);
console.log(`startup_first_run_ms: ${coldMs.toFixed(0)} ms`);
const appRss = median(appIdle.map((m) => m.rssMb));
const bareRss = median(bareIdle.map((m) => m.rssMb));
const appPss = median(appIdle.map((m) => m.pssMb));
const barePss = median(bareIdle.map((m) => m.pssMb));
console.log(`idle_rss_mb: ${appRss.toFixed(1)} MiB`);
console.log(`bare_webengine_idle_rss_mb: ${bareRss.toFixed(1)} MiB`);
console.log(`idle_rss_ratio: ${(appRss / bareRss).toFixed(2)} x`);
console.log(`idle_pss_mb: ${appPss.toFixed(1)} MiB`);
console.log(`bare_webengine_idle_pss_mb: ${barePss.toFixed(1)} MiB`);
console.log(`idle_pss_ratio: ${(appPss / barePss).toFixed(2)} x`);
