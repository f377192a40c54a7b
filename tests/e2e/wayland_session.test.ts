// Quillet on a real Wayland desktop: sway (headless) with XWayland, a foot
// terminal as the Wayland-native window under the overlay, and input through
// the compositor's own seat, as a person's pointer and keyboard reach it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type RunningApp } from './app';
import { HostBridge, startWithBridge } from './host_bridge';
import { RecordingTerminal, SwaySession, WaylandInput, allNodes, swayUnavailable, type SwayNode } from './sway';
import { XDisplay, eventually, near, type Rgb } from './x11';

/** Ink pixels (alpha above zero) of the overlay's history layer in a box of logical pixels. */
function inkIn(bridge: HostBridge, [left, top]: [number, number], size = 7): Promise<number> {
  return bridge.session.evaluate(
    `(() => { const c = document.querySelector('.overlay-history'); const s = c.width / c.clientWidth;
      const d = c.getContext('2d').getImageData(Math.floor(${left - size / 2} * s), Math.floor(${top - size / 2} * s), Math.ceil(${size} * s), Math.ceil(${size} * s)).data;
      let count = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 0) count++;
      return count; })()`,
  );
}

/** The points of a drag from one corner of a box to the other, in steps. */
function diagonal([x0, y0]: [number, number], [x1, y1]: [number, number]): [number, number][] {
  return Array.from({ length: 11 }, (_, i) => [Math.round(x0 + ((x1 - x0) * i) / 10), Math.round(y0 + ((y1 - y0) * i) / 10)]);
}

describe.skipIf(swayUnavailable())('on a sway session through XWayland', () => {
  let sway: SwaySession;
  let terminal: RecordingTerminal;
  let input: WaylandInput;
  let x: XDisplay;
  beforeAll(async () => {
    sway = await SwaySession.start();
    terminal = await RecordingTerminal.open(sway);
    input = await WaylandInput.start(sway);
    x = new XDisplay(sway.xDisplay);
  });
  afterAll(async () => {
    input?.stop();
    await sway?.stop();
  });

  const session = (): Record<string, string> => ({
    DISPLAY: sway.xDisplay,
    WAYLAND_DISPLAY: sway.waylandDisplay,
    XDG_SESSION_TYPE: 'wayland',
  });

  /** A later launch: it hands its request to the running Quillet and ends. */
  async function launchAgain(app: RunningApp): Promise<void> {
    const again = startApp({ home: app.home, env: session() });
    expect(await again.exit).toEqual({ code: 0, signal: null });
  }

  /** Quillet's window in sway's tree (with whether it floats), once one is there. */
  const quilletNode = () => allNodes(sway.tree()).find((n) => n.node.name === 'Quillet');

  /** Waits for the overlay in sway's tree: an XWayland window over the whole output, floating above the tiled foot. */
  async function overlayShown(): Promise<SwayNode> {
    return eventually(
      () => {
        const found = quilletNode();
        const r = found?.node.rect;
        // The overlay is one pixel shorter than its monitor.
        return r && r.x === 0 && r.y === 0 && r.width === sway.width && r.height >= sway.height - 1 ? found : undefined;
      },
      'the overlay over the output in the tree',
    ).then((found) => {
      expect(found.node.shell).toBe('xwayland');
      expect(found.floating).toBe(true);
      return found.node;
    });
  }

  async function start(): Promise<{ app: RunningApp; bridge: HostBridge }> {
    const { app, bridge } = await startWithBridge({ env: session() });
    expect(app.output).toContain(
      `Wayland session (WAYLAND_DISPLAY=${sway.waylandDisplay}): XWayland (DISPLAY=${sway.xDisplay}) with the X11 backend`,
    );
    // Nothing of Quillet's is shown until drawing starts.
    expect(quilletNode()).toBeUndefined();
    return { app, bridge };
  }

  async function startDrawingOverFoot(): Promise<{ app: RunningApp; bridge: HostBridge }> {
    const { app, bridge } = await start();
    await input.move(640, 400);
    await launchAgain(app);
    await bridge.waitForModes(['drawing']);
    await overlayShown();
    await app.waitFor('Command get_overlay_pointer_position from overlay');
    return { app, bridge };
  }

  const currentTool = async (bridge: HostBridge) => ((await bridge.events('overlay-state-sync')).at(-1) as { currentTool?: string })?.currentTool;

  it('draws over foot: a launch toggles the overlay on, modifiers pick the shapes, a key picks a tool, Escape ends drawing', async () => {
    const before = sway.screenshot();
    const { app, bridge } = await startDrawingOverFoot();
    expect(x.shownOverlay()?.geometry).toMatchObject({ x: 0, y: 0, width: sway.width });

    // Held modifiers reach the overlay through the compositor: Ctrl a rectangle, Shift an ellipse, Alt a line.
    await input.drag(diagonal([100, 100], [300, 220]), ['ctrl']);
    await input.drag(diagonal([450, 100], [650, 220]), ['shift']);
    await input.drag(diagonal([800, 100], [1000, 220]), ['alt']);
    await eventually(async () => ((await inkIn(bridge, [900, 160])) > 0 ? true : undefined), 'the line to be committed');
    const ink = {
      rectLeft: await inkIn(bridge, [100, 130]),
      rectTop: await inkIn(bridge, [200, 100]),
      rectInside: await inkIn(bridge, [200, 160]),
      ellipseOffLeft: await inkIn(bridge, [450, 130]),
      ellipseTop: await inkIn(bridge, [550, 100]),
      ellipseLeft: await inkIn(bridge, [450, 160]),
      lineMiddle: await inkIn(bridge, [900, 160]),
      lineOffCorner: await inkIn(bridge, [1000, 100]),
    };
    expect(ink).toMatchObject({ rectInside: 0, ellipseOffLeft: 0, lineOffCorner: 0 });
    for (const drawn of ['rectLeft', 'rectTop', 'ellipseTop', 'ellipseLeft', 'lineMiddle'] as const) {
      expect(ink[drawn], drawn).toBeGreaterThan(0);
    }

    // The overlay stays see-through: away from the ink the output shows foot's text area as before
    // (its title bar changes with the focus).
    const shown = sway.screenshot();
    for (const [px, py] of [[640, 600], [50, 650], [1200, 400]] as [number, number][]) {
      expect(near(shown.pixel(px, py), before.pixel(px, py)), `pixel at ${px},${py}`).toBe(true);
    }
    expect(near(shown.pixel(100, 160), before.pixel(100, 160))).toBe(false);

    await input.key('3');
    await eventually(async () => ((await currentTool(bridge)) === 'arrow' ? true : undefined), 'the arrow tool');
    await input.key('esc');
    await bridge.waitForModes(['drawing', 'hidden']);
    await eventually(() => (quilletNode() ? undefined : true), 'the overlay to leave the tree');
    // The keys went to the overlay, none to the terminal beneath it.
    expect(terminal.received()).toBe('ready\n');
    expect(app.output.split('\n').filter((l) => /\[(warning|error)\]/.test(l) && !l.includes('Remote debugging'))).toEqual([]);
  });

  it('the whiteboard covers the output; click-through lets a click reach foot; a launch toggles the overlay off', async () => {
    const { app, bridge } = await startDrawingOverFoot();

    await input.key('w');
    const board = await eventually(() => {
      const shot = sway.screenshot();
      // Away from the drawn cursor at the pointer.
      const centre: Rgb = shot.pixel(200, 600);
      return shot.share((p) => near(p, centre)) > 0.97 ? { shot, centre } : undefined;
    }, 'the whiteboard over the whole output');
    // Foot's title bar and text are gone under it.
    expect(near(board.shot.pixel(0, 0), board.centre)).toBe(true);
    expect(near(board.shot.pixel(sway.width - 1, sway.height - 2), board.centre)).toBe(true);
    await input.key('w');

    await input.key('x');
    await bridge.waitForModes(['drawing', 'penetration']);
    await input.click(640, 400);
    await eventually(() => (/\\x1b\[<0;\d+;\d+M/.test(terminal.received()) ? true : undefined), 'the click to reach foot');

    await launchAgain(app);
    await bridge.waitForModes(['drawing', 'penetration', 'hidden']);
    await eventually(() => (quilletNode() ? undefined : true), 'the overlay to leave the tree');
  });

  it('without an X display it says so and ends, showing nothing', async () => {
    const app = startApp({ env: { ...session(), DISPLAY: undefined } });
    expect(await app.exit).toEqual({ code: 1, signal: null });
    expect(app.output).toContain(
      `Wayland session (WAYLAND_DISPLAY=${sway.waylandDisplay}) without XWayland: Quillet draws through XWayland and there is no X display`,
    );
    expect(quilletNode()).toBeUndefined();
  });
});
