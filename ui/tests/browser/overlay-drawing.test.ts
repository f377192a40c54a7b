import { describe, expect, it } from 'vitest';
import { useChromium, type ViewUnderTest } from './harness';
import { historyDigest, historyPixel, inkRun, mouseDrag, openOverlay, penDrag, waitForActions } from './overlay-helpers';

useChromium();

describe('overlay drawing', () => {
  it('a pointer drag leaves ink where it went, and only there', async () => {
    const view = await openOverlay();
    await mouseDrag(view, [
      [100, 100],
      [300, 200],
    ]);
    await waitForActions(view, 1);
    // Input smoothing makes the stored stroke trail the pointer a little at its end.
    for (const [x, y] of [
      [100, 100],
      [200, 150],
      [270, 185],
    ]) {
      const [r, g, b, a] = await historyPixel(view, x, y);
      expect(a).toBeGreaterThan(200);
      expect([r, g, b]).toEqual([255, 0, 0]);
    }
    expect((await historyPixel(view, 200, 120))[3]).toBe(0);
    expect((await historyPixel(view, 50, 50))[3]).toBe(0);
    const action = await view.page.evaluate(() => {
      const a = window.__quilletOverlay!.engine.actions[0];
      return { tool: a.tool, pointerType: a.pointerType, hasBox: !!a.bbox };
    });
    expect(action).toEqual({ tool: 'pen', pointerType: 'mouse', hasBox: true });
  });

  it('a pen with full pressure draws a wider middle than a mouse', async () => {
    const view = await openOverlay();
    await view.page.evaluate(() => window.__quilletOverlay!.engine.setLineWidth(8));
    await penDrag(
      view,
      [
        [100, 150],
        [500, 150],
      ],
      1,
    );
    await waitForActions(view, 1);
    await mouseDrag(view, [
      [100, 350],
      [500, 350],
    ]);
    await waitForActions(view, 2);
    const pen = await inkRun(view, 300, 120, 180);
    const mouse = await inkRun(view, 300, 320, 380);
    // 1.55 × 8 = 12.4 px against 8 px.
    expect(pen).toBeGreaterThanOrEqual(12);
    expect(pen).toBeLessThanOrEqual(13);
    expect(mouse).toBeGreaterThanOrEqual(8);
    expect(mouse).toBeLessThanOrEqual(9);
    const types = await view.page.evaluate(() => window.__quilletOverlay!.engine.actions.map((a) => a.pointerType));
    expect(types).toEqual(['pen', 'mouse']);
  });

  it.each([
    [['Control', 'Shift'], 'arrow'],
    [['Control'], 'rect'],
    [['Shift'], 'ellipse'],
    [['Alt'], 'line'],
  ])('holding %j at the press draws a %s and returns to the pen', async (keys, tool) => {
    const view = await openOverlay();
    for (const k of keys) await view.page.keyboard.down(k);
    await mouseDrag(view, [
      [100, 100],
      [400, 300],
    ]);
    for (const k of keys) await view.page.keyboard.up(k);
    await waitForActions(view, 1);
    const state = await view.page.evaluate(() => {
      const e = window.__quilletOverlay!.engine;
      return { tool: e.actions[0].tool, points: e.actions[0].points.length, current: e.currentTool };
    });
    expect(state).toEqual({ tool, points: 2, current: 'pen' });
  });

  it('an arrow has ink at its tip and along its shaft', async () => {
    const view = await openOverlay();
    await view.page.keyboard.down('Control');
    await view.page.keyboard.down('Shift');
    await mouseDrag(view, [
      [100, 300],
      [500, 300],
    ]);
    await view.page.keyboard.up('Shift');
    await view.page.keyboard.up('Control');
    await waitForActions(view, 1);
    expect((await historyPixel(view, 498, 300))[3]).toBeGreaterThan(0);
    expect((await historyPixel(view, 300, 300))[3]).toBeGreaterThan(200);
    // The head is 18 px long and 8 px wide on each side at width 3.
    expect((await historyPixel(view, 486, 304))[3]).toBeGreaterThan(200);
    expect((await historyPixel(view, 300, 305))[3]).toBe(0);
  });

  it('undo and redo restore the exact pixels', async () => {
    const view = await openOverlay();
    const empty = await historyDigest(view);
    await mouseDrag(view, [
      [100, 100],
      [300, 250],
      [500, 120],
    ]);
    await waitForActions(view, 1);
    const one = await historyDigest(view);
    await view.page.evaluate(() => {
      window.__quilletOverlay!.engine.currentTool = 'highlighter';
    });
    await mouseDrag(view, [
      [80, 200],
      [520, 180],
    ]);
    await waitForActions(view, 2);
    const two = await historyDigest(view);
    expect(new Set([empty, one, two]).size).toBe(3);

    const seen: string[] = [];
    for (const op of ['undo', 'undo', 'redo', 'redo'] as const) {
      await view.page.evaluate((o) => window.__quilletOverlay!.engine[o](), op);
      seen.push(await historyDigest(view));
    }
    expect(seen).toEqual([one, empty, one, two]);
  });

  it('a live stroke narrowed mid-way is re-rendered without its wider ink', async () => {
    const view = await openOverlay();
    const previewAlpha = (y: number) =>
      view.page.evaluate((py) => {
        const c = document.querySelector<HTMLCanvasElement>('.overlay-preview')!;
        return c.getContext('2d')!.getImageData(300, py, 1, 1).data[3];
      }, y);
    await view.page.evaluate(() => {
      const e = window.__quilletOverlay!.engine;
      e.setLineWidth(8);
      e.startDraw({ x: 100, y: 300 }, 'mouse');
      e.drawBatch(Array.from({ length: 40 }, (_, i) => ({ x: 110 + i * 10, y: 300 })));
      e.flush();
    });
    expect(await previewAlpha(303)).toBeGreaterThan(200);
    await view.page.evaluate(() => {
      const e = window.__quilletOverlay!.engine;
      e.setLineWidth(1);
      e.flush();
    });
    expect(await previewAlpha(303)).toBe(0);
    expect(await previewAlpha(300)).toBeGreaterThan(0);
  });

  it.each([
    [2, 1600, 1200, 2],
    [8, 3464, 2598, 4.33],
  ])('at device pixel ratio %s the layers are %i × %i and ink is drawn at ratio %s', async (dpr, bw, bh, ratio) => {
    const view = await openOverlay({ deviceScaleFactor: dpr });
    const size = await view.page.evaluate(() => {
      const c = document.querySelector<HTMLCanvasElement>('.overlay-history')!;
      return [c.width, c.height, c.style.width];
    });
    expect(size).toEqual([bw, bh, '800px']);
    await mouseDrag(view, [
      [100, 300],
      [500, 300],
    ]);
    await waitForActions(view, 1);
    // Width 3 logical pixels covers about 3 × ratio device pixels.
    const run = await inkRun(view, 300, 280, 320);
    expect(run).toBeGreaterThanOrEqual(Math.floor(3 * ratio));
    expect(run).toBeLessThanOrEqual(Math.ceil(3 * ratio) + 1);
    await view.waitForCall('append_diagnostic_event');
    const end = (await view.calls())
      .map((c) => c.args.event as { message?: string; detail?: { rawDpr: number; effectiveDpr: number; dprCapped: boolean } })
      .find((e) => e?.message === 'stroke end');
    expect(end?.detail).toMatchObject({ rawDpr: dpr, dprCapped: dpr === 8 });
    expect(end?.detail?.effectiveDpr).toBeCloseTo(ratio, 2);
  });

  it('a pen stroke is fed by raw updates; a mouse stroke never subscribes to them', async () => {
    const view = await openOverlay();
    await view.page.evaluate(() => {
      const w = window as unknown as { __rawSubscriptions: number };
      w.__rawSubscriptions = 0;
      const add = window.addEventListener.bind(window);
      window.addEventListener = ((type: string, ...rest: [EventListenerOrEventListenerObject, AddEventListenerOptions?]) => {
        if (type === 'pointerrawupdate') w.__rawSubscriptions++;
        add(type, ...rest);
      }) as typeof window.addEventListener;
    });
    const subscriptions = () => view.page.evaluate(() => (window as unknown as { __rawSubscriptions: number }).__rawSubscriptions);
    await mouseDrag(view, [
      [100, 100],
      [300, 100],
    ]);
    await waitForActions(view, 1);
    expect(await subscriptions()).toBe(0);
    await penDrag(
      view,
      [
        [100, 200],
        [300, 200],
      ],
      0.5,
    );
    await waitForActions(view, 2);
    expect(await subscriptions()).toBe(1);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.actions[1].points.length)).toBeGreaterThan(5);
  });

  it('logs "stroke end" with the stroke facts to the journal', async () => {
    const view = await openOverlay();
    await mouseDrag(view, [
      [100, 100],
      [200, 100],
    ]);
    await waitForActions(view, 1);
    const call = await view.waitForCall('append_diagnostic_event');
    const events = (await view.calls())
      .filter((c) => c.command === 'append_diagnostic_event')
      .map((c) => c.args.event as Record<string, unknown>);
    const end = events.find((e) => e.message === 'stroke end');
    expect(call).toBeTruthy();
    expect(end).toMatchObject({
      level: 'info',
      category: 'pointer',
      detail: {
        pointerType: 'mouse',
        button: 0,
        strokeSmoothing: 'standard',
        minDistSq: 4,
        rawDpr: 1,
        effectiveDpr: 1,
        dprCapped: false,
        viewport: { w: 800, h: 600, dpr: 1 },
        canvas: { bitmapW: 800, bitmapH: 600, cssW: 800, cssH: 600, canvasDpr: 1 },
        overlayLayoutReady: true,
      },
    });
    expect((end!.detail as { pointCount: number }).pointCount).toBeGreaterThan(1);
  });
});

/** One step of input dispatched in a single page task, before the layout can settle. */
type Step = ['down' | 'move' | 'up', number, number] | ['rdown' | 'rup', number, number] | ['mode', string];

/**
 * Makes the layout settle again (as a resize does) or enters drawing mode, and
 * dispatches the steps in the same task: the press must wait for the layout.
 * Returns whether the layout was still unsettled after the last step.
 */
function duringLayoutWait(view: ViewUnderTest, how: 'entry' | 'resize', steps: Step[]): Promise<boolean> {
  return view.page.evaluate(
    ([h, list]) => {
      const ov = window.__quilletOverlay!;
      const deliver = (window as unknown as { __fakeHostDeliver: (e: string, p: unknown) => void }).__fakeHostDeliver;
      if (h === 'entry') deliver('overlay-mode-changed', 'drawing');
      else void ov.layout.settle();
      const canvas = document.querySelector('.overlay-preview')!;
      const base = { bubbles: true, pointerId: 1, pointerType: 'mouse', isPrimary: true };
      // Moves report the button the last press holds, as a real drag does.
      let held = 1;
      for (const [kind, x, y] of list as Step[]) {
        const at = { ...base, clientX: x as number, clientY: y as number };
        if (kind === 'mode') deliver('overlay-mode-changed', x);
        else if (kind === 'down') canvas.dispatchEvent(new PointerEvent('pointerdown', { ...at, button: 0, buttons: (held = 1) }));
        else if (kind === 'rdown') canvas.dispatchEvent(new PointerEvent('pointerdown', { ...at, button: 2, buttons: (held = 2) }));
        else if (kind === 'move') canvas.dispatchEvent(new PointerEvent('pointermove', { ...at, button: -1, buttons: held }));
        else window.dispatchEvent(new PointerEvent('pointerup', { ...at, button: kind === 'rup' ? 2 : 0, buttons: 0 }));
      }
      return !ov.layout.ready;
    },
    [how, steps] as const,
  );
}

/** A flick of n moves from (x0, y) to (x1, y). */
function flick(x0: number, x1: number, y: number, n: number): Step[] {
  const moves: Step[] = Array.from({ length: n }, (_, i) => ['move', x0 + ((x1 - x0) * (i + 1)) / n, y]);
  return [['down', x0, y], ...moves, ['up', x1, y]];
}

const sceneFacts = (view: ViewUnderTest) =>
  view.page.evaluate(() => {
    const e = window.__quilletOverlay!.engine;
    return { drawing: e.isDrawing, actions: e.actions.map((a) => ({ tool: a.tool, first: a.points[0], count: a.points.length })) };
  });

/** Dispatches the steps while the view still thinks it is hidden, then announces the mode a little later. */
function beforeAnnouncement(view: ViewUnderTest, steps: Step[], mode: string): Promise<void> {
  return view.page.evaluate(
    ([list, m]) => {
      const deliver = (window as unknown as { __fakeHostDeliver: (e: string, p: unknown) => void }).__fakeHostDeliver;
      const canvas = document.querySelector('.overlay-preview')!;
      const base = { bubbles: true, pointerId: 1, pointerType: 'mouse', isPrimary: true };
      for (const [kind, x, y] of list as Step[]) {
        const at = { ...base, clientX: x as number, clientY: y as number };
        if (kind === 'down') canvas.dispatchEvent(new PointerEvent('pointerdown', { ...at, button: 0, buttons: 1 }));
        else if (kind === 'move') canvas.dispatchEvent(new PointerEvent('pointermove', { ...at, button: -1, buttons: 1 }));
        else window.dispatchEvent(new PointerEvent('pointerup', { ...at, button: 0, buttons: 0 }));
      }
      return new Promise<void>((resolve) =>
        setTimeout(() => {
          deliver('overlay-mode-changed', m);
          resolve();
        }, 60),
      );
    },
    [steps, mode] as const,
  );
}

describe('a press that waits for the layout or the host', () => {
  it('keeps a flick that reaches the view before the host announces drawing, and draws it then', async () => {
    const view = await openOverlay({ enterDrawing: false });
    await beforeAnnouncement(view, flick(100, 500, 300, 12), 'drawing');
    await waitForActions(view, 1);
    for (const x of [100, 250, 400, 495]) expect((await historyPixel(view, x, 300))[3], `ink at x ${x}`).toBeGreaterThan(200);
  });

  it('draws nothing when the announcement that follows an early press is click-through', async () => {
    const view = await openOverlay({ enterDrawing: false });
    await beforeAnnouncement(view, flick(100, 500, 300, 12), 'penetration');
    await view.page.waitForTimeout(200);
    expect(await sceneFacts(view)).toEqual({ drawing: false, actions: [] });
  });

  it.each([['entry'], ['resize']] as const)(
    'keeps the moves and the release of a flick made during the layout wait (%s): ink along the whole path',
    async (how) => {
      const view = await openOverlay({ enterDrawing: how === 'resize' });
      expect(await duringLayoutWait(view, how, flick(100, 500, 300, 12))).toBe(true);
      await waitForActions(view, 1);
      for (const x of [100, 200, 300, 400, 450]) expect((await historyPixel(view, x, 300))[3], `ink at x ${x}`).toBeGreaterThan(200);
      expect(await sceneFacts(view)).toMatchObject({ drawing: false, actions: [{ tool: 'pen', first: { x: 100, y: 300 } }] });
      const ends = (await view.calls()).filter((c) => (c.args.event as { message?: string } | undefined)?.message === 'stroke end');
      expect(ends).toHaveLength(1);
    },
  );

  it.each([
    [
      'a tick mark',
      [
        ['down', 200, 200],
        ['move', 206, 212],
        ['move', 212, 220],
        ['move', 225, 200],
        ['move', 240, 170],
        ['up', 240, 170],
      ],
      4,
    ],
    [
      'a click',
      [
        ['down', 200, 200],
        ['up', 200, 200],
      ],
      1,
    ],
  ] as [string, Step[], number][])('%s made during the layout wait leaves ink', async (_name, steps, minPoints) => {
    const view = await openOverlay({ enterDrawing: false });
    await duringLayoutWait(view, 'entry', steps);
    await waitForActions(view, 1);
    const { actions } = await sceneFacts(view);
    expect(actions[0].count).toBeGreaterThanOrEqual(minPoints);
    expect((await historyPixel(view, 200, 200))[3]).toBeGreaterThan(200);
  });

  it.each([
    [
      'the mode is left',
      [
        ['down', 100, 300],
        ['move', 200, 300],
        ['mode', 'penetration'],
        ['move', 300, 300],
        ['up', 300, 300],
      ],
    ],
    ['click-through is entered after the release', [...flick(100, 300, 300, 6), ['mode', 'penetration']]],
  ] as [string, Step[]][])('draws nothing when %s during the wait', async (_name, steps) => {
    const view = await openOverlay({ enterDrawing: false });
    await duringLayoutWait(view, 'entry', steps);
    await view.page.waitForFunction(() => window.__quilletOverlay!.layout.ready);
    await view.page.waitForTimeout(100);
    expect(await sceneFacts(view)).toEqual({ drawing: false, actions: [] });
    expect((await historyPixel(view, 200, 300))[3]).toBe(0);
    expect((await view.calls()).some((c) => c.command === 'raise_toolbar')).toBe(false);
  });

  it('of two presses during the wait only the second draws, along its whole path', async () => {
    const view = await openOverlay({ enterDrawing: false });
    await duringLayoutWait(view, 'entry', [...flick(100, 500, 150, 8), ...flick(100, 500, 400, 8)]);
    await waitForActions(view, 1);
    await view.page.waitForTimeout(100);
    expect(await sceneFacts(view)).toMatchObject({ drawing: false, actions: [{ first: { x: 100, y: 400 } }] });
    expect((await historyPixel(view, 300, 150))[3]).toBe(0);
    expect((await historyPixel(view, 400, 400))[3]).toBeGreaterThan(200);
  });

  it('a right-button erase made during the layout wait cuts along its whole path and returns to the pen', async () => {
    const view = await openOverlay();
    await mouseDrag(view, [
      [100, 300],
      [500, 300],
    ]);
    await waitForActions(view, 1);
    const moves: Step[] = [200, 250, 300, 350].map((x) => ['move', x, 300]);
    await duringLayoutWait(view, 'resize', [['rdown', 150, 300], ...moves, ['rup', 350, 300]]);
    await view.page.waitForFunction(() => window.__quilletOverlay!.engine.actions[0].attachedErasers?.length === 1);
    for (const x of [150, 250, 350]) expect((await historyPixel(view, x, 300))[3], `cut at x ${x}`).toBe(0);
    for (const x of [110, 420]) expect((await historyPixel(view, x, 300))[3], `ink at x ${x}`).toBeGreaterThan(200);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.currentTool)).toBe('pen');
  });

  it('while raise_toolbar is answered late, a real mouse flick is kept and drawn whole once it answers', async () => {
    const view = await openOverlay();
    await view.holdCommand('raise_toolbar');
    await mouseDrag(
      view,
      [
        [100, 300],
        [500, 300],
      ],
      12,
    );
    await view.waitForCall('raise_toolbar');
    expect(await sceneFacts(view)).toEqual({ drawing: false, actions: [] });
    await view.releaseCommand('raise_toolbar');
    await waitForActions(view, 1);
    for (const x of [100, 200, 300, 400, 450]) expect((await historyPixel(view, x, 300))[3], `ink at x ${x}`).toBeGreaterThan(200);
  });
});
