import { describe, expect, it } from 'vitest';
import { toolLineWidth, wheelStep, widthCategory } from '../../../../src/overlay/engine/tools';
import { readLineWidths } from '../../../../src/shared/config';

describe('width steps', () => {
  it('configured steps other than 1, 2, 3, 5, 8 read as 3', () => {
    expect(readLineWidths({ stroke: 4, highlighter: 8, eraser: 100, text: '5' })).toEqual({
      stroke: 3,
      highlighter: 8,
      eraser: 3,
      text: 3,
    });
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
