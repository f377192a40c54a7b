// Precise per-kind test of whether a point touches an action.
import { distSq, distSqToSegment, type Vec } from './geometry';
import { ellipseHitOf, pointExtremes, rectHitOf } from './bounds';
import { stampGeometry } from './stamps';
import { DEFAULT_FONT_SIZE, textBounds } from './text-style';
import { isInk } from './tools';
import type { Action, Box } from './types';

/** Shapes are hit within at least this many logical pixels of their line. */
const MIN_TOLERANCE = 10;
/** Beyond half the line width, shapes get this much extra tolerance. */
const SHAPE_TOLERANCE_OVER_HALF_WIDTH = 5;
/** Line width assumed for the tolerance when an action has none. */
const FALLBACK_TOLERANCE_WIDTH = 2;
/** Freehand ink tolerance: this share of the line width … */
const INK_TOLERANCE_PER_WIDTH = 0.65;
/** … plus this many logical pixels. */
const INK_TOLERANCE_EXTRA = 5;
/** Points on an ellipse that its line is measured against. */
const ELLIPSE_SAMPLES = 32;
/** Radius below which an ellipse is treated as its centre. */
const MIN_ELLIPSE_RADIUS = 1;

/** Tolerance of pen and highlighter ink around its points. */
function inkTolerance(a: Action): number {
  return Math.max(MIN_TOLERANCE, INK_TOLERANCE_PER_WIDTH * a.lineWidth + INK_TOLERANCE_EXTRA);
}

/** Tolerance of shapes around their lines. */
function shapeTolerance(a: Action): number {
  return Math.max(MIN_TOLERANCE, (a.lineWidth || FALLBACK_TOLERANCE_WIDTH) / 2 + SHAPE_TOLERANCE_OVER_HALF_WIDTH);
}

/** A box no point lies in: for actions that are never hit. */
const NOWHERE: Readonly<Box> = { x1: Infinity, y1: Infinity, x2: -Infinity, y2: -Infinity };

/**
 * A box outside which the action is never hit (before any pad): its points
 * widened by its tolerance, cut to its bounds. A query can reject the action
 * on this box without running the precise test.
 */
export function hitBox(a: Action): Box {
  const e = pointExtremes(a.points);
  if (!e || ((a.tool === 'text' || a.tool === 'stamp') && !a.text) || a.tool === 'laser' || a.tool === 'eraser') return NOWHERE;
  if (a.tool === 'text') return textBounds(a);
  let r: number;
  if (a.tool === 'stamp') r = stampGeometry(a.fontSize ?? DEFAULT_FONT_SIZE, a.text ?? '').radius;
  else if (isInk(a)) r = inkTolerance(a);
  else r = shapeTolerance(a);
  const b = a.bbox;
  const box = { x1: e.x1 - r, y1: e.y1 - r, x2: e.x2 + r, y2: e.y2 + r };
  return b ? { x1: Math.max(box.x1, b.x1), y1: Math.max(box.y1, b.y1), x2: Math.min(box.x2, b.x2), y2: Math.min(box.y2, b.y2) } : box;
}

/** Whether p touches the action, with the kind's tolerance widened by pad. */
export function hitTest(a: Action, p: Vec, pad = 0): boolean {
  const pts = a.points;
  if (pts.length === 0) return false;
  const b = a.bbox;
  if (b && (p.x < b.x1 - pad || p.x > b.x2 + pad || p.y < b.y1 - pad || p.y > b.y2 + pad)) return false;
  const tol = shapeTolerance(a) + pad;

  switch (a.tool) {
    case 'text': {
      if (!a.text) return false;
      const t = textBounds(a);
      return p.x >= t.x1 && p.x <= t.x2 && p.y >= t.y1 && p.y <= t.y2;
    }
    case 'stamp': {
      if (!a.text) return false;
      const r = stampGeometry(a.fontSize ?? DEFAULT_FONT_SIZE, a.text).radius + pad;
      return distSq(p, pts[0]) <= r * r;
    }
    case 'pen':
    case 'highlighter': {
      const f = inkTolerance(a) + pad;
      const f2 = f * f;
      if (pts.length === 1) return distSq(p, pts[0]) <= f2;
      for (let i = 1; i < pts.length; i++) {
        const a0 = pts[i - 1];
        const a1 = pts[i];
        // Segments whose box, widened by the tolerance, misses the point cannot hit.
        if ((p.x < a0.x - f && p.x < a1.x - f) || (p.x > a0.x + f && p.x > a1.x + f)) continue;
        if ((p.y < a0.y - f && p.y < a1.y - f) || (p.y > a0.y + f && p.y > a1.y + f)) continue;
        if (distSqToSegment(p, a0, a1) <= f2) return true;
      }
      return false;
    }
    case 'line':
    case 'arrow':
      return pts.length === 2 && distSqToSegment(p, pts[0], pts[1]) <= tol * tol;
    case 'rect': {
      if (pts.length !== 2) return false;
      const r = a.rectHit ?? rectHitOf(pts[0], pts[1]);
      const c = [
        { x: r.x0, y: r.y0 },
        { x: r.x1, y: r.y0 },
        { x: r.x1, y: r.y1 },
        { x: r.x0, y: r.y1 },
      ];
      for (let i = 0; i < 4; i++) if (distSqToSegment(p, c[i], c[(i + 1) % 4]) <= tol * tol) return true;
      return false;
    }
    case 'ellipse': {
      if (pts.length !== 2) return false;
      const e = a.ellipseHit ?? ellipseHitOf(pts[0], pts[1]);
      const c = { x: e.cx, y: e.cy };
      if (e.rx < MIN_ELLIPSE_RADIUS || e.ry < MIN_ELLIPSE_RADIUS) return distSq(p, c) <= tol * tol;
      if (Math.abs(p.x - e.cx) > e.rx + tol || Math.abs(p.y - e.cy) > e.ry + tol) return false;
      for (let k = 0; k < ELLIPSE_SAMPLES; k++) {
        const t = (2 * Math.PI * k) / ELLIPSE_SAMPLES;
        if (distSq(p, { x: e.cx + e.rx * Math.cos(t), y: e.cy + e.ry * Math.sin(t) }) <= tol * tol) return true;
      }
      return false;
    }
    default:
      return false;
  }
}
