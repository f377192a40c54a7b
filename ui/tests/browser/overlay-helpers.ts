// Shared steps of the overlay view tests: open the overlay in drawing mode,
// drive a pen through the DevTools protocol, and read the layers' pixels.
import { DEFAULT_CONFIG } from '../../src/shared/config';
import { openView, type ViewOptions, type ViewUnderTest } from './harness';

/** Answers for every command the overlay uses while drawing that the host has. */
export const OVERLAY_ANSWERS: ViewOptions['answers'] = {
  raise_toolbar: null,
  set_live_ink: null,
  clear_live_ink: null,
  set_live_shapes: null,
  clear_live_shapes: null,
  save_line_widths: null,
  get_overlay_pointer_position: { x: 10, y: 10, screenX: 10, screenY: 10 },
};

export function configWith(general: Record<string, unknown>) {
  return { ...DEFAULT_CONFIG, general: { ...DEFAULT_CONFIG.general, ...general } };
}

/** Opens the overlay, waits until it listens for modes, and optionally enters drawing mode. */
export async function openOverlay(options: ViewOptions & { enterDrawing?: boolean } = {}): Promise<ViewUnderTest> {
  const view = await openView('', { ...options, answers: { ...OVERLAY_ANSWERS, ...(options.answers ?? {}) } });
  await view.waitForListener('overlay-mode-changed');
  if (options.enterDrawing !== false) {
    await view.hostEvent('overlay-mode-changed', 'drawing');
    await waitForLayout(view);
  }
  return view;
}

export async function waitForLayout(view: ViewUnderTest): Promise<void> {
  await view.page.waitForFunction(() => window.__quilletOverlay?.layout.ready === true);
  // The entry sequence ends with the pointer position request.
  await view.waitForCall('get_overlay_pointer_position');
}

export async function mouseDrag(view: ViewUnderTest, points: [number, number][], steps = 8): Promise<void> {
  const m = view.page.mouse;
  await m.move(points[0][0], points[0][1]);
  await m.down();
  for (const [x, y] of points.slice(1)) await m.move(x, y, { steps });
  await m.up();
}

/** A pen stroke with the given pressure, through the DevTools input domain. */
export async function penDrag(view: ViewUnderTest, points: [number, number][], force: number, steps = 8): Promise<void> {
  const cdp = await view.page.context().newCDPSession(view.page);
  const send = (type: string, x: number, y: number, extra: Record<string, unknown> = {}) =>
    cdp.send('Input.dispatchMouseEvent', { type, x, y, pointerType: 'pen', force, ...extra } as never);
  await send('mouseMoved', points[0][0], points[0][1]);
  await send('mousePressed', points[0][0], points[0][1], { button: 'left', buttons: 1, clickCount: 1 });
  let [px, py] = points[0];
  for (const [x, y] of points.slice(1)) {
    for (let i = 1; i <= steps; i++) {
      await send('mouseMoved', px + ((x - px) * i) / steps, py + ((y - py) * i) / steps, { button: 'left', buttons: 1 });
    }
    [px, py] = [x, y];
  }
  await send('mouseReleased', px, py, { button: 'left', buttons: 0, clickCount: 1 });
  await cdp.detach();
}

/** Waits until the scene holds n committed actions. */
export async function waitForActions(view: ViewUnderTest, n: number): Promise<void> {
  await view.page.waitForFunction((count) => window.__quilletOverlay?.engine.actions.length === count, n);
}

/** Resolves after the page's next animation frame (renders requested by input have happened). */
export function nextFrame(view: ViewUnderTest): Promise<void> {
  return view.page.evaluate(() => new Promise<void>((r) => requestAnimationFrame(() => r())));
}

/** RGBA of the history layer at a logical position. */
export function historyPixel(view: ViewUnderTest, x: number, y: number): Promise<number[]> {
  return layerPixel(view, '.overlay-history', x, y);
}

/** RGBA of the preview layer at a logical position. */
export function previewPixel(view: ViewUnderTest, x: number, y: number): Promise<number[]> {
  return layerPixel(view, '.overlay-preview', x, y);
}

function layerPixel(view: ViewUnderTest, selector: string, x: number, y: number): Promise<number[]> {
  return view.page.evaluate(
    ([sel, lx, ly]) => {
      const c = document.querySelector<HTMLCanvasElement>(sel)!;
      const s = c.width / c.clientWidth;
      return Array.from(c.getContext('2d')!.getImageData(Math.floor(lx * s), Math.floor(ly * s), 1, 1).data);
    },
    [selector, x, y] as const,
  );
}

/** Number of device pixels with ink in the history layer's column at logical x, between logical y0 and y1. */
export function inkRun(view: ViewUnderTest, x: number, y0: number, y1: number): Promise<number> {
  return view.page.evaluate(
    ([lx, a, b]) => {
      const c = document.querySelector<HTMLCanvasElement>('.overlay-history')!;
      const s = c.width / c.clientWidth;
      const d = c.getContext('2d')!.getImageData(Math.floor(lx * s), Math.floor(a * s), 1, Math.floor((b - a) * s)).data;
      return window.__countInk(d, (_r, _g, _b, alpha) => alpha > 127);
    },
    [x, y0, y1] as const,
  );
}

/** Number of pixels with ink in a rectangle of a layer, in device pixels. */
export function layerInk(view: ViewUnderTest, selector: string, x: number, y: number, w: number, h: number): Promise<number> {
  return view.page.evaluate(
    ([sel, ...r]) =>
      window.__countInk(
        document
          .querySelector<HTMLCanvasElement>(sel)!
          .getContext('2d')!
          .getImageData(...r).data,
      ),
    [selector, x, y, w, h] as const,
  );
}

/** A digest of the whole history layer, for exact comparisons. */
export function historyDigest(view: ViewUnderTest): Promise<string> {
  return view.page.evaluate(() => {
    const c = document.querySelector<HTMLCanvasElement>('.overlay-history')!;
    const d = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
    let h1 = 0x811c9dc5;
    for (let i = 0; i < d.length; i++) h1 = Math.imul(h1 ^ d[i], 16777619);
    return `${(h1 >>> 0).toString(16)}/${window.__countInk(d)}`;
  });
}

/** Selects a tool through the overlay's engine (keys and the toolbar arrive later). */
export function setTool(view: ViewUnderTest, tool: string): Promise<void> {
  return view.page.evaluate((t) => {
    window.__quilletOverlay!.engine.currentTool = t as never;
  }, tool);
}

/** What the page shows in a rectangle (its ground is white), as RGBA bytes of a screenshot. */
export async function shownPixels(view: ViewUnderTest, clip: { x: number; y: number; width: number; height: number }): Promise<number[]> {
  const png = await view.page.screenshot({ clip });
  return view.page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d')!;
    ctx.drawImage(img, 0, 0);
    return Array.from(ctx.getImageData(0, 0, c.width, c.height).data);
  }, png.toString('base64'));
}
