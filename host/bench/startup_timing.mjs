// How long a program takes to start: spawned until a line of its output, as
// the start-up benchmarks measure it.
import { spawn } from 'node:child_process';
import { quilletEnvironment } from '../../tests/support/quillet.mjs';

/** Runs exe until its output contains marker; returns ms from spawn, and the child still running. */
export function timeUntil(exe, marker, home, args = []) {
  return new Promise((resolvePromise, reject) => {
    const start = process.hrtime.bigint();
    const child = spawn(exe, args, { env: quilletEnvironment(home), stdio: ['ignore', 'pipe', 'pipe'] });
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

export function stop(child) {
  return new Promise((r) => {
    if (child.exitCode !== null || child.signalCode !== null) return r();
    child.on('exit', () => r());
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 5000).unref();
  });
}

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
