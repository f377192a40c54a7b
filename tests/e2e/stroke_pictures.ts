// Pictures of strokes drawn on the real app: XTest drags through the ink
// probe, the screen read while the button is still held and again once the
// view's ink has taken over, compared as ink coverage per pixel.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { REPO } from './app';
import type { RunningApp } from './app';
import { type XDisplay, eventually } from './x11';

const PROBE = join(REPO, 'build', 'ink_probe');

export type Point = [number, number];

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** How much of a pixel the initial red ink (#FF0000) covers, 0 to 1 (its opacity where translucent), over the grey screen beneath. */
const coverage = (r: number, g: number): number => Math.min(1, Math.max(0, (r - g) / 255));

/** Coverage of every pixel of a rectangle, row by row. */
function grabbedCoverage(file: string, rect: Rect): Float32Array {
  const rgb = readFileSync(file);
  if (rgb.length !== rect.w * rect.h * 3) throw new Error(`grab of ${rgb.length} bytes for ${rect.w}x${rect.h}`);
  const out = new Float32Array(rect.w * rect.h);
  for (let i = 0; i < out.length; i++) out[i] = coverage(rgb[i * 3], rgb[i * 3 + 1]);
  return out;
}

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

const coverageOf = (pixels: Uint32Array): Float32Array => Float32Array.from(pixels, (p) => coverage(p >> 16, (p >> 8) & 0xff));

/** Where the drawn cursor covers the rectangle with the pointer at `at`, one pixel wider all round. */
export async function cursorMask(x: XDisplay, rect: Rect, at: Point): Promise<Uint8Array> {
  const bare = screenPixels(x, rect);
  x.movePointer(...at);
  const shown = await eventually(() => {
    const now = screenPixels(x, rect);
    return now.some((p, k) => p !== bare[k]) ? now : undefined;
  }, 'the drawn cursor at the pointer');
  const mask = new Uint8Array(rect.w * rect.h);
  for (let k = 0; k < mask.length; k++) {
    if (shown[k] === bare[k]) continue;
    const i = k % rect.w;
    const j = Math.floor(k / rect.w);
    for (let dj = -1; dj <= 1; dj++)
      for (let di = -1; di <= 1; di++) {
        const ii = i + di;
        const jj = j + dj;
        if (ii >= 0 && jj >= 0 && ii < rect.w && jj < rect.h) mask[jj * rect.w + ii] = 1;
      }
  }
  return mask;
}

/**
 * Pixels fully inked in one picture and bare in the other (away from the
 * cursor): more than an anti-aliased edge apart. `full` is the coverage of
 * the ink's inside (its opacity).
 */
export function solidDifferences(a: Float32Array, b: Float32Array, rect: Rect, cursor: Uint8Array, full = 1): string[] {
  const out: string[] = [];
  for (let k = 0; k < a.length; k++) {
    if (cursor[k]) continue;
    if ((a[k] > 0.8 * full && b[k] < 0.2 * full) || (b[k] > 0.8 * full && a[k] < 0.2 * full))
      out.push(`(${rect.x + (k % rect.w)}, ${rect.y + Math.floor(k / rect.w)}) ${a[k].toFixed(2)} → ${b[k].toFixed(2)}`);
  }
  return out;
}

/** The share (percent) of the stroke's pixels that change visibly between the two pictures. */
export function changedPercent(a: Float32Array, b: Float32Array, cursor: Uint8Array, full = 1): number {
  let ink = 0;
  let changed = 0;
  for (let k = 0; k < a.length; k++) {
    if (cursor[k] || (a[k] < 0.5 * full && b[k] < 0.5 * full)) continue;
    ink++;
    if (Math.abs(a[k] - b[k]) > 0.25 * full) changed++;
  }
  return (100 * changed) / Math.max(1, ink);
}

export const strokeLength = (path: Point[]): number =>
  path.slice(1).reduce((sum, p, i) => sum + Math.hypot(p[0] - path[i][0], p[1] - path[i][1]), 0);

export function bounds(path: Point[], pad: number): Rect {
  const xs = path.map((p) => p[0]);
  const ys = path.map((p) => p[1]);
  const x0 = Math.min(...xs) - pad;
  const y0 = Math.min(...ys) - pad;
  return { x: x0, y: y0, w: Math.max(...xs) + pad - x0, h: Math.max(...ys) + pad - y0 };
}

/** Points every `step` px along a curve given by its arc, from `from` at heading `heading`, turning `turn` radians per step. */
export function turning(from: Point, step: number, n: number, heading: number, turn: (i: number) => number): Point[] {
  const out: Point[] = [from];
  let [px, py] = from;
  let a = heading;
  for (let i = 0; i < n; i++) {
    a += turn(i);
    px += step * Math.cos(a);
    py += step * Math.sin(a);
    out.push([Math.round(px), Math.round(py)]);
  }
  return out;
}

/** Slow, fast, zigzag and 100-px-step strokes, each with its own place on a 1920 × 1080 screen. */
export const SHAPES: { name: string; path: Point[] }[] = [
  { name: 'slow', path: turning([150, 150], 3, 120, 0, (i) => 0.03 * Math.sin(i / 12)) },
  { name: 'fast', path: turning([700, 120], 28, 14, 0, () => 0.3) },
  { name: 'zigzag', path: turning([1150, 200], 40, 12, -1.1, (i) => (i === 0 ? 0 : i % 2 ? 2.2 : -2.2)) },
  { name: '100-px-step', path: turning([250, 620], 100, 6, 0, (i) => (i === 0 ? 0 : 1.05)) },
];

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
  const live = grabbedCoverage(grab, rect);
  await traces.next();
  let last = screenPixels(x, rect);
  const settled = await eventually(() => {
    const again = screenPixels(x, rect);
    const same = again.every((v, k) => v === last[k]);
    last = again;
    return same ? again : undefined;
  }, 'a settled picture');
  return { live, committed: coverageOf(settled) };
}
