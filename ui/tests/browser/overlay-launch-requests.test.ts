// What a launch of Quillet asks of the overlay view through the host: the
// whiteboard toggled as the toolbar's button does (or entered once drawing
// started for it) and the last change undone, only while the overlay is shown.
import { describe, expect, it } from 'vitest';
import { useChromium, type ViewUnderTest } from './harness';
import { configWith, mouseDrag, openOverlay, waitForActions } from './overlay-helpers';

useChromium();

const ANSWERS = { set_whiteboard_mode: null, exit_penetration_mode: null, save_general_field: { ok: true } };

const overlay = <T>(view: ViewUnderTest, read: (ov: NonNullable<Window['__quilletOverlay']>) => T) =>
  view.page.evaluate(`(${read.toString()})(window.__quilletOverlay)`) as Promise<T>;

const whiteboardSyncs = async (view: ViewUnderTest) =>
  (await view.calls()).filter((c) => c.command === 'set_whiteboard_mode').map((c) => c.args.active);

async function strokeAt(view: ViewUnderTest, y: number, count: number): Promise<void> {
  await mouseDrag(view, [
    [100, y],
    [300, y],
  ]);
  await waitForActions(view, count);
}

describe('launch requests in the overlay view', () => {
  it('"enter" keeps a board the default entry already opened; "toggle" then leaves it and opens it again', async () => {
    const view = await openOverlay({ answers: { ...ANSWERS, get_config: configWith({ defaultEntryMode: 'whiteboard' }) } });
    await expect.poll(() => overlay(view, (ov) => ov.modes.whiteboard)).toBe(true);
    await view.hostEvent('whiteboard-requested', 'enter');
    await view.hostEvent('whiteboard-requested', 'toggle');
    await expect.poll(() => overlay(view, (ov) => ov.modes.whiteboard)).toBe(false);
    await view.hostEvent('whiteboard-requested', 'toggle');
    await expect.poll(() => overlay(view, (ov) => ov.modes.whiteboard)).toBe(true);
    expect(await whiteboardSyncs(view)).toEqual([true, false, true]);
  });

  it('"enter" from click-through leaves click-through first, then opens the board', async () => {
    const view = await openOverlay({ answers: ANSWERS });
    await view.hostEvent('overlay-mode-changed', 'penetration');
    await view.hostEvent('whiteboard-requested', 'enter');
    await view.waitForCall('exit_penetration_mode');
    // The host answers the exit and announces drawing; the board follows.
    await view.hostEvent('overlay-mode-changed', 'drawing');
    await expect.poll(() => overlay(view, (ov) => ov.modes.whiteboard)).toBe(true);
  });

  it('requests that come while the view waits for its configuration act after it, behind the drawing start', async () => {
    const view = await openOverlay({ answers: ANSWERS, held: ['get_config'], enterDrawing: false });
    await view.hostEvent('overlay-mode-changed', 'drawing');
    await view.hostEvent('whiteboard-requested', 'enter');
    expect(await overlay(view, (ov) => [ov.modes.mode, ov.modes.whiteboard])).toEqual(['hidden', false]);
    await view.releaseCommand('get_config');
    await expect.poll(() => overlay(view, (ov) => [ov.modes.mode, ov.modes.whiteboard])).toEqual(['drawing', true]);
  });

  it('an undo request takes back the last change; while hidden, no request acts', async () => {
    const view = await openOverlay({ answers: { ...ANSWERS, get_config: configWith({ preserveDrawings: true }) } });
    await strokeAt(view, 100, 1);
    await strokeAt(view, 200, 2);
    await view.hostEvent('undo-requested', null);
    expect(await overlay(view, (ov) => [ov.engine.actions.length, ov.engine.canRedo()])).toEqual([1, true]);

    await view.hostEvent('overlay-mode-changed', 'hidden');
    await view.hostEvent('undo-requested', null);
    await view.hostEvent('whiteboard-requested', 'toggle');
    await view.hostEvent('whiteboard-requested', 'enter');
    await view.hostEvent('overlay-mode-changed', 'drawing');
    expect(await overlay(view, (ov) => [ov.engine.actions.length, ov.modes.whiteboard])).toEqual([1, false]);
    expect(await whiteboardSyncs(view)).not.toContain(true);
  });
});
