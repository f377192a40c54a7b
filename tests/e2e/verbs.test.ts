// Verbs on the command line against the real app: each is handed to the
// running copy and acted on there as its shortcut, key or tool would; with no
// copy running, Quillet starts and then acts. --help and a misuse end at once
// and reach nothing.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { quilletEnvironment } from '../support/quillet.mjs';
import { EXECUTABLE, OVERLAY_READY, freshFolder, startApp } from './app';
import { startDrawing, startWithBridge, type HostBridge } from './host_bridge';
import { XDisplay, eventually, near } from './x11';

const x = new XDisplay();
const EXITED_CLEANLY = { code: 0, signal: null };

/** Runs `quillet ...args` with `home` as its home; resolves with its exit code and what it printed where. */
function run(home: string, args: string[]): Promise<{ code: number | null; stdout: string; stderr: string }> {
  return new Promise((resolve) => {
    execFile(EXECUTABLE, args, { env: quilletEnvironment(home), timeout: 15_000 }, (err, stdout, stderr) =>
      resolve({ code: err ? (typeof err.code === 'number' ? err.code : null) : 0, stdout, stderr }),
    );
  });
}

/** Hands `args` to the copy running in `home`; the launch ends at once with code 0. */
async function verb(home: string, ...args: string[]): Promise<void> {
  const launch = startApp({ home, args });
  expect(await launch.endedWithin(15_000)).toEqual(EXITED_CLEANLY);
  expect(launch.output).not.toContain('Starting Quillet');
}

/** The alpha of the committed ink at a point of the overlay (CSS pixels). */
function inkAt(bridge: HostBridge, px: number, py: number): Promise<number> {
  return bridge.session.evaluate<number>(
    `(() => { const c = document.querySelector('.overlay-history'); const s = c.width / c.clientWidth;
      return c.getContext('2d').getImageData(Math.floor(${px} * s), Math.floor(${py} * s), 1, 1).data[3]; })()`,
  );
}

/** A horizontal stroke at height `py` from x 300 to 700, committed. */
async function stroke(bridge: HostBridge, py: number): Promise<void> {
  x.xdotool('mousemove', '300', String(py), 'mousedown', '1');
  for (let px = 320; px <= 700; px += 20) x.xdotool('mousemove', String(px), String(py));
  x.xdotool('mouseup', '1');
  await eventually(async () => ((await inkAt(bridge, 500, py)) > 0 ? true : undefined), `the stroke at ${py} to be committed`);
}

const WHITE: [number, number, number] = [255, 255, 255];

describe('command-line verbs', () => {
  it('--help prints the usage on standard output and ends with 0, starting and reaching nothing', async () => {
    const { app, bridge } = await startWithBridge();
    const help = await run(app.home, ['--help']);
    expect(help.code).toBe(0);
    expect(help.stderr).toBe('');
    for (const flag of ['--toggle', '--click-through', '--whiteboard', '--clear', '--undo', '--help']) expect(help.stdout).toContain(flag);

    // Not even its folders are made in a home of its own.
    const home = freshFolder('quillet-home-');
    expect((await run(home, ['--help'])).code).toBe(0);
    expect(existsSync(join(home, '.local'))).toBe(false);
    expect(existsSync(join(home, '.config'))).toBe(false);

    // The running copy heard nothing: the first request it answers is the launch below.
    await verb(app.home, '--toggle');
    await bridge.waitForModes(['drawing']);
    expect(app.output.match(/Second launch request: /g)).toHaveLength(1);
  });

  it('an unknown verb, or a verb beside an unknown argument, prints the usage on standard error, ends with 2 and sends nothing', async () => {
    const { app, bridge } = await startWithBridge();
    const misuses: [string[], string][] = [
      [['--bogus'], 'unknown argument: --bogus'],
      [['--toggle', '--bogus'], 'unknown argument: --bogus'],
      [['--clear', 'stray'], 'unknown argument: stray'],
      [['--toggle', '--undo'], 'only one verb at a time: --undo'],
    ];
    for (const [args, problem] of misuses) {
      const misuse = await run(app.home, args);
      expect(misuse, args.join(' ')).toMatchObject({ code: 2, stdout: '' });
      expect(misuse.stderr).toContain(problem);
      expect(misuse.stderr).toContain('Usage: quillet');
    }
    // Had any of them been sent, this toggle would not be the first and only one.
    await verb(app.home, '--toggle');
    await bridge.waitForModes(['drawing']);
    expect(app.output.match(/Second launch request: /g)).toHaveLength(1);
    expect(app.output).not.toContain('--bogus');
  });

  it('--toggle shows the overlay and takes the pointer; --click-through lets it through and back; --toggle hides it', async () => {
    const { app, bridge } = await startWithBridge();
    x.movePointer(700, 400);
    await verb(app.home, '--toggle');
    await bridge.waitForModes(['drawing']);
    const overlay = await eventually(() => x.shownOverlay(), 'the overlay to be shown');
    expect(overlay.geometry).toMatchObject({ x: 0, y: 0, width: 1920 });
    await eventually(() => (x.pointer().window === overlay.id ? true : undefined), 'the overlay to take the pointer');

    await verb(app.home, '--click-through');
    await bridge.waitForModes(['drawing', 'penetration']);
    await eventually(() => (x.pointer().window !== overlay.id ? true : undefined), 'the pointer to reach the desktop');
    expect(x.geometry(overlay.id).mapped).toBe(true);

    await verb(app.home, '--click-through');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing']);
    await eventually(() => (x.pointer().window === overlay.id ? true : undefined), 'the overlay to take the pointer again');

    // Qt's own options may stand beside a verb.
    await verb(app.home, '-platform', 'xcb', '--toggle');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing', 'hidden']);
    await eventually(() => (x.shownOverlay() === undefined ? true : undefined), 'every window to be hidden');
  });

  it('--undo takes back the last stroke and --clear removes the ink that is left', async () => {
    const { app, bridge } = await startDrawing(x, [700, 400]);
    await stroke(bridge, 300);
    await stroke(bridge, 500);

    await verb(app.home, '--undo');
    await eventually(async () => ((await inkAt(bridge, 500, 500)) === 0 ? true : undefined), 'the last stroke to be undone');
    expect(await inkAt(bridge, 500, 300)).toBeGreaterThan(0);

    await verb(app.home, '--clear');
    await eventually(async () => ((await inkAt(bridge, 500, 300)) === 0 ? true : undefined), 'the ink to be cleared');
    expect(await bridge.events('overlay-mode-changed')).toEqual(['drawing']);
  });

  it('--whiteboard from hidden starts drawing on the white board, and again leaves the board', async () => {
    const { app, bridge } = await startWithBridge();
    await verb(app.home, '--whiteboard');
    await bridge.waitForModes(['drawing']);
    await eventually(() => (near(x.screenshot().pixel(300, 700), WHITE) ? true : undefined), 'the white board');

    await verb(app.home, '--whiteboard');
    await eventually(() => (near(x.screenshot().pixel(300, 700), WHITE) ? undefined : true), 'the board to go');
    expect(await bridge.events('overlay-mode-changed')).toEqual(['drawing']);
  });

  it('with no copy running, --toggle starts Quillet with the overlay shown, --whiteboard on the board, --clear hidden', async () => {
    const toggled = startApp({ args: ['--toggle'] });
    await toggled.waitFor(OVERLAY_READY);
    const overlay = await eventually(() => x.shownOverlay(), 'the overlay to be shown', 30_000);
    await eventually(() => (x.pointer().window === overlay.id ? true : undefined), 'the overlay to take the pointer');
    await verb(toggled.home, '--toggle');
    await eventually(() => (x.shownOverlay() === undefined ? true : undefined), 'the overlay to be hidden');
    await toggled.dispose();

    const board = startApp({ args: ['--whiteboard'] });
    await board.waitFor(OVERLAY_READY);
    await eventually(() => (near(x.screenshot().pixel(300, 700), WHITE) ? true : undefined), 'the white board', 30_000);
    await board.dispose();

    const { app, bridge } = await startWithBridge({ args: ['--clear'] });
    // Started hidden: the first toggle shows the overlay.
    await verb(app.home, '--toggle');
    await bridge.waitForModes(['drawing']);
  });
});
