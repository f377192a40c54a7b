// Vector paths built from point lists; written into any path-like sink
// (a Path2D, a 2D context, or a recorder in tests).
import type { Vec } from './geometry';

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
