import { describe, expect, it } from 'vitest';
import { useChromium } from './harness';
import { historyPixel, nextFrame, openOverlay, previewPixel, setTool, waitForActions } from './overlay-helpers';

useChromium();

describe('overlay live shapes', () => {
  it.each([
    ['the host paints the shape: the preview layer leaves it out', {}, 0],
    ['the host refused: the view draws the shape itself', { set_live_shapes: 'no window' }, 255],
  ] as const)('%s', async (_name, failures, previewAlpha) => {
    const view = await openOverlay({ failures });
    await setTool(view, 'rect');
    // The scene's size when the host is asked to let the picture go.
    await view.page.evaluate(() => {
      const w = window as unknown as {
        __quilletFakeHost: { invoke: (c: string, a: unknown) => Promise<unknown> };
        __actionsAtClear?: number;
      };
      const invoke = w.__quilletFakeHost.invoke;
      w.__quilletFakeHost.invoke = (command, args) => {
        if (command === 'clear_live_shapes') w.__actionsAtClear = window.__quilletOverlay!.engine.actions.length;
        return invoke(command, args);
      };
    });
    const m = view.page.mouse;
    await m.move(100, 100);
    await m.down();
    await m.move(200, 150, { steps: 4 });
    await view.waitForCall('set_live_shapes');
    await m.move(300, 200, { steps: 4 });
    await nextFrame(view);
    await nextFrame(view);
    expect((await previewPixel(view, 200, 100))[3]).toBe(previewAlpha);
    const pictures = (await view.calls()).filter((c) => c.command === 'set_live_shapes').map((c) => c.args);
    expect(pictures.at(-1)).toEqual({
      shapes: [{ points: [100, 100, 300, 100, 300, 200, 100, 200], closed: true, stroke: '#FF0000', width: 3, alpha: 1 }],
    });

    await m.up();
    await waitForActions(view, 1);
    expect((await historyPixel(view, 200, 100))[3]).toBeGreaterThan(200);
    await view.waitForCall('clear_live_shapes');
    expect(await view.page.evaluate(() => (window as unknown as { __actionsAtClear: number }).__actionsAtClear)).toBe(1);
  });
});
