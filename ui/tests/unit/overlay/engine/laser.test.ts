import { describe, expect, it, vi } from 'vitest';
import {
  drawLaserTrail,
  FadingTrails,
  LASER_TICK_MS,
  laserBaseSize,
  laserOutline,
  LaserPointer,
  laserSizeMapping,
  LaserTimer,
  type LaserContext,
  type LaserTrail,
  type SizeMapping,
  type SizeMappingInput,
} from '../../../../src/overlay/engine/laser';
import { recordingContext } from './recorder';

interface V {
  x: number;
  y: number;
}

const dist = (a: V, b: V) => Math.hypot(a.x - b.x, a.y - b.y);
const onCircle = (pts: V[], c: V, r: number) => pts.filter((q) => Math.abs(dist(q, c) - r) < 1e-9);
const xs = (pts: V[]) => pts.map((q) => q.x);

/** Outline of points given as [x, y, third component]. */
function outline(points: number[][], size = 4, keepHead = true, sizeMapping: SizeMapping = () => 1): V[] {
  const lp = new LaserPointer({ size, keepHead, sizeMapping });
  for (const [x, y, p = 0] of points) lp.addPoint(x, y, p);
  lp.close();
  return lp.getStrokeOutline();
}

/** Eleven points along the x axis from 0 to 100. */
const line = Array.from({ length: 11 }, (_, i) => [i * 10, 0]);

describe('outline of one and two points', () => {
  it('no points give nothing', () => {
    expect(outline([])).toEqual([]);
  });

  it('one point is a full circle of its radius, closed on (x + r, y)', () => {
    const o = outline([[50, 60]], 3);
    expect(onCircle(o, { x: 50, y: 60 }, 3)).toHaveLength(o.length);
    expect(o[0]).toEqual({ x: 53, y: 60 });
    expect(o.at(-1)).toEqual({ x: 53, y: 60 });
    expect(Math.min(...xs(o))).toBeCloseTo(47, 9);
    expect(Math.max(...o.map((q) => q.y))).toBeCloseTo(63, 9);
  });

  it.each([
    [0.49, 0],
    [0.5, 33],
  ])('one point of radius %s gives %s outline points', (size, count) => {
    expect(outline([[0, 0]], size)).toHaveLength(count);
  });

  it('a point on the previous position, and any point after close, is ignored', () => {
    const lp = new LaserPointer({ size: 2, keepHead: true, sizeMapping: () => 1 });
    lp.addPoint(5, 5, 0);
    lp.addPoint(5, 5, 99);
    lp.close();
    lp.addPoint(30, 5, 0);
    expect(lp.getStrokeOutline()).toEqual(outline([[5, 5]], 2));
  });

  it('two points: a half circle behind the first, one ahead of the second, each with its own radius', () => {
    // The mapping returns the third component, so the radii are 4 and 2.
    const o = outline(
      [
        [0, 0, 1],
        [10, 0, 0.5],
      ],
      4,
      true,
      ({ pressure }) => pressure,
    );
    const back = o.filter((q) => q.x <= 1e-9);
    const ahead = o.filter((q) => q.x >= 10 - 1e-9);
    expect(back.length + ahead.length).toBe(o.length);
    expect(onCircle(back, { x: 0, y: 0 }, 4)).toHaveLength(back.length);
    expect(onCircle(ahead, { x: 10, y: 0 }, 2)).toHaveLength(ahead.length);
    expect(Math.min(...xs(o))).toBeCloseTo(-4, 9);
    expect(Math.max(...xs(o))).toBeCloseTo(12, 9);
    expect(o.at(-1)).toEqual(o[0]);
  });

  it('two points take both radii at index 0', () => {
    const seen: SizeMappingInput[] = [];
    outline(
      [
        [0, 0, 7],
        [10, 0, 8],
      ],
      4,
      true,
      (d) => (seen.push(d), 1),
    );
    expect(seen.map((d) => [d.pressure, d.currentIndex, d.totalLength])).toEqual([
      [7, 0, 2],
      [8, 0, 2],
    ]);
  });

  it.each([
    [0.4, 1],
    [1, 0.4],
  ])('two points with radii %s and %s give nothing', (a, b) => {
    expect(
      outline(
        [
          [0, 0, a],
          [10, 0, b],
        ],
        1,
        true,
        ({ pressure }) => pressure,
      ),
    ).toEqual([]);
  });
});

describe('outline of a trail', () => {
  it('a straight trail is a closed band of the radius with round ends', () => {
    const o = outline(line, 4);
    expect(o.at(-1)).toEqual(o[0]);
    // 17 start-cap points, 9 per side, 48 end-cap points (one and a half turns) and the closing point.
    expect(o).toHaveLength(84);
    for (const q of o) expect(Math.hypot(Math.max(0, -q.x, q.x - 100), q.y)).toBeLessThanOrEqual(4 + 1e-9);
    expect(Math.min(...xs(o))).toBeCloseTo(-4, 9);
    expect(Math.max(...xs(o))).toBeCloseTo(104, 9);
    expect(Math.min(...o.map((q) => q.y))).toBeCloseTo(-4, 9);
    expect(Math.max(...o.map((q) => q.y))).toBeCloseTo(4, 9);
  });

  it('passes each inner point its running length, index and the point count', () => {
    const seen: SizeMappingInput[] = [];
    outline(
      [
        [0, 0],
        [3, 4],
        [6, 8],
        [9, 12],
      ],
      4,
      true,
      (d) => (seen.push(d), 1),
    );
    expect(seen.slice(0, 2).map((d) => [d.currentIndex, d.runningLength, d.totalLength])).toEqual([
      [1, 5, 4],
      [2, 10, 4],
    ]);
  });

  it('a start radius of 0.1 or less gives a pointed start on the first point', () => {
    const o = outline(line, 4, true, ({ currentIndex }) => (currentIndex === 0 ? 0.025 : 1));
    expect(o[0]).toEqual({ x: 0, y: 0 });
    expect(o.at(-1)).toEqual({ x: 0, y: 0 });
    expect(Math.min(...xs(o))).toBe(0);
  });

  it.each([
    [true, 104],
    [false, 102],
  ])('with keepHead %s the head reaches x = %s (radius 4 kept, or the mapped 2)', (keepHead, reach) => {
    expect(Math.max(...xs(outline(line, 4, keepHead, () => 0.5)))).toBeCloseTo(reach, 9);
  });

  it('without keepHead the head takes the radius of the last inner point at the full running length', () => {
    const mapping: SizeMapping = ({ currentIndex, runningLength }) => (currentIndex === 9 && runningLength === 90 ? 0.25 : 1);
    expect(Math.max(...xs(outline(line, 4, false, mapping)))).toBeCloseTo(101, 9);
  });

  it('points whose radius is 0 at the tail are left out', () => {
    const o = outline(line, 4, false, ({ currentIndex }) => (currentIndex < 4 ? 0 : 1));
    expect(Math.min(...xs(o))).toBe(40);
  });

  it.each([
    [true, 33],
    [false, 0],
  ])('with every inner radius 0 and keepHead %s: a circle of the base radius round the head, or nothing', (keepHead, count) => {
    const o = outline(line, 4, keepHead, () => 0);
    expect(o).toHaveLength(count);
    expect(onCircle(o, { x: 100, y: 0 }, 4)).toHaveLength(count);
  });

  describe('corners', () => {
    // D → F → P with legs of equal length meeting at F at the given angle,
    // after `lead` more legs in line with D → F.
    const corner = (leg: number, deg: number, lead = 0) => {
      const b = (deg * Math.PI) / 180;
      const F = { x: 200, y: 200 };
      const pts = Array.from({ length: lead + 2 }, (_, i) => [F.x + leg * (lead + 1 - i), F.y]);
      pts.push([F.x + leg * Math.cos(b), F.y + leg * Math.sin(b)]);
      const o = outline(pts, 4);
      const bisector = { x: 1 + Math.cos(b), y: Math.sin(b) };
      // Outline points at the radius from F on the side away from both legs.
      const outer = onCircle(o, F, 4).filter((q) => (q.x - F.x) * bisector.x + (q.y - F.y) * bisector.y < -1e-9);
      return { o, outer };
    };

    it.each([
      // The smoothed segment length is a fifth of a leg. Short legs (20): turns under 75° are round.
      [100, 60, true],
      [100, -60, true],
      [100, 74, true],
      [100, 80, false],
      // Smoothed length 35 is still short; 36 is long.
      [175, 60, true],
      [180, 60, false],
      // Long legs (smoothed length 40): only turns under 37.5° are round.
      [200, 60, false],
      [200, 30, true],
      [200, -30, true],
    ])('legs of %s meeting at %s°: round corner %s', (leg, deg, round) => {
      const { outer } = corner(leg, deg);
      if (round) expect(outer.length).toBeGreaterThanOrEqual(3);
      else expect(outer).toHaveLength(1);
    });

    it.each([60, 30, 10, -60])('a %s° corner is rounded in quarter steps of its angle, ending exactly at it', (deg) => {
      // D lies along +x from F, so the left normal is (0, 1); the arc starts at
      // F − (0, 4) turning the other way for a left turn and at F + (0, 4) for a right turn.
      const { o } = corner(100, deg);
      const e = Math.PI - (Math.abs(deg) * Math.PI) / 180;
      const start = deg >= 0 ? { x: 0, y: -4 } : { x: 0, y: 4 };
      const sign = deg >= 0 ? -1 : 1;
      for (let i = 0; i <= 4; i++) {
        const a = (sign * e * i) / 4;
        const q = { x: 200 + start.x * Math.cos(a) - start.y * Math.sin(a), y: 200 + start.x * Math.sin(a) + start.y * Math.cos(a) };
        expect(
          o.some((p) => dist(p, q) < 1e-6),
          `step ${i} of 4`,
        ).toBe(true);
      }
    });

    it('the smoothed length builds up along the trail: after two more legs of 100 a 60° turn is not round', () => {
      // Smoothed lengths 20, 36, then 48.8 at the corner.
      expect(corner(100, 60, 2).outer).toHaveLength(1);
    });

    it.each([60, 30])('a corner turning the other way is the mirror image (%s°)', (deg) => {
      const key = (q: V) => `${q.x.toFixed(6)},${q.y.toFixed(6)}`;
      const one = new Set(corner(100, deg).o.map(key));
      const other = new Set(corner(100, -deg).o.map((q) => key({ x: q.x, y: 400 - q.y })));
      expect(other).toEqual(one);
    });
  });

  it('random paths give closed, finite outlines within the radius of the path', () => {
    let seed = 7;
    const rnd = () => (seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 2 ** 32;
    const distToPath = (q: V, pts: V[]) =>
      Math.min(
        ...pts.map((a, i) => {
          const b = pts[Math.min(i + 1, pts.length - 1)];
          const len2 = (b.x - a.x) ** 2 + (b.y - a.y) ** 2;
          const t = len2 === 0 ? 0 : Math.max(0, Math.min(1, ((q.x - a.x) * (b.x - a.x) + (q.y - a.y) * (b.y - a.y)) / len2));
          return dist(q, { x: a.x + t * (b.x - a.x), y: a.y + t * (b.y - a.y) });
        }),
      );
    const faults: string[] = [];
    for (let run = 0; run < 30; run++) {
      const pts: V[] = [{ x: 500, y: 500 }];
      for (let i = 0; i < 60; i++) {
        const last = pts[pts.length - 1];
        const step = rnd() < 0.1 ? 0 : rnd() * 80;
        pts.push({ x: last.x + (rnd() - 0.5) * step, y: last.y + (rnd() - 0.5) * step });
      }
      const o = outline(
        pts.map((p) => [p.x, p.y]),
        4,
      );
      if (o.at(-1) !== o[0]) faults.push(`run ${run}: not closed`);
      for (const q of o) if (!(distToPath(q, pts) <= 4 + 1e-6)) faults.push(`run ${run}: ${q.x}, ${q.y} off the path`);
    }
    expect(faults).toEqual([]);
  });
});

describe('size mapping', () => {
  const now = 10_000;
  const at = (age: number, index: number, total = 300): SizeMappingInput => ({
    pressure: now - age,
    runningLength: 0,
    currentIndex: index,
    totalLength: total,
  });
  it.each([
    ['a new point at the head', at(0, 300), 1],
    ['a new point 90 points behind', at(0, 210), 0.25 + 0.75 * 0.9375],
    ['a new point 180 points behind', at(0, 120), 0.25],
    ['a new point 250 points behind', at(0, 50), 0.25],
    ['a point 600 ms old at the head', at(600, 300), 0.9375],
    ['a point 1100 ms old at the head', at(1100, 300), 1 - (11 / 12) ** 4],
    ['a point 1200 ms old', at(1200, 300), 0],
    ['a point minutes old', at(300_000, 300), 0],
    ['a point stamped after now', at(-500, 300), 1],
    ['a point without a time', { ...at(0, 300), pressure: Number.NaN }, 0],
  ])('%s', (_, input, factor) => {
    expect(laserSizeMapping(now)(input)).toBeCloseTo(factor, 9);
  });

  it.each([
    [8, 4],
    [5, 2.5],
    [3, 1.5],
    [2, 1],
    [1, 0.6],
  ])('width step %s has base radius %s', (step, size) => {
    expect(laserBaseSize(step)).toBe(size);
  });
});

describe('trail outline and drawing', () => {
  const now = 5000;
  const trail = (points: [number, number, number?][], lineWidth = 8): LaserTrail => ({
    color: '#FF3B30',
    lineWidth,
    points: points.map(([x, y, t = now]) => ({ x, y, t })),
  });

  it('smooths each point 60 % of the way from the previous smoothed point', () => {
    // The second point lands at x = 6, so a new trail of radius 4 ends at x ≈ 10.
    expect(
      Math.max(
        ...xs(
          laserOutline(
            trail([
              [0, 0],
              [10, 0],
            ]),
            now,
            false,
          ),
        ),
      ),
    ).toBeCloseTo(10, 6);
  });

  it('older trails are thinner', () => {
    const fresh = laserOutline(
      trail([
        [0, 0],
        [10, 0],
      ]),
      now,
      false,
    );
    const aged = laserOutline(
      trail([
        [0, 0, now - 600],
        [10, 0, now - 600],
      ]),
      now,
      false,
    );
    expect(Math.max(...aged.map((q) => q.y))).toBeCloseTo(0.9375 * Math.max(...fresh.map((q) => q.y)), 6);
  });

  it.each([
    [1, 0.4],
    [2, 0.4],
    [3, 0.45],
    [5, 0.75],
    [8, 0.85],
  ])('the edge of a step-%s trail is %s wide', (step, width) => {
    const r = recordingContext<LaserContext>();
    drawLaserTrail(
      r.ctx,
      trail(
        [
          [0, 0],
          [20, 0],
          [40, 0],
        ],
        step,
      ),
      now,
      true,
    );
    expect(r.calls.find((c) => c[0] === '=lineWidth')?.[1]).toBeCloseTo(width, 9);
  });

  it.each([
    ['no points', trail([])],
    ['one faded point', trail([[5, 5, now - 1200]])],
    [
      'two points, one faded',
      trail([
        [5, 5, now - 1300],
        [9, 9],
      ]),
    ],
  ])('%s: no drawing calls at all', (_, t) => {
    const r = recordingContext<LaserContext>();
    drawLaserTrail(r.ctx, t, now, true);
    expect(r.calls).toEqual([]);
  });
});

describe('fading trails', () => {
  const pts = (...ts: (number | undefined)[]) => ts.map((t, i) => ({ x: i * 10, y: 0, t }));
  const trail = (...ts: (number | undefined)[]): LaserTrail => ({ color: '#007AFF', lineWidth: 3, points: pts(...ts) });

  it.each([
    [1199, false, [0, 100, 1000]],
    [1200, true, [100, 1000]],
    [2199, true, [1000]],
    [2200, true, null],
  ])('points at 0, 100 and 1000 ms pruned at %s: changed %s, left %j', (now, changed, left) => {
    const f = new FadingTrails();
    f.add(trail(0, 100, 1000));
    expect(f.prune(now)).toBe(changed);
    expect(f.trails.length === 0 ? null : f.trails[0].points.map((p) => p.t)).toEqual(left);
  });

  it('removes several spent trails in one pass and keeps the others in order', () => {
    const f = new FadingTrails();
    const keep1 = trail(500);
    const keep2 = trail(900);
    f.add(trail(0));
    f.add(keep1);
    f.add(trail(100));
    f.add(keep2);
    f.add(trail(200));
    expect(f.prune(1500)).toBe(true);
    expect(f.trails).toEqual([keep1, keep2]);
  });

  it('points without a time are dropped as faded', () => {
    const f = new FadingTrails();
    f.add(trail(undefined, 1000));
    f.prune(1100);
    expect(f.trails[0].points.map((p) => p.t)).toEqual([1000]);
  });

  it.each([
    ['keeps its newest point when all have faded', [0, 10, 20], 5000, true, [20]],
    ['drops only the faded leading points', [0, 10, 2000], 1205, true, [10, 2000]],
    ['leaves a single point alone, however old', [0], 99_999, false, [0]],
    ['changes nothing while all points are fresh', [1000, 1010], 1100, false, [1000, 1010]],
  ])('the stroke being drawn %s', (_, ts, now, changed, left) => {
    const active = trail(...ts);
    expect(new FadingTrails().prune(now, active)).toBe(changed);
    expect(active.points.map((p) => p.t)).toEqual(left);
  });

  it('a finished trail is gone at the first tick 1200 ms after its last point', () => {
    const f = new FadingTrails();
    const end = 1000;
    f.add(trail(end - 300, end - 16, end));
    let t = end;
    while (t < end + 1200 - LASER_TICK_MS) f.prune((t += LASER_TICK_MS));
    expect(f.isEmpty).toBe(false);
    f.prune((t += LASER_TICK_MS));
    expect(f.isEmpty).toBe(true);
  });

  it('clear says whether anything was there', () => {
    const f = new FadingTrails();
    expect(f.clear()).toBe(false);
    f.add(trail(0));
    expect(f.clear()).toBe(true);
    expect(f.isEmpty).toBe(true);
  });

  it('draws every visible trail without a kept head', () => {
    const f = new FadingTrails();
    f.add(trail(900, 950, 1000));
    f.add(trail(0));
    f.add(trail(1000, 1010, 1020));
    const r = recordingContext<LaserContext>();
    f.draw(r.ctx, 1100);
    expect(r.names().filter((n) => n === 'fill')).toHaveLength(2);
  });

  it('a laser held still for minutes keeps one point, vanishes, and shows again when moved', () => {
    const f = new FadingTrails();
    const active = trail(0);
    // Moving for half a second (a sample every 8 ms), then still for five minutes: no new samples.
    for (let t = 8; t <= 500; t += 8) active.points.push({ x: t, y: 0, t });
    for (let t = 16; t <= 300_000; t += LASER_TICK_MS) f.prune(t, active);
    expect(active.points).toHaveLength(1);
    expect(laserOutline(active, 300_000, true)).toEqual([]);
    const r = recordingContext<LaserContext>();
    drawLaserTrail(r.ctx, active, 300_000, true);
    expect(r.calls).toEqual([]);
    active.points.push({ x: 600, y: 50, t: 300_010 });
    f.prune(300_016, active);
    expect(laserOutline(active, 300_016, true).length).toBeGreaterThan(1);
  });

  it('a laser wandering for minutes stays short and always draws', () => {
    const f = new FadingTrails();
    const active = trail(0);
    let longest = 0;
    for (let t = 8; t <= 180_000; t += 8) {
      active.points.push({ x: 500 + Math.cos(t / 700) * 300, y: 500 + Math.sin(t / 900) * 300, t });
      if (t % LASER_TICK_MS === 0) f.prune(t, active);
      longest = Math.max(longest, active.points.length);
      if (t % 16_000 === 0) expect(laserOutline(active, t, true).every((q) => Number.isFinite(q.x) && Number.isFinite(q.y))).toBe(true);
    }
    expect(longest).toBeLessThanOrEqual(1200 / 8 + 2);
  });
});

describe('laser timer', () => {
  const host = () => {
    const pending = new Map<number, () => void>();
    let next = 1;
    return {
      pending,
      setTimeout: vi.fn((cb: () => void, ms: number) => {
        expect(ms).toBe(16);
        pending.set(next, cb);
        return next++;
      }),
      clearTimeout: vi.fn((id: number) => void pending.delete(id)),
      fire() {
        const [[id, cb]] = pending;
        pending.delete(id);
        cb();
      },
    };
  };

  it('arms once however often it is ensured, and re-arms while the tick asks for it', () => {
    const h = host();
    const ticks = [true, true, false];
    const tick = vi.fn(() => ticks.shift()!);
    const timer = new LaserTimer(h, tick);
    timer.ensure();
    timer.ensure();
    expect(h.pending.size).toBe(1);
    h.fire();
    h.fire();
    h.fire();
    expect(tick).toHaveBeenCalledTimes(3);
    expect(h.pending.size).toBe(0);
    timer.ensure();
    expect(h.pending.size).toBe(1);
  });

  it('stop cancels a pending tick; a later ensure arms again', () => {
    const h = host();
    const timer = new LaserTimer(h, () => true);
    timer.stop();
    expect(h.clearTimeout).not.toHaveBeenCalled();
    timer.ensure();
    timer.stop();
    expect(h.pending.size).toBe(0);
    timer.ensure();
    expect(h.setTimeout).toHaveBeenCalledTimes(2);
  });
});
