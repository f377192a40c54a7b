import { describe, expect, it } from 'vitest';
import { drawStamp, StampCounters, stampBounds, stampGeometry, type StampContext } from '../../../../src/overlay/engine/stamps';
import { recordingContext } from './recorder';

/** The label a stamp counter of the kind standing at n gives. */
function labelAt(kind: 'number' | 'letter', n: number): string {
  const c = new StampCounters();
  c.kind = kind;
  if (kind === 'number') c.nextNumber = n;
  else c.nextLetter = n;
  return c.takeLabel();
}

describe('labels', () => {
  it.each([
    [1, 'A'],
    [2, 'B'],
    [26, 'Z'],
    [27, 'AA'],
    [52, 'AZ'],
    [53, 'BA'],
    [702, 'ZZ'],
    [703, 'AAA'],
    [18_278, 'ZZZ'],
    [18_279, 'AAAA'],
    [475_254, 'ZZZZ'],
    [2.9, 'B'],
    [0, 'A'],
    [-7, 'A'],
    [Number.NaN, 'A'],
    [Infinity, 'A'],
  ])('letter %s is %s', (n, label) => {
    expect(labelAt('letter', n)).toBe(label);
  });

  it('the largest exact count still gives letters only', () => {
    expect(labelAt('letter', Number.MAX_SAFE_INTEGER)).toMatch(/^[A-Z]{12}$/);
  });

  it.each([
    [1, '1'],
    [3.7, '3'],
    [18_279, '18279'],
    [0, '1'],
    [-2, '1'],
    [Number.NaN, '1'],
  ])('number %s is %s', (n, label) => {
    expect(labelAt('number', n)).toBe(label);
  });
});

describe('counters', () => {
  it('start with numbers at 1 and hand out each label once', () => {
    const c = new StampCounters();
    expect(c.nextLabel()).toBe('1');
    expect([c.takeLabel(), c.takeLabel(), c.takeLabel()]).toEqual(['1', '2', '3']);
    expect(c.nextLabel()).toBe('4');
    expect(c.nextLabel()).toBe('4');
  });

  it('toggling continues each kind where it stopped', () => {
    const c = new StampCounters();
    c.takeLabel();
    c.takeLabel();
    c.takeLabel();
    expect(c.toggleKind()).toBe('letter');
    expect([c.takeLabel(), c.takeLabel()]).toEqual(['A', 'B']);
    expect(c.toggleKind()).toBe('number');
    expect(c.takeLabel()).toBe('4');
    c.toggleKind();
    expect(c.takeLabel()).toBe('C');
  });

  it('reset restarts only the current kind and returns its first label', () => {
    const c = new StampCounters();
    c.takeLabel();
    c.takeLabel();
    c.toggleKind();
    c.takeLabel();
    expect(c.reset()).toBe('A');
    c.toggleKind();
    expect(c.nextLabel()).toBe('3');
    expect(c.reset()).toBe('1');
  });

  it('letters run on past ZZZ', () => {
    const c = new StampCounters();
    c.toggleKind();
    c.nextLetter = 18_278;
    expect([c.takeLabel(), c.takeLabel()]).toEqual(['ZZZ', 'AAAA']);
  });
});

describe('geometry', () => {
  it.each([
    // F, label, radius, label size, ring, inner radius, blur, offset x, offset y
    [18, '1', 14.76, 14.4, 1.75, 13.01, 4.1328, 1.476, 2.0664],
    [18, 'AA', 17.28, 13.32, 1.75, 15.53, 4.8384, 1.728, 2.4192],
    [18, '', 14.76, 14.4, 1.75, 13.01, 4.1328, 1.476, 2.0664],
    [18, '😀', 14.76, 14.4, 1.75, 13.01, 4.1328, 1.476, 2.0664],
    [16, '7', 13.12, 12.8, 1.75, 11.37, 3.6736, 1.312, 1.8368],
    [48, '12', 46.08, 35.52, 3, 43.08, 12.9024, 4.608, 6.4512],
    [1, 'B', 0.82, 0.8, 1.75, 1, 3.5, 1.25, 1.75],
  ])('size %s with label %j', (f, label, r, fl, ring, inner, blur, ox, oy) => {
    const g = stampGeometry(f, label);
    const actual = [g.radius, g.labelFontSize, g.ringWidth, g.innerRadius, g.shadowBlur, g.shadowOffsetX, g.shadowOffsetY];
    [r, fl, ring, inner, blur, ox, oy].forEach((v, i) => expect(actual[i]).toBeCloseTo(v, 9));
    expect(g.shadowExtent).toBeCloseTo(blur + Math.max(ox, oy) + 2, 9);
  });

  it('the default text step (size 18) gives radius 14.76, ring 1.75 and blur 4.13', () => {
    const g = stampGeometry(18, '1');
    expect(g.radius.toFixed(2)).toBe('14.76');
    expect(g.ringWidth).toBe(1.75);
    expect(g.shadowBlur.toFixed(2)).toBe('4.13');
  });

  it('bounds are the centre ± (radius + shadow extent); the 27th letter uses the longer-label disc', () => {
    const b = stampBounds({ color: '#FF3B30', points: [{ x: 100, y: 50 }], text: '1', fontSize: 18 });
    const reach = 14.76 + 4.1328 + 2.0664 + 2;
    [
      [b.x1, 100 - reach],
      [b.y1, 50 - reach],
      [b.x2, 100 + reach],
      [b.y2, 50 + reach],
    ].forEach(([v, e]) => expect(v).toBeCloseTo(e, 9));
    const aa = stampBounds({ color: '#FF3B30', points: [{ x: 0, y: 0 }], text: 'AA', fontSize: 18 });
    expect(aa.x2).toBeCloseTo(0.96 * 18 + 4.8384 + 2.4192 + 2, 9);
  });

  it('a stamp without a font size uses 24', () => {
    const b = stampBounds({ color: '#FF3B30', points: [{ x: 0, y: 0 }], text: '1' });
    const g = stampGeometry(24, '1');
    expect(b.x2).toBeCloseTo(g.radius + g.shadowExtent, 9);
  });
});

describe('drawing', () => {
  it.each([
    ['#FFCC02', '#000000'],
    ['#007AFF', '#FFFFFF'],
  ])('a %s stamp: shadowed disc and plain disc in %s, inner disc in its colour, then the label', (color, contrast) => {
    const r = recordingContext<StampContext>();
    drawStamp(r.ctx, { color, points: [{ x: 100, y: 50 }], text: '7', fontSize: 18 });
    const fills = r.calls.filter((c) => c[0] === 'arc' || c[0] === '=fillStyle' || c[0] === '=shadowBlur' || c[0] === 'fillText');
    expect(fills).toEqual([
      ['=fillStyle', contrast],
      ['=shadowBlur', expect.closeTo(4.1328, 9)],
      ['arc', 100, 50, expect.closeTo(14.76, 9), 0, Math.PI * 2],
      ['=shadowBlur', 0],
      ['arc', 100, 50, expect.closeTo(14.76, 9), 0, Math.PI * 2],
      ['=fillStyle', color],
      ['arc', 100, 50, expect.closeTo(13.01, 9), 0, Math.PI * 2],
      ['=fillStyle', contrast],
      ['fillText', '7', 100, expect.closeTo(50 + 0.04 * 14.4, 9)],
    ]);
    expect(r.calls).toEqual(
      expect.arrayContaining([
        ['=shadowColor', 'rgba(0, 0, 0, 0.4)'],
        ['=font', 'bold 14.4px Arial, Helvetica, sans-serif'],
        ['=textAlign', 'center'],
        ['=textBaseline', 'middle'],
      ]),
    );
    expect(r.names().filter((n) => n === 'fill')).toHaveLength(3);
    expect([r.names()[0], r.names().at(-1)]).toEqual(['save', 'restore']);
  });

  it('shadow sizes follow the layer scale, since shadows ignore the transform', () => {
    const r = recordingContext<StampContext>();
    drawStamp(r.ctx, { color: '#FF3B30', points: [{ x: 0, y: 0 }], text: '1', fontSize: 18 }, 2);
    const first = (name: string) => r.calls.find((c) => c[0] === name)?.[1];
    expect(first('=shadowBlur')).toBeCloseTo(8.2656, 9);
    expect(first('=shadowOffsetX')).toBeCloseTo(2.952, 9);
    expect(first('=shadowOffsetY')).toBeCloseTo(4.1328, 9);
  });
});
