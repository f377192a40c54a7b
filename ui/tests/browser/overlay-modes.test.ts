import { describe, expect, it } from 'vitest';
import { useChromium, type ViewUnderTest } from './harness';
import { configWith, historyDigest, mouseDrag, nextFrame, openOverlay, waitForActions } from './overlay-helpers';

useChromium();

const engineState = (view: ViewUnderTest) =>
  view.page.evaluate(() => {
    const e = window.__quilletOverlay!.engine;
    return { actions: e.actions.length, canUndo: e.canUndo(), canRedo: e.canRedo(), tool: e.currentTool };
  });

const journalMessages = async (view: ViewUnderTest) =>
  (await view.calls())
    .filter((c) => c.command === 'append_diagnostic_event')
    .map((c) => {
      const e = c.args.event as { message: string; detail?: unknown };
      return [e.message, e.detail];
    });

describe('overlay modes and host clear', () => {
  it.each([
    [false, 0, true],
    [true, 1, false],
  ])('leaving drawing with preserveDrawings %s keeps %i actions (hard reset logged: %s)', async (preserve, kept, resetLogged) => {
    const view = await openOverlay({ answers: { get_config: configWith({ preserveDrawings: preserve }) } });
    await mouseDrag(view, [
      [100, 100],
      [300, 200],
    ]);
    await waitForActions(view, 1);
    await view.hostEvent('overlay-mode-changed', 'hidden');
    expect((await engineState(view)).actions).toBe(kept);
    const messages = await journalMessages(view);
    expect(messages).toContainEqual(['overlay mode changed', { from: 'drawing', to: 'hidden' }]);
    expect(messages.some(([m, d]) => m === 'canvas hard reset' && (d as { reason: string }).reason === 'exit-drawing')).toBe(resetLogged);
    // A hidden window gets no input; the first press after the next drawing hotkey may beat its announcement.
    expect(await view.page.evaluate(() => getComputedStyle(document.querySelector('.drawing-overlay')!).pointerEvents)).toBe('auto');
    await view.hostEvent('overlay-mode-changed', 'penetration');
    expect(await view.page.evaluate(() => getComputedStyle(document.querySelector('.drawing-overlay')!).pointerEvents)).toBe('none');
  });

  it('host clear with true is undoable; with false it is a hard reset', async () => {
    const view = await openOverlay();
    await mouseDrag(view, [
      [100, 100],
      [300, 200],
    ]);
    await waitForActions(view, 1);
    const drawn = await historyDigest(view);
    await view.hostEvent('clear-drawing', true);
    expect(await engineState(view)).toMatchObject({ actions: 0, canUndo: true });
    await view.page.evaluate(() => window.__quilletOverlay!.engine.undo());
    expect(await historyDigest(view)).toBe(drawn);
    await view.hostEvent('clear-drawing', false);
    expect(await engineState(view)).toMatchObject({ actions: 0, canUndo: false, canRedo: false });
    const messages = (await journalMessages(view)).map(([m]) => m);
    expect(messages).toContain('canvas cleared');
    expect(messages).toContain('canvas hard reset');
  });

  it('a host clear during a stroke commits it first, then clears undoably', async () => {
    const view = await openOverlay();
    await view.page.mouse.move(100, 100);
    await view.page.mouse.down();
    await view.page.mouse.move(250, 150, { steps: 5 });
    await view.page.waitForFunction(() => window.__quilletOverlay!.engine.isDrawing);
    await view.hostEvent('clear-drawing', true);
    await view.page.mouse.up();
    expect(await engineState(view)).toMatchObject({ actions: 0, canUndo: true });
    await view.page.evaluate(() => window.__quilletOverlay!.engine.undo());
    expect((await engineState(view)).actions).toBe(1);
  });

  it('entering drawing from hidden selects the pen and shows the pencil sprite at the host pointer position', async () => {
    const view = await openOverlay({ enterDrawing: false });
    await view.page.evaluate(() => {
      window.__quilletOverlay!.engine.currentTool = 'rect';
    });
    await view.hostEvent('overlay-mode-changed', 'drawing');
    await view.page.waitForFunction(() => getComputedStyle(document.querySelector('.cursor-sprite')!).display === 'block');
    const state = await view.page.evaluate(() => ({
      tool: window.__quilletOverlay!.engine.currentTool,
      transform: (document.querySelector('.cursor-sprite') as HTMLElement).style.transform,
      cursor: (document.querySelector('.drawing-overlay') as HTMLElement).style.cursor,
    }));
    // Host position (10, 10) minus the pencil's hotspot (12, 26).
    expect(state).toEqual({ tool: 'pen', transform: 'translate3d(-2px, -16px, 0px)', cursor: 'none' });
    expect(await view.emitted()).toContainEqual({ event: 'overlay-pointer-screen', payload: { x: 10, y: 10 } });
  });

  describe('re-entering drawing with a pointer position already known', () => {
    const spriteAt = (view: ViewUnderTest) =>
      view.page.evaluate(() => {
        const el = document.querySelector('.cursor-sprite') as HTMLElement;
        return { shown: getComputedStyle(el).display === 'block', transform: el.style.transform };
      });

    /** Draws, leaves with the pointer at (300, 200), and re-enters with the host's answer held back. */
    async function reenterWithAnswerHeld(): Promise<{ view: ViewUnderTest; shownAtEntry: boolean; readyAtEntry: boolean }> {
      const view = await openOverlay();
      await view.page.mouse.move(300, 200);
      await view.hostEvent('overlay-mode-changed', 'hidden');
      await view.holdCommand('get_overlay_pointer_position');
      await view.page.evaluate(() => {
        (window as unknown as { __fakeHostAnswers: Record<string, unknown> }).__fakeHostAnswers.get_overlay_pointer_position = {
          x: 400,
          y: 300,
          screenX: 1400,
          screenY: 300,
        };
      });
      // Entry and the checks in one task: nothing else has run in between.
      const atEntry = await view.page.evaluate(() => {
        const deliver = (window as unknown as { __fakeHostDeliver: (e: string, p: unknown) => void }).__fakeHostDeliver;
        deliver('overlay-mode-changed', 'drawing');
        const ov = window.__quilletOverlay!;
        return { shownAtEntry: ov.cursor.view.value.sprite !== null, readyAtEntry: ov.layout.ready };
      });
      return { view, ...atEntry };
    }

    it('shows the sprite at once at the last position, without waiting for the layout or the host, and moves it to the answer', async () => {
      const { view, shownAtEntry, readyAtEntry } = await reenterWithAnswerHeld();
      expect({ shownAtEntry, readyAtEntry }).toEqual({ shownAtEntry: true, readyAtEntry: false });
      // (300, 200) minus the pencil's hotspot (12, 26).
      await expect.poll(() => spriteAt(view)).toEqual({ shown: true, transform: 'translate3d(288px, 174px, 0px)' });
      const emittedBefore = (await view.emitted()).filter((e) => e.event === 'overlay-pointer-screen').length;
      await view.releaseCommand('get_overlay_pointer_position');
      await expect.poll(() => spriteAt(view)).toEqual({ shown: true, transform: 'translate3d(388px, 274px, 0px)' });
      const screens = (await view.emitted()).filter((e) => e.event === 'overlay-pointer-screen');
      expect(screens.length).toBe(emittedBefore + 1);
      expect(screens.at(-1)!.payload).toEqual({ x: 1400, y: 300 });
    });

    it('a pointer move before the answer wins over it', async () => {
      const { view } = await reenterWithAnswerHeld();
      await view.page.mouse.move(500, 450);
      await view.releaseCommand('get_overlay_pointer_position');
      await expect.poll(() => view.emitted().then((e) => e.filter((x) => x.event === 'overlay-pointer-screen').length)).toBeGreaterThan(1);
      await nextFrame(view);
      expect(await spriteAt(view)).toEqual({ shown: true, transform: 'translate3d(488px, 424px, 0px)' });
    });
  });

  it("the host's geometry refresh passes during entry do not keep the layout from settling", async () => {
    const view = await openOverlay({ enterDrawing: false });
    const readyWhilePulsing = await view.page.evaluate(async () => {
      const deliver = (window as unknown as { __fakeHostDeliver: (e: string, p: unknown) => void }).__fakeHostDeliver;
      deliver('overlay-mode-changed', 'drawing');
      for (let i = 0; i < 40; i++) {
        await new Promise((r) => requestAnimationFrame(r));
        if (window.__quilletOverlay!.layout.ready) return true;
        deliver('overlay-geometry-changed', null);
      }
      return false;
    });
    expect(readyWhilePulsing).toBe(true);
  });

  it('the sprite hides while the pointer is over the toolbar panel and in click-through mode', async () => {
    const view = await openOverlay();
    const spriteDisplay = () => view.page.evaluate(() => getComputedStyle(document.querySelector('.cursor-sprite')!).display);
    expect(await spriteDisplay()).toBe('block');
    await view.hostEvent('toolbar-panel-hover', true);
    expect(await spriteDisplay()).toBe('none');
    await view.hostEvent('toolbar-dragging', true);
    await view.hostEvent('toolbar-panel-hover', false);
    expect(await spriteDisplay()).toBe('none');
    await view.hostEvent('toolbar-window-closed', null);
    expect(await spriteDisplay()).toBe('block');
    await view.hostEvent('overlay-mode-changed', 'penetration');
    expect(await spriteDisplay()).toBe('none');
    expect(await view.page.evaluate(() => (document.querySelector('.drawing-overlay') as HTMLElement).style.cursor)).toBe('default');
  });

  it.each([
    ['pen', 'dot', 'crosshair', 'dot'],
    ['rect', 'pen', 'crosshair', 'crosshair'],
    ['rect', 'pen', 'dot', 'dot'],
    ['highlighter', 'pen', 'crosshair', 'marker'],
  ])('tool %s with pen style %s and crosshair style %s shows the %s sprite', async (tool, pen, crosshair, kind) => {
    const view = await openOverlay({ answers: { get_config: configWith({ penCursorStyle: pen, crosshairCursorStyle: crosshair }) } });
    await view.page.evaluate((t) => {
      window.__quilletOverlay!.engine.currentTool = t as 'pen';
    }, tool);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.cursor.view.value.sprite?.kind)).toBe(kind);
  });
});

describe('overlay widths and configuration', () => {
  it('Ctrl + wheel steps the width, shows a toast and saves once after the wheel stops', async () => {
    const view = await openOverlay();
    await view.page.mouse.move(300, 300);
    await view.page.keyboard.down('Control');
    await view.page.mouse.wheel(0, -100);
    await view.page.mouse.wheel(0, -100);
    await view.page.keyboard.up('Control');
    await expect.poll(() => view.page.evaluate(() => window.__quilletOverlay!.engine.lineWidth)).toBe(8);
    expect(await view.page.textContent('.overlay-toast')).toBe('XL');
    expect(await view.page.evaluate(() => document.querySelector('.overlay-toast')!.classList.contains('visible'))).toBe(true);
    const save = await view.waitForCall('save_line_widths');
    expect(save.args).toEqual({ lineWidths: { stroke: 8, highlighter: 3, eraser: 3, text: 3 } });
    await view.page.waitForTimeout(400);
    expect((await view.calls()).filter((c) => c.command === 'save_line_widths')).toHaveLength(1);
  });

  it("the host's notice of a missing compositor is a message toast that outlasts a confirmation", async () => {
    // The host sends it just before it announces drawing mode.
    const view = await openOverlay({ enterDrawing: false });
    await view.hostEvent('compositor-missing', null);
    await view.hostEvent('overlay-mode-changed', 'drawing');
    const visible = () => view.page.evaluate(() => document.querySelector('.overlay-toast')!.classList.contains('visible'));
    await expect.poll(visible).toBe(true);
    expect(await view.page.textContent('.overlay-toast')).toBe(
      'No compositing manager: you are drawing over a still picture of the screen',
    );
    expect(await view.page.locator('.overlay-toast-bar').count()).toBe(0);
    await view.page.waitForTimeout(2000);
    expect(await visible()).toBe(true);
  });

  it('a wheel without Ctrl changes nothing', async () => {
    const view = await openOverlay();
    await view.page.mouse.move(300, 300);
    await view.page.mouse.wheel(0, -100);
    await view.page.waitForTimeout(350);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.lineWidth)).toBe(3);
    expect((await view.calls()).some((c) => c.command === 'save_line_widths')).toBe(false);
  });

  it('reads widths, smoothing and snap step at start; later changes apply except the widths', async () => {
    const view = await openOverlay({
      answers: {
        get_config: configWith({ lineWidths: { stroke: 4, highlighter: 5, eraser: 100 }, strokeSmoothing: 'wild', angleSnapStep: 0 }),
      },
    });
    const read = () =>
      view.page.evaluate(() => {
        const e = window.__quilletOverlay!.engine;
        return { widths: e.lineWidths, smoothing: e.smoothing, snap: e.angleSnapStep };
      });
    expect(await read()).toEqual({ widths: { stroke: 3, highlighter: 5, eraser: 3, text: 3 }, smoothing: 'standard', snap: 15 });
    await view.hostEvent('config-changed', configWith({ lineWidths: { stroke: 8 }, strokeSmoothing: 'strong', angleSnapStep: 22.5 }));
    expect(await read()).toEqual({ widths: { stroke: 3, highlighter: 5, eraser: 3, text: 3 }, smoothing: 'strong', snap: 22.5 });
  });

  it('starts with the defaults when the configuration cannot be read', async () => {
    const view = await openOverlay({ failures: { get_config: 'no config' } });
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.lineWidths.stroke)).toBe(3);
    await mouseDrag(view, [
      [100, 100],
      [200, 200],
    ]);
    await waitForActions(view, 1);
  });
});
