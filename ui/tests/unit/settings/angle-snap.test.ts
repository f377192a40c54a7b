import { describe, expect, it } from 'vitest';
import { committedStep } from '../../../src/settings/AngleSnapInput';

describe('committing the angle snap box', () => {
  it.each([
    ['120', 90],
    ['0', 1],
    ['-5', 1],
    ['22.5', 22.5],
    ['', 15],
    ['  ', 15],
    ['abc', 15],
    ['Infinity', 15],
  ])('%j with 15 saved gives %d', (text, step) => {
    expect(committedStep(text, 15)).toBe(step);
  });
});
