// The filled outline of a freehand stroke: centre points with direction and
// running length, then a left and a right edge offset by a pressure-dependent
// radius, joined by round caps and turned around sharp corners.
import { distSq, perp, rotateAround, type Vec } from './geometry';

export interface InputPoint {
  x: number;
  y: number;
  pressure?: number;
}

export interface StrokePoint {
  x: number;
  y: number;
  pressure: number;
  /** Unit vector from this point back towards the previous one. */
  vx: number;
  vy: number;
  /** Distance from the previous stroke point. */
  distance: number;
  /** Length of the centre line up to this point. */
  runningLength: number;
}

export interface OutlineOptions {
  /** Stroke size (diameter at pressure 0.5 without thinning). */
  size: number;
  /** Effect of pressure on the radius; 0 for uniform width. */
  thinning: number;
  /** Minimum edge point spacing as a fraction of the size. */
  smoothing: number;
}

/** Slightly more than a half turn, so that caps and corners close without a gap. */
const PI_PLUS = Math.PI + 0.0001;
/** Steps of the start cap and of each corner turn. */
const CAP_STEPS = 13;
/** Steps of the end cap (one and a half turns). */
const END_CAP_STEPS = 29;
/** Pressure of the first point when it carries none. */
const FIRST_POINT_PRESSURE = 0.25;
/** Pressure of later points when they carry none. */
const MISSING_PRESSURE = 0.5;
/** Lowest interpolation factor (full stroke streamline). */
const MIN_INTERPOLATION = 0.15;
/** Points closer than this to the end of the stroke are left out of the edges. */
const END_SKIP_LENGTH = 3;
/** Smallest edge radius. */
const MIN_RADIUS = 0.01;

function pressureOr(p: number | undefined, fallback: number): number {
  return typeof p === 'number' && Number.isFinite(p) && p >= 0 ? p : fallback;
}

/** Centre points of the outline; `last` pins the final point to its input. */
export function strokePoints(input: readonly InputPoint[], size: number, streamline: number, last: boolean): StrokePoint[] {
  if (input.length === 0) return [];
  const f = MIN_INTERPOLATION + (1 - streamline) * (1 - MIN_INTERPOLATION);
  let pts: readonly InputPoint[] = input;
  if (input.length === 2) {
    const [a, b] = input;
    const expanded: InputPoint[] = [a];
    for (let k = 1; k <= 4; k++) {
      expanded.push({ x: a.x + ((b.x - a.x) * k) / 4, y: a.y + ((b.y - a.y) * k) / 4 });
    }
    pts = expanded;
  } else if (input.length === 1) {
    const a = input[0];
    pts = [a, { x: a.x + 1, y: a.y + 1, pressure: a.pressure }];
  }

  const p0 = pts[0];
  const out: StrokePoint[] = [
    { x: p0.x, y: p0.y, pressure: pressureOr(p0.pressure, FIRST_POINT_PRESSURE), vx: 1, vy: 1, distance: 0, runningLength: 0 },
  ];
  const finalIndex = pts.length - 1;
  let running = 0;
  let reachedMinLength = false;
  for (let i = 1; i < pts.length; i++) {
    const prev = out[out.length - 1];
    const p = pts[i];
    const x = last && i === finalIndex ? p.x : prev.x + (p.x - prev.x) * f;
    const y = last && i === finalIndex ? p.y : prev.y + (p.y - prev.y) * f;
    if (x === prev.x && y === prev.y) continue;
    const d = Math.hypot(x - prev.x, y - prev.y);
    running += d;
    if (i < finalIndex && !reachedMinLength) {
      if (running < size) continue;
      reachedMinLength = true;
    }
    out.push({
      x,
      y,
      pressure: pressureOr(p.pressure, MISSING_PRESSURE),
      vx: (prev.x - x) / d,
      vy: (prev.y - y) / d,
      distance: d,
      runningLength: running,
    });
  }
  if (out.length > 1) {
    out[0].vx = out[1].vx;
    out[0].vy = out[1].vy;
  } else {
    out[0].vx = 0;
    out[0].vy = 0;
  }
  return out;
}

/** Closed outline polygon around the stroke points. */
export function strokeOutline(points: readonly StrokePoint[], opts: OutlineOptions): Vec[] {
  const { size, thinning, smoothing } = opts;
  if (points.length === 0 || !(size > 0)) return [];
  const m = points.length;
  const totalLength = points[m - 1].runningLength;
  const minDist = (size * smoothing) ** 2;

  const left: Vec[] = [];
  const right: Vec[] = [];
  let lastLeft: Vec = { x: points[0].x, y: points[0].y };
  let lastRight: Vec = lastLeft;
  let prevVx = points[0].vx;
  let prevVy = points[0].vy;
  let prevCorner = false;
  let firstRadius: number | undefined;
  let r = size / 2;

  for (let i = 0; i < m; i++) {
    const sp = points[i];
    const isLast = i === m - 1;
    if (!isLast && totalLength - sp.runningLength < END_SKIP_LENGTH) continue;

    r = thinning !== 0 ? size * (0.5 - thinning * (0.5 - sp.pressure)) : size / 2;
    if (firstRadius === undefined) firstRadius = r;
    r = Math.max(MIN_RADIUS, r);

    const next = isLast ? sp : points[i + 1];
    const nextDot = isLast ? 1 : sp.vx * next.vx + sp.vy * next.vy;
    const prevDot = sp.vx * prevVx + sp.vy * prevVy;
    if ((prevDot < 0 && !prevCorner) || nextDot < 0) {
      // Sharp corner: turn half way round the point on both sides.
      const off = perp({ x: prevVx, y: prevVy });
      const c: Vec = { x: sp.x, y: sp.y };
      const l0 = { x: sp.x - off.x * r, y: sp.y - off.y * r };
      const r0 = { x: sp.x + off.x * r, y: sp.y + off.y * r };
      for (let k = 0; k <= CAP_STEPS; k++) {
        const a = (PI_PLUS * k) / CAP_STEPS;
        lastLeft = rotateAround(l0, c, a);
        lastRight = rotateAround(r0, c, -a);
        left.push(lastLeft);
        right.push(lastRight);
      }
      if (nextDot < 0) prevCorner = true;
      continue;
    }
    prevCorner = false;

    if (isLast) {
      const off = perp({ x: sp.vx, y: sp.vy });
      left.push({ x: sp.x - off.x * r, y: sp.y - off.y * r });
      right.push({ x: sp.x + off.x * r, y: sp.y + off.y * r });
      continue;
    }

    const off = perp({ x: next.vx + (sp.vx - next.vx) * nextDot, y: next.vy + (sp.vy - next.vy) * nextDot });
    const cl = { x: sp.x - off.x * r, y: sp.y - off.y * r };
    if (i <= 1 || distSq(cl, lastLeft) > minDist) {
      left.push(cl);
      lastLeft = cl;
    }
    const cr = { x: sp.x + off.x * r, y: sp.y + off.y * r };
    if (i <= 1 || distSq(cr, lastRight) > minDist) {
      right.push(cr);
      lastRight = cr;
    }
    prevVx = sp.vx;
    prevVy = sp.vy;
  }

  const A: Vec = { x: points[0].x, y: points[0].y };
  if (m === 1) {
    // A dot: a closed circle of the first radius around the point.
    const R = firstRadius ?? r;
    const u = perp({ x: -1, y: -1 });
    const len = Math.hypot(u.x, u.y);
    const q = { x: A.x - (u.x / len) * R, y: A.y - (u.y / len) * R };
    const dot: Vec[] = [];
    for (let k = 1; k <= CAP_STEPS; k++) dot.push(rotateAround(q, A, (PI_PLUS * 2 * k) / CAP_STEPS));
    return dot;
  }

  const lastPoint = points[m - 1];
  const B: Vec = { x: lastPoint.x, y: lastPoint.y };
  const startCap: Vec[] = [];
  const firstRight = right[0];
  for (let k = 1; k <= CAP_STEPS; k++) startCap.push(rotateAround(firstRight, A, (PI_PLUS * k) / CAP_STEPS));
  const d = perp({ x: -lastPoint.vx, y: -lastPoint.vy });
  const E = { x: B.x + d.x * r, y: B.y + d.y * r };
  const endCap: Vec[] = [];
  for (let k = 1; k <= END_CAP_STEPS; k++) endCap.push(rotateAround(E, B, (PI_PLUS * 3 * k) / END_CAP_STEPS));

  const outline = left.concat(endCap);
  for (let i = right.length - 1; i >= 0; i--) outline.push(right[i]);
  for (const p of startCap) outline.push(p);
  return outline;
}
