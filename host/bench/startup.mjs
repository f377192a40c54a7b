// Start-up and idle-memory benchmark of the real executable, against a bare
// Qt WebEngine window measured in the same run. Prints `name: value unit`.
//   startup_ready_ms        process start until the overlay view's first get_config reaches the host
//   bare_webengine_ready_ms process start until a bare window's page makes its first bridge call
//   startup_ratio           the two medians' ratio
//   startup_first_run_ms    the app's first start with a fresh home (profile folders created)
//   idle_rss_mb             resident memory of the app and its web-engine processes, 3 s after start
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const RUNS = Number(process.env.BENCH_RUNS ?? 7);

function environment(home) {
  const env = { ...process.env, HOME: home, SPDLOG_LEVEL: 'debug', NO_COLOR: '1' };
  for (const k of Object.keys(env)) if (k.startsWith('XDG_')) delete env[k];
  env.QTWEBENGINE_CHROMIUM_FLAGS ??= '--disable-gpu';
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  return env;
}

/** Runs exe until its output contains marker; returns ms from spawn, and the child still running. */
function timeUntil(exe, marker, home) {
  return new Promise((resolvePromise, reject) => {
    const start = process.hrtime.bigint();
    const child = spawn(exe, [], { env: environment(home), stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${exe} did not print "${marker}" within 30 s:\n${out}`));
    }, 30_000);
    const onData = (chunk) => {
      out += chunk;
      if (out.includes(marker)) {
        clearTimeout(timer);
        child.stdout.off('data', onData);
        child.stderr.off('data', onData);
        resolvePromise({ ms: Number(process.hrtime.bigint() - start) / 1e6, child });
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
  });
}

function stop(child) {
  return new Promise((r) => {
    if (child.exitCode !== null || child.signalCode !== null) return r();
    child.on('exit', () => r());
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 5000).unref();
  });
}

/** Resident memory of a process and all its descendants, in MiB. */
function treeRssMb(rootPid) {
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
  let kb = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (m) kb += Number(m[1]);
    } catch {
      // gone
    }
  }
  return kb / 1024;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// One home for every run, as on a machine where Quillet has run before; the
// first (cold) run of each program is reported apart and not counted.
const home = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const app = [];
const bare = [];
let coldMs = 0;
let rssMb = 0;
try {
  for (let i = 0; i <= RUNS; i++) {
    const b = await timeUntil(join(repo, 'build', 'bare_webengine'), 'ready', home);
    if (i > 0) bare.push(b.ms);
    await stop(b.child);
    const a = await timeUntil(join(repo, 'build', 'quillet'), 'Command get_config from overlay', home);
    if (process.env.BENCH_VERBOSE) console.error(`run ${i}: bare ${b.ms.toFixed(0)} ms, app ${a.ms.toFixed(0)} ms`);
    if (i === 0) coldMs = a.ms;
    else app.push(a.ms);
    if (i === 1) {
      await new Promise((r) => setTimeout(r, Math.max(0, 3000 - a.ms)));
      rssMb = treeRssMb(a.child.pid);
    }
    await stop(a.child);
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
console.log(`idle_rss_mb: ${rssMb.toFixed(1)} MiB`);
