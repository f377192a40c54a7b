// A display without a compositing manager: the overlay cannot be see-through,
// so while drawing it shows a still picture of the screen taken just before it
// maps, it hides in click-through, and it follows a compositing manager that
// starts or stops while drawing.
import { spawn, type ChildProcess } from 'node:child_process';
import { describe, expect, it, onTestFinished } from 'vitest';
import { useDisplay, type RunningApp } from './app';
import { startDrawing } from './host_bridge';
import { PrivateDisplay } from './private_display';
import { eventually, near, type Rgb, type Screenshot } from './x11';

const DESKTOP: Rgb = [0x33, 0x66, 0xcc]; // a window over the whole screen
const MARKER: Rgb = [0x33, 0xcc, 0x66]; // a window on it, 600 x 400 at (200, 200)
const INK: Rgb = [0xff, 0x00, 0x00]; // the pen's first colour
const WARNING = 'No compositing manager is running; the overlay shows a still picture of the screen';

const x = useDisplay(() => PrivateDisplay.start({ compositor: false }));

/** A program on the display, ended after the test; what it writes to stderr is kept for failure messages. */
function spawnOnDisplay(program: string, args: string[]): { child: ChildProcess; stderr: () => string } {
  const child = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr?.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  onTestFinished(() => void child.kill());
  return { child, stderr: () => stderr };
}

/**
 * A window of one colour (ImageMagick's display) that shows at the given point. A display that has not
 * mapped its window after 10 s is replaced (seen once on a loaded machine, before the app had started).
 */
async function showColour(
  size: string,
  at: string,
  colour: string,
  probe: [number, number],
  expected: Rgb,
  what: string,
): Promise<ChildProcess> {
  let last = '';
  for (let attempt = 0; attempt < 3; attempt++) {
    const shown = spawnOnDisplay('display', ['-size', size, '-geometry', at, `xc:${colour}`]);
    try {
      await eventually(() => (near(x.screenshot().pixel(...probe), expected) ? true : undefined), what);
      return shown.child;
    } catch (err) {
      shown.child.kill();
      last = `${err}; display said: ${shown.stderr() || '(nothing)'}`;
    }
  }
  throw new Error(last);
}

/** Windows of known colours: the desktop, then the marker on it. */
async function showDesktop(): Promise<ChildProcess> {
  await showColour('1920x1080', '+0+0', '#3366cc', [100, 100], DESKTOP, 'the desktop window');
  return showColour('600x400', '+200+200', '#33cc66', [500, 400], MARKER, 'the marker window');
}

/** A pen line along y = 700 from x = 300 to x = 900, through XTest. */
async function drawLine(app: RunningApp): Promise<void> {
  // The view starts a stroke once the host has raised the toolbar for the press.
  const raises = () => app.output.split('Command raise_toolbar from overlay').length;
  const before = raises();
  x.xdotool('mousemove', '300', '700', 'mousedown', '1');
  await eventually(() => (raises() > before ? true : undefined), 'the press to reach the view');
  for (let i = 1; i <= 20; i++) {
    x.xdotool('mousemove', String(300 + i * 30), '700');
    await new Promise((r) => setTimeout(r, 10));
  }
  x.xdotool('mouseup', '1');
}

const inkAt = (shot: Screenshot, px: number) => [698, 699, 700, 701, 702].some((py) => near(shot.pixel(px, py), INK, 40));

/** Waits until the screen shows the ink, then answers that screenshot. */
function screenWithInk(what: string): Promise<Screenshot> {
  return eventually(() => {
    const shot = x.screenshot();
    return inkAt(shot, 450) && inkAt(shot, 750) ? shot : undefined;
  }, what);
}

const blackShare = (shot: Screenshot) => shot.share((p) => near(p, [0, 0, 0]));

describe('without a compositing manager', () => {
  it.each([
    ['the OpenGL scene graph', { QUILLET_RENDERER: 'opengl' }],
    ['the software scene graph', { QUILLET_RENDERER: 'software' }],
  ])('drawing shows the ink over a picture of the screen, never over black (%s)', async (_name, env) => {
    await showDesktop();
    const { app, bridge } = await startDrawing(x, [960, 900], { env });
    await drawLine(app);
    const shot = await screenWithInk('the ink over the picture');
    expect(shot.pixel(100, 100)).toSatisfy((p: Rgb) => near(p, DESKTOP));
    expect(shot.pixel(500, 400)).toSatisfy((p: Rgb) => near(p, MARKER));
    expect(shot.pixel(1500, 300)).toSatisfy((p: Rgb) => near(p, DESKTOP));
    expect(blackShare(shot)).toBeLessThan(0.01);
    expect(await bridge.events('compositor-missing')).toEqual([null]);

    // Click-through cannot be see-through: the overlay is hidden until drawing returns.
    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration']);
    await eventually(() => (x.shownOverlay() === undefined ? true : undefined), 'the overlay to hide');
    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing']);
    const again = await screenWithInk('the overlay back with its ink');
    expect(again.pixel(100, 100)).toSatisfy((p: Rgb) => near(p, DESKTOP));
    expect(blackShare(again)).toBeLessThan(0.01);
    expect(app.output.split(WARNING).length - 1).toBe(1);
  });

  it('follows a compositing manager that starts and stops while drawing', async () => {
    const marker = await showDesktop();
    const { app, bridge } = await startDrawing(x, [960, 900]);
    await drawLine(app);
    await screenWithInk('the ink over the picture');
    // The marker leaves the desktop; the still picture keeps it.
    marker.kill();
    await new Promise((r) => setTimeout(r, 300));
    expect(x.screenshot().pixel(500, 400)).toSatisfy((p: Rgb) => near(p, MARKER));

    const compositor = spawnOnDisplay('xcompmgr', []).child;
    await app.waitFor('Compositing manager started');
    const live = await eventually(() => {
      const shot = x.screenshot();
      return !near(shot.pixel(500, 400), MARKER) && inkAt(shot, 600) ? shot : undefined;
    }, 'the live desktop under the ink');
    expect(live.pixel(500, 400)).not.toSatisfy((p: Rgb) => near(p, MARKER));

    // It stops: the overlay steps aside for a new picture of the desktop and comes back with the ink.
    compositor.kill();
    await app.waitFor('Compositing manager stopped');
    const shot = await eventually(() => {
      const s = x.screenshot();
      return inkAt(s, 600) && near(s.pixel(1500, 300), DESKTOP) ? s : undefined;
    }, 'the ink over a new picture');
    expect(blackShare(shot)).toBeLessThan(0.01);
    expect(await bridge.events('overlay-mode-changed')).toEqual(['drawing']);
  });
});
