import { describe, expect, it } from 'vitest';
import { useChromium, type ViewUnderTest } from './harness';
import { countInk } from '../../../tests/support/ink.mjs';
import { configWith, mouseDrag, openOverlay, setTool, shownPixels, waitForActions } from './overlay-helpers';

useChromium();

/** Answers for the commands the keys and the toolbar call. */
const KEY_ANSWERS = {
  save_general_field: { ok: true },
  set_toolbar_popup: null,
  set_toolbar_visible: null,
  get_overlay_monitor_logical_bounds: { left: 0, top: 0, width: 1280, height: 720 },
  set_whiteboard_mode: null,
  exit_penetration_mode: null,
  toggle_penetration_mode: null,
  exit_drawing: null,
  copy_screen: null,
  copy_whiteboard: null,
};

function open(general: Record<string, unknown> = {}) {
  return openOverlay({ answers: { ...KEY_ANSWERS, get_config: configWith(general) } });
}

const overlay = <T>(view: ViewUnderTest, read: (ov: NonNullable<Window['__quilletOverlay']>) => T) =>
  view.page.evaluate(`(${read.toString()})(window.__quilletOverlay)`) as Promise<T>;

const toastText = (view: ViewUnderTest) => view.page.evaluate(() => document.querySelector('.overlay-toast.visible')?.textContent ?? null);

const calls = async (view: ViewUnderTest, command: string) => (await view.calls()).filter((c) => c.command === command);

/** Space opens the popup; resolves once the host has been asked to show it. */
async function openPopup(view: ViewUnderTest): Promise<void> {
  const shown = async () => (await calls(view, 'set_toolbar_popup')).filter((c) => c.args.visible === true).length;
  const before = await shown();
  await view.page.keyboard.press(' ');
  await expect.poll(shown).toBe(before + 1);
}

describe('overlay keys', () => {
  it('1 with the pen selected switches its cursor to the dot, says so, and the choice is saved for the next start', async () => {
    const view = await open();
    await view.page.keyboard.press('1');
    expect(await toastText(view)).toBe('Pen · Dot');
    expect(await overlay(view, (ov) => ov.cursor.view.value.sprite?.kind)).toBe('dot');
    await expect
      .poll(async () => (await calls(view, 'save_general_field')).map((c) => c.args))
      .toEqual([{ key: 'penCursorStyle', value: 'dot' }]);

    await view.page.close();
    const next = await open({ penCursorStyle: 'dot' });
    expect(await overlay(next, (ov) => ov.cursor.view.value.sprite?.kind)).toBe('dot');
  });

  it.each([
    ['space', 'always'],
    ['always', 'space'],
  ])("the toolbar's pin with visibility %s saves only the visibility, as %s", async (from, to) => {
    const view = await open({ toolbarVisibility: from });
    const readsAtOpen = (await calls(view, 'get_config')).length;
    await view.hostEvent('toolbar-action', { type: 'togglePin' });
    await expect
      .poll(async () => (await calls(view, 'save_general_field')).map((c) => c.args))
      .toEqual([{ key: 'toolbarVisibility', value: to }]);
    expect(await calls(view, 'get_config')).toHaveLength(readsAtOpen);
  });

  it('Q with a custom colour jumps to the first palette colour; a custom colour from the toolbar shows its own text', async () => {
    const view = await open();
    await view.hostEvent('toolbar-action', { type: 'selectColor', color: '#12ab9f' });
    await expect.poll(() => toastText(view)).toBe('#12ab9f');
    await view.page.keyboard.press('q');
    expect(await overlay(view, (ov) => ov.engine.currentColor)).toBe('#FF3B30');
    expect(await toastText(view)).toBe('Red');
    expect(await view.page.evaluate(() => getComputedStyle(document.querySelector('.overlay-toast-disc')!).backgroundColor)).toBe(
      'rgb(255, 59, 48)',
    );
    await view.page.keyboard.press('v');
    expect(await toastText(view)).toBe('Select');
    expect(await view.page.evaluate(() => document.querySelector('.overlay-toast-icon svg')?.getAttribute('width'))).toBe('18');
  });

  it('with the popup open and not pinned Ctrl+Z does nothing; pinned it undoes', async () => {
    const view = await open();
    await mouseDrag(view, [
      [100, 100],
      [300, 200],
    ]);
    await waitForActions(view, 1);
    await view.hostEvent('toolbar-panel-height', 300.2);
    await view.page.keyboard.press(' ');
    // Centred on the host's pointer (10, 10), near the monitor's corner: the host keeps it on the monitor.
    await expect
      .poll(async () => (await calls(view, 'set_toolbar_popup')).at(-1)?.args)
      .toEqual({ visible: true, x: -150, y: -140.5, height: 301 });
    await view.page.keyboard.press('Control+z');
    expect(await overlay(view, (ov) => ov.engine.actions.length)).toBe(1);

    await view.hostEvent('config-changed', configWith({ toolbarVisibility: 'always' }));
    expect((await calls(view, 'set_toolbar_visible')).at(-1)?.args).toEqual({ visible: true });
    await view.page.keyboard.press('Control+z');
    expect(await overlay(view, (ov) => ov.engine.actions.length)).toBe(0);
  });

  it('a click with the select tool closes the popup: Delete, Escape and Ctrl+Z work again', async () => {
    const view = await open();
    await mouseDrag(view, [
      [100, 100],
      [300, 100],
    ]);
    await mouseDrag(view, [
      [100, 300],
      [300, 300],
    ]);
    await waitForActions(view, 2);
    await view.page.keyboard.press('v');
    await openPopup(view);
    await view.page.mouse.click(200, 100);
    await expect.poll(() => overlay(view, (ov) => ov.popup.shown)).toBe(false);
    expect((await calls(view, 'set_toolbar_popup')).at(-1)?.args).toEqual({ visible: false, x: null, y: null });
    expect(await overlay(view, (ov) => ov.engine.selectedActions().length)).toBe(1);
    await view.page.keyboard.press('Delete');
    expect(await overlay(view, (ov) => ov.engine.actions.length)).toBe(1);
    await view.page.keyboard.press('Control+z');
    expect(await overlay(view, (ov) => ov.engine.actions.length)).toBe(2);
    await openPopup(view);
    await view.page.mouse.click(200, 300);
    await expect.poll(() => overlay(view, (ov) => ov.popup.shown)).toBe(false);
    await view.page.keyboard.press('Escape');
    expect(await overlay(view, (ov) => ov.engine.selectedActions().length)).toBe(0);
  });

  it.each<[string, string, (view: ViewUnderTest) => Promise<void>]>([
    ['a click with the text tool', 'text', (view) => view.page.mouse.click(400, 300)],
    ['a double-click that opens a text box', 'text', (view) => view.page.mouse.dblclick(400, 300)],
    ['a right-button press', 'pen', (view) => view.page.mouse.click(400, 300, { button: 'right' })],
    ['a click with the stamp tool', 'stamp', (view) => view.page.mouse.click(400, 300)],
  ])('%s closes the popup', async (_name, tool, press) => {
    const view = await open();
    await setTool(view, tool);
    await openPopup(view);
    await press(view);
    await expect.poll(() => overlay(view, (ov) => ov.popup.shown)).toBe(false);
    expect((await calls(view, 'set_toolbar_popup')).at(-1)?.args).toEqual({ visible: false, x: null, y: null });
  });

  it('Escape clears the selection, then leaves the whiteboard, then exits drawing', async () => {
    const view = await open();
    await view.page.keyboard.press('w');
    await expect.poll(() => overlay(view, (ov) => ov.modes.whiteboard)).toBe(true);
    await mouseDrag(view, [
      [100, 100],
      [300, 200],
    ]);
    await waitForActions(view, 1);
    await view.page.evaluate(() => {
      const e = window.__quilletOverlay!.engine;
      e.setSelection([...e.actions]);
    });
    await view.page.keyboard.press('Escape');
    expect(await overlay(view, (ov) => [ov.engine.selectedActions().length, ov.modes.whiteboard])).toEqual([0, true]);
    await view.page.keyboard.press('Escape');
    expect(await overlay(view, (ov) => ov.modes.whiteboard)).toBe(false);
    expect(await calls(view, 'exit_drawing')).toHaveLength(0);
    await view.page.keyboard.press('Escape');
    expect(await calls(view, 'exit_drawing')).toHaveLength(1);
  });

  it('X on the whiteboard does nothing', async () => {
    const view = await open();
    await view.page.keyboard.press('w');
    await expect.poll(() => overlay(view, (ov) => ov.modes.whiteboard)).toBe(true);
    await view.page.keyboard.press('x');
    expect(await calls(view, 'toggle_penetration_mode')).toHaveLength(0);
  });

  it('Ctrl+C right after a Ctrl+drag does not copy until Ctrl is pressed again', async () => {
    const view = await open();
    const k = view.page.keyboard;
    await k.down('Control');
    await mouseDrag(view, [
      [100, 100],
      [300, 200],
    ]);
    await k.press('c');
    await k.up('Control');
    expect(await calls(view, 'copy_screen')).toHaveLength(0);
    await k.down('Control');
    await k.press('c');
    await k.up('Control');
    await expect.poll(async () => (await calls(view, 'copy_screen')).length).toBe(1);
  });

  it('a screen copy hides the cursor, the toast and the open text box, which comes back with its text', async () => {
    const view = await open();
    await setTool(view, 'text');
    await view.page.mouse.dblclick(200, 200);
    await view.page.waitForFunction(() => document.activeElement?.classList.contains('text-box'));
    await view.page.keyboard.type('note');
    await view.page.evaluate(() => document.querySelector<HTMLElement>('.text-box')!.blur());
    await view.page.evaluate(() => window.__quilletOverlay!.toast.showMessage('hello'));
    await view.holdCommand('copy_screen');
    await view.page.evaluate(() => void window.__quilletOverlay!.actions.copyScreen('keyboard'));
    await view.waitForCall('copy_screen');
    const during = await view.page.evaluate(() => ({
      box: getComputedStyle(document.querySelector('.text-box')!).visibility,
      toast: document.querySelector('.overlay-toast.visible') !== null,
      sprite: window.__quilletOverlay!.cursor.view.value.sprite,
    }));
    expect(during).toEqual({ box: 'hidden', toast: false, sprite: null });
    await view.releaseCommand('copy_screen');
    await expect.poll(() => toastText(view)).toBe('Copied to clipboard');
    expect(
      await view.page.evaluate(() => [
        getComputedStyle(document.querySelector('.text-box')!).visibility,
        document.querySelector<HTMLTextAreaElement>('.text-box')!.value,
      ]),
    ).toEqual(['visible', 'note']);
  });

  it('a screen copy hides the toast at once: the screen it captures shows none of it', async () => {
    const view = await open();
    await view.page.keyboard.press('w');
    await view.page.keyboard.press('w');
    await expect.poll(() => toastText(view)).toBe('Exited whiteboard mode');
    await view.page.waitForFunction(() => getComputedStyle(document.querySelector('.overlay-toast')!).opacity === '1');
    // The toast's dark letters, on the page's white ground.
    const toastArea = { x: 200, y: 480, width: 400, height: 100 };
    const letters = async () => countInk(await shownPixels(view, toastArea), (r, g, b) => r + g + b < 300);
    expect(await letters()).toBeGreaterThan(20);
    // Time stands still for the page's transitions: whatever fades is caught mid-way.
    const cdp = await view.page.context().newCDPSession(view.page);
    await cdp.send('Animation.enable');
    await cdp.send('Animation.setPlaybackRate', { playbackRate: 0 });
    await view.holdCommand('copy_screen');
    await view.page.evaluate(() => void window.__quilletOverlay!.actions.copyScreen('keyboard'));
    await view.waitForCall('copy_screen');
    expect(await letters()).toBe(0);
    await cdp.send('Animation.setPlaybackRate', { playbackRate: 1 });
    await view.releaseCommand('copy_screen');
    await expect.poll(() => toastText(view)).toBe('Copied to clipboard');
    await cdp.detach();
  });

  it('W then Ctrl+C copies the board: a white picture with the drawing on it', async () => {
    const view = await open();
    await view.page.keyboard.press('w');
    await expect.poll(() => overlay(view, (ov) => ov.modes.whiteboard)).toBe(true);
    expect(await view.page.evaluate(() => getComputedStyle(document.querySelector('.drawing-overlay')!).backgroundColor)).toBe(
      'rgb(255, 255, 255)',
    );
    await mouseDrag(view, [
      [100, 100],
      [300, 100],
    ]);
    await waitForActions(view, 1);
    await view.page.keyboard.press('Control+c');
    await view.waitForCall('copy_whiteboard');
    const dataUrl = (await calls(view, 'copy_whiteboard'))[0].args.dataUrl as string;
    const pixels = await view.page.evaluate(async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d')!;
      ctx.drawImage(img, 0, 0);
      const s = img.width / window.innerWidth;
      const at = (x: number, y: number) => Array.from(ctx.getImageData(Math.floor(x * s), Math.floor(y * s), 1, 1).data);
      return { blank: at(50, 400), ink: at(200, 100) };
    }, dataUrl);
    expect(pixels.blank).toEqual([255, 255, 255, 255]);
    expect(pixels.ink.slice(0, 3)).not.toEqual([255, 255, 255]);
  });

  it('choosing the eraser on the toolbar in click-through leaves click-through first, then selects it', async () => {
    const view = await open();
    await view.hostEvent('overlay-mode-changed', 'penetration');
    await view.holdCommand('exit_penetration_mode');
    await view.hostEvent('toolbar-action', { type: 'selectTool', tool: 'eraser' });
    await view.waitForCall('exit_penetration_mode');
    expect(await overlay(view, (ov) => ov.engine.currentTool)).toBe('pen');
    await view.releaseCommand('exit_penetration_mode');
    await expect.poll(() => overlay(view, (ov) => ov.engine.currentTool)).toBe('eraser');
    const syncs = (await view.emitted()).filter((e) => e.event === 'overlay-state-sync');
    expect(syncs.at(-1)?.payload).toMatchObject({ currentTool: 'eraser' });
  });
});

describe('state sent to the toolbar', () => {
  it.each<[string, (view: ViewUnderTest) => Promise<void>]>([
    ['a toolbar action', (view) => view.hostEvent('toolbar-action', { type: 'undo' })],
    ['an ignored toolbar action', (view) => view.hostEvent('toolbar-action', { type: 'selectTool', tool: 'brush' })],
    ['a host clear', (view) => view.hostEvent('clear-drawing', true)],
    ['a mode change', (view) => view.hostEvent('overlay-mode-changed', 'penetration')],
    ['a toolbar request', (view) => view.hostEvent('overlay-state-request', null)],
    ['a colour key', async (view) => view.page.keyboard.press('e')],
  ])('%s sends the whole state', async (_, act) => {
    const view = await open();
    const count = async () => (await view.emitted()).filter((e) => e.event === 'overlay-state-sync').length;
    const before = await count();
    await act(view);
    await expect.poll(count).toBeGreaterThan(before);
    const last = (await view.emitted()).filter((e) => e.event === 'overlay-state-sync').at(-1)!.payload as Record<string, unknown>;
    expect(Object.keys(last).sort()).toEqual([
      'canClear',
      'canRedo',
      'canUndo',
      'currentColor',
      'currentTool',
      'lineWidth',
      'penetrationMode',
      'textOutline',
      'whiteboardMode',
    ]);
  });

  it('nothing is sent while the overlay is hidden', async () => {
    const view = await open();
    await view.hostEvent('overlay-mode-changed', 'hidden');
    const count = async () => (await view.emitted()).filter((e) => e.event === 'overlay-state-sync').length;
    const before = await count();
    await view.hostEvent('overlay-state-request', null);
    await view.hostEvent('clear-drawing', true);
    expect(await count()).toBe(before);
  });
});

describe('faults the keys and the toolbar reach', () => {
  it('a right-button erase ends when the left button is pressed and released during it', async () => {
    const view = await open();
    await mouseDrag(view, [
      [100, 300],
      [500, 300],
    ]);
    await waitForActions(view, 1);
    const m = view.page.mouse;
    await m.move(200, 250);
    await m.down({ button: 'right' });
    await m.move(200, 350, { steps: 5 });
    await m.down({ button: 'left' });
    await m.up({ button: 'right' });
    await m.up({ button: 'left' });
    await expect.poll(() => overlay(view, (ov) => [ov.engine.isDrawing, ov.engine.currentTool])).toEqual([false, 'pen']);
    // Hovering afterwards erases nothing.
    const before = await overlay(view, (ov) => ov.engine.historyVersion);
    await m.move(400, 250);
    await m.move(400, 350, { steps: 5 });
    expect(await overlay(view, (ov) => ov.engine.historyVersion)).toBe(before);
  });

  it('undo and redo during an object-eraser gesture end the gesture first: no action twice in the scene, each found by hit testing', async () => {
    const view = await open({ eraserMode: 'object' });
    await mouseDrag(view, [
      [100, 100],
      [500, 100],
    ]);
    await waitForActions(view, 1);
    const m = view.page.mouse;
    await m.move(200, 50);
    await m.down({ button: 'right' });
    await m.move(200, 150, { steps: 5 });
    await view.page.keyboard.press('Control+z');
    await view.page.keyboard.press('Control+y');
    // Across the line again, still holding the button.
    await m.move(300, 150);
    await m.move(300, 50, { steps: 5 });
    await m.up({ button: 'right' });
    await view.page.keyboard.press('Control+z');
    const scene = await view.page.evaluate(() => {
      const e = window.__quilletOverlay!.engine;
      return {
        count: e.actions.length,
        unique: new Set(e.actions).size,
        found: e.actions.every((a) => {
          const p = a.points[Math.floor(a.points.length / 2)];
          return e.findActionAt(p.x, p.y)?.action === a;
        }),
      };
    });
    expect(scene.unique).toBe(scene.count);
    expect(scene.found).toBe(true);
  });
});
