// The highlighter's live ink on the real app: the host traces it as it does
// the pen, filled once at the highlighter's opacity, and the view's
// committed ink takes over without a visible change. Crossing an earlier
// stroke, the live ink shows the same translucency as the committed crossing.
// At the release, the live ink goes in the very frame that shows the
// committed ink: never both at once (twice as dark), never neither.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { freshFolder } from './app';
import { startDrawing } from './host_bridge';
import { type Point, type Rect, SHAPES, bounds, changedPercent, solidDifferences, strokeLength } from '../support/ink_pictures.mjs';
import { TraceWatch, cursorMask, liveAndCommitted } from './stroke_pictures';
import { XDisplay, eventually } from './x11';
import { PROBE } from './ink_probe';

const x = new XDisplay();

/** The default highlighter: width step 3, seven times wide, at opacity 0.35. */
const WIDTH = 21;
const OPACITY = 0.35;
const PARK: Point = [100, 1000];

const line = (from: Point, to: Point, step: number): Point[] => {
  const n = Math.round(Math.hypot(to[0] - from[0], to[1] - from[1]) / step);
  return Array.from({ length: n + 1 }, (_, i) => [
    Math.round(from[0] + ((to[0] - from[0]) * i) / n),
    Math.round(from[1] + ((to[1] - from[1]) * i) / n),
  ]);
};

/** The mean coverage of a small square in the middle of a picture of `rect`. */
function middle(picture: Float32Array, rect: Rect, half = 3): number {
  const cx = Math.floor(rect.w / 2);
  const cy = Math.floor(rect.h / 2);
  let sum = 0;
  for (let j = -half; j <= half; j++) for (let i = -half; i <= half; i++) sum += picture[(cy + j) * rect.w + cx + i];
  return sum / (2 * half + 1) ** 2;
}

describe('the highlighter’s live ink', () => {
  it('hands over invisibly, is filled once per stroke, and crosses earlier ink as committed ink does', async () => {
    const { app } = await startDrawing(x, PARK);
    const armings = () => (app.output.match(/Command set_live_ink from overlay/g) ?? []).length;
    const before = armings();
    x.key('2');
    await eventually(() => (armings() > before ? true : undefined), 'the host armed with the highlighter');
    const folder = freshFolder('quillet-highlighter-');
    const traces = new TraceWatch(app);

    const report: Record<string, { differences: string[]; changedPct: number; liveMax: number; committedMax: number }> = {};
    for (const { name, path } of SHAPES) {
      const rect = bounds(path, WIDTH + 6);
      expect(rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= 1920 && rect.y + rect.h <= 1080, `${name} on screen`).toBe(true);
      const cursor = await cursorMask(x, rect, path[path.length - 1]);
      const { live, committed } = await liveAndCommitted(x, traces, path, rect, join(folder, `${name}.rgb`), PARK);
      const max = (p: Float32Array) => Number(p.reduce((m, v, k) => (cursor[k] ? m : Math.max(m, v)), 0).toFixed(2));
      report[name] = {
        differences: solidDifferences(live, committed, rect, cursor, OPACITY).slice(0, 8),
        changedPct: Number(changedPercent(live, committed, cursor, OPACITY).toFixed(2)),
        liveMax: max(live),
        committedMax: max(committed),
      };
      const inked = committed.filter((v) => v > OPACITY / 2).length;
      expect(inked, name).toBeGreaterThan(strokeLength(path) * WIDTH * 0.3);
    }
    console.log('highlighter hand-over', JSON.stringify(report));
    for (const [name, r] of Object.entries(report)) {
      expect({ name, differences: r.differences }).toEqual({ name, differences: [] });
      // One stroke never covers a pixel twice, live or committed, where it crosses itself (the zigzag) or not.
      expect(r.liveMax, name).toBeLessThan(OPACITY + 0.06);
      expect(r.committedMax, name).toBeLessThan(OPACITY + 0.06);
    }

    // The middle of a straight stroke, read as fast as the screen allows through its release.
    const swaps: { held: number; least: number; most: number; final: number }[] = [];
    for (const y of [480, 530, 580]) {
      const out = execFileSync(PROBE, ['handover', 8, 300, 600, 1100, y, ...line([900, y], [1300, y], 8).flat()].map(String), {
        timeout: 30_000,
      }).toString();
      const m = /held_rg (-?\d+) least_rg (-?\d+) most_rg (-?\d+) final_rg (-?\d+)/.exec(out);
      if (!m) throw new Error(`ink_probe: ${out}`);
      swaps.push({ held: Number(m[1]), least: Number(m[2]), most: Number(m[3]), final: Number(m[4]) });
      await traces.next();
    }
    console.log('highlighter release', JSON.stringify(swaps));
    for (const s of swaps) {
      // Red minus green of the ink at 0.35 is about 89: a frame with both would read about 147, one with neither 0.
      expect(s.held).toBeGreaterThan(70);
      expect(s.most - s.held).toBeLessThan(8);
      expect(s.held - s.least).toBeLessThan(8);
    }

    // A vertical stroke held across an earlier, committed horizontal one.
    const across = line([1300, 900], [1700, 900], 8);
    const down = line([1500, 780], [1500, 1020], 8);
    const crossing: Rect = { x: 1480, y: 880, w: 41, h: 41 };
    const alone: Rect = { x: 1380, y: 880, w: 41, h: 41 };
    const first = await liveAndCommitted(x, traces, across, alone, join(folder, 'across.rgb'), PARK);
    const second = await liveAndCommitted(x, traces, down, crossing, join(folder, 'down.rgb'), PARK);
    const single = middle(first.committed, alone);
    const live = middle(second.live, crossing);
    const committed = middle(second.committed, crossing);
    console.log('highlighter crossing', JSON.stringify({ single, live, committed }));
    expect(single).toBeGreaterThan(OPACITY - 0.05);
    expect(single).toBeLessThan(OPACITY + 0.05);
    // Two layers of the same ink: 1 - (1 - a)², the same live as committed.
    expect(Math.abs(committed - (1 - (1 - single) ** 2))).toBeLessThan(0.03);
    expect(Math.abs(live - committed)).toBeLessThan(0.02);
  });
});
