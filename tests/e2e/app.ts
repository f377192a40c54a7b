// What every end-to-end test file starts from: the real Quillet executable
// with a fresh home folder, the output it prints, folders and X displays of
// the test's own. Whatever a test starts here is ended and removed when the
// test finishes, however it finishes.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, onTestFinished } from 'vitest';
import { EXECUTABLE, OVERLAY_READY, REPO, quilletEnvironment } from '../support/quillet.mjs';
import { XDisplay } from './x11';

export { EXECUTABLE, OVERLAY_READY, REPO };

export interface StartOptions {
  /** Changes to the environment; an undefined value removes the variable. */
  env?: Record<string, string | undefined>;
  /** Use this folder as HOME instead of a fresh one. */
  home?: string;
  executable?: string;
  args?: string[];
  /** The working folder; this process's when not given. */
  cwd?: string;
  /** The program name the app is given (argv[0]) instead of the executable's path. */
  argv0?: string;
  /** Lead a process group of its own, like a job in a terminal; the group is ended with it. */
  processGroup?: boolean;
}

export type Exit = { code: number | null; signal: NodeJS.Signals | null };

export class RunningApp {
  output = '';
  exit: Promise<Exit>;
  private waiters: { pattern: RegExp | string; resolve: () => void }[] = [];

  constructor(
    readonly child: ChildProcess,
    readonly home: string,
    private readonly processGroup: boolean,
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

  /** How the process ended, or 'still running' when it has not within the time. */
  endedWithin(ms: number): Promise<Exit | 'still running'> {
    return Promise.race([this.exit, new Promise<'still running'>((r) => setTimeout(() => r('still running'), ms))]);
  }

  /** Sends a signal to the process, or to its whole group when it leads one. */
  signal(signal: NodeJS.Signals): void {
    if (this.processGroup) process.kill(-this.child.pid!, signal);
    else this.child.kill(signal);
  }

  /** Ends the process (SIGKILL if it does not stop). */
  async dispose(): Promise<void> {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.signal('SIGTERM');
      const timer = setTimeout(() => this.signal('SIGKILL'), 5000);
      await this.exit;
      clearTimeout(timer);
    }
  }
}

/** Starts the app (DISPLAY as this process has it); it is ended after the test. */
export function startApp(options: StartOptions = {}): RunningApp {
  const home = options.home ?? freshFolder('quillet-home-');
  const child = spawn(options.executable ?? EXECUTABLE, options.args ?? [], {
    argv0: options.argv0,
    env: quilletEnvironment(home, options.env),
    cwd: options.cwd,
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: options.processGroup ?? false,
  });
  const app = new RunningApp(child, home, options.processGroup ?? false);
  onTestFinished(() => app.dispose());
  return app;
}

/** A fresh folder, removed after the test. */
export function freshFolder(prefix: string): string {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  onTestFinished(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

/** The app's configuration folder under a home folder. */
export const configFolder = (home: string) => join(home, '.config', 'com.quillet.app');

/** The app's log folder under a home folder. */
export const logFolder = (home: string) => join(home, '.local', 'state', 'com.quillet.app', 'logs');

/** A fresh home (removed after the test) whose configuration file `make` creates, given its path. */
export function homeWithConfig(make: (file: string) => void): { home: string; file: string } {
  const home = freshFolder('quillet-home-');
  mkdirSync(configFolder(home), { recursive: true });
  const file = join(configFolder(home), 'config.json');
  make(file);
  return { home, file };
}

/** An X server of a test file's own. */
export interface OwnDisplay {
  readonly display: string;
  stop(): Promise<void>;
}

/**
 * Runs the calling file's tests (or the enclosing describe block's) on a display
 * of their own: DISPLAY names it while they run, for the app and every X client.
 */
export function useDisplay(start: () => Promise<OwnDisplay>): XDisplay {
  let own: OwnDisplay | undefined;
  const before = process.env.DISPLAY;
  beforeAll(async () => {
    own = await start();
    process.env.DISPLAY = own.display;
  });
  afterAll(async () => {
    if (before === undefined) delete process.env.DISPLAY;
    else process.env.DISPLAY = before;
    await own?.stop();
  });
  return new XDisplay();
}
