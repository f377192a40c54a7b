// The overlay's keys and the toolbar window on the real app, with real keys
// and real clicks: the highlighter key, a tool picked in the toolbar, copying
// the screen and leaving drawing.
import { describe, expect, it } from 'vitest';
import { HostBridge, startDrawing } from './host_bridge';
import { XDisplay, eventually, pngSize } from './x11';

const x = new XDisplay();
const ARROW_BUTTON = 'button[data-tool="arrow"]';

/** Ink pixels (alpha above zero) of the overlay's history layer in a box of logical pixels. */
function inkIn(bridge: HostBridge, left: number, top: number, w: number, h: number): Promise<{ count: number; maxAlpha: number }> {
  return bridge.session.evaluate(
    `(() => { const c = document.querySelector('.overlay-history'); const s = c.width / c.clientWidth;
      const d = c.getContext('2d').getImageData(Math.floor(${left} * s), Math.floor(${top} * s), Math.ceil(${w} * s), Math.ceil(${h} * s)).data;
      let count = 0, maxAlpha = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 0) { count++; maxAlpha = Math.max(maxAlpha, d[i]); }
      return { count, maxAlpha }; })()`,
  );
}

/** A left-button drag through the points, one XTest move per point. */
function drag(points: [number, number][]): void {
  const [[x0, y0], ...rest] = points;
  x.xdotool('mousemove', String(x0), String(y0), 'mousedown', '1');
  for (const [px, py] of rest) x.xdotool('mousemove', String(px), String(py));
  x.xdotool('mouseup', '1');
}

const along = (x0: number, x1: number, y: number): [number, number][] =>
  Array.from({ length: Math.floor((x1 - x0) / 20) + 1 }, (_, i) => [x0 + i * 20, y]);

describe('overlay keys and the toolbar window', () => {
  it('2 then a drag draws wide translucent ink; Ctrl+C copies it to the clipboard; Escape leaves drawing', async () => {
    const { app, bridge, overlay } = await startDrawing(x, [700, 400]);
    x.key('2');
    drag(along(300, 700, 300));
    // The highlighter draws 3 × 7 = 21 pixels wide, half see-through; the pen 3 pixels, opaque.
    const column = await eventually(async () => {
      const ink = await inkIn(bridge, 500, 280, 1, 40);
      return ink.count > 0 ? ink : undefined;
    }, 'the stroke to be committed');
    expect(column.count).toBeGreaterThanOrEqual(15);
    expect(column.maxAlpha).toBeGreaterThan(0);
    expect(column.maxAlpha).toBeLessThan(255);

    x.key('ctrl+c');
    await app.waitFor('Command copy_screen from overlay');
    const png = await eventually(() => {
      const data = x.clipboardPng();
      return data.length > 0 && pngSize(data).width === overlay.geometry.width ? data : undefined;
    }, 'the screen on the clipboard');
    const pixels = await bridge.pngPixels(png, { blank: [500, 700], ink: [500, 300] });
    expect(pixels.ink).not.toEqual(pixels.blank);

    x.key('Escape');
    await eventually(async () => ((await bridge.events('overlay-mode-changed')).at(-1) === 'hidden' ? true : undefined), 'drawing to end');
    await eventually(() => (x.shownOverlay() ? undefined : true), 'the overlay to be hidden');
  });

  it('Space pops the toolbar up at the pointer; a click on its arrow button, then a drag, draws an arrow', async () => {
    const { bridge, overlay, port } = await startDrawing(x, [700, 400]);
    x.key('space');
    const toolbar = await eventually(
      () => x.quilletWindows().find((id) => id !== overlay.id && x.geometry(id).mapped),
      'the toolbar popup',
    );
    const at = x.geometry(toolbar);
    // Centred on the pointer (it fits on the screen there). The first popup
    // may be placed before the panel has reported its height, with the
    // initial 234 px in its place.
    expect(Math.abs(at.x + at.width / 2 - 700)).toBeLessThanOrEqual(2);
    const centredFor = (height: number) => Math.abs(at.y + height / 2 - 400) <= 2;
    expect(centredFor(at.height) || centredFor(234), `top ${at.y}, height ${at.height}`).toBe(true);

    const toolbarView = await HostBridge.attach(port, 'quillet://app/index.html#toolbar');
    const button = await eventually(
      () =>
        toolbarView.session
          .evaluate<{ x: number; y: number } | null>(
            `(() => { const b = document.querySelector(${JSON.stringify(ARROW_BUTTON)}); if (!b) return null;
            const r = b.getBoundingClientRect(); return r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null; })()`,
          )
          .then((b) => b ?? undefined),
      'the arrow button',
    );
    x.xdotool('mousemove', String(Math.round(at.x + button.x)), String(Math.round(at.y + button.y)), 'click', '1');
    // The toolbar mirrors the overlay's new tool.
    await eventually(
      () =>
        toolbarView.session
          .evaluate<string | null>(`document.querySelector(${JSON.stringify(ARROW_BUTTON)})?.getAttribute('aria-pressed') ?? null`)
          .then((p) => (p === 'true' ? true : undefined)),
      'the arrow button to show as pressed',
    );
    toolbarView.close();

    drag(along(200, 600, 800));
    // The head's wings reach beside the shaft at its end, not at its start.
    await eventually(async () => ((await inkIn(bridge, 595, 798, 10, 4)).count > 0 ? true : undefined), 'the arrow to be committed');
    const wingsAtHead = (await inkIn(bridge, 570, 780, 25, 15)).count + (await inkIn(bridge, 570, 805, 25, 15)).count;
    const besideStart = (await inkIn(bridge, 205, 780, 25, 15)).count + (await inkIn(bridge, 205, 805, 25, 15)).count;
    expect(wingsAtHead).toBeGreaterThan(0);
    expect(besideStart).toBe(0);
  });
});
