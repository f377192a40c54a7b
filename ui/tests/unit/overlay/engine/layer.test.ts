import { describe, expect, it } from 'vitest';
import { effectiveRatio, layerScale, layerSize } from '../../../../src/overlay/engine/layer';

describe('layer sizing', () => {
  it.each([
    [3840, 2160, 1, 1, 3840, 2160],
    [3840, 2160, 2, 1.0417, 4000, 2250],
    [1920, 1080, 1.5, 1.5, 2880, 1620],
    [800, 600, 0, 1, 800, 600],
    [800, 600, Number.NaN, 1, 800, 600],
    [800, 600, 8, 4.3301, 3464, 2598],
    [5000, 5000, 1, 1, 5000, 5000],
  ])('%i × %i at ratio %s → ratio %s, bitmap %i × %i', (w, h, dpr, ratio, bw, bh) => {
    const size = layerSize(w, h, dpr)!;
    expect(size.ratio).toBeCloseTo(ratio, 4);
    expect([size.bitmapW, size.bitmapH, size.cssW, size.cssH]).toEqual([bw, bh, w, h]);
    expect(size.bitmapW * size.bitmapH).toBeLessThanOrEqual(Math.max(9_000_000, w * h));
  });

  it('capping never goes below ratio 1', () => {
    expect(effectiveRatio(4000, 4000, 2)).toBe(1);
  });

  it.each([
    [0, 600],
    [800, 0],
    [-5, 600],
    [Number.NaN, 600],
  ])('a window of %s × %s gets no sizes', (w, h) => {
    expect(layerSize(w, h, 1)).toBeNull();
  });

  it.each([
    [2880, 1920, 2, 1.5],
    [2880, 0, 2, 2],
    [0, 0, Number.NaN, 1],
  ])('layer scale of bitmap %i over display %i (ratio %s) is %s', (bw, dw, dpr, scale) => {
    expect(layerScale(bw, dw, dpr)).toBe(scale);
  });
});
