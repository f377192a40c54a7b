// Outline parameters of a freehand action and the outline they give.
import type { Vec } from './geometry';
import { strokeOutline, strokePoints } from './stroke-outline';
import type { SmoothingPreset } from './smoothing';
import type { Action, Point } from './types';

/** A stroke end closer than this (squared, logical pixels) to the lifted pointer is left as it is. */
const PIN_END_MIN_DIST_SQ = 0.25;

/**
 * The points of a stroke lifted at `pointer`: smoothing keeps the stored
 * points a few pixels behind a moving pointer and thinning drops the last
 * short step, so the pointer becomes the last point unless the stroke already
 * ends there. Outlined with `last`, the ink then ends at the pointer.
 */
export function liftedPoints(points: readonly Point[], pointer: { x: number; y: number } | null): Point[] {
  const last = points[points.length - 1];
  if (!pointer || !last || (pointer.x - last.x) ** 2 + (pointer.y - last.y) ** 2 < PIN_END_MIN_DIST_SQ) return [...points];
  return [...points, { x: pointer.x, y: pointer.y, pressure: last.pressure }];
}

/** Pen and touch strokes follow pressure; mouse strokes are uniform. */
function pressureSensitive(action: Pick<Action, 'pointerType'>): boolean {
  return action.pointerType === 'pen' || action.pointerType === 'touch';
}

/** The outline polygon of a pen or highlighter action; `last` pins the stroke end to its last point. */
export function freehandOutline(
  action: Pick<Action, 'points' | 'lineWidth' | 'pointerType'>,
  preset: SmoothingPreset,
  last: boolean,
): Vec[] {
  const size = Math.max(1, action.lineWidth);
  const pts = strokePoints(action.points, size, preset.strokeStreamline, last);
  return strokeOutline(pts, {
    size,
    thinning: pressureSensitive(action) ? preset.thinning : 0,
    smoothing: preset.smoothing,
  });
}
