import { describe, expect, it } from 'vitest';
import {
  clampFontSize,
  drawText,
  isBlankText,
  lineHeight,
  placeholderHalo,
  splitLines,
  startFontSize,
  textBounds,
  textBoxOrigin,
  textBoxWidth,
  wheelFontSize,
  widestLine,
  type TextContext,
  type TextRecord,
} from '../../../../src/overlay/engine/text-style';
import { contrastColor, normalizeTextOutline, resolveOutline, translucentColor } from '../../../../src/shared/textOutline';
import { recordingContext } from './recorder';

describe('outline record normalisation', () => {
  const auto = { enabled: false, colorMode: 'auto', color: '#FFFFFF', width: 3 };
  const fixed = { ...auto, colorMode: 'fixed' };
  it.each([
    ['no record', undefined, auto],
    ['null', null, auto],
    ['a string', 'outline', auto],
    ['a number', 7, auto],
    ['an array', [true, 'auto'], auto],
    ['only a colour', { color: '#34C759' }, { ...fixed, color: '#34C759' }],
    ['an empty record', {}, fixed],
    [
      'a full valid record',
      { enabled: true, colorMode: 'auto', color: '#000', width: 5 },
      { enabled: true, colorMode: 'auto', color: '#000', width: 5 },
    ],
    ['an unknown mode', { colorMode: 'AUTO' }, fixed],
    ['enabled not a boolean', { enabled: 'yes' }, fixed],
    ['a blank colour', { color: ' \t ' }, fixed],
    ['a colour that is no string', { color: 0xffffff }, fixed],
    ['width 20', { width: 20 }, { ...fixed, width: 12 }],
    ['width 0', { width: 0 }, { ...fixed, width: 1 }],
    ['a negative width', { width: -4 }, { ...fixed, width: 1 }],
    ['a fractional width', { width: 2.5 }, { ...fixed, width: 2.5 }],
    ['width NaN', { width: Number.NaN }, fixed],
    ['an infinite width', { width: Infinity }, fixed],
    ['width as text', { width: '5' }, fixed],
  ])('%s', (_, raw, expected) => {
    expect(normalizeTextOutline(raw)).toEqual(expected);
  });
});

describe('contrast colour', () => {
  it.each([
    ['#FFCC02', '#000000'],
    ['#007AFF', '#FFFFFF'],
    ['#FF3B30', '#FFFFFF'],
    ['#34C759', '#FFFFFF'],
    ['#FFFFFF', '#000000'],
    ['#000000', '#FFFFFF'],
    ['#ffcc02', '#000000'],
    ['#fff', '#000000'],
    ['  #000  ', '#FFFFFF'],
    // Luminance 0.4452 and 0.4508 on either side of the 0.45 threshold.
    ['#B2B2B2', '#FFFFFF'],
    ['#B3B3B3', '#000000'],
    ['red', '#000000'],
    ['#12345', '#000000'],
    ['#GGGGGG', '#000000'],
    ['', '#000000'],
    [42, '#000000'],
    [undefined, '#000000'],
  ])('%s → %s', (color, expected) => {
    expect(contrastColor(color)).toBe(expected);
  });
});

describe('resolved outline', () => {
  it.each([
    ['off', { enabled: false, colorMode: 'fixed', color: '#FF0000', width: 4 }, '#FFCC02', null],
    ['auto on yellow', { enabled: true, colorMode: 'auto', color: '#FF0000', width: 4 }, '#FFCC02', { color: '#000000', width: 4 }],
    ['auto on blue', { enabled: true, colorMode: 'auto', color: '#FF0000', width: 4 }, '#007AFF', { color: '#FFFFFF', width: 4 }],
    ['fixed', { enabled: true, colorMode: 'fixed', color: '#FF0000', width: 4 }, '#007AFF', { color: '#FF0000', width: 4 }],
    ['a bare enabled record (fixed white, width 3)', { enabled: true }, '#000000', { color: '#FFFFFF', width: 3 }],
    ['an oversized width', { enabled: true, colorMode: 'auto', width: 99 }, '#000000', { color: '#FFFFFF', width: 12 }],
    ['no record', undefined, '#000000', null],
  ])('%s', (_, outline, textColor, expected) => {
    expect(resolveOutline(outline, textColor)).toEqual(expected);
  });
});

describe('translucent colour and placeholder halo', () => {
  it.each([
    ['#FFCC02', 0.35, 'rgba(255, 204, 2, 0.35)'],
    ['#abc', 0.5, 'rgba(170, 187, 204, 0.5)'],
    [' #000000 ', 1, 'rgba(0, 0, 0, 1)'],
    ['tomato', 0.8, 'rgba(128, 128, 128, 0.8)'],
  ])('%s at %s → %s', (color, alpha, expected) => {
    expect(translucentColor(color, alpha)).toBe(expected);
  });

  it.each([
    ['#FFCC02', 'rgba(255, 255, 255, 0.9)'],
    ['#007AFF', 'rgba(0, 0, 0, 0.55)'],
  ])('halo behind a %s placeholder is %s', (color, halo) => {
    expect(placeholderHalo(color)).toBe(`0 0 3px ${halo}, 0 0 1px ${halo}`);
  });
});

describe('font sizes', () => {
  it.each([
    [30, 30],
    [12.5, 12.5],
    [11, 12],
    [121, 120],
    [-5, 12],
    [1e308, 120],
    [Infinity, 120],
    [-Infinity, 12],
    [Number.NaN, 24],
    ['48', 48],
    [' 1000 ', 120],
    ['abc', 24],
    ['', 24],
    [null, 24],
    [undefined, 24],
    [{ size: 30 }, 24],
  ])('%s clamps to %s', (value, expected) => {
    expect(clampFontSize(value)).toBe(expected);
  });

  it.each([
    [24, -100, 26],
    [24, 100, 22],
    [24, 0, 22],
    [119, -1, 120],
    [120, -1, 120],
    [13, 1, 12],
    [12, 1, 12],
    [Number.NaN, -1, 26],
    ['500', 1, 118],
  ])('size %s after a wheel delta of %s is %s', (size, delta, expected) => {
    expect(wheelFontSize(size, delta)).toBe(expected);
  });

  it.each([
    [1, 16],
    [2, 16],
    [3, 18],
    [5, 30],
    [8, 48],
  ])('text step %s starts at size %s', (step, size) => {
    expect(startFontSize(step)).toBe(size);
  });

  it.each([
    [30, 39],
    [24, 31],
    [18, 23],
    [12, 16],
    [120, 156],
  ])('size %s has line height %s', (size, lh) => {
    expect(lineHeight(size)).toBe(lh);
  });
});

describe('lines and blank text', () => {
  it.each([
    ['', true],
    [' \t\r\n  \n', true],
    ['  x', false],
    ['\u00a0', false],
    ['😀', false],
  ])('%j is blank: %s', (text, blank) => {
    expect(isBlankText(text)).toBe(blank);
  });

  it('splits on line feeds only and keeps empty and leading-space lines', () => {
    expect(splitLines('  a\n\nb c\n')).toEqual(['  a', '', 'b c', '']);
  });

  it('the widest line wins; a measure that fails (NaN) counts as 0', () => {
    const measure = (line: string) => (line === 'bad' ? Number.NaN : line.length * 10);
    expect(widestLine(['a', 'abc', '', 'bad'], measure)).toBe(30);
    expect(widestLine([], measure)).toBe(0);
  });
});

describe('text bounds', () => {
  const base: TextRecord = { color: '#FFCC02', points: [{ x: 100, y: 200 }], text: 'one\ntwo\nthree', fontSize: 30, textWidth: 150 };

  it.each([
    ['no outline', base, 0],
    ['an outline of width 5', { ...base, textOutline: { enabled: true, colorMode: 'auto', color: '#FFFFFF', width: 5 } }, 5],
    ['a disabled outline', { ...base, textOutline: { enabled: false, colorMode: 'fixed', color: '#FFFFFF', width: 8 } }, 0],
  ] as const)('three lines at size 30 with %s', (_, record, o) => {
    // Line height 39: from y − 19.5 − 10 − o to y + 117 + 19.5 + 10 + o.
    expect(textBounds(record)).toEqual({ x1: 90 - o, y1: 200 - 29.5 - o, x2: 270 + o, y2: 200 + 146.5 + o });
  });

  it('falls back to size 24 and width 200 when either is missing', () => {
    expect(textBounds({ color: '#000000', points: [{ x: 0, y: 0 }], text: 'x' })).toEqual({ x1: -10, y1: -25.5, x2: 220, y2: 56.5 });
  });

  it('a 10,000-character line among 10,000 lines, with emoji and right-to-left text, measures and bounds', () => {
    const long = 'w'.repeat(10_000);
    const text = [long, 'שלום עולם', '👩‍👩‍👧‍👦👍🏽', ...Array(9_997).fill('x')].join('\n');
    const lines = splitLines(text);
    expect(lines).toHaveLength(10_000);
    const textWidth = widestLine(lines, (l) => [...l].length * 7);
    expect(textWidth).toBe(70_000);
    const b = textBounds({ color: '#000000', points: [{ x: 0, y: 0 }], text, fontSize: 12, textWidth });
    expect(b.y2).toBe(10_000 * 16 + 8 + 10);
    expect(b.x2).toBe(70_020);
  });
});

describe('drawing text', () => {
  it.each([
    [20, 5, 24, 7.5],
    [0, 5, 24, -2.5],
    [0, 0, 24, 7.2],
    [Number.NaN, 5, 24, 7.2],
    [30, Infinity, 30, 9],
  ])('ascent %s and descent %s at size %s put the baseline %s below the middle', (a, d, f, offset) => {
    const r = recordingContext<TextContext>({ actualBoundingBoxAscent: a, actualBoundingBoxDescent: d });
    drawText(r.ctx, { color: '#000000', points: [{ x: 0, y: 100 }], text: 'A', fontSize: f });
    const fill = r.calls.find((c) => c[0] === 'fillText');
    expect(fill?.[3]).toBeCloseTo(100 + offset, 9);
  });

  const text = (extra: Partial<TextRecord> = {}): TextRecord => ({
    color: '#FFCC02',
    points: [{ x: 100, y: 200 }],
    text: 'ab\nשלום\n😀',
    fontSize: 30,
    ...extra,
  });

  it('fills each line at x + 2 on baselines a line height apart, without an outline', () => {
    const r = recordingContext<TextContext>({ actualBoundingBoxAscent: 22, actualBoundingBoxDescent: 6 });
    drawText(r.ctx, text());
    expect(r.calls.filter((c) => c[0] === 'fillText')).toEqual([
      ['fillText', 'ab', 102, 208],
      ['fillText', 'שלום', 102, 247],
      ['fillText', '😀', 102, 286],
    ]);
    expect(r.names()).not.toContain('strokeText');
    expect(r.calls).toContainEqual(['=font', '30px "Microsoft YaHei", "PingFang SC", system-ui, sans-serif']);
    expect(r.calls).toContainEqual(['=textAlign', 'left']);
    expect(r.calls).toContainEqual(['=textBaseline', 'alphabetic']);
    expect(r.calls).toContainEqual(['=fillStyle', '#FFCC02']);
    expect(r.names()[0]).toBe('save');
    expect(r.names().at(-1)).toBe('restore');
  });

  it('strokes every line in the resolved outline colour before any line is filled', () => {
    const r = recordingContext<TextContext>({});
    drawText(r.ctx, text({ textOutline: { enabled: true, colorMode: 'auto', color: '#FFFFFF', width: 4 } }));
    const glyphs = r.names().filter((n) => n === 'strokeText' || n === 'fillText');
    expect(glyphs).toEqual(['strokeText', 'strokeText', 'strokeText', 'fillText', 'fillText', 'fillText']);
    expect(r.calls).toEqual(
      expect.arrayContaining([
        ['=strokeStyle', '#000000'],
        ['=lineWidth', 4],
        ['=lineJoin', 'round'],
        ['=miterLimit', 2],
      ]),
    );
    // No metrics measured: ascent 27 and descent 9 at size 30, so baselines sit 9 below each middle.
    expect(r.calls.find((c) => c[0] === 'strokeText')).toEqual(['strokeText', 'ab', 102, 209]);
  });
});

describe('text box geometry', () => {
  it.each([
    [0, 24, false, 4],
    [-10, 24, false, 4],
    [100, 24, false, 104],
    [100, 24.5, true, 129],
    [0, 30, true, 34],
  ])('content %s at size %s (block caret %s) is %s wide', (content, size, block, width) => {
    expect(textBoxWidth(content, size, block)).toBe(width);
  });

  it('the box top sits half a line above the anchor', () => {
    expect(textBoxOrigin({ x: 100, y: 200 }, 30)).toEqual({ x: 100, y: 180.5 });
  });
});
