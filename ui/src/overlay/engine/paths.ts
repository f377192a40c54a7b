// Vector paths built from point lists; written into any path-like sink
// (a Path2D, a 2D context, or a recorder in tests).
import type { Vec } from './geometry';
import type { Box } from './types';

export interface PathSink {
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  quadraticCurveTo(cx: number, cy: number, x: number, y: number): void;
  arc(x: number, y: number, r: number, start: number, end: number): void;
  closePath(): void;
}

/** Radius of the disc that stands for a one-point outline. */
const SINGLE_POINT_RADIUS = 0.5;

/** Closed curve through the midpoints of the outline, with the outline points as control points. */
export function outlineToPath(sink: PathSink, o: readonly Vec[]): void {
  const n = o.length;
  if (n === 0) return;
  if (n === 1) {
    sink.moveTo(o[0].x + SINGLE_POINT_RADIUS, o[0].y);
    sink.arc(o[0].x, o[0].y, SINGLE_POINT_RADIUS, 0, Math.PI * 2);
    sink.closePath();
    return;
  }
  sink.moveTo(o[0].x, o[0].y);
  for (let i = 1; i < n - 1; i++) {
    sink.quadraticCurveTo(o[i].x, o[i].y, (o[i].x + o[i + 1].x) / 2, (o[i].y + o[i + 1].y) / 2);
  }
  const last = o[n - 1];
  sink.quadraticCurveTo(last.x, last.y, (last.x + o[0].x) / 2, (last.y + o[0].y) / 2);
  sink.closePath();
}

/** Open centre line: curves through the midpoints of consecutive points, ending on the last point. */
export function centreLinePath(sink: PathSink, pts: readonly Vec[]): void {
  const n = pts.length;
  if (n === 0) return;
  sink.moveTo(pts[0].x, pts[0].y);
  if (n === 2) {
    sink.lineTo(pts[1].x, pts[1].y);
    return;
  }
  for (let i = 1; i < n - 1; i++) {
    sink.quadraticCurveTo(pts[i].x, pts[i].y, (pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2);
  }
  sink.lineTo(pts[n - 1].x, pts[n - 1].y);
}

/**
 * The pieces of the centre line (see centreLinePath) that come within `reach`
 * of the box, as runs of consecutive pieces; says whether any did. Each piece
 * lies within the box of its start, control and end points, and a piece left
 * out never comes near the box, so stroking the runs with round caps and
 * joins paints the box exactly as stroking the whole line would. Without a
 * sink it only says whether any piece comes that near.
 */
export function centreLineNear(sink: PathSink | null, pts: readonly Vec[], box: Box, reach: number): boolean {
  const n = pts.length;
  const near = (a: Vec, b: Vec, c: Vec) =>
    Math.min(a.x, b.x, c.x) - reach <= box.x2 &&
    Math.max(a.x, b.x, c.x) + reach >= box.x1 &&
    Math.min(a.y, b.y, c.y) - reach <= box.y2 &&
    Math.max(a.y, b.y, c.y) + reach >= box.y1;
  let any = false;
  let open = false;
  let start = pts[0];
  // Piece i curves round point i to the midpoint after it; the last piece runs straight to the last point.
  for (let i = 1; i < n; i++) {
    const last = i === n - 1;
    const ctrl = pts[i];
    const end = last ? ctrl : { x: (ctrl.x + pts[i + 1].x) / 2, y: (ctrl.y + pts[i + 1].y) / 2 };
    if (near(start, ctrl, end)) {
      // Without a sink only the answer is wanted.
      if (!sink) return true;
      if (!open) sink.moveTo(start.x, start.y);
      if (last) sink.lineTo(end.x, end.y);
      else sink.quadraticCurveTo(ctrl.x, ctrl.y, end.x, end.y);
      open = true;
      any = true;
    } else {
      open = false;
    }
    start = end;
  }
  return any;
}
