import { describe, expect, it } from 'vitest';
import { moveAction, setCommitBounds } from '../../../../src/overlay/engine/bounds';
import { arrowGeometry, shapeEnd } from '../../../../src/overlay/engine/shapes';
import type { Action } from '../../../../src/overlay/engine/types';

const deg = (d: number) => (d * Math.PI) / 180;
const at = (angleDeg: number, r = 100) => ({ x: 100 + Math.cos(deg(angleDeg)) * r, y: 100 + Math.sin(deg(angleDeg)) * r });
const angleOf = (p: { x: number; y: number }) => (Math.atan2(p.y - 100, p.x - 100) * 180) / Math.PI;

describe('angle snapping', () => {
  it.each([
    [40, 15, 45],
    [37.5, 15, 45],
    [-37.5, 15, -30],
    [7.4, 15, 0],
    [10, 22.5, 0],
    [12, 22.5, 22.5],
    [100, 90, 90],
  ])('%s° with step %s° snaps to %s°', (angle, step, snapped) => {
    const end = shapeEnd('line', { x: 100, y: 100 }, at(angle), true, step);
    expect(angleOf(end)).toBeCloseTo(snapped, 9);
    expect(Math.hypot(end.x - 100, end.y - 100)).toBeCloseTo(100, 9);
  });

  it('a sample on the start point stays where it is', () => {
    expect(shapeEnd('arrow', { x: 5, y: 5 }, { x: 5, y: 5 }, true, 15)).toEqual({ x: 5, y: 5 });
  });

  it.each([
    [
      { x: 130, y: 60 },
      { x: 140, y: 60 },
    ],
    [
      { x: 70, y: 130 },
      { x: 70, y: 130 },
    ],
    [
      { x: 90, y: 80 },
      { x: 80, y: 80 },
    ],
    [
      { x: 130, y: 100 },
      { x: 130, y: 130 },
    ],
  ])('Alt square from (100, 100) to %j ends at %j', (sample, end) => {
    expect(shapeEnd('rect', { x: 100, y: 100 }, sample, true, 15)).toEqual(end);
    expect(shapeEnd('ellipse', { x: 100, y: 100 }, sample, true, 15)).toEqual(end);
  });

  it('without the snap flag the end is the sample', () => {
    expect(shapeEnd('line', { x: 0, y: 0 }, { x: 13, y: 7 }, false, 15)).toEqual({ x: 13, y: 7 });
  });
});

describe('arrow', () => {
  it('at length 10 and width 3 the head takes 45 % (4.5 px), not 18', () => {
    const g = arrowGeometry({ x: 0, y: 0 }, { x: 10, y: 0 }, 3)!;
    expect(g.headLength).toBeCloseTo(4.5, 12);
    expect(g.polygon[1].x).toBeCloseTo(5.5, 12);
  });

  it('at width 8: head 40 long and 40 wide, tail 2.4 wide, neck 11.2 wide', () => {
    const g = arrowGeometry({ x: 0, y: 0 }, { x: 200, y: 0 }, 8)!;
    expect(g.headLength).toBe(40);
    const [tailL, neckL, headL, tip, headR, neckR, tailR] = g.polygon;
    expect(headL.y - headR.y).toBeCloseTo(40, 12);
    expect(tailL.y - tailR.y).toBeCloseTo(2.4, 12);
    expect(neckL.y - neckR.y).toBeCloseTo(11.2, 12);
    expect(neckL.x).toBeCloseTo(160, 12);
    expect(tip).toEqual({ x: 200, y: 0 });
  });

  it.each([1.9, 0])('shorter than 2 px (%s) draws nothing', (len) => {
    expect(arrowGeometry({ x: 0, y: 0 }, { x: len, y: 0 }, 3)).toBeNull();
  });
});

describe('bounds', () => {
  const shape = <T extends Action['tool']>(tool: T, lineWidth: number, points: Action['points']) =>
    ({ tool, color: '#000000', lineWidth, opacity: 1, points }) as Action & { tool: T };

  it.each([
    [3, 20],
    [21, 20.5],
    [56, 38],
  ])('width %s pads bounds by %s', (lineWidth, pad) => {
    const a = shape('pen', lineWidth, [
      { x: 10, y: 20 },
      { x: 30, y: 5 },
    ]);
    setCommitBounds(a);
    expect(a.bbox).toEqual({ x1: 10 - pad, y1: 5 - pad, x2: 30 + pad, y2: 20 + pad });
  });

  it('rectangles get normalised corners, ellipses centre and radii', () => {
    const r = shape('rect', 3, [
      { x: 50, y: 40 },
      { x: 10, y: 60 },
    ]);
    const e = shape('ellipse', 3, [
      { x: 50, y: 40 },
      { x: 10, y: 60 },
    ]);
    setCommitBounds(r);
    setCommitBounds(e);
    expect(r.rectHit).toEqual({ x0: 10, y0: 40, x1: 50, y1: 60 });
    expect(e.ellipseHit).toEqual({ cx: 30, cy: 50, rx: 20, ry: 10 });
    const dot = shape('rect', 3, [{ x: 1, y: 1 }]);
    setCommitBounds(dot);
    expect(dot.rectHit).toBeUndefined();
  });

  it('moving shifts points, boxes, the centre and attached erasers, keeping pressure and radii', () => {
    const eraser = shape('eraser', 24, [{ x: 0, y: 0 }]);
    const a = shape('ellipse', 3, [
      { x: 0, y: 0, pressure: 0.7 },
      { x: 20, y: 10 },
    ]);
    setCommitBounds(eraser);
    setCommitBounds(a);
    a.attachedErasers = [eraser];
    moveAction(a, 5, -5);
    expect(a.points).toEqual([
      { x: 5, y: -5, pressure: 0.7 },
      { x: 25, y: 5 },
    ]);
    expect(a.ellipseHit).toEqual({ cx: 15, cy: 0, rx: 10, ry: 5 });
    expect(a.bbox).toEqual({ x1: -15, y1: -25, x2: 45, y2: 25 });
    expect(a.attachedErasers?.[0].points[0]).toEqual({ x: 5, y: -5 });
    expect(a.attachedErasers?.[0].bbox?.x1).toBe(-17);
  });

  it('a moved action takes shifted copies of its erasers: another action cut by the same eraser keeps its cut', () => {
    const eraser = shape('eraser', 24, [{ x: 0, y: 0 }]);
    setCommitBounds(eraser);
    const a = shape('line', 3, [
      { x: 0, y: 0 },
      { x: 20, y: 0 },
    ]);
    const b = shape('line', 3, [
      { x: 0, y: 5 },
      { x: 20, y: 5 },
    ]);
    a.attachedErasers = [eraser];
    b.attachedErasers = [eraser];
    moveAction(a, 50, 0);
    expect(a.attachedErasers?.[0]).not.toBe(eraser);
    expect(eraser.points[0]).toEqual({ x: 0, y: 0 });
    expect(b.attachedErasers?.[0]).toBe(eraser);
  });
});
