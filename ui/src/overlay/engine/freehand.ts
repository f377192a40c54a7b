// Outline parameters of a freehand action and the outline they give.
import type { Vec } from './geometry';
import { strokeOutline, strokePoints } from './stroke-outline';
import type { SmoothingPreset } from './smoothing';
import type { Action } from './types';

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
