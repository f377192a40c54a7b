// Starts the real Quillet executable with a fresh home folder and follows
// what it prints, for the end-to-end tests.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const EXECUTABLE = join(REPO, 'build', 'quillet');

export interface StartOptions {
  env?: Record<string, string | undefined>;
  /** Use this folder as HOME instead of a fresh one (it is then not removed). */
  home?: string;
  executable?: string;
}

export class RunningApp {
  output = '';
  exit: Promise<{ code: number | null; signal: NodeJS.Signals | null }>;
  private waiters: { pattern: RegExp | string; resolve: () => void }[] = [];

  constructor(
    readonly child: ChildProcess,
    readonly home: string,
    private readonly ownsHome: boolean,
  ) {
    const onData = (chunk: Buffer) => {
      this.output += chunk.toString();
      this.waiters = this.waiters.filter((w) => {
        if (!this.matches(w.pattern)) return true;
        w.resolve();
        return false;
      });
    };
    child.stdout!.on('data', onData);
    child.stderr!.on('data', onData);
    this.exit = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  }

  private matches(pattern: RegExp | string): boolean {
    return typeof pattern === 'string' ? this.output.includes(pattern) : pattern.test(this.output);
  }

  /** Resolves once the output (stdout and stderr) contains the pattern. */
  waitFor(pattern: RegExp | string, timeoutMs = 20_000): Promise<void> {
    if (this.matches(pattern)) return Promise.resolve();
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        reject(new Error(`timed out waiting for ${pattern}; output so far:\n${this.output}`));
      }, timeoutMs);
      this.waiters.push({
        pattern,
        resolve: () => {
          clearTimeout(timer);
          resolve();
        },
      });
    });
  }

  /** Ends the process (SIGKILL if it does not stop) and removes a fresh home. */
  async dispose(): Promise<void> {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await this.exit;
      clearTimeout(timer);
    }
    if (this.ownsHome) rmSync(this.home, { recursive: true, force: true });
  }
}

export function startApp(options: StartOptions = {}): RunningApp {
  const ownsHome = !options.home;
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'quillet-home-'));
  const env: Record<string, string> = {};
  for (const [k, v] of Object.entries(process.env)) {
    if (v !== undefined && !k.startsWith('XDG_')) env[k] = v;
  }
  Object.assign(env, { HOME: home, SPDLOG_LEVEL: 'debug', NO_COLOR: '1' });
  // The test display has no GPU, and Chromium's sandbox refuses to run as root.
  env.QTWEBENGINE_CHROMIUM_FLAGS ??= '--disable-gpu';
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  for (const [k, v] of Object.entries(options.env ?? {})) {
    if (v === undefined) delete env[k];
    else env[k] = v;
  }
  const child = spawn(options.executable ?? EXECUTABLE, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  return new RunningApp(child, home, ownsHome);
}

/** The line the host logs when the overlay view's first command reaches it. */
export const OVERLAY_READY = 'Command get_config from overlay';
