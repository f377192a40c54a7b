// Bounds of actions, the corner and centre records of rectangles and
// ellipses, and moving an action with everything attached to it.
import { stampBounds } from './stamps';
import { textBounds } from './text-style';
import type { Action, Box, EllipseHit, Point, RectHit } from './types';

/** Bounds are padded by at least this many logical pixels on every side. */
const MIN_BOUNDS_PAD = 20;
/** Beyond half the line width, bounds get this much extra padding. */
const BOUNDS_PAD_OVER_HALF_WIDTH = 10;

function boundsPad(lineWidth: number): number {
  return Math.max(MIN_BOUNDS_PAD, lineWidth / 2 + BOUNDS_PAD_OVER_HALF_WIDTH);
}

/** Smallest box around the points; none without points. */
export function pointExtremes(points: readonly { x: number; y: number }[]): Box | undefined {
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

/** The hit records of rectangles (corners) and ellipses (centre and radii); other kinds have none. */
export interface ShapeHits {
  rectHit?: RectHit;
  ellipseHit?: EllipseHit;
}

/** Copies of the action's hit records. */
export function shapeHitsOf(action: Action): ShapeHits {
  return {
    rectHit: action.tool === 'rect' && action.rectHit ? { ...action.rectHit } : undefined,
    ellipseHit: action.tool === 'ellipse' && action.ellipseHit ? { ...action.ellipseHit } : undefined,
  };
}

/** Gives a rectangle or an ellipse copies of these hit records (none where absent). */
export function setShapeHits(action: Action, h: ShapeHits): void {
  if (action.tool === 'rect') action.rectHit = h.rectHit ? { ...h.rectHit } : undefined;
  if (action.tool === 'ellipse') action.ellipseHit = h.ellipseHit ? { ...h.ellipseHit } : undefined;
}

/** Sets `bbox`, and `rectHit` or `ellipseHit` for two-point rectangles and ellipses. */
export function setCommitBounds(action: Action): void {
  action.bbox = paddedPointBounds(action.points, action.lineWidth);
  if (action.points.length === 2) {
    const [a, b] = action.points;
    setShapeHits(action, { rectHit: rectHitOf(a, b), ellipseHit: ellipseHitOf(a, b) });
  }
}

/** Sets the bounds of a committed or moved action: text and stamps have their own (text only once measured). */
export function setActionBounds(action: Action): void {
  if (action.tool === 'stamp' && action.points.length > 0) action.bbox = stampBounds(action);
  else if (action.tool === 'text' && action.points.length > 0 && action.textWidth !== undefined) action.bbox = textBounds(action);
  else setCommitBounds(action);
}

/** The bounds text and stamps take from their font and content; none for the kinds bounded by their points. */
export function labelBounds(action: Action): Box | null {
  if (action.tool === 'text') return textBounds(action);
  if (action.tool === 'stamp') return stampBounds(action);
  return null;
}

/** Bounds that selection works with: `bbox` when set, else the kind's own bounds. */
export function selectionBounds(action: Action): Box | undefined {
  if (action.bbox) return action.bbox;
  if (action.points.length === 0) return undefined;
  return labelBounds(action) ?? paddedPointBounds(action.points, action.lineWidth);
}

/**
 * Everything an action may paint: its bounds widened by its line width
 * (full-pressure ink of wide strokes can reach past the padded bounds).
 */
export function inkBounds(a: Action, b: Box): Box {
  const m = a.lineWidth;
  return { x1: b.x1 - m, y1: b.y1 - m, x2: b.x2 + m, y2: b.y2 + m };
}

/** Whether two boxes overlap, edges touching counting as overlap. */
export function boxesOverlap(a: Box, b: Box): boolean {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

function shiftBox(b: Box, dx: number, dy: number): Box {
  return { x1: b.x1 + dx, y1: b.y1 + dy, x2: b.x2 + dx, y2: b.y2 + dy };
}

/**
 * Shifts points, boxes and the ellipse centre by (dx, dy). Attached erasers
 * are replaced by shifted copies: an eraser stroke may cut several actions and
 * undo snapshots share the originals, so they must stay where they are.
 */
export function moveAction(action: Action, dx: number, dy: number): void {
  for (const p of action.points) {
    p.x += dx;
    p.y += dy;
  }
  const b = action.bbox;
  if (b) action.bbox = shiftBox(b, dx, dy);
  const { rectHit: r, ellipseHit: e } = shapeHitsOf(action);
  setShapeHits(action, {
    rectHit: r && { x0: r.x0 + dx, y0: r.y0 + dy, x1: r.x1 + dx, y1: r.y1 + dy },
    ellipseHit: e && { ...e, cx: e.cx + dx, cy: e.cy + dy },
  });
  if (action.attachedErasers) action.attachedErasers = action.attachedErasers.map((er) => movedCopy(er, dx, dy));
}

/** A copy of the action shifted by (dx, dy); the original is left alone. */
function movedCopy<A extends Action>(action: A, dx: number, dy: number): A {
  const copy: A = { ...action, points: action.points.map((p) => ({ ...p })) };
  moveAction(copy, dx, dy);
  return copy;
}
