import { describe, expect, it } from 'vitest';
import { freehandOutline } from '../../../../src/overlay/engine/freehand';
import { distSqToSegment, type Vec } from '../../../../src/overlay/engine/geometry';
import { strokeOutline, strokePoints } from '../../../../src/overlay/engine/stroke-outline';
import { centreLinePath, outlineToPath } from '../../../../src/overlay/engine/paths';
import { SMOOTHING_PRESETS, smoothedPosition } from '../../../../src/overlay/engine/smoothing';
import type { PointerKind } from '../../../../src/overlay/engine/types';
import { recordingPath } from './fakes';

/** A straight horizontal stroke along y = 100 with constant pressure. */
function straightStroke(pressure: number, n = 41, step = 5) {
  return Array.from({ length: n }, (_, i) => ({ x: i * step, y: 100, pressure }));
}

/** Full width of the outline across the centre line near x. */
function widthNear(outline: Vec[], x: number): number {
  let top = Infinity;
  let bottom = -Infinity;
  for (const p of outline) {
    if (Math.abs(p.x - x) > 8) continue;
    top = Math.min(top, p.y);
    bottom = Math.max(bottom, p.y);
  }
  return bottom - top;
}

function polylineDistance(p: Vec, pts: Vec[]): number {
  let best = Infinity;
  for (let i = 1; i < pts.length; i++) best = Math.min(best, Math.sqrt(distSqToSegment(p, pts[i - 1], pts[i])));
  return best;
}

describe('freehand outline width', () => {
  it.each<[string, PointerKind, 'off' | 'standard' | 'strong', number, number]>([
    ['pen at full pressure', 'pen', 'standard', 1, 1.55],
    ['pen at pressure 0.05', 'pen', 'standard', 0.05, 0.505],
    ['touch at full pressure', 'touch', 'standard', 1, 1.55],
    ['pen, strong preset', 'pen', 'strong', 1, 1.65],
    ['pen, smoothing off', 'pen', 'off', 1, 1.25],
    ['mouse at full pressure (uniform)', 'mouse', 'standard', 1, 1],
    ['mouse at pressure 0.05 (uniform)', 'mouse', 'standard', 0.05, 1],
  ])('%s is %s × lineWidth wide in the middle', (_name, pointerType, preset, pressure, factor) => {
    const lineWidth = 8;
    const outline = freehandOutline({ points: straightStroke(pressure), lineWidth, pointerType }, SMOOTHING_PRESETS[preset], true);
    expect(widthNear(outline, 100)).toBeCloseTo(factor * lineWidth, 6);
  });

  it.each([
    ['straight', straightStroke(0.5)],
    ['zigzag', Array.from({ length: 30 }, (_, i) => ({ x: i * 6, y: i % 2 ? 40 : 0, pressure: 0.8 }))],
    [
      'reversal',
      [
        ...Array.from({ length: 20 }, (_, i) => ({ x: i * 5, y: 0, pressure: 1 })),
        ...Array.from({ length: 20 }, (_, i) => ({ x: 95 - i * 5, y: 1, pressure: 1 })),
      ],
    ],
    ['spiral', Array.from({ length: 200 }, (_, i) => ({ x: Math.cos(i / 5) * i, y: Math.sin(i / 5) * i, pressure: 0.3 + (i % 7) / 10 }))],
  ])('the %s outline never leaves the stroke by more than its largest radius', (_name, points) => {
    const size = 10;
    const sp = strokePoints(points, size, 0.1, true);
    const outline = strokeOutline(sp, { size, thinning: 0.55, smoothing: 0.45 });
    const maxR = size * (0.5 + 0.55 * 0.5);
    expect(outline.length).toBeGreaterThan(0);
    for (const p of outline) {
      expect(Number.isFinite(p.x) && Number.isFinite(p.y)).toBe(true);
      expect(polylineDistance(p, sp)).toBeLessThanOrEqual(maxR + 1e-6);
    }
  });

  it('round caps: 29 end-cap points around the last point and 13 start-cap points around the first', () => {
    const sp = strokePoints(straightStroke(0.5, 10, 10), 6, 0, true);
    const outline = strokeOutline(sp, { size: 6, thinning: 0, smoothing: 0 });
    const A = sp[0];
    const B = sp[sp.length - 1];
    const startCap = outline.slice(-13);
    for (const p of startCap) expect(Math.hypot(p.x - A.x, p.y - A.y)).toBeCloseTo(3, 9);
    const onEndCap = outline.filter((p) => Math.abs(Math.hypot(p.x - B.x, p.y - B.y) - 3) < 1e-9);
    expect(onEndCap.length).toBeGreaterThanOrEqual(29);
    expect(Math.max(...outline.map((p) => p.x))).toBeCloseTo(B.x + 3, 2);
  });

  it('a sharp reversal turns around the corner point', () => {
    const pts = [
      { x: 0, y: 0, pressure: 0.5 },
      { x: 50, y: 0, pressure: 0.5 },
      { x: 100, y: 0, pressure: 0.5 },
      { x: 50, y: 0.001, pressure: 0.5 },
      { x: 0, y: 0.002, pressure: 0.5 },
    ];
    const size = 10;
    const outline = strokeOutline(strokePoints(pts, size, 0, true), { size, thinning: 0, smoothing: 0 });
    // The corner at x = 100 is covered to its tip: the turn reaches (nearly) a radius beyond it.
    expect(Math.max(...outline.map((p) => p.x))).toBeGreaterThan(104.9);
  });
});

describe('stroke points', () => {
  it('two input points become the first plus four points along the segment', () => {
    const sp = strokePoints(
      [
        { x: 0, y: 0, pressure: 1 },
        { x: 40, y: 0, pressure: 1 },
      ],
      1,
      0,
      true,
    );
    expect(sp.map((p) => p.x)).toEqual([0, 10, 20, 30, 40]);
    // The four inserted points carry no pressure and read as 0.5.
    expect(sp.slice(1).map((p) => p.pressure)).toEqual([0.5, 0.5, 0.5, 0.5]);
  });

  it('one input point gets a partner at (x + 1, y + 1) and yields a closed dot of the first radius', () => {
    const sp = strokePoints([{ x: 10, y: 10, pressure: 1 }], 4, 0, true);
    expect(sp.map((p) => [p.x, p.y])).toEqual([
      [10, 10],
      [11, 11],
    ]);
    const dot = strokeOutline([sp[0]], { size: 4, thinning: 0, smoothing: 0.45 });
    expect(dot).toHaveLength(13);
    for (const p of dot) expect(Math.hypot(p.x - 10, p.y - 10)).toBeCloseTo(2, 9);
  });

  it('with streamline 0 the centre points are the input points (f = 1)', () => {
    const input = [0, 7, 15, 30, 41].map((x, i) => ({ x, y: i * 3, pressure: 0.5 }));
    const sp = strokePoints(input, 5, 0, false);
    expect(sp.map((p) => [p.x, p.y])).toEqual(input.map((p) => [p.x, p.y]));
  });

  it('skips inner points until the running length reaches the stroke size', () => {
    const input = [0, 1, 2, 3, 20, 21].map((x) => ({ x, y: 0, pressure: 0.5 }));
    const sp = strokePoints(input, 10, 0, true);
    expect(sp.map((p) => p.x)).toEqual([0, 20, 21]);
  });

  it('missing or negative pressure reads as 0.25 for the first point and 0.5 after', () => {
    const sp = strokePoints(
      [
        { x: 0, y: 0 },
        { x: 5, y: 0, pressure: -1 },
        { x: 10, y: 0 },
      ],
      1,
      0,
      true,
    );
    expect(sp.map((p) => p.pressure)).toEqual([0.25, 0.5, 0.5]);
  });

  it('identical points leave a single stroke point and a dot outline', () => {
    const sp = strokePoints(
      [
        { x: 3, y: 3 },
        { x: 3, y: 3 },
        { x: 3, y: 3 },
      ],
      4,
      0.1,
      false,
    );
    expect(sp).toHaveLength(1);
    expect(strokeOutline(sp, { size: 4, thinning: 0, smoothing: 0.45 })).toHaveLength(13);
  });

  it('no input gives no outline', () => {
    expect(strokeOutline(strokePoints([], 4, 0, true), { size: 4, thinning: 0, smoothing: 0 })).toEqual([]);
  });
});

describe('input smoothing', () => {
  it.each([
    ['off', 0, 10],
    ['standard', 0.35, 6.5],
    ['strong', 0.5, 5],
  ] as const)('preset %s stores the sample pulled back by %s', (name, streamline, x) => {
    expect(SMOOTHING_PRESETS[name].inputStreamline).toBe(streamline);
    expect(smoothedPosition({ x: 0, y: 0 }, { x: 10, y: 0 }, streamline).x).toBeCloseTo(x, 12);
  });
});

describe('paths', () => {
  it('outline to path: curves through midpoints, closed', () => {
    const p = recordingPath();
    outlineToPath(p, [
      { x: 0, y: 0 },
      { x: 10, y: 0 },
      { x: 10, y: 10 },
    ]);
    expect(p.ops).toEqual([
      ['moveTo', [0, 0]],
      ['quadraticCurveTo', [10, 0, 10, 5]],
      ['quadraticCurveTo', [10, 10, 5, 5]],
      ['closePath', []],
    ]);
  });

  it('a one-point outline is a disc of radius 0.5; none is an empty path', () => {
    const one = recordingPath();
    outlineToPath(one, [{ x: 4, y: 4 }]);
    expect(one.ops.find((o) => o[0] === 'arc')?.[1].slice(0, 3)).toEqual([4, 4, 0.5]);
    const none = recordingPath();
    outlineToPath(none, []);
    expect(none.ops).toEqual([]);
  });

  it.each([
    [
      'two points: a straight segment',
      [
        { x: 0, y: 0 },
        { x: 4, y: 0 },
      ],
      [
        ['moveTo', [0, 0]],
        ['lineTo', [4, 0]],
      ],
    ],
    [
      'three points: a curve to the midpoint, then straight to the end',
      [
        { x: 0, y: 0 },
        { x: 4, y: 0 },
        { x: 4, y: 4 },
      ],
      [
        ['moveTo', [0, 0]],
        ['quadraticCurveTo', [4, 0, 4, 2]],
        ['lineTo', [4, 4]],
      ],
    ],
  ])('centre line, %s', (_n, pts, ops) => {
    const p = recordingPath();
    centreLinePath(p, pts);
    expect(p.ops).toEqual(ops);
  });
});
