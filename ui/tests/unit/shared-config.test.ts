import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG, GENERAL_FIELDS, readConfig, SHORTCUT_FIELDS, type GeneralConfig, type Shortcuts } from '../../src/shared/config';

/** What the host writes for a fresh configuration. */
const hostDefault: unknown = JSON.parse(readFileSync(new URL('../../../tests/fixtures/default-config.json', import.meta.url), 'utf8'));

describe('default record', () => {
  it('is what the host writes for a fresh configuration, key for key in its order', () => {
    expect(JSON.stringify(DEFAULT_CONFIG, null, 2)).toBe(JSON.stringify(hostDefault, null, 2));
  });

  it.each([undefined, null, 7, 'x', {}, { shortcuts: [], general: null }, { shortcuts: {}, general: {} }, hostDefault])(
    'a configuration of %j reads as the default record',
    (config) => {
      expect(readConfig(config)).toEqual(DEFAULT_CONFIG);
    },
  );
});

// Each field: a stored value that is kept (not the default), and one that is
// unusable and reads as the default. A missing key reads as the default too.
const GENERAL_CASES: [keyof GeneralConfig, unknown, unknown][] = [
  ['dragMode', 'modifier', 'sideways'],
  ['locale', 'zh-CN', 7],
  ['preserveDrawings', true, 'yes'],
  ['whiteboardPreserveDrawings', false, 0],
  ['angleSnapStep', 22.5, '30'],
  ['toolbarVisibility', 'always', 'never'],
  ['defaultEntryMode', 'whiteboard', 'board'],
  ['eraserMode', 'object', 1],
  ['penCursorStyle', 'dot', 'ring'],
  ['crosshairCursorStyle', 'dot', 'cross'],
  ['strokeSmoothing', 'strong', 'wild'],
  ['lineWidths', { stroke: 5, highlighter: 8, eraser: 1, text: 2 }, 'thin'],
  ['autoStart', false, null],
  ['theme', 'system', 'blue'],
];

const SHORTCUT_CASES: [keyof Shortcuts, unknown, unknown][] = [
  ['toggleDrawing', 'Ctrl+Alt+D', 4],
  ['clearDrawing', 'Ctrl+Alt+C', null],
  ['togglePenetration', 'Ctrl+Shift+P', ['Ctrl']],
];

describe('reading a field', () => {
  it('every field has its case', () => {
    expect(GENERAL_CASES.map(([key]) => key)).toEqual(Object.keys(GENERAL_FIELDS));
    expect(SHORTCUT_CASES.map(([key]) => key)).toEqual(Object.keys(SHORTCUT_FIELDS));
  });

  const general = (g: Record<string, unknown>) => readConfig({ general: g }).general;
  const shortcuts = (s: Record<string, unknown>) => readConfig({ shortcuts: s }).shortcuts;

  it.each(GENERAL_CASES)('general %s: %j is kept, %j reads as the default', (key, valid, invalid) => {
    expect(general({ [key]: valid })).toEqual({ ...DEFAULT_CONFIG.general, [key]: valid });
    expect(general({ [key]: invalid })).toEqual(DEFAULT_CONFIG.general);
  });

  it.each(SHORTCUT_CASES)('shortcut %s: %j is kept, %j reads as the default', (key, valid, invalid) => {
    expect(shortcuts({ [key]: valid })).toEqual({ ...DEFAULT_CONFIG.shortcuts, [key]: valid });
    expect(shortcuts({ [key]: invalid })).toEqual(DEFAULT_CONFIG.shortcuts);
  });

  it.each<[string, Record<string, unknown>, Partial<GeneralConfig>]>([
    ['both legacy drag flags', { enableDragging: true, dragRequiresModifier: true }, { dragMode: 'modifier' }],
    ['legacy dragging alone', { enableDragging: true }, { dragMode: 'hover' }],
    ['legacy modifier alone', { dragRequiresModifier: true }, { dragMode: 'off' }],
    ['a drag mode over the legacy flags', { dragMode: 'off', enableDragging: true }, { dragMode: 'off' }],
    ['an unknown drag mode with a legacy flag', { dragMode: 'sideways', enableDragging: true }, { dragMode: 'hover' }],
    ['a snap step below 1', { angleSnapStep: 0 }, { angleSnapStep: 1 }],
    ['a snap step above 90', { angleSnapStep: 120 }, { angleSnapStep: 90 }],
    ['the smallest snap step', { angleSnapStep: 1 }, { angleSnapStep: 1 }],
    ['the largest snap step', { angleSnapStep: 90 }, { angleSnapStep: 90 }],
    ['a non-finite snap step', { angleSnapStep: Number.NaN }, { angleSnapStep: 15 }],
    ['an infinite snap step', { angleSnapStep: Infinity }, { angleSnapStep: 15 }],
    [
      'widths that are not steps, and a missing one',
      { lineWidths: { stroke: 4, highlighter: 8, eraser: 0, text: '5' } },
      { lineWidths: { stroke: 3, highlighter: 8, eraser: 3, text: 3 } },
    ],
    ['a width record with one width', { lineWidths: { eraser: 2 } }, { lineWidths: { stroke: 3, highlighter: 3, eraser: 2, text: 3 } }],
  ])('%s', (_, g, expected) => {
    expect(general(g)).toEqual({ ...DEFAULT_CONFIG.general, ...expected });
  });

  it('the legacy flags are inputs only: the read record has no such keys', () => {
    expect(Object.keys(general({ enableDragging: true, dragRequiresModifier: true }))).toEqual(Object.keys(DEFAULT_CONFIG.general));
  });
});
