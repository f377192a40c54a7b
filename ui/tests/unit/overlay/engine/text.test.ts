import { describe, expect, it } from 'vitest';
import { hitTest } from '../../../../src/overlay/engine/hittest';
import { stampBounds } from '../../../../src/overlay/engine/stamps';
import { textBounds } from '../../../../src/overlay/engine/text-style';
import { FAKE_CHAR_WIDTH, numericArgs } from './fakes';
import { callsNamed, setup } from './setup';

const OUTLINE = { enabled: true, colorMode: 'fixed', color: '#00FF00', width: 4 } as const;

describe('text actions', () => {
  it('measure every line for textWidth, take their bounds from it and keep an enabled outline', () => {
    const { engine } = setup();
    const a = engine.addTextAction('  ab\nabcdef\n', { x: 100, y: 200 }, 30, '#007AFF', { ...OUTLINE, width: 40 })!;
    expect(a).toMatchObject({ tool: 'text', color: '#007AFF', lineWidth: 3, opacity: 1, text: '  ab\nabcdef\n', fontSize: 30 });
    expect(a.textWidth).toBe(6 * FAKE_CHAR_WIDTH);
    expect(a.textOutline).toEqual({ ...OUTLINE, width: 12 });
    // Three lines at size 30 (line height 39), outline 12.
    expect(a.bbox).toEqual({ x1: 100 - 10 - 12, y1: 200 - 19.5 - 10 - 12, x2: 100 + 60 + 20 + 12, y2: 200 + 117 + 19.5 + 10 + 12 });
    expect(engine.actions).toEqual([a]);
    engine.undo();
    expect(engine.actions).toEqual([]);
  });

  it.each([
    ['no outline', undefined],
    ['a disabled outline', { ...OUTLINE, enabled: false }],
    ['a malformed record', 'thick'],
  ])('carry no outline with %s', (_name, outline) => {
    const { engine } = setup();
    expect(engine.addTextAction('x', { x: 0, y: 0 }, 24, '#000000', outline)!.textOutline).toBeUndefined();
  });

  it.each([
    [5, 12],
    [500, 120],
    [Number.NaN, 24],
    ['30', 30],
    [undefined, 24],
  ])('a font size of %s is stored as %s', (given, stored) => {
    const { engine } = setup();
    expect(engine.addTextAction('x', { x: 0, y: 0 }, given, '#000000', undefined)!.fontSize).toBe(stored);
  });

  it.each([
    ['inside the bounds, right of the glyphs and below the line', [145, 250], true],
    ['on the bounds corner', [90, 174.5], true],
    ['just left of the bounds', [89, 200], false],
  ])('are hit %s', (_name, [x, y], hit) => {
    const { engine } = setup();
    const a = engine.addTextAction('abc', { x: 100, y: 200 }, 24, '#000000', undefined)!;
    expect(engine.findActionAt(x, y)?.action ?? null).toBe(hit ? a : null);
  });

  it('an empty text is never hit', () => {
    const { engine } = setup();
    const a = engine.addTextAction('', { x: 100, y: 200 }, 24, '#000000', undefined)!;
    expect(hitTest(a, { x: 110, y: 200 })).toBe(false);
  });

  it('moving a text recomputes its bounds from its measured width', () => {
    const { engine } = setup();
    const a = engine.addTextAction('abc', { x: 100, y: 200 }, 24, '#000000', undefined)!;
    engine.beginDrag(a);
    engine.updateDragOffset(50, -20);
    engine.endDrag();
    expect(a.bbox).toEqual(textBounds(a));
    expect(a.bbox?.x1).toBe(140);
  });

  it('10,000 lines of emoji and right-to-left text, and a 10,000-character line, draw and hit without NaN', () => {
    const { engine, env } = setup();
    const lines = Array.from({ length: 10_000 }, (_, i) => (i % 2 ? 'שלום עולם 👋🏽' : 'مرحبا 🎉 x'));
    const tall = engine.addTextAction(lines.join('\n'), { x: 10, y: 20 }, 24, '#FF0000', OUTLINE)!;
    const wide = engine.addTextAction('w'.repeat(10_000), { x: 10, y: 600 }, 24, '#FF0000', undefined)!;
    expect(tall.bbox!.y2).toBeCloseTo(20 + 10_000 * 31 + 15.5 + 10 + 4);
    expect(wide.textWidth).toBe(100_000);
    expect(engine.findActionAt(20, 600)?.action).toBe(wide);
    expect(engine.findActionAt(20, 5000)?.action).toBe(tall);
    const cache = env.surfaces[0];
    expect(callsNamed(cache, 'fillText').length).toBe(10_001);
    expect(numericArgs(cache.calls).every(Number.isFinite)).toBe(true);
  });
});

describe('stamp actions', () => {
  it.each([
    [1, 16],
    [2, 16],
    [3, 18],
    [5, 30],
    [8, 48],
  ])('at text step %i start at font size %i, in the current colour', (step, size) => {
    const { engine } = setup();
    engine.currentTool = 'stamp';
    engine.setLineWidth(step);
    engine.currentColor = '#34C759';
    const a = engine.addStampAction('7', { x: 300, y: 300 })!;
    expect(a).toMatchObject({ tool: 'stamp', text: '7', fontSize: size, color: '#34C759', lineWidth: step, opacity: 1 });
    expect(a.bbox).toEqual(stampBounds(a));
  });

  it.each([
    ['within the disc', 14, 0, true],
    ['just beyond the disc', 15, 0, false],
    ['beyond the disc within the pad', 15, 1, true],
  ])('are hit %s (radius 14.76 at size 18)', (_name, dx, pad, hit) => {
    const { engine } = setup();
    const a = engine.addStampAction('1', { x: 300, y: 300 })!;
    expect(hitTest(a, { x: 300 + dx, y: 300 }, pad)).toBe(hit);
    expect(hitTest({ ...a, text: '' }, { x: 300, y: 300 })).toBe(false);
  });

  it('a font size outside 12 … 120 or NaN is brought back into range', () => {
    const { engine } = setup();
    expect([200, 2, Number.NaN].map((f) => engine.addStampAction('A', { x: 0, y: 0 }, f)!.fontSize)).toEqual([120, 12, 24]);
  });

  it('shadows are drawn at the layer scale', () => {
    const { engine, env } = setup({ w: 1920, h: 1080, dpr: 2 });
    engine.addStampAction('1', { x: 300, y: 300 });
    const blur = env.surfaces[0].calls.find((c) => c[0] === '=shadowBlur')![1][0] as number;
    expect(blur).toBeCloseTo(4.1328 * 2, 3);
  });
});
