import { describe, expect, it } from 'vitest';
import { useChromium, type ViewUnderTest } from './harness';
import {
  configWith,
  historyDigest,
  historyPixel,
  layerInk,
  mouseDrag,
  nextFrame,
  openOverlay,
  previewPixel,
  setTool,
  waitForActions,
} from './overlay-helpers';

useChromium();

const engineCall = (view: ViewUnderTest, op: 'undo' | 'redo') => view.page.evaluate((o) => window.__quilletOverlay!.engine[o](), op);

/** Remembers the scene's actions in the page, so later scenes can be given as their positions in it. */
const rememberScene = (view: ViewUnderTest) =>
  view.page.evaluate(() => {
    (window as unknown as { __remembered: unknown[] }).__remembered = [...window.__quilletOverlay!.engine.actions];
  });

/** The scene (or the selection) as positions in the remembered scene. */
const asRemembered = (view: ViewUnderTest, what: 'actions' | 'selection') =>
  view.page.evaluate((w) => {
    const e = window.__quilletOverlay!.engine;
    const list = w === 'actions' ? e.actions : e.selectedActions();
    return list.map((a) => (window as unknown as { __remembered: unknown[] }).__remembered.indexOf(a));
  }, what);

const alpha = async (view: ViewUnderTest, x: number, y: number) => (await historyPixel(view, x, y))[3];

/** Journal messages sent to the host, with their details. */
const journal = async (view: ViewUnderTest) =>
  (await view.calls())
    .filter((c) => c.command === 'append_diagnostic_event')
    .map((c) => c.args.event as { message: string; detail?: Record<string, unknown> });

/** Waits until the journal has recorded n stroke ends. */
async function waitForStrokeEnds(view: ViewUnderTest, n: number): Promise<void> {
  await expect.poll(async () => (await journal(view)).filter((e) => e.message === 'stroke end').length, { timeout: 5000 }).toBe(n);
}

async function lines(view: ViewUnderTest, ys: number[], x1 = 100, x2 = 300): Promise<void> {
  await setTool(view, 'line');
  for (const [i, y] of ys.entries()) {
    await mouseDrag(view, [
      [x1, y],
      [x2, y],
    ]);
    await waitForActions(view, i + 1);
  }
}

describe('eraser', () => {
  it('stroke mode: gaps in two strokes, a new stroke over a gap intact, the gap moves with its stroke, one undo restores all cuts', async () => {
    const view = await openOverlay();
    await mouseDrag(view, [
      [100, 200],
      [500, 200],
    ]);
    await waitForActions(view, 1);
    await mouseDrag(view, [
      [100, 240],
      [500, 240],
    ]);
    await waitForActions(view, 2);
    const intact = await historyDigest(view);

    await setTool(view, 'eraser');
    await mouseDrag(view, [
      [300, 150],
      [300, 290],
    ]);
    await view.page.waitForFunction(() => window.__quilletOverlay!.engine.actions.every((a) => a.attachedErasers?.length === 1));
    expect([await alpha(view, 300, 200), await alpha(view, 300, 240)]).toEqual([0, 0]);
    expect(await alpha(view, 200, 200)).toBeGreaterThan(200);

    await setTool(view, 'pen');
    await mouseDrag(view, [
      [250, 200],
      [350, 200],
    ]);
    await waitForActions(view, 3);
    expect(await alpha(view, 300, 200)).toBeGreaterThan(200);
    await engineCall(view, 'undo');

    await setTool(view, 'select');
    await mouseDrag(view, [
      [150, 200],
      [150, 350],
    ]);
    await view.page.waitForFunction(() => window.__quilletOverlay!.engine.actions.at(-1)!.points[0].y > 300);
    expect(await alpha(view, 300, 350)).toBe(0);
    expect(await alpha(view, 200, 350)).toBeGreaterThan(200);
    expect(await alpha(view, 300, 240)).toBe(0);
    expect(await alpha(view, 200, 200)).toBe(0);

    await engineCall(view, 'undo');
    expect([await alpha(view, 200, 200), await alpha(view, 300, 200)]).toEqual([255, 0]);
    await engineCall(view, 'undo');
    expect(await historyDigest(view)).toBe(intact);
  });

  it.each(['stroke', 'object'] as const)(
    '%s mode redraws only where it erased, leaving exactly the pixels of a full redraw',
    async (mode) => {
      const view = await openOverlay();
      await view.page.evaluate((m) => {
        const e = window.__quilletOverlay!.engine;
        e.setEraserMode(m);
        // Crossing strokes, among them a full-pressure highlighter whose ink reaches past its padded bounds.
        for (let i = 0; i < 12; i++) {
          e.currentTool = i % 3 ? 'pen' : 'highlighter';
          e.setLineWidth(8);
          e.startDraw({ x: 40 + i * 50, y: 40, pressure: 1 }, 'pen');
          e.drawBatch(Array.from({ length: 30 }, (_, k) => ({ x: 40 + i * 50 + Math.sin(k / 3) * 60, y: 40 + k * 17, pressure: 1 })));
          e.endDraw();
        }
        e.currentTool = 'eraser';
      }, mode);
      await mouseDrag(
        view,
        [
          [60, 200],
          [420, 260],
          [700, 230],
        ],
        12,
      );
      await waitForStrokeEnds(view, 1);
      const partial = await historyDigest(view);
      await view.page.evaluate(() => window.__quilletOverlay!.engine.redrawAll());
      expect(await historyDigest(view)).toBe(partial);
    },
  );

  it.each([1, 1.5])(
    'at ratio %s, erasers over many strokes, some reaching past the window, leave exactly the pixels of a full redraw',
    async (dpr) => {
      const view = await openOverlay({ deviceScaleFactor: dpr });
      await view.page.evaluate(() => {
        const e = window.__quilletOverlay!.engine;
        let seed = 3;
        const r = () => (seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 2 ** 32;
        // Enough cut strokes to fill the scratch buffer several times, pen and full-pressure highlighter, some off the edges.
        for (let i = 0; i < 400; i++) {
          e.currentTool = i % 4 ? 'pen' : 'highlighter';
          e.setLineWidth([1, 3, 8][i % 3]);
          const x = -60 + r() * 900;
          const y = -60 + r() * 700;
          e.startDraw({ x, y, pressure: r() }, 'pen');
          e.drawBatch(Array.from({ length: 14 }, (_, k) => ({ x: x + k * 5, y: y + Math.sin(k / 2 + i) * 25, pressure: 0.2 + r() * 0.8 })));
          e.endDraw();
        }
        // More erasers than masks kept, each committed (and redrawn where it cut) on its own.
        e.currentTool = 'eraser';
        for (let k = 0; k < 6; k++) {
          e.setLineWidth([1, 3, 5][k % 3]);
          const y0 = 40 + k * 95;
          e.startDraw({ x: -30, y: y0 });
          e.drawBatch(Array.from({ length: 90 }, (_, j) => ({ x: -30 + j * 10, y: y0 + Math.sin(j / 7 + k) * 60 })));
          e.endDraw();
          e.flush();
        }
      });
      const partial = await historyDigest(view);
      await view.page.evaluate(() => window.__quilletOverlay!.engine.redrawAll());
      expect(await historyDigest(view)).toBe(partial);
    },
  );

  it('a text of 10,000 lines cut by the eraser keeps showing its other lines', async () => {
    const view = await openOverlay();
    const inked = await view.page.evaluate(() => {
      const e = window.__quilletOverlay!.engine;
      e.addTextAction(Array.from({ length: 10_000 }, () => 'line of text').join('\n'), { x: 100, y: 100 }, 24, '#000000', undefined);
      e.currentTool = 'eraser';
      e.startDraw({ x: 100, y: 90 });
      e.drawBatch([{ x: 200, y: 110 }]);
      e.endDraw();
      return window.__countInk(
        document.querySelector<HTMLCanvasElement>('.overlay-history')!.getContext('2d')!.getImageData(100, 150, 120, 300).data,
      );
    });
    expect(inked).toBeGreaterThan(1000);
  });

  it('object mode: a sweep over three stacked shapes removes them topmost first; one undo restores all three in place', async () => {
    const view = await openOverlay();
    await lines(view, [300, 300, 300], 100, 500);
    await rememberScene(view);
    const before = await historyDigest(view);
    await view.page.evaluate(() => window.__quilletOverlay!.engine.setEraserMode('object'));
    await setTool(view, 'eraser');
    const m = view.page.mouse;
    await m.move(300, 250);
    await m.down();
    const stacks: number[][] = [];
    for (let y = 255; y <= 310; y += 5) {
      await m.move(300, y);
      stacks.push(await asRemembered(view, 'actions'));
    }
    await m.up();
    const distinct = stacks.filter((s, i) => i === 0 || s.join() !== stacks[i - 1].join());
    expect(distinct).toEqual([[0, 1, 2], [0, 1], [0], []]);
    await engineCall(view, 'undo');
    expect(await asRemembered(view, 'actions')).toEqual([0, 1, 2]);
    expect(await historyDigest(view)).toBe(before);
  });

  it('the right button erases with the pen tool and returns to it; with select it keeps the selection', async () => {
    const view = await openOverlay();
    await mouseDrag(view, [
      [100, 200],
      [500, 200],
    ]);
    await waitForActions(view, 1);
    const m = view.page.mouse;
    await m.move(300, 150);
    await m.down({ button: 'right' });
    await m.move(300, 250, { steps: 10 });
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.currentTool)).toBe('eraser');
    await m.up({ button: 'right' });
    await view.page.waitForFunction(() => window.__quilletOverlay!.engine.currentTool === 'pen');
    expect(await alpha(view, 300, 200)).toBe(0);
    expect(await alpha(view, 200, 200)).toBeGreaterThan(200);
    const log = await journal(view);
    expect(log.find((e) => e.message === 'rmb erase start')?.detail).toEqual({ toolBefore: 'pen' });
    expect(log.find((e) => e.detail?.reason === 'rmb-erase')).toMatchObject({
      message: 'stroke end',
      detail: { pointerType: 'mouse', button: 2 },
    });

    await setTool(view, 'select');
    await view.page.evaluate(() => {
      const e = window.__quilletOverlay!.engine;
      e.setSelection([...e.actions]);
    });
    await m.move(450, 150);
    await m.down({ button: 'right' });
    await m.move(450, 250, { steps: 10 });
    await m.up({ button: 'right' });
    await view.page.waitForFunction(() => window.__quilletOverlay!.engine.currentTool === 'select');
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.selectedActions().length)).toBe(1);
    expect(await alpha(view, 450, 200)).toBe(0);
  });
});

describe('selection and dragging', () => {
  it('marquee, Shift-click and Shift-marquee build the selection; a 4 px marquee empties it; outlines are drawn', async () => {
    const view = await openOverlay();
    await lines(view, [100, 200, 300]);
    await rememberScene(view);
    await setTool(view, 'select');
    await mouseDrag(view, [
      [50, 50],
      [350, 250],
    ]);
    expect(await asRemembered(view, 'selection')).toEqual([0, 1]);
    await nextFrame(view);
    const [r, g, b, a] = await previewPixel(view, 82, 180);
    expect(a).toBeGreaterThan(100);
    expect([r, Math.abs(g - 122) <= 2, b]).toEqual([0, true, 255]);

    const k = view.page.keyboard;
    await k.down('Shift');
    await view.page.mouse.click(200, 300);
    await view.page.mouse.click(200, 100);
    expect(await asRemembered(view, 'selection')).toEqual([1, 2]);
    await mouseDrag(view, [
      [50, 50],
      [350, 150],
    ]);
    expect(await asRemembered(view, 'selection')).toEqual([1, 2, 0]);
    await k.up('Shift');
    await mouseDrag(
      view,
      [
        [600, 500],
        [603, 502],
      ],
      2,
    );
    expect(await asRemembered(view, 'selection')).toEqual([]);
    await nextFrame(view);
    expect((await previewPixel(view, 82, 180))[3]).toBe(0);
  });

  it('dragging two of five moves both and raises them; one undo puts both back in place and order', async () => {
    const view = await openOverlay();
    await lines(view, [80, 180, 280, 380, 480]);
    await rememberScene(view);
    const before = await historyDigest(view);
    await setTool(view, 'select');
    await view.page.keyboard.down('Shift');
    await view.page.mouse.click(200, 180);
    await view.page.mouse.click(200, 380);
    await view.page.keyboard.up('Shift');
    await mouseDrag(view, [
      [200, 180],
      [250, 230],
    ]);
    await view.page.waitForFunction(() => !window.__quilletOverlay!.engine.isDragging);
    expect(await asRemembered(view, 'actions')).toEqual([0, 2, 4, 1, 3]);
    expect([await alpha(view, 320, 230), await alpha(view, 320, 430), await alpha(view, 120, 180)]).toEqual([255, 255, 0]);
    await engineCall(view, 'undo');
    expect(await asRemembered(view, 'actions')).toEqual([0, 1, 2, 3, 4]);
    expect(await historyDigest(view)).toBe(before);
  });

  it.each([
    ['hover', false, 'drags it'],
    ['modifier', true, 'drags it'],
    ['modifier', false, 'draws'],
  ])('drag mode %s, Ctrl held: %s, a pen press on an action %s', async (mode, ctrl, outcome) => {
    const view = await openOverlay({ answers: { get_config: configWith({ dragMode: mode }) } });
    await lines(view, [200]);
    await setTool(view, 'pen');
    if (ctrl) await view.page.keyboard.down('Control');
    await mouseDrag(view, [
      [200, 200],
      [200, 300],
    ]);
    if (ctrl) await view.page.keyboard.up('Control');
    await view.page.waitForFunction(() => !window.__quilletOverlay!.engine.isDragging && !window.__quilletOverlay!.engine.isDrawing);
    const state = await view.page.evaluate(() => {
      const e = window.__quilletOverlay!.engine;
      return { count: e.actions.length, firstY: e.actions[0].points[0].y, tool: e.currentTool };
    });
    expect(state).toEqual(outcome === 'drags it' ? { count: 1, firstY: 300, tool: 'pen' } : { count: 2, firstY: 200, tool: 'pen' });
  });

  it('drag mode hover: a press in the same frame as a move onto another action drags the action hovered at the last lookup', async () => {
    const view = await openOverlay({ answers: { get_config: configWith({ dragMode: 'hover' }) } });
    await lines(view, [200, 300]);
    await setTool(view, 'pen');
    await view.page.mouse.move(200, 200);
    await nextFrame(view);
    await nextFrame(view);
    // Move onto the second line and press there before the next frame's lookup.
    await view.page.evaluate(() => {
      const preview = document.querySelector('.overlay-preview')!;
      const fire = (type: string, y: number, buttons: number) =>
        preview.dispatchEvent(
          new PointerEvent(type, {
            clientX: 200,
            clientY: y,
            pointerId: 1,
            pointerType: 'mouse',
            isPrimary: true,
            button: type === 'pointermove' ? -1 : 0,
            buttons,
            bubbles: true,
          }),
        );
      fire('pointermove', 300, 0);
      fire('pointerdown', 300, 1);
    });
    await view.page.waitForFunction(() => window.__quilletOverlay!.engine.isDragging);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.actions.length)).toBe(2);
    await view.page.mouse.move(200, 350, { steps: 4 });
    await view.page.mouse.up();
    await view.page.waitForFunction(() => !window.__quilletOverlay!.engine.isDragging);
    // Both lines remain; the first one (hovered before the move) went down by the drag, the second stayed.
    const ys = await view.page.evaluate(() => window.__quilletOverlay!.engine.actions.map((a) => a.points[0].y).sort((a, b) => a - b));
    expect(ys).toEqual([250, 300]);
  });

  it('drag mode modifier: Ctrl-press on empty space draws a rectangle', async () => {
    const view = await openOverlay({ answers: { get_config: configWith({ dragMode: 'modifier' }) } });
    await lines(view, [200]);
    await setTool(view, 'pen');
    await view.page.keyboard.down('Control');
    await mouseDrag(view, [
      [400, 400],
      [500, 500],
    ]);
    await view.page.keyboard.up('Control');
    await waitForActions(view, 2);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.actions[1].tool)).toBe('rect');
  });
});

describe('stamps', () => {
  it('three stamps, undo two, one more: the labels are 1 and 4; each is a ring in the contrast colour round the stamp colour', async () => {
    const view = await openOverlay();
    await setTool(view, 'stamp');
    for (const x of [100, 200, 300]) await view.page.mouse.click(x, 100);
    await waitForActions(view, 3);
    await engineCall(view, 'undo');
    await engineCall(view, 'undo');
    await view.page.mouse.click(400, 100);
    await waitForActions(view, 2);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.actions.map((a) => a.tool === 'stamp' && a.text))).toEqual([
      '1',
      '4',
    ]);
    // Size 18: radius 14.76, inner disc 13.01; red takes a white ring.
    expect(await historyPixel(view, 410, 100)).toEqual([255, 0, 0, 255]);
    expect(await historyPixel(view, 400, 86)).toEqual([255, 255, 255, 255]);
    const placed = (await journal(view)).filter((e) => e.message === 'stamp placed').map((e) => e.detail);
    expect(placed.at(-1)).toEqual({ kind: 'number', label: '4' });
  });
});

describe('laser', () => {
  it('drawn by the view (a host without live shapes): a trail shows while drawn, is in the whiteboard image, and 1.2 s after release is gone with canClear false', async () => {
    const view = await openOverlay({ failures: { set_live_shapes: 'unknown command' } });
    await setTool(view, 'laser');
    const inkedOnRow = () => layerInk(view, '.overlay-preview', 100, 300, 400, 1);
    const m = view.page.mouse;
    await m.move(100, 300);
    await m.down();
    await m.move(500, 300, { steps: 20 });
    await nextFrame(view);
    expect(await inkedOnRow()).toBeGreaterThan(50);
    // Taken before the release: under load the release itself may take a while to come back.
    const released = Date.now();
    await m.up();
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.canClear())).toBe(true);
    const exported = await view.page.evaluate(async () => {
      const url = window.__quilletOverlay!.engine.exportAsDataURL('#FFFFFF')!;
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d')!;
      ctx.drawImage(img, 0, 0);
      // Red pixels along the trail's row and along a row well below it.
      const red = (y: number) => window.__countInk(ctx.getImageData(100, y, 400, 1).data, (r, g) => r > 200 && g < 100);
      return [red(300), red(340)];
    });
    expect(exported[0]).toBeGreaterThan(50);
    expect(exported[1]).toBe(0);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.actions.length)).toBe(0);

    await view.page.waitForFunction(() => !window.__quilletOverlay!.engine.canClear(), undefined, { timeout: 5000, polling: 20 });
    // Every point fades 1200 ms after it was drawn and the last came just before the release: a trail
    // dropped at the release would be gone at once (the margin is for a slow machine's event delivery).
    expect(Date.now() - released).toBeGreaterThan(800);
    await nextFrame(view);
    expect(await inkedOnRow()).toBe(0);
  });

  it('with the host painting it: each move sends the picture, the preview layer stays bare, and the release sends the fade ending with nothing', async () => {
    const view = await openOverlay();
    await setTool(view, 'laser');
    const pictures = async () =>
      (await view.calls())
        .filter((c) => c.command === 'set_live_shapes')
        .map((c) => c.args as { shapes: unknown[]; frames?: unknown[][]; head?: unknown });
    const m = view.page.mouse;
    await m.move(100, 300);
    await m.down();
    await m.move(300, 300, { steps: 10 });
    // The first picture the host takes hands the laser over to it.
    await view.page.waitForFunction(() => !window.__quilletOverlay!.engine.drawsLaser);
    await m.move(500, 300, { steps: 10 });
    await nextFrame(view);
    expect(await layerInk(view, '.overlay-preview', 100, 300, 400, 1)).toBe(0);
    // A move's picture: the trail now, about 100 ms of it ahead and the head (a rest since may have sent the whole fade).
    expect((await pictures()).some((p) => p.shapes.length === 1 && p.frames?.length === 3 && !!p.head)).toBe(true);
    await m.up();
    // The release's picture: no head, and the fade ending with nothing (or nothing at once, on a machine slow enough for all to have faded).
    await expect.poll(async () => (await pictures()).at(-1)?.head, { timeout: 5000 }).toBeUndefined();
    const last = (await pictures()).at(-1)!;
    expect(last.frames ? last.frames.at(-1) : last.shapes).toEqual([]);
    await nextFrame(view);
    expect(await layerInk(view, '.overlay-preview', 100, 300, 400, 1)).toBe(0);
  });
});

describe('a gesture ended from outside', () => {
  it.each([
    ['a Ctrl+Shift arrow', 'left', 'toolbar-pointer-up', ['arrow'], 'pen'],
    ['a Ctrl+Shift arrow', 'left', 'penetration', ['arrow'], 'arrow'],
    ['a right-button erase', 'right', 'toolbar-pointer-up', [], 'pen'],
    ['a right-button erase', 'right', 'penetration', [], 'pen'],
  ] as const)(
    '%s with the %s button ended by %s: the stroke is committed, the scene holds %j and the tool is %s',
    async (_name, button, how, kinds, tool) => {
      const view = await openOverlay();
      const { mouse, keyboard } = view.page;
      if (button === 'left') {
        await keyboard.down('Control');
        await keyboard.down('Shift');
      }
      await mouse.move(100, 100);
      await mouse.down({ button });
      await mouse.move(300, 200, { steps: 8 });
      await view.page.waitForFunction(() => window.__quilletOverlay!.engine.isDrawing);
      if (how === 'penetration') await view.hostEvent('overlay-mode-changed', 'penetration');
      else await view.hostEvent('toolbar-pointer-up', null);
      await view.page.waitForFunction(() => !window.__quilletOverlay!.engine.isDrawing);
      await mouse.up({ button });
      await keyboard.up('Shift');
      await keyboard.up('Control');
      const state = await view.page.evaluate(() => {
        const e = window.__quilletOverlay!.engine;
        return { kinds: e.actions.map((a) => a.tool), tool: e.currentTool };
      });
      expect(state).toEqual({ kinds, tool });
    },
  );
});
