// Pointer sample normalisation and distance thinning.
import type { Viewport } from './types';

/** Pressure assumed when the platform reports none (or nothing usable). */
const DEFAULT_PRESSURE = 0.5;
/** Lowest pressure a stored point carries. */
const MIN_PRESSURE = 0.05;
/** Screen area (logical pixels) at which the thinning distance starts to grow. */
const REFERENCE_AREA = 1440 * 900;
/** Squared thinning distance on a reference-sized screen at ratio 1. */
const BASE_MIN_DIST_SQ = 4;
/** Area ratio above which the thinning distance grows with the screen. */
const LARGE_SCREEN_RATIO = 1.5;
/** Largest area ratio the thinning distance follows. */
const MAX_AREA_RATIO = 2;

/** Absent, non-numeric or non-positive pressure reads as 0.5; the rest is clamped to 0.05 … 1. */
export function normalisePressure(pressure: unknown): number {
  if (typeof pressure !== 'number' || !(pressure > 0)) return DEFAULT_PRESSURE;
  return Math.min(1, Math.max(MIN_PRESSURE, pressure));
}

/** A device pixel ratio that is not a positive number reads as 1. */
export function positiveRatio(dpr: number): number {
  return Number.isFinite(dpr) && dpr > 0 ? dpr : 1;
}

/** Squared distance a new sample must keep from the last stored point. */
export function minDistSq(viewport: Viewport): number {
  const w = Number.isFinite(viewport.w) ? viewport.w : 0;
  const h = Number.isFinite(viewport.h) ? viewport.h : 0;
  const dpr = positiveRatio(viewport.dpr);
  const r = (w * h) / REFERENCE_AREA;
  const base = r > LARGE_SCREEN_RATIO ? BASE_MIN_DIST_SQ * Math.min(r, MAX_AREA_RATIO) : BASE_MIN_DIST_SQ;
  return base / (dpr * dpr);
}

/** Whether a sample is far enough from the last stored point to be kept. */
export function farEnough(last: { x: number; y: number }, x: number, y: number, minSq: number): boolean {
  const dx = x - last.x;
  const dy = y - last.y;
  return dx * dx + dy * dy >= minSq;
}
