// A scaled display (Qt scale factor 1.5): placement stays in physical pixels,
// what the views are told is logical.
import { describe, expect, it } from 'vitest';
import { startDrawing } from './host_bridge';
import { XDisplay, eventually } from './x11';

const x = new XDisplay();

describe('scale 1.5', () => {
  it('places the overlay in physical pixels and reports logical bounds and pointer', async () => {
    const { bridge, overlay } = await startDrawing(x, [960, 300], { env: { QT_SCALE_FACTOR: '1.5' } });
    expect(overlay.geometry).toMatchObject({ x: 0, y: 0, width: 1920, height: 1079 });
    expect(await bridge.invoke('get_overlay_monitor_logical_bounds')).toEqual({
      ok: true,
      value: { left: 0, top: 0, width: 1280, height: 720 },
    });
    expect(await bridge.invoke('get_overlay_pointer_position')).toEqual({
      ok: true,
      value: { x: 640, y: 200, screenX: 960, screenY: 300 },
    });
    expect(await bridge.invoke('set_toolbar_popup', { visible: true, x: 100, y: 100, height: 234 })).toEqual({ ok: true, value: null });
    const toolbar = await eventually(
      () => x.quilletWindows().find((id) => id !== overlay.id && x.geometry(id).mapped),
      'the toolbar popup',
    );
    // Shown once its view has fitted the window to the panel.
    const [panelHeight] = (await bridge.events('toolbar-panel-height')) as number[];
    expect(x.geometry(toolbar)).toMatchObject({ x: 150, y: 150, width: 480, height: Math.round(panelHeight * 1.5) });
  });
});
