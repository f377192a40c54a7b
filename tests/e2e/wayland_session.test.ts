// Quillet on a real Wayland desktop: sway (headless) with XWayland, a foot
// terminal as the Wayland-native window under the overlay, and input through
// the compositor's own seat, as a person's pointer and keyboard reach it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type RunningApp } from './app';
import { HostBridge, startWithBridge } from './host_bridge';
import { RecordingTerminal, SwaySession, WaylandInput, allNodes, swayUnavailable } from './sway';
import { Screenshot, XDisplay, eventually, near, type Rgb } from './x11';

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

/** Resolves once the app's output holds one more line with the text than it does now. */
function nextLine(app: RunningApp, text: string): Promise<void> {
  const count = () => app.output.split('\n').filter((l) => l.includes(text)).length;
  const before = count();
  return eventually(() => (count() > before ? true : undefined), `another "${text}"`).then(() => undefined);
}

/** The pen's default colour, as the output shows it. */
const INK: Rgb = [0xff, 0, 0];

/** Whether the output shows ink at x within a few pixels of y (a stroke is a few pixels wide). */
function inkAcross(shot: Screenshot, x: number, y: number): boolean {
  return [-3, -2, -1, 0, 1, 2, 3].some((dy) => near(shot.pixel(x, y + dy), INK, 30));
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

  /** `quillet --toggle`: it hands the verb to the running Quillet and ends. */
  async function launchAgain(app: RunningApp): Promise<void> {
    const again = startApp({ home: app.home, env: session(), args: ['--toggle'] });
    expect(await again.exit).toEqual({ code: 0, signal: null });
  }

  /** Quillet's windows among those sway manages (it manages none of them: they stack by themselves). */
  const quilletNodes = () => allNodes(sway.tree()).filter((n) => n.node.name === 'Quillet');

  /**
   * Waits for the overlay over the whole output (one pixel shorter than it): an X window that
   * bypasses sway's window management, so sway draws it above foot and leaves its layout alone.
   */
  async function overlayShown(): Promise<void> {
    await eventually(() => {
      const shown = x.shownOverlay()?.geometry;
      return shown && shown.x === 0 && shown.y === 0 && shown.width === sway.width && shown.height >= sway.height - 1 ? true : undefined;
    }, 'the overlay over the output');
    expect(quilletNodes()).toEqual([]);
    const terminal = allNodes(sway.tree()).find(({ node }) => node.app_id === 'foot');
    expect(terminal?.node.focused, 'the terminal keeps its place and its sway focus').toBe(true);
  }

  async function start(): Promise<{ app: RunningApp; bridge: HostBridge; port: number }> {
    const { app, bridge, port } = await startWithBridge({ env: session() });
    expect(app.output).toContain(
      `Wayland session (WAYLAND_DISPLAY=${sway.waylandDisplay}): XWayland (DISPLAY=${sway.xDisplay}) with the X11 backend`,
    );
    // Nothing of Quillet's is shown until drawing starts.
    expect(x.shownOverlay()).toBeUndefined();
    return { app, bridge, port };
  }

  async function startDrawingOverFoot(): Promise<{ app: RunningApp; bridge: HostBridge; port: number }> {
    const { app, bridge, port } = await start();
    await input.move(640, 400);
    await launchAgain(app);
    await bridge.waitForModes(['drawing']);
    await overlayShown();
    await app.waitFor('Command get_overlay_pointer_position from overlay');
    return { app, bridge, port };
  }

  const currentTool = async (bridge: HostBridge) =>
    ((await bridge.events('overlay-state-sync')).at(-1) as { currentTool?: string })?.currentTool;

  it('draws over foot: a launch toggles the overlay on, modifiers pick the shapes, a key picks a tool, Escape ends drawing', async () => {
    const before = sway.screenshot();
    const { app, bridge } = await startDrawingOverFoot();

    // Held modifiers reach the overlay through the compositor: Ctrl a rectangle, Shift an ellipse, Alt a line.
    const pressTaken = () => nextLine(app, 'Command raise_toolbar from overlay');
    await input.drag(diagonal([100, 100], [300, 220]), ['ctrl'], pressTaken);
    await input.drag(diagonal([450, 100], [650, 220]), ['shift'], pressTaken);
    await input.drag(diagonal([800, 100], [1000, 220]), ['alt'], pressTaken);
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
    for (const [px, py] of [
      [640, 600],
      [50, 650],
      [1200, 400],
    ] as [number, number][]) {
      expect(near(shown.pixel(px, py), before.pixel(px, py)), `pixel at ${px},${py}`).toBe(true);
    }
    expect(near(shown.pixel(100, 160), before.pixel(100, 160))).toBe(false);

    // The toolbar, once shown, is drawn above the overlay's ink.
    await input.drag(diagonal([640, 80], [1270, 80]));
    await eventually(async () => ((await inkIn(bridge, [1260, 80])) > 0 ? true : undefined), 'the stroke to the right edge');
    expect(await bridge.invoke('set_toolbar_visible', { visible: true })).toEqual({ ok: true, value: null });
    const toolbar = await eventually(
      () => x.quilletWindows().find((id) => x.geometry(id).mapped && x.geometry(id).width < sway.width),
      'the toolbar',
    );
    const at = x.geometry(toolbar);
    expect(at.y < 80 && at.y + at.height > 80 && at.x > 660, `toolbar at ${JSON.stringify(at)}`).toBe(true);
    const shot = await eventually(() => {
      const s = sway.screenshot();
      return inkAcross(s, at.x + 50, 80) ? undefined : s;
    }, 'the toolbar over the stroke');
    expect(inkAcross(shot, at.x - 15, 80)).toBe(true);

    await input.key('3');
    await eventually(async () => ((await currentTool(bridge)) === 'arrow' ? true : undefined), 'the arrow tool');
    await input.key('esc');
    await bridge.waitForModes(['drawing', 'hidden']);
    await eventually(() => (x.shownOverlay() ? undefined : true), 'the overlay to be hidden');
    // The keys went to the overlay, none to the terminal beneath it.
    expect(terminal.received()).toBe('ready\n');
    // What XWayland cannot do is said once each: no still backdrop (every window is blended), no
    // window management (so no taskbar entries either), no pointer confined. No other complaint.
    const lines = (text: string) => app.output.split('\n').filter((l) => l.includes(text)).length;
    expect(lines('XWayland: the Wayland compositor blends every window; no still backdrop is needed')).toBe(1);
    expect(lines("XWayland: the overlay and the toolbar bypass the compositor's window management")).toBe(1);
    expect(lines('The window manager dropped the taskbar hints of a shown window')).toBe(0);
    expect(lines('No compositing manager is running')).toBe(0);
    const complaints = app.output.split('\n').filter((l) => /\[(warning|error)\]/.test(l) && !l.includes('Remote debugging'));
    expect(complaints.map((l) => l.replace(/^\[[^\]]*\] \[quillet\] /, ''))).toEqual([
      `[warning] ClipCursor failed for monitor 0,0, ${sway.width}x${sway.height}`,
    ]);
  });

  it('the whiteboard covers foot and its title bar; click-through leaves the drawing shown and draws nothing; a launch toggles the overlay off', async () => {
    const { app, bridge } = await startDrawingOverFoot();

    await input.drag(diagonal([300, 300], [500, 400]));
    const terminalColour = sway.screenshot().pixel(200, 600);
    await input.key('w');
    const board = await eventually(() => {
      const shot = sway.screenshot();
      // Away from the drawn cursor at the pointer and from the ink.
      const colour: Rgb = shot.pixel(200, 600);
      return !near(colour, terminalColour) && shot.share((p) => near(p, colour)) > 0.97 ? { shot, colour } : undefined;
    }, 'the whiteboard over the whole output');
    expect(near(board.shot.pixel(0, 0), board.colour)).toBe(true);
    expect(near(board.shot.pixel(sway.width - 1, sway.height - 2), board.colour)).toBe(true);
    await input.key('w');
    await eventually(() => (near(sway.screenshot().pixel(200, 600), board.colour) ? undefined : true), 'the whiteboard to go');

    await input.key('x');
    await bridge.waitForModes(['drawing', 'penetration']);
    const inkBefore = await inkIn(bridge, [400, 350]);
    expect(inkBefore).toBeGreaterThan(0);
    await input.drag(diagonal([700, 200], [900, 300]));
    // The drawing stays in sight over foot; the press draws nothing.
    expect(near(sway.screenshot().pixel(400, 350), board.colour)).toBe(false);
    expect(await inkIn(bridge, [800, 250])).toBe(0);

    await launchAgain(app);
    await bridge.waitForModes(['drawing', 'penetration', 'hidden']);
    await eventually(() => (x.shownOverlay() ? undefined : true), 'the overlay to be hidden');
  });

  it("a click on the toolbar's arrow button picks the arrow; the keys stay with the overlay", async () => {
    const { bridge, port } = await startDrawingOverFoot();
    expect(await bridge.invoke('set_toolbar_visible', { visible: true })).toEqual({ ok: true, value: null });
    const toolbar = await eventually(
      () => x.quilletWindows().find((id) => x.geometry(id).mapped && x.geometry(id).width < sway.width),
      'the toolbar',
    );
    const at = x.geometry(toolbar);
    const toolbarView = await HostBridge.attach(port, 'quillet://app/index.html#toolbar');
    const button = await eventually(
      () =>
        toolbarView.session
          .evaluate<{ x: number; y: number } | null>(
            `(() => { const b = document.querySelector('button[data-tool="arrow"]'); if (!b) return null;
            const r = b.getBoundingClientRect(); return r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null; })()`,
          )
          .then((b) => b ?? undefined),
      'the arrow button',
    );
    toolbarView.close();
    // The pointer comes to rest on the button, as a person's does, before the press.
    const [bx, by] = [Math.round(at.x + button.x), Math.round(at.y + button.y)];
    await input.move(bx, by);
    await eventually(() => (x.pointer().window === toolbar ? true : undefined), 'the pointer over the toolbar');
    await input.move(bx + 1, by);
    await input.click(bx, by);
    await eventually(async () => ((await currentTool(bridge)) === 'arrow' ? true : undefined), 'the arrow tool');
    await input.key('1');
    await eventually(async () => ((await currentTool(bridge)) === 'pen' ? true : undefined), 'the pen, by its key');
    expect(terminal.received()).toBe('ready\n');
  });

  // XWayland 22.1 (Debian 12) does not hand the overlay's empty input shape to the compositor as
  // the surface's input region, so sway 1.7 sends the click to the overlay's surface and XWayland
  // drops it. Newer XWayland releases pass the input shape on; this then passes and must become `it`.
  it.fails('click-through lets a click reach foot', async () => {
    const { app, bridge } = await startDrawingOverFoot();
    await input.key('x');
    await bridge.waitForModes(['drawing', 'penetration']);
    const clicksBefore = terminal.received();
    await input.click(640, 400);
    await eventually(() => (terminal.received() !== clicksBefore ? true : undefined), 'the click to reach foot');
    await launchAgain(app);
  });

  it('without an X display it says so and ends, showing nothing', async () => {
    const app = startApp({ env: { ...session(), DISPLAY: undefined } });
    expect(await app.exit).toEqual({ code: 1, signal: null });
    expect(app.output).toContain(
      `Wayland session (WAYLAND_DISPLAY=${sway.waylandDisplay}) without XWayland: Quillet draws through XWayland and there is no X display`,
    );
    expect(quilletNodes()).toEqual([]);
  });
});
