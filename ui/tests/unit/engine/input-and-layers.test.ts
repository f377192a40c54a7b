import { describe, expect, it } from 'vitest';
import { effectiveRatio, layerScale, layerSize } from '../../../src/overlay/engine/layer';
import { minDistSq, normalisePressure } from '../../../src/overlay/engine/sampling';
import { toolLineWidth, wheelStep, widthCategory } from '../../../src/overlay/engine/widths';
import { readLineWidths } from '../../../src/shared/config';

describe('pressure normalisation', () => {
  it.each([
    [undefined, 0.5],
    [Number.NaN, 0.5],
    [0, 0.5],
    [-0.3, 0.5],
    ['0.7', 0.5],
    [0.01, 0.05],
    [0.7, 0.7],
    [1, 1],
    [3, 1],
    [Infinity, 1],
  ])('%s → %s', (input, expected) => {
    expect(normalisePressure(input)).toBe(expected);
  });
});

describe('sample thinning distance', () => {
  it.each([
    [1920, 1080, 1, 6.4],
    [1920, 1080, 1.5, 2.844],
    [2560, 1440, 1, 8],
    [1440, 900, 1, 4],
    [3840, 2160, 1, 8],
    [1920, 1080, 0, 6.4],
    [1920, 1080, Number.NaN, 6.4],
    [0, 0, 1, 4],
  ])('%i × %i at ratio %s → %s', (w, h, dpr, expected) => {
    expect(minDistSq({ w, h, dpr })).toBeCloseTo(expected, 3);
  });
});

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

describe('width steps', () => {
  it('configured steps other than 1, 2, 3, 5, 8 read as 3', () => {
    expect(readLineWidths({ stroke: 4, highlighter: 8, eraser: 100, text: '5' })).toEqual({ stroke: 3, highlighter: 8, eraser: 3, text: 3 });
    expect(readLineWidths(undefined)).toEqual({ stroke: 3, highlighter: 3, eraser: 3, text: 3 });
  });

  it.each([
    ['pen', 'stroke', 3, 3],
    ['arrow', 'stroke', 8, 8],
    ['highlighter', 'highlighter', 3, 21],
    ['eraser', 'eraser', 5, 40],
    ['stamp', 'text', 2, 2],
  ] as const)('%s uses the %s step; step %i draws %i px', (tool, category, step, width) => {
    expect(widthCategory(tool)).toBe(category);
    expect(toolLineWidth(tool, step)).toBe(width);
  });

  it.each([
    [3, -1, 5],
    [3, 1, 2],
    [8, -1, 8],
    [1, 1, 1],
    [4, -1, 8],
    [4, 1, 3],
    [100, -1, 2],
  ])('wheel from step %s with delta %s → %s', (cur, delta, next) => {
    expect(wheelStep(cur, delta)).toBe(next);
  });
});
