// `make run` without a display: scripts/run starts Quillet on a private Xvfb.
// Ctrl-C in the terminal (SIGINT to the whole foreground process group) ends
// Quillet cleanly, and only then is the private display stopped.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { OVERLAY_READY, REPO } from './app';
import { eventually } from './x11';

describe('scripts/run on a private display', () => {
  it('Ctrl-C ends Quillet with exit code 0 and then stops the display', async () => {
    const home = mkdtempSync(join(tmpdir(), 'quillet-home-'));
    const env: Record<string, string> = {};
    for (const [k, v] of Object.entries(process.env)) {
      if (v !== undefined && k !== 'DISPLAY' && !k.startsWith('XDG_')) env[k] = v;
    }
    Object.assign(env, { HOME: home, SPDLOG_LEVEL: 'debug', NO_COLOR: '1' });
    // A process group of its own, like a job in a terminal.
    const child = spawn(join(REPO, 'scripts', 'run'), [], { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout!.on('data', (d: Buffer) => (output += d.toString()));
    child.stderr!.on('data', (d: Buffer) => (output += d.toString()));
    const exit = new Promise<{ code: number | null; signal: NodeJS.Signals | null }>((r) =>
      child.on('exit', (code, signal) => r({ code, signal })),
    );
    try {
      await eventually(() => (output.includes(OVERLAY_READY) ? true : undefined), 'Quillet to run', 30_000);
      const display = /started a private X display :(\d+)/.exec(output)?.[1];
      expect(display).toBeDefined();

      process.kill(-child.pid!, 'SIGINT');
      const ended = await Promise.race([exit, new Promise((r) => setTimeout(() => r('still running'), 15_000))]);
      expect(ended).toEqual({ code: 0, signal: null });
      expect(output).toContain('Quit signal received');
      expect(output).not.toContain('X11 connection broke');
      expect(existsSync(`/tmp/.X11-unix/X${display}`)).toBe(false);
    } finally {
      // On failure: the script stops Quillet and its display on SIGTERM.
      if (child.exitCode === null && child.signalCode === null) process.kill(-child.pid!, 'SIGTERM');
      rmSync(home, { recursive: true, force: true });
    }
  });
});
