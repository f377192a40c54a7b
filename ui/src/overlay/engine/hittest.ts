// Precise per-kind test of whether a point touches an action.
import { distToSegment, type Vec } from './geometry';
import { ellipseHitOf, rectHitOf } from './bounds';
import type { Action } from './types';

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

/** Whether p touches the action, with the kind's tolerance widened by pad. */
export function hitTest(a: Action, p: Vec, pad = 0): boolean {
  const pts = a.points;
  if (pts.length === 0) return false;
  const b = a.bbox;
  if (b && (p.x < b.x1 - pad || p.x > b.x2 + pad || p.y < b.y1 - pad || p.y > b.y2 + pad)) return false;
  const tol = Math.max(MIN_TOLERANCE, (a.lineWidth || FALLBACK_TOLERANCE_WIDTH) / 2 + SHAPE_TOLERANCE_OVER_HALF_WIDTH) + pad;

  switch (a.tool) {
    case 'pen':
    case 'highlighter': {
      const f = Math.max(MIN_TOLERANCE, INK_TOLERANCE_PER_WIDTH * a.lineWidth + INK_TOLERANCE_EXTRA) + pad;
      if (pts.length === 1) return Math.hypot(p.x - pts[0].x, p.y - pts[0].y) <= f;
      for (let i = 1; i < pts.length; i++) if (distToSegment(p, pts[i - 1], pts[i]) <= f) return true;
      return false;
    }
    case 'line':
    case 'arrow':
      return pts.length === 2 && distToSegment(p, pts[0], pts[1]) <= tol;
    case 'rect': {
      if (pts.length !== 2) return false;
      const r = a.rectHit ?? rectHitOf(pts[0], pts[1]);
      const c = [
        { x: r.x0, y: r.y0 },
        { x: r.x1, y: r.y0 },
        { x: r.x1, y: r.y1 },
        { x: r.x0, y: r.y1 },
      ];
      for (let i = 0; i < 4; i++) if (distToSegment(p, c[i], c[(i + 1) % 4]) <= tol) return true;
      return false;
    }
    case 'ellipse': {
      if (pts.length !== 2) return false;
      const e = a.ellipseHit ?? ellipseHitOf(pts[0], pts[1]);
      if (e.rx < MIN_ELLIPSE_RADIUS || e.ry < MIN_ELLIPSE_RADIUS) return Math.hypot(p.x - e.cx, p.y - e.cy) <= tol;
      if (Math.abs(p.x - e.cx) > e.rx + tol || Math.abs(p.y - e.cy) > e.ry + tol) return false;
      let best = Infinity;
      for (let k = 0; k < ELLIPSE_SAMPLES; k++) {
        const t = (2 * Math.PI * k) / ELLIPSE_SAMPLES;
        best = Math.min(best, Math.hypot(p.x - (e.cx + e.rx * Math.cos(t)), p.y - (e.cy + e.ry * Math.sin(t))));
      }
      return best <= tol;
    }
    default:
      return false;
  }
}
