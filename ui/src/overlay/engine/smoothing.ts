// Smoothing presets of freehand ink and the smoothing applied to each stored sample.
import type { StrokeSmoothing } from '../../shared/config';
import type { Vec } from './geometry';

export interface SmoothingPreset {
  /** How far each stored point lags behind its sample (0 = not at all). */
  inputStreamline: number;
  /** How much pressure changes the outline's width (pen and touch only). */
  thinning: number;
  /** Minimum outline point spacing as a fraction of the stroke size. */
  smoothing: number;
  /** How far each outline centre point lags behind its input point. */
  strokeStreamline: number;
}

export const SMOOTHING_PRESETS: Readonly<Record<StrokeSmoothing, SmoothingPreset>> = {
  off: { inputStreamline: 0, thinning: 0.25, smoothing: 0.35, strokeStreamline: 0 },
  standard: { inputStreamline: 0.35, thinning: 0.55, smoothing: 0.45, strokeStreamline: 0.1 },
  strong: { inputStreamline: 0.5, thinning: 0.65, smoothing: 0.55, strokeStreamline: 0.15 },
};

/** Where a sample is stored: pulled from the last stored point towards it by 1 − inputStreamline. */
export function smoothedPosition(last: Vec, sample: Vec, inputStreamline: number): Vec {
  const k = 1 - inputStreamline;
  return { x: last.x + (sample.x - last.x) * k, y: last.y + (sample.y - last.y) * k };
}
