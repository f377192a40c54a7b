// The laser pointer: the outline generator of a tapering, fading trail, its
// size mapping, drawing a trail, the list of fading trails with their pruning,
// and the self re-arming timer that drives the fade.
import type { Vec } from './geometry';

/** Every laser point vanishes this long after it was drawn (ms). */
export const LASER_FADE_MS = 1200;
/** The fade timer fires this long after it was armed (ms). */
export const LASER_TICK_MS = 16;

/** Angle step of caps and round ends. */
const CAP_STEP = Math.PI / 16;
/** Steps of the arc drawn around a sharp corner: it runs from 0 to the corner's angle in quarters of it. */
const CORNER_STEPS = 4;
/** Turns sharper than this (radians, times the variance) get a round corner. */
const CORNER_MAX_ANGLE = (75 * Math.PI) / 180;
/** Above this smoothed segment length, corners use the long-segment variance. */
const CORNER_LONG_SEGMENT = 35;
/** Variance of the corner angle after long segments (1 otherwise): fewer round corners in fast strokes. */
const CORNER_VARIANCE_LONG = 0.5;
/** How fast the smoothed segment length follows each new segment. */
const SEGMENT_SMOOTHING = 0.2;
/** One or two points with a radius below this draw nothing. */
const MIN_DOT_RADIUS = 0.5;
/** A start radius up to this gets a pointed start instead of a round cap. */
const MIN_START_CAP_RADIUS = 0.1;
/** The end cap sweeps this angle (one and a half turns). */
const END_CAP_SWEEP = 3 * Math.PI;
/** Reference direction "straight up" for the two-point outline. */
const UP = { x: 0, y: -100 };

/** Base radius: half the width step, never below this. */
const MIN_LASER_SIZE = 0.6;
/** Each drawn point moves this share of the way from the previous drawn point to its sample. */
const TRAIL_SMOOTHING = 0.6;
/** The radius tapers over this many points behind the head. */
const TAPER_POINTS = 180;
/** Share of the head's radius left at the end of the taper. */
const TAIL_MIN_FACTOR = 0.25;
/** Width of the thin anti-aliasing edge as a share of the base radius. */
const EDGE_WIDTH_FACTOR = 0.3;
/** The edge is never thinner than this. */
const MIN_EDGE_WIDTH = 0.4;
/** The edge is never wider than this. */
const MAX_EDGE_WIDTH = 0.85;

export interface SizeMappingInput {
  /** The point's third component (a laser point's time). */
  pressure: number;
  runningLength: number;
  currentIndex: number;
  totalLength: number;
}

/** Factor applied to the base radius at a point. */
export type SizeMapping = (d: SizeMappingInput) => number;

export interface LaserPointerOptions {
  /** Base radius. */
  size: number;
  /** Ends in a full round head of the base radius (the stroke being drawn). */
  keepHead: boolean;
  sizeMapping: SizeMapping;
}

interface Point3 {
  x: number;
  y: number;
  p: number;
}

const rot = (v: Vec, a: number): Vec => {
  const c = Math.cos(a);
  const s = Math.sin(a);
  return { x: v.x * c - v.y * s, y: v.x * s + v.y * c };
};
const add = (a: Vec, b: Vec): Vec => ({ x: a.x + b.x, y: a.y + b.y });
const sub = (a: Vec, b: Vec): Vec => ({ x: a.x - b.x, y: a.y - b.y });
const mul = (v: Vec, k: number): Vec => ({ x: v.x * k, y: v.y * k });
const len = (v: Vec): number => Math.hypot(v.x, v.y);
const unit = (v: Vec): Vec => mul(v, 1 / len(v));
const angle = (v: Vec): number => Math.atan2(v.y, v.x);
/** The angle brought into −π … π. */
const wrap = (a: number): number => a - 2 * Math.PI * Math.floor((a + Math.PI) / (2 * Math.PI));

/** Points c + rot(v, sign × θ) for θ from `from` while the accumulated angle has not passed `to`. */
function sweep(out: Vec[], c: Vec, v: Vec, from: number, to: number, step: number, sign = 1): void {
  for (let t = from; t <= to; t += step) out.push(add(c, rot(v, sign * t)));
}

/** Points c + rot(v, sign × θ) for θ = 0, to/steps, …, to: the last one exactly at `to`. */
function arcTo(out: Vec[], c: Vec, v: Vec, to: number, steps: number, sign = 1): void {
  for (let i = 0; i <= steps; i++) out.push(add(c, rot(v, (sign * to * i) / steps)));
}

function circle(c: Vec, r: number): Vec[] {
  const out: Vec[] = [];
  sweep(out, c, { x: r, y: 0 }, 0, 2 * Math.PI, CAP_STEP);
  out.push({ x: c.x + r, y: c.y });
  return out;
}

/** Builds the closed outline of a laser trail from its points. */
export class LaserPointer {
  private readonly pts: Point3[] = [];
  private closed = false;

  constructor(private readonly opts: LaserPointerOptions) {}

  /** Adds a point; one on exactly the previous position, or any after close, is ignored. */
  addPoint(x: number, y: number, pressure: number): void {
    const last = this.pts[this.pts.length - 1];
    if (this.closed || (last && last.x === x && last.y === y)) return;
    this.pts.push({ x, y, p: pressure });
  }

  /** Ends the input. */
  close(): void {
    this.closed = true;
  }

  /** Base radius times the mapping at point i (evaluated at `index`, normally i itself). */
  private radius(i: number, runningLength: number, index = i): number {
    const { size, sizeMapping } = this.opts;
    return size * sizeMapping({ pressure: this.pts[i].p, runningLength, currentIndex: index, totalLength: this.pts.length });
  }

  /** The closed outline of the points added, as polygon corners. */
  getStrokeOutline(): Vec[] {
    const pts = this.pts;
    const r = pts.length;
    if (r === 0) return [];
    if (r === 1) {
      const g = this.radius(0, 0);
      return g < MIN_DOT_RADIUS ? [] : circle(pts[0], g);
    }
    if (r === 2) return this.twoPointOutline();
    return this.trailOutline();
  }

  /** Half a circle around each point, joined across the segment; both radii use index 0. */
  private twoPointOutline(): Vec[] {
    const [a, b] = this.pts;
    const ga = this.radius(0, 0);
    const gb = this.radius(1, 0, 0);
    if (ga < MIN_DOT_RADIUS || gb < MIN_DOT_RADIUS) return [];
    const phi = angle(sub(b, a)) - angle(UP);
    const out: Vec[] = [];
    sweep(out, a, { x: ga, y: 0 }, phi, phi + Math.PI, CAP_STEP);
    sweep(out, b, { x: gb, y: 0 }, phi + Math.PI, phi + 2 * Math.PI, CAP_STEP);
    out.push(out[0]);
    return out;
  }

  private trailOutline(): Vec[] {
    const pts = this.pts;
    const r = pts.length;
    const { size, keepHead } = this.opts;
    const left: Vec[] = [];
    const right: Vec[] = [];
    let length = 0;
    let smoothedPrev = 0;
    let first = 0;
    for (let u = 1; u <= r - 2; u++) {
      const D = pts[u - 1];
      const F = pts[u];
      const P = pts[u + 1];
      const segment = len(sub(F, D));
      length += segment;
      const smoothed = smoothedPrev + (segment - smoothedPrev) * SEGMENT_SMOOTHING;
      const g = this.radius(u, length);
      if (g === 0) {
        first = u + 1;
        continue;
      }
      const A = unit(sub(D, F));
      const B = unit(sub(P, F));
      const AL = rot(A, Math.PI / 2);
      const AR = rot(A, -Math.PI / 2);
      const BL = rot(B, Math.PI / 2);
      const BR = rot(B, -Math.PI / 2);
      const sumE = add(AL, BR);
      const sumG = add(AR, BL);
      const E = add(F, len(sumE) === 0 ? mul(A, g) : mul(unit(sumE), g));
      const G = add(F, len(sumG) === 0 ? mul(B, g) : mul(unit(sumG), g));
      const turn = wrap(angle(sub(P, F)) - angle(sub(D, F)));
      const variance = smoothed > CORNER_LONG_SEGMENT ? CORNER_VARIANCE_LONG : 1;
      if (Math.abs(turn) < CORNER_MAX_ANGLE * variance) {
        // A sharp turn: go round the corner on an arc instead of crossing over.
        const e = Math.abs(wrap(Math.PI - turn));
        const arc: Vec[] = [];
        if (turn < 0) {
          right.push(add(F, mul(AR, g)), G);
          arcTo(arc, F, mul(AL, g), e, CORNER_STEPS);
          left.push(...arc);
          right.push(...arc.reverse(), G, add(F, mul(BL, g)));
        } else {
          left.push(add(F, mul(AL, g)), E);
          arcTo(arc, F, mul(AL, -g), e, CORNER_STEPS, -1);
          right.push(...arc);
          left.push(...arc.reverse(), E, add(F, mul(BR, g)));
        }
      } else {
        left.push(E);
        right.push(G);
      }
      smoothedPrev = smoothed;
    }
    if (first >= r - 2) return keepHead ? circle(pts[r - 1], size) : [];

    const U = pts[first];
    const V = pts[first + 1];
    const W = pts[r - 2];
    const Z = pts[r - 1];
    const m = unit(sub(V, U));
    const h = unit(sub(W, Z));
    const startRadius = this.radius(0, 0);
    const endRadius = keepHead ? size : this.radius(r - 2, length);

    const startCap: Vec[] = [];
    if (startRadius > MIN_START_CAP_RADIUS) {
      const n = mul(rot(m, -Math.PI / 2), startRadius);
      sweep(startCap, U, n, 0, Math.PI, CAP_STEP, -1);
      startCap.reverse();
      startCap.unshift(sub(U, n));
    } else {
      startCap.push({ x: U.x, y: U.y });
    }
    const endCap: Vec[] = [];
    sweep(endCap, Z, mul(rot(h, Math.PI / 2), -endRadius), 0, END_CAP_SWEEP, CAP_STEP, -1);

    return [...startCap, ...left, ...endCap.reverse(), ...right.reverse(), startCap[0]];
  }
}

const ease = (x: number): number => 1 - (1 - x) ** 4;

/** Age of a laser point; a point without a time counts as long gone. */
function age(t: number | undefined, now: number): number {
  return t !== undefined && Number.isFinite(t) ? now - t : Infinity;
}

/**
 * Fading and tapering at time `now`: the point's time (its third component)
 * gives the age factor, its distance from the head the taper, both eased.
 */
export function laserSizeMapping(now: number): SizeMapping {
  return ({ pressure: t, currentIndex: i, totalLength: n }) => {
    // A time after `now` counts as brand new rather than growing past full size.
    const a = Math.min(1, Math.max(0, 1 - age(t, now) / LASER_FADE_MS));
    const b = Math.max(0, n - i);
    const c = (TAPER_POINTS - Math.min(TAPER_POINTS, b)) / TAPER_POINTS;
    return ease(a) * (TAIL_MIN_FACTOR + (1 - TAIL_MIN_FACTOR) * ease(c));
  };
}

export interface LaserSample {
  x: number;
  y: number;
  /** Monotonic milliseconds at which the sample was taken. */
  t?: number;
}

/** A laser stroke, drawn or fading. */
export interface LaserTrail {
  color: string;
  /** The stroke width step, 1 … 8. */
  lineWidth: number;
  points: LaserSample[];
}

/** Base radius of a trail: half its width step, at least 0.6. */
export function laserBaseSize(lineWidth: number): number {
  return Math.max(MIN_LASER_SIZE, lineWidth / 2);
}

/** Each point after the first moves TRAIL_SMOOTHING of the way from the previous smoothed point to its sample. */
function smoothedPoints(pts: readonly LaserSample[]): Point3[] {
  const out: Point3[] = [];
  let qx = 0;
  let qy = 0;
  for (const [i, p] of pts.entries()) {
    qx = i === 0 ? p.x : qx + (p.x - qx) * TRAIL_SMOOTHING;
    qy = i === 0 ? p.y : qy + (p.y - qy) * TRAIL_SMOOTHING;
    out.push({ x: qx, y: qy, p: p.t ?? Number.NaN });
  }
  return out;
}

/** The outline of a trail at time `now`; `keepHead` for the stroke being drawn. */
export function laserOutline(trail: LaserTrail, now: number, keepHead: boolean): Vec[] {
  const pts = trail.points;
  if (pts.length === 0) return [];
  const pointer = new LaserPointer({ size: laserBaseSize(trail.lineWidth), keepHead, sizeMapping: laserSizeMapping(now) });
  for (const q of smoothedPoints(pts)) pointer.addPoint(q.x, q.y, q.p);
  pointer.close();
  return pointer.getStrokeOutline();
}

/** Width of the edge stroked round a trail's outline. */
export function laserEdgeWidth(lineWidth: number): number {
  return Math.min(MAX_EDGE_WIDTH, Math.max(MIN_EDGE_WIDTH, EDGE_WIDTH_FACTOR * laserBaseSize(lineWidth)));
}

/** What a trail shows at a time: its outline, filled and edged in its colour. */
export interface LaserPicture {
  outline: Vec[];
  color: string;
  /** Width of the edge stroked round the outline, with round joins. */
  edgeWidth: number;
}

/** The trail's picture at `now`, or null when it shows nothing; `keepHead` for the stroke being drawn. */
export function laserPicture(trail: LaserTrail, now: number, keepHead: boolean): LaserPicture | null {
  const outline = laserOutline(trail, now, keepHead);
  if (outline.length < 2) return null;
  return { outline, color: trail.color, edgeWidth: laserEdgeWidth(trail.lineWidth) };
}

/**
 * The head of the stroke being drawn: where its picture ends (its newest
 * smoothed point) and the radius of the round end there, edge included;
 * null without points.
 */
export function laserHead(trail: LaserTrail): { x: number; y: number; radius: number } | null {
  const last = smoothedPoints(trail.points).at(-1);
  if (!last) return null;
  return { x: last.x, y: last.y, radius: laserBaseSize(trail.lineWidth) + laserEdgeWidth(trail.lineWidth) / 2 };
}

export type LaserContext = Pick<
  CanvasRenderingContext2D,
  | 'save'
  | 'restore'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'closePath'
  | 'fill'
  | 'stroke'
  | 'globalAlpha'
  | 'globalCompositeOperation'
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
  | 'lineJoin'
  | 'lineCap'
>;

/** Fills the trail's outline and strokes a thin edge round it for anti-aliasing. */
export function drawLaserTrail(ctx: LaserContext, trail: LaserTrail, now: number, keepHead: boolean): void {
  const picture = laserPicture(trail, now, keepHead);
  if (!picture) return;
  const { outline } = picture;
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.fillStyle = picture.color;
  ctx.strokeStyle = picture.color;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  ctx.lineWidth = picture.edgeWidth;
  ctx.beginPath();
  ctx.moveTo(outline[0].x, outline[0].y);
  for (let i = 1; i < outline.length; i++) ctx.lineTo(outline[i].x, outline[i].y);
  ctx.closePath();
  ctx.fill();
  ctx.stroke();
  ctx.restore();
}

/** Number of leading points at least LASER_FADE_MS old. */
function fadedCount(points: readonly LaserSample[], now: number): number {
  let k = 0;
  while (k < points.length && age(points[k].t, now) >= LASER_FADE_MS) k++;
  return k;
}

/** Finished laser strokes that are still fading, oldest first. */
export class FadingTrails {
  private list: LaserTrail[] = [];

  get trails(): readonly LaserTrail[] {
    return this.list;
  }

  get isEmpty(): boolean {
    return this.list.length === 0;
  }

  /** Takes over a finished stroke. */
  add(trail: LaserTrail): void {
    this.list.push(trail);
  }

  /** Drops every trail; says whether there was any. */
  clear(): boolean {
    const had = this.list.length > 0;
    this.list = [];
    return had;
  }

  /**
   * Drops points that have faded at `now`, and trails with nothing left; the
   * stroke being drawn keeps at least its newest point. Says whether anything changed.
   */
  prune(now: number, active?: LaserTrail | null): boolean {
    let changed = false;
    for (let i = this.list.length - 1; i >= 0; i--) {
      const pts = this.list[i].points;
      const k = fadedCount(pts, now);
      if (k === pts.length) {
        this.list.splice(i, 1);
        changed = true;
      } else if (k > 0) {
        pts.splice(0, k);
        changed = true;
      }
    }
    if (active && active.points.length > 1) {
      const k = Math.min(fadedCount(active.points, now), active.points.length - 1);
      if (k > 0) {
        active.points.splice(0, k);
        changed = true;
      }
    }
    return changed;
  }

  /** Draws every fading trail at time `now`. */
  draw(ctx: LaserContext, now: number): void {
    for (const trail of this.list) drawLaserTrail(ctx, trail, now, false);
  }
}

export interface TimerHost {
  setTimeout(cb: () => void, ms: number): number;
  clearTimeout(id: number): void;
}

/** A one-shot LASER_TICK_MS timeout that re-arms itself while its tick says so. */
export class LaserTimer {
  private id: number | null = null;

  /** `tick` prunes and requests a render; it returns whether the fade goes on. */
  constructor(
    private readonly host: TimerHost,
    private readonly tick: () => boolean,
  ) {}

  /** Arms the timer unless it is already pending. */
  ensure(): void {
    if (this.id === null) this.id = this.host.setTimeout(() => this.fire(), LASER_TICK_MS);
  }

  stop(): void {
    if (this.id !== null) this.host.clearTimeout(this.id);
    this.id = null;
  }

  private fire(): void {
    this.id = null;
    if (this.tick()) this.ensure();
  }
}
