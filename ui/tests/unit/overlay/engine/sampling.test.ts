import { describe, expect, it } from 'vitest';
import { minDistSq, normalisePressure } from '../../../../src/overlay/engine/sampling';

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
