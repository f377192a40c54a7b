// The built app as the end-to-end tests and the benchmarks start it: a home
// folder of their choosing, the debug log without colours, and the web
// engine set up for a test display.
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const EXECUTABLE = join(REPO, 'build', 'quillet');

/** The line the host logs when the overlay view's first command reaches it. */
export const OVERLAY_READY = 'Command get_config from overlay';

/**
 * This process's environment for the app with HOME at `home`, without the
 * XDG folders (everything then lives under HOME), then `changes` applied
 * (an undefined value removes the variable).
 */
export function quilletEnvironment(home, changes = {}) {
  const env = {};
  for (const [k, v] of Object.entries(process.env)) {
    if (v !== undefined && !k.startsWith('XDG_')) env[k] = v;
  }
  Object.assign(env, { HOME: home, SPDLOG_LEVEL: 'debug', NO_COLOR: '1' });
  // The test displays have no GPU, and Chromium's sandbox refuses to run as root.
  env.QTWEBENGINE_CHROMIUM_FLAGS ??= '--disable-gpu';
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  for (const [k, v] of Object.entries(changes)) {
    if (v === undefined) delete env[k];
    else env[k] = v;
  }
  return env;
}

/** Starts the app; `ready` resolves once its overlay view is up, and rejects after 30 s. */
export function startQuillet(home, changes = {}) {
  const child = spawn(EXECUTABLE, [], { env: quilletEnvironment(home, changes), stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  const ready = new Promise((resolvePromise, reject) => {
    const timer = setTimeout(() => reject(new Error(`Quillet did not start:\n${out}`)), 30_000);
    const onData = (chunk) => {
      out += chunk;
      if (!out.includes(OVERLAY_READY)) return;
      clearTimeout(timer);
      child.stdout.off('data', onData);
      child.stderr.off('data', onData);
      resolvePromise();
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
  });
  return { child, ready };
}

/**
 * Ends an app started by startQuillet and removes its home: SIGTERM, SIGKILL
 * after 5 s. The app writes into its home until it has exited.
 */
export async function stopQuillet(app, home) {
  const exited = new Promise((r) => (app.child.exitCode !== null || app.child.signalCode !== null ? r() : app.child.once('exit', r)));
  app.child.kill('SIGTERM');
  const killer = setTimeout(() => app.child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(killer);
  rmSync(home, { recursive: true, force: true });
}
