// Pictures of strokes drawn on the real app: XTest drags through the ink
// probe, the screen read while the button is still held and again once the
// view's ink has taken over, compared as ink coverage per pixel (the shapes
// and comparisons are shared with the ink benchmark).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { RunningApp } from './app';
import { type Point, type Rect, changeMask, coverageOfPixels, coverageOfRgb } from '../support/ink_pictures.mjs';
import { type XDisplay, eventually } from './x11';
import { PROBE } from './ink_probe';

/** The screen's pixels in a rectangle, as 0xRRGGBB values, row by row. */
function screenPixels(x: XDisplay, rect: Rect): Uint32Array {
  const shot = x.screenshot();
  const out = new Uint32Array(rect.w * rect.h);
  for (let j = 0; j < rect.h; j++)
    for (let i = 0; i < rect.w; i++) {
      const [r, g, b] = shot.pixel(rect.x + i, rect.y + j);
      out[j * rect.w + i] = (r << 16) | (g << 8) | b;
    }
  return out;
}

/** Where the drawn cursor covers the rectangle with the pointer at `at`, one pixel wider all round. */
export async function cursorMask(x: XDisplay, rect: Rect, at: Point): Promise<Uint8Array> {
  const bare = screenPixels(x, rect);
  x.movePointer(...at);
  const shown = await eventually(() => {
    const now = screenPixels(x, rect);
    return now.some((p, k) => p !== bare[k]) ? now : undefined;
  }, 'the drawn cursor at the pointer');
  return changeMask(bare, shown, rect);
}

/** Counts the host's let-go traces (or, given their log line, live pictures) in the app's output, to wait for the next ones. */
export class TraceWatch {
  private letGo = 0;

  constructor(
    private readonly app: RunningApp,
    private readonly line = /finished traces let go/g,
  ) {}

  /** Resolves once the host has let the trace of one more stroke go (the view's ink shows instead). */
  async next(): Promise<void> {
    this.letGo++;
    await eventually(() => ((this.app.output.match(this.line) ?? []).length >= this.letGo ? true : undefined), 'the trace let go');
  }
}

/**
 * Draws `path` (one move every 8 ms), holds the button 300 ms after the last
 * move and returns the coverage of `rect` then (the live picture of a
 * resting pointer) and once the view's ink has taken over and settled (the
 * committed picture). The pointer waits at `park` before and after.
 */
export async function liveAndCommitted(
  x: XDisplay,
  traces: TraceWatch,
  path: Point[],
  rect: Rect,
  grab: string,
  park: Point,
): Promise<{ live: Float32Array; committed: Float32Array }> {
  x.movePointer(...park);
  execFileSync(PROBE, ['path', 8, 300, grab, rect.x, rect.y, rect.w, rect.h, ...path.flat()].map(String), { timeout: 30_000 });
  x.movePointer(...park);
  const live = coverageOfRgb(readFileSync(grab), rect);
  await traces.next();
  let last = screenPixels(x, rect);
  const settled = await eventually(() => {
    const again = screenPixels(x, rect);
    const same = again.every((v, k) => v === last[k]);
    last = again;
    return same ? again : undefined;
  }, 'a settled picture');
  return { live, committed: coverageOfPixels(settled) };
}
