import { describe, expect, it } from 'vitest';
import { useChromium } from './harness';
import { historyPixel, mouseDrag, nextFrame, openOverlay, previewPixel, setTool, waitForActions } from './overlay-helpers';

useChromium();

describe('overlay live ink', () => {
  it('arms the host trace for the pen, disarms it for other tools, keeps the next entry’s pen while hidden, and lets traces go after a stroke', async () => {
    const view = await openOverlay();
    const styles = async () => (await view.calls()).filter((c) => c.command === 'set_live_ink').map((c) => c.args);
    expect((await styles()).at(-1)).toMatchObject({
      color: '#FF0000',
      width: 3,
      inputStreamline: 0.35,
      strokeStreamline: 0.1,
      minDistSq: 4,
      smoothing: 0.45,
    });

    await mouseDrag(view, [
      [100, 100],
      [300, 200],
    ]);
    await waitForActions(view, 1);
    await view.waitForCall('clear_live_ink');

    await setTool(view, 'highlighter');
    expect((await styles()).at(-1)).toMatchObject({ color: '#FF0000', width: 21, opacity: 0.35 });
    await setTool(view, 'pen');
    await view.page.evaluate(() => {
      window.__quilletOverlay!.engine.currentColor = '#007AFF';
      window.__quilletOverlay!.engine.setLineWidth(8);
    });
    await setTool(view, 'rect');
    expect((await styles()).at(-1)).toEqual({});
    // Hidden, the host keeps the next entry's pen, so that it traces the first press after the hotkey.
    await view.hostEvent('overlay-mode-changed', 'hidden');
    const sent = await styles();
    expect(sent.at(-1)).toMatchObject({ color: '#007AFF', width: 8 });
    // Unchanged state sends nothing more.
    const count = sent.length;
    await view.hostEvent('overlay-mode-changed', 'hidden');
    expect((await styles()).length).toBe(count);
  });

  it.each([
    ['armed: the view only records the stroke and hides its cursor', {}, 0, false],
    ['the host refused: the view draws the stroke live itself', { set_live_ink: 'no window' }, 255, true],
  ] as const)('%s', async (_name, failures, liveAlpha, spriteDuring) => {
    const view = await openOverlay({ failures });
    await view.waitForCall('set_live_ink');
    await nextFrame(view);
    const m = view.page.mouse;
    await m.move(100, 300);
    await m.down();
    await m.move(400, 300, { steps: 10 });
    await nextFrame(view);
    await nextFrame(view);
    expect((await previewPixel(view, 250, 300))[3]).toBe(liveAlpha);
    const spriteShown = () => view.page.evaluate(() => getComputedStyle(document.querySelector('.cursor-sprite')!).display !== 'none');
    expect(await spriteShown()).toBe(spriteDuring);
    await m.up();
    await waitForActions(view, 1);
    expect((await historyPixel(view, 250, 300))[3]).toBeGreaterThan(200);
    expect(await spriteShown()).toBe(true);
  });

  it.each([
    ['pen: the host’s opaque trace goes once the committed ink has been on screen', 'pen', 0],
    ['highlighter: the host’s translucent trace is let go before the frame that shows the committed ink', 'highlighter', 1],
  ] as const)('%s', async (_name, tool, clearsBeforeFrame) => {
    const view = await openOverlay();
    await setTool(view, tool);
    await view.waitForCall('set_live_ink');
    // Counted at the first frame after the release, before anything the view asks for in that frame runs.
    await view.page.evaluate(() =>
      window.addEventListener(
        'pointerup',
        () =>
          requestAnimationFrame(() => {
            const w = window as unknown as { __clears: number; __fakeHostCalls: { command: string }[] };
            w.__clears = w.__fakeHostCalls.filter((c) => c.command === 'clear_live_ink').length;
          }),
        { capture: true, once: true },
      ),
    );
    await mouseDrag(view, [
      [100, 100],
      [300, 200],
    ]);
    await waitForActions(view, 1);
    await view.waitForCall('clear_live_ink');
    expect(await view.page.evaluate(() => (window as unknown as { __clears: number }).__clears)).toBe(clearsBeforeFrame);
  });
});

describe('overlay cursor drawn by the host', () => {
  it('hands the host the look of the next entry while hidden, and the current look while drawing', async () => {
    const view = await openOverlay({ enterDrawing: false, answers: { set_live_cursor: null } });
    const pictures = async () => (await view.calls()).filter((c) => c.command === 'set_live_cursor').map((c) => c.args);
    await view.waitForCall('set_live_cursor');
    const first = (await pictures())[0] as { dataUrl: string; hotX: number; hotY: number; scale: number };
    // The pencil (32 px, hotspot 12, 26) with room for its shadows.
    expect([first.hotX, first.hotY, first.scale]).toEqual([22, 36, 1]);
    const size = await view.page.evaluate(async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    }, first.dataUrl);
    expect(size).toEqual([52, 52]);

    await view.hostEvent('overlay-mode-changed', 'drawing');
    await setTool(view, 'highlighter');
    await view.page.waitForFunction(() => document.querySelector<HTMLElement>('.drawing-overlay')!.style.cursor === 'none');
    await expect.poll(async () => (await pictures()).length).toBe(2);
    expect(await view.page.evaluate(() => getComputedStyle(document.querySelector('.cursor-sprite')!).display)).toBe('none');
    await setTool(view, 'select');
    await expect.poll(async () => (await pictures()).at(-1)).toEqual({});
  });

  it.each<[string, () => void]>([
    ['the view is torn down', () => window.__quilletOverlay!.stop()],
    ['the page goes (a reload)', () => window.dispatchEvent(new PageTransitionEvent('pagehide'))],
  ])('takes the cursor and the live ink back from the host when %s', async (_name, leave) => {
    const view = await openOverlay({ answers: { set_live_cursor: null } });
    const last = async (command: string) => (await view.calls()).filter((c) => c.command === command).at(-1)?.args;
    await expect.poll(() => last('set_live_cursor')).toHaveProperty('dataUrl');
    await expect.poll(() => last('set_live_ink')).toHaveProperty('color');
    await view.page.evaluate(leave);
    await expect.poll(() => last('set_live_cursor')).toEqual({});
    await expect.poll(() => last('set_live_ink')).toEqual({});
  });

  it('keeps drawing its own cursor when the host refuses it', async () => {
    const view = await openOverlay({ failures: { set_live_cursor: 'no window' } });
    await view.waitForCall('set_live_cursor');
    await view.page.waitForTimeout(100);
    expect(await view.page.evaluate(() => getComputedStyle(document.querySelector('.cursor-sprite')!).display)).toBe('block');
  });
});
