// Two monitors side by side (Xorg with the dummy driver): the overlay follows
// the pointer, the pointer cannot leave the monitor while drawing, and capture
// takes the monitor under the pointer.
import { describe, expect, it } from 'vitest';
import { useDisplay } from './app';
import { startDrawing, startWithBridge } from './host_bridge';
import { eventually, pngSize } from './x11';
import { TwoMonitorDisplay, twoMonitorsUnavailable } from './xorg';

describe.skipIf(twoMonitorsUnavailable())('two monitors', () => {
  const x = useDisplay(() => TwoMonitorDisplay.start());

  it('draws on the monitor under the pointer and keeps the pointer there until drawing ends', async () => {
    const { bridge, overlay } = await startDrawing(x, [2500, 300]);
    expect(overlay.geometry).toMatchObject({ x: 1920, y: 0, width: 1280, height: 1023 });
    expect(await bridge.invoke('get_overlay_monitor_logical_bounds')).toEqual({
      ok: true,
      value: { left: 1920, top: 0, width: 1280, height: 1024 },
    });
    expect(await bridge.invoke('get_overlay_pointer_position')).toEqual({
      ok: true,
      value: { x: 580, y: 300, screenX: 2500, screenY: 300 },
    });

    // Absolute moves, relative moves and moves into the last row are all held inside the monitor.
    x.movePointer(100, 100);
    expect(x.pointer()).toMatchObject({ x: 1920, y: 100 });
    x.movePointerBy(-3000, 0);
    expect(x.pointer()).toMatchObject({ x: 1920, y: 100 });
    x.movePointer(2000, 1079);
    expect(x.pointer()).toMatchObject({ x: 2000, y: 1023 });

    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration']);
    x.movePointer(100, 100);
    expect(x.pointer()).toMatchObject({ x: 100, y: 100 });

    // Back to drawing: confined again, the pointer brought back onto the monitor.
    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing']);
    await eventually(() => (x.pointer().x >= 1920 ? true : undefined), 'the pointer to be brought back');
    x.movePointer(100, 100);
    expect(x.pointer().x).toBe(1920);

    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing', 'hidden']);
    x.movePointer(100, 100);
    expect(x.pointer()).toMatchObject({ x: 100, y: 100 });
  });

  it('Space pops the toolbar up at the pointer on the right-hand monitor', async () => {
    const { overlay } = await startDrawing(x, [2500, 300]);
    x.key('space');
    const toolbar = await eventually(
      () => x.quilletWindows().find((id) => id !== overlay.id && x.geometry(id).mapped),
      'the toolbar popup',
    );
    const at = x.geometry(toolbar);
    // Centred on the pointer horizontally, and wholly on the right-hand monitor.
    expect(Math.abs(at.x + at.width / 2 - 2500)).toBeLessThanOrEqual(2);
    expect(at.x).toBeGreaterThanOrEqual(1920);
    expect(at.x + at.width).toBeLessThanOrEqual(1920 + 1280);
    expect(at.y).toBeGreaterThanOrEqual(0);
    expect(at.y + at.height).toBeLessThanOrEqual(1024);
  });

  it('follows the pointer to the other monitor on the next start', async () => {
    const { bridge } = await startWithBridge();
    x.movePointer(2500, 300);
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing']);
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing', 'hidden']);
    x.movePointer(500, 500);
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing', 'hidden', 'drawing']);
    const overlay = await eventually(() => {
      const o = x.shownOverlay();
      return o && o.geometry.x === 0 ? o : undefined;
    }, 'the overlay on the left monitor');
    expect(overlay.geometry).toMatchObject({ x: 0, y: 0, width: 1920, height: 1079 });
    x.movePointer(2500, 300);
    expect(x.pointer().x).toBe(1919);
  });

  it('copies the monitor under the pointer, not the one holding the overlay', async () => {
    const { bridge } = await startWithBridge();
    x.movePointer(500, 500);
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing']);
    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration']);
    x.movePointer(2500, 300);
    expect(await bridge.invoke('copy_screen')).toEqual({ ok: true, value: null });
    expect(pngSize(x.clipboardPng())).toEqual({ width: 1280, height: 1024 });
    x.movePointer(500, 500);
    expect(await bridge.invoke('copy_screen')).toEqual({ ok: true, value: null });
    expect(pngSize(x.clipboardPng())).toEqual({ width: 1920, height: 1080 });
  });

  it('leaves the pointer free after SIGINT or SIGTERM while drawing', async () => {
    for (const signal of ['SIGINT', 'SIGTERM'] as const) {
      const { app, bridge } = await startWithBridge();
      x.movePointer(2500, 300);
      x.key('ctrl+shift+d');
      await bridge.waitForModes(['drawing']);
      x.movePointer(100, 100);
      expect(x.pointer().x).toBe(1920);
      app.child.kill(signal);
      expect(await app.exit).toEqual({ code: 0, signal: null });
      x.movePointer(100, 100);
      expect(x.pointer()).toMatchObject({ x: 100, y: 100 });
      bridge.close();
    }
  });
});
