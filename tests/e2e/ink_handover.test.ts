// The hand-over from the host's live ink to the view's committed ink, as a
// user sees it: strokes drawn with XTest, the screen read while the button is
// still held (the pointer resting at the stroke's end) and again once the
// view's ink has taken over. Both pictures must match up to the anti-aliased
// edge (the live ink reaching the resting pointer, and as wide as the
// committed ink where the line turns).
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { REPO, freshFolder, homeWithConfig } from './app';
import { startDrawing } from './host_bridge';
import { XDisplay, eventually } from './x11';

const PROBE = join(REPO, 'build', 'ink_probe');
const x = new XDisplay();

type Point = [number, number];

interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** How much of a pixel the red pen covers, 0 to 1, over the dark screen beneath. */
const coverage = (r: number, g: number): number => Math.min(1, Math.max(0, (r - g) / 196));

/** Coverage of every pixel of a rectangle, row by row. */
function grabbedCoverage(file: string, rect: Rect): Float32Array {
  const rgb = readFileSync(file);
  if (rgb.length !== rect.w * rect.h * 3) throw new Error(`grab of ${rgb.length} bytes for ${rect.w}x${rect.h}`);
  const out = new Float32Array(rect.w * rect.h);
  for (let i = 0; i < out.length; i++) out[i] = coverage(rgb[i * 3], rgb[i * 3 + 1]);
  return out;
}

/** The screen's pixels in a rectangle, as 0xRRGGBB values, row by row. */
function screenPixels(rect: Rect): Uint32Array {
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
async function cursorMask(rect: Rect, at: Point): Promise<Uint8Array> {
  const bare = screenPixels(rect);
  x.movePointer(...at);
  const shown = await eventually(() => {
    const now = screenPixels(rect);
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

/** Pixels fully inked in one picture and bare in the other (away from the cursor): more than an anti-aliased edge apart. */
function solidDifferences(a: Float32Array, b: Float32Array, rect: Rect, cursor: Uint8Array): string[] {
  const out: string[] = [];
  for (let k = 0; k < a.length; k++) {
    if (cursor[k]) continue;
    if ((a[k] > 0.8 && b[k] < 0.2) || (b[k] > 0.8 && a[k] < 0.2))
      out.push(`(${rect.x + (k % rect.w)}, ${rect.y + Math.floor(k / rect.w)}) ${a[k].toFixed(2)} → ${b[k].toFixed(2)}`);
  }
  return out;
}

/** The share (percent) of the stroke's pixels that change visibly between the two pictures. */
function changedPercent(a: Float32Array, b: Float32Array, cursor: Uint8Array): number {
  let ink = 0;
  let changed = 0;
  for (let k = 0; k < a.length; k++) {
    if (cursor[k] || (a[k] < 0.5 && b[k] < 0.5)) continue;
    ink++;
    if (Math.abs(a[k] - b[k]) > 0.25) changed++;
  }
  return (100 * changed) / Math.max(1, ink);
}

const strokeLength = (path: Point[]): number =>
  path.slice(1).reduce((sum, p, i) => sum + Math.hypot(p[0] - path[i][0], p[1] - path[i][1]), 0);

function bounds(path: Point[], pad: number): Rect {
  const xs = path.map((p) => p[0]);
  const ys = path.map((p) => p[1]);
  const x0 = Math.min(...xs) - pad;
  const y0 = Math.min(...ys) - pad;
  return { x: x0, y: y0, w: Math.max(...xs) + pad - x0, h: Math.max(...ys) + pad - y0 };
}

/** Points every `step` px along a curve given by its arc, from `from` at heading `heading`, turning `turn` radians per step. */
function turning(from: Point, step: number, n: number, heading: number, turn: (i: number) => number): Point[] {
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

const SHAPES: { name: string; path: Point[] }[] = [
  { name: 'slow', path: turning([150, 150], 3, 120, 0, (i) => 0.03 * Math.sin(i / 12)) },
  { name: 'fast', path: turning([700, 120], 28, 14, 0, () => 0.3) },
  { name: 'zigzag', path: turning([1150, 200], 40, 12, -1.1, (i) => (i === 0 ? 0 : i % 2 ? 2.2 : -2.2)) },
  { name: '100-px-step', path: turning([250, 620], 100, 6, 0, (i) => (i === 0 ? 0 : 1.05)) },
];

const PEN_WIDTH = 8;

describe('the hand-over from live ink to committed ink', () => {
  it('is invisible for slow, fast, zigzag and 100-px-step strokes, the live ink reaching the resting pointer', async () => {
    const config = JSON.parse(readFileSync(join(REPO, 'tests', 'fixtures', 'default-config.json'), 'utf8'));
    config.general.lineWidths.stroke = PEN_WIDTH;
    const { home } = homeWithConfig((file) => writeFileSync(file, JSON.stringify(config)));
    const { app } = await startDrawing(x, [100, 1000], { home });
    const folder = freshFolder('quillet-handover-');
    const report: Record<string, { differences: string[]; changedPct: number; inked: number }> = {};
    let letGo = 0;
    for (const { name, path } of SHAPES) {
      const rect = bounds(path, PEN_WIDTH + 6);
      expect(rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= 1920 && rect.y + rect.h <= 1080, `${name} on screen`).toBe(true);
      const cursor = await cursorMask(rect, path[path.length - 1]);
      x.movePointer(100, 1000);
      const grab = join(folder, `${name}.rgb`);
      // The button is held 300 ms after the last move: the live picture of a resting pointer.
      execFileSync(PROBE, ['path', 8, 300, grab, rect.x, rect.y, rect.w, rect.h, ...path.flat()].map(String), { timeout: 30_000 });
      x.movePointer(100, 1000);
      const live = grabbedCoverage(grab, rect);
      // The view's ink is on screen once the host has let its trace go; then the picture stays.
      letGo++;
      await eventually(() => ((app.output.match(/finished traces let go/g) ?? []).length >= letGo ? true : undefined), 'the trace let go');
      let last = screenPixels(rect);
      const settled = await eventually(() => {
        const again = screenPixels(rect);
        const same = again.every((v, k) => v === last[k]);
        last = again;
        return same ? again : undefined;
      }, 'a settled picture');
      const committed = coverageOf(settled);
      report[name] = {
        differences: solidDifferences(live, committed, rect, cursor).slice(0, 8),
        changedPct: Number(changedPercent(live, committed, cursor).toFixed(2)),
        inked: committed.filter((v) => v > 0.5).length,
      };
      // Something was drawn: its smoothed, overlapping line still covers a good share of its length by its width.
      expect(report[name].inked, name).toBeGreaterThan(strokeLength(path) * PEN_WIDTH * 0.3);
    }
    console.log('hand-over', JSON.stringify(report));
    // Ink short of the resting pointer, or thinner or wider where a line turns, shows as solid differences.
    for (const [name, r] of Object.entries(report)) expect({ name, differences: r.differences }).toEqual({ name, differences: [] });
  });
});
