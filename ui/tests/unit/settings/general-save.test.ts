import { describe, expect, it } from 'vitest';
import { committedStep } from '../../../src/settings/AngleSnapInput';
import { generalRecordWith } from '../../../src/settings/generalSave';

const shown = { dragMode: 'hover' as const, angleSnapStep: 30 };

describe('the general record a save sends', () => {
  it('keeps every key as read, unknown and legacy ones included, and sets the one changed', () => {
    const general = { theme: 'dark', enableDragging: true, futureKey: [1, 2], lineWidths: { stroke: 5 } };
    expect(generalRecordWith({ shortcuts: {}, general }, 'eraserMode', 'object', shown)).toEqual({ ...general, eraserMode: 'object' });
  });

  it.each([
    ['a configuration without general', { shortcuts: {} }],
    ['a general that is not a record', { general: 'broken' }],
    ['a general that is a list', { general: [] }],
    ['no configuration at all', null],
  ])('%s gives the minimal record plus the changed key', (_what, config) => {
    expect(generalRecordWith(config, 'theme', 'light', shown)).toEqual({
      dragMode: 'hover',
      preserveDrawings: false,
      whiteboardPreserveDrawings: true,
      angleSnapStep: 30,
      theme: 'light',
    });
  });

  it('the changed key wins over the minimal record', () => {
    expect(generalRecordWith({}, 'angleSnapStep', 45, shown).angleSnapStep).toBe(45);
  });
});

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
