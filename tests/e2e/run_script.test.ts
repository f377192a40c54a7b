// `make run` without a display: scripts/run starts Quillet on a private Xvfb.
// Ctrl-C in the terminal (SIGINT to the whole foreground process group) ends
// Quillet cleanly, and only then is the private display stopped.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { OVERLAY_READY, REPO, startApp } from './app';

describe('scripts/run on a private display', () => {
  it('Ctrl-C ends Quillet with exit code 0 and then stops the display', async () => {
    // Without a display, in a process group of its own like a job in a terminal.
    // (After a failure the script stops Quillet and its display on the SIGTERM that ends the group.)
    const run = startApp({ executable: join(REPO, 'scripts', 'run'), env: { DISPLAY: undefined }, processGroup: true });
    await run.waitFor(OVERLAY_READY, 30_000);
    const display = /started a private X display :(\d+)/.exec(run.output)?.[1];
    expect(display).toBeDefined();

    run.signal('SIGINT');
    expect(await run.endedWithin(15_000)).toEqual({ code: 0, signal: null });
    expect(run.output).toContain('Quit signal received');
    expect(run.output).not.toContain('X11 connection broke');
    expect(existsSync(`/tmp/.X11-unix/X${display}`)).toBe(false);
  });
});
