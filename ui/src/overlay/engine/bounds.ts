// Bounds of actions, the corner and centre records of rectangles and
// ellipses, and moving an action with everything attached to it.
import type { Action, Box, EllipseHit, Point, RectHit } from './types';

/** Bounds are padded by at least this many logical pixels on every side. */
const MIN_BOUNDS_PAD = 20;
/** Beyond half the line width, bounds get this much extra padding. */
const BOUNDS_PAD_OVER_HALF_WIDTH = 10;

export function boundsPad(lineWidth: number): number {
  return Math.max(MIN_BOUNDS_PAD, lineWidth / 2 + BOUNDS_PAD_OVER_HALF_WIDTH);
}

/** Smallest box around the points; none without points. */
export function pointExtremes(points: readonly Point[]): Box | undefined {
  if (points.length === 0) return undefined;
  let x1 = Infinity;
  let y1 = Infinity;
  let x2 = -Infinity;
  let y2 = -Infinity;
  for (const p of points) {
    if (p.x < x1) x1 = p.x;
    if (p.x > x2) x2 = p.x;
    if (p.y < y1) y1 = p.y;
    if (p.y > y2) y2 = p.y;
  }
  return { x1, y1, x2, y2 };
}

/** Extremes of the points, padded for the line width; none without points. */
export function paddedPointBounds(points: readonly Point[], lineWidth: number): Box | undefined {
  const b = pointExtremes(points);
  if (!b) return undefined;
  const pad = boundsPad(lineWidth);
  return { x1: b.x1 - pad, y1: b.y1 - pad, x2: b.x2 + pad, y2: b.y2 + pad };
}

export function rectHitOf(a: Point, b: Point): RectHit {
  return { x0: Math.min(a.x, b.x), y0: Math.min(a.y, b.y), x1: Math.max(a.x, b.x), y1: Math.max(a.y, b.y) };
}

export function ellipseHitOf(a: Point, b: Point): EllipseHit {
  return { cx: (a.x + b.x) / 2, cy: (a.y + b.y) / 2, rx: Math.abs(b.x - a.x) / 2, ry: Math.abs(b.y - a.y) / 2 };
}

/** Sets `bbox`, and `rectHit` or `ellipseHit` for two-point rectangles and ellipses. */
export function setCommitBounds(action: Action): void {
  action.bbox = paddedPointBounds(action.points, action.lineWidth);
  if (action.points.length === 2) {
    const [a, b] = action.points;
    if (action.tool === 'rect') action.rectHit = rectHitOf(a, b);
    if (action.tool === 'ellipse') action.ellipseHit = ellipseHitOf(a, b);
  }
}

/** Shifts points, boxes, the ellipse centre and every attached eraser by (dx, dy). */
export function moveAction(action: Action, dx: number, dy: number): void {
  for (const p of action.points) {
    p.x += dx;
    p.y += dy;
  }
  const b = action.bbox;
  if (b) action.bbox = { x1: b.x1 + dx, y1: b.y1 + dy, x2: b.x2 + dx, y2: b.y2 + dy };
  const r = action.rectHit;
  if (r) action.rectHit = { x0: r.x0 + dx, y0: r.y0 + dy, x1: r.x1 + dx, y1: r.y1 + dy };
  const e = action.ellipseHit;
  if (e) action.ellipseHit = { ...e, cx: e.cx + dx, cy: e.cy + dy };
  for (const eraser of action.attachedErasers ?? []) moveAction(eraser, dx, dy);
}
