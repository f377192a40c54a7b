// Bitmap size of the two on-screen layers against the device pixel ratio.
import { positiveRatio } from './sampling';

/** Largest bitmap, in device pixels, one layer may have. */
const PIXEL_BUDGET = 9_000_000;

export interface LayerSize {
  /** Effective pixel ratio after the budget cap. */
  ratio: number;
  bitmapW: number;
  bitmapH: number;
  cssW: number;
  cssH: number;
}

/** The device ratio, or the largest ratio (at least 1) that keeps the bitmap within the budget. */
export function effectiveRatio(innerW: number, innerH: number, dpr: number): number {
  const d = positiveRatio(dpr);
  if (innerW * d * innerH * d <= PIXEL_BUDGET) return d;
  return Math.max(1, Math.sqrt(PIXEL_BUDGET / (innerW * innerH)));
}

/** Sizes for a window of innerW × innerH logical pixels; none while either is not positive. */
export function layerSize(innerW: number, innerH: number, dpr: number): LayerSize | null {
  if (!(innerW > 0) || !(innerH > 0) || !Number.isFinite(innerW) || !Number.isFinite(innerH)) return null;
  const ratio = effectiveRatio(innerW, innerH, dpr);
  return {
    ratio,
    bitmapW: Math.round(innerW * ratio),
    bitmapH: Math.round(innerH * ratio),
    cssW: innerW,
    cssH: innerH,
  };
}

/** Drawing scale: bitmap width over displayed width, or the device ratio when there is no display width. */
export function layerScale(bitmapW: number, displayW: number, dpr: number): number {
  if (!(displayW > 0) || !(bitmapW > 0)) return positiveRatio(dpr);
  return bitmapW / displayW;
}
