import { describe, expect, it } from 'vitest';
import { EraserMasks } from '../../../../src/overlay/engine/eraser-masks';
import type { EraserAction } from '../../../../src/overlay/engine/types';
import { fakeSurface, type FakeSurface } from './fakes';

const eraser = (x1: number, y1: number, x2: number, y2: number): EraserAction => ({
  tool: 'eraser',
  color: 'rgba(0,0,0,1)',
  lineWidth: 24,
  opacity: 1,
  points: [
    { x: x1 + 22, y: y1 + 22 },
    { x: x2 - 22, y: y2 - 22 },
  ],
  bbox: { x1, y1, x2, y2 },
});

function masks() {
  const made: FakeSurface[] = [];
  const painted: EraserAction[] = [];
  const m = new EraserMasks(
    (w, h) => {
      const s = fakeSurface(w, h);
      made.push(s);
      return s;
    },
    (_ctx, e) => void painted.push(e),
  );
  return { m, made, painted };
}

const layer = { x1: 0, y1: 0, x2: 1920, y2: 1080 };

describe('eraser masks', () => {
  it('covers the eraser bounds within the area, shifted to the origin, and paints each eraser once while kept', () => {
    const { m, made, painted } = masks();
    const e = eraser(-10.5, 100.2, 300, 200);
    const mask = m.get(e, 1.5, layer)!;
    expect(mask.rect).toEqual({ x: 0, y: 150, w: 450, h: 150 });
    expect(made[0].calls.find((c) => c[0] === 'setTransform' && c[1][0] === 1.5)?.[1]).toEqual([1.5, 0, 0, 1.5, -0, -150]);
    expect(m.get(e, 1.5, layer)).toBe(mask);
    expect(painted).toEqual([e]);
    m.get(e, 2, layer);
    expect(painted).toEqual([e, e]);
    expect(made).toHaveLength(1);
    expect(m.get(e, 1, { x1: 400, y1: 0, x2: 800, y2: 100 })).toBeNull();
  });

  it('lets go of the least recently used masks beyond its pixel budget', () => {
    const { m, made, painted } = masks();
    // Four full-layer masks fill the budget; after the first is used again, a fifth lets go of the second.
    const es = Array.from({ length: 5 }, () => eraser(0, 0, 1920, 1080));
    for (const e of es.slice(0, 4)) m.get(e, 1, layer);
    m.get(es[0], 1, layer);
    m.get(es[4], 1, layer);
    expect(made[1].width).toBe(0);
    expect([made[0], made[2], made[3], made[4]].every((s) => s.width === 1920)).toBe(true);
    m.get(es[0], 1, layer);
    expect(painted.filter((e) => e === es[0])).toHaveLength(1);
    m.release();
    expect(made.every((s) => s.width === 0)).toBe(true);
  });
});
