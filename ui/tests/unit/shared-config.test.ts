import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import {
  DEFAULT_CONFIG,
  GENERAL_FIELDS,
  readConfig,
  readWidthStep,
  SHORTCUT_FIELDS,
  type GeneralConfig,
  type Shortcuts,
} from '../../src/shared/config';
import { DEFAULT_WIDTH_STEP, WIDTH_STEPS } from '../../src/shared/tools';

/** A fixture shared with the host's tests. */
const fixture = (name: string): unknown => JSON.parse(readFileSync(new URL(`../../../tests/fixtures/${name}`, import.meta.url), 'utf8'));

/** What the host writes for a fresh configuration. */
const hostDefault = fixture('default-config.json') as { shortcuts: Shortcuts; general: GeneralConfig };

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
  ['gnomeShortcuts', true, 'yes'],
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
    // Only the host reads the legacy drag flags; a view never meets them in a normalised record.
    ['legacy flags without a drag mode', { enableDragging: true, dragRequiresModifier: true }, { dragMode: 'off' }],
    ['a non-finite snap step', { angleSnapStep: Number.NaN }, { angleSnapStep: 15 }],
    ['an infinite snap step', { angleSnapStep: Infinity }, { angleSnapStep: 15 }],
    ['a width record with one width', { lineWidths: { eraser: 2 } }, { lineWidths: { stroke: 3, highlighter: 3, eraser: 2, text: 3 } }],
    ['a width given as text', { lineWidths: { stroke: 5, text: '5' } }, { lineWidths: { stroke: 5, highlighter: 3, eraser: 3, text: 3 } }],
  ])('%s', (_, g, expected) => {
    expect(general(g)).toEqual({ ...DEFAULT_CONFIG.general, ...expected });
  });

  it('the legacy flags are inputs only: the read record has no such keys', () => {
    expect(Object.keys(general({ enableDragging: true, dragRequiresModifier: true }))).toEqual(Object.keys(DEFAULT_CONFIG.general));
  });
});

interface NormalisationCase {
  case: string;
  given: Record<string, unknown>;
  normalised: Partial<GeneralConfig>;
}

describe('the normalisation cases shared with the host', () => {
  const { cases } = fixture('config-normalisation.json') as { cases: NormalisationCase[] };
  // `legacy_cases` in the same file are the host's alone.

  it.each(cases.map((c) => [c.case, c] as const))('%s', (_, c) => {
    const config = { shortcuts: hostDefault.shortcuts, general: { ...hostDefault.general, ...c.given } };
    expect(readConfig(config).general).toEqual({ ...hostDefault.general, ...c.normalised });
  });
});

describe('the width steps shared with the host', () => {
  const shared = fixture('width-steps.json') as { steps: number[]; default: number };

  it('are the steps and the default of the tool table', () => {
    expect(WIDTH_STEPS).toEqual(shared.steps);
    expect(DEFAULT_WIDTH_STEP).toBe(shared.default);
  });

  it('every other width reads as the default', () => {
    for (let w = 0; w <= Math.max(...shared.steps) + 1; w++) expect(readWidthStep(w)).toBe(shared.steps.includes(w) ? w : shared.default);
  });
});
