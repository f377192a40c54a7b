// The toolbar window of the real app: shown only once its view has drawn the
// panel, and real clicks on it reach the overlay as toolbar actions.
import { describe, expect, it } from 'vitest';
import { startDrawing } from './host_bridge';
import { XDisplay, eventually } from './x11';

const x = new XDisplay();

describe('toolbar window', () => {
  it('pops up fitted to its panel, and a click on its copy button is relayed as a toolbar action', async () => {
    const { bridge, overlay } = await startDrawing(x, [700, 400]);
    expect(await bridge.invoke('set_toolbar_popup', { visible: true, x: 100, y: 100, height: 234 })).toEqual({ ok: true, value: null });
    const toolbar = await eventually(
      () => x.quilletWindows().find((id) => id !== overlay.id && x.geometry(id).mapped),
      'the toolbar popup',
    );
    const [panelHeight] = (await bridge.events('toolbar-panel-height')) as number[];
    expect(panelHeight).toBeGreaterThan(100);
    expect(x.geometry(toolbar)).toMatchObject({ x: 100, y: 100, width: 320, height: panelHeight });

    // The copy button is the eighth of ten 28-pixel buttons spread across the action row.
    const gap = (320 - 2 - 24 - 10 * 28) / 9;
    x.xdotool('mousemove', String(100 + 1 + 12 + 7 * (28 + gap) + 14), String(100 + 1 + 10 + 4 + 14), 'click', '1');
    const actions = await eventually(async () => {
      const a = await bridge.events('toolbar-action');
      return a.length > 0 ? a : undefined;
    }, 'the toolbar action');
    expect(actions).toEqual([{ type: 'copy' }]);
    expect(await bridge.events('toolbar-pointer-up')).toEqual([null]);
  });
});
