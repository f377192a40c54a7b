import { describe, expect, it } from 'vitest';
import { setCommitBounds } from '../../../../src/overlay/engine/bounds';
import { History } from '../../../../src/overlay/engine/history';
import { hitBox, hitTest } from '../../../../src/overlay/engine/hittest';
import { Scene } from '../../../../src/overlay/engine/scene';
import type { Action } from '../../../../src/overlay/engine/types';

function committed(tool: Action['tool'], points: Action['points'], lineWidth = 3): Action {
  const a = { tool, color: '#000000', lineWidth, opacity: 1, points } as Action;
  setCommitBounds(a);
  return a;
}

describe('precise hit test', () => {
  const line1px = committed(
    'line',
    [
      { x: 0, y: 100 },
      { x: 300, y: 100 },
    ],
    1,
  );
  const rect = committed('rect', [
    { x: 100, y: 100 },
    { x: 300, y: 250 },
  ]);
  const ellipse = committed('ellipse', [
    { x: 100, y: 100 },
    { x: 300, y: 200 },
  ]);
  const flatEllipse = committed('ellipse', [
    { x: 100, y: 100 },
    { x: 100.5, y: 100 },
  ]);
  const pen = committed(
    'pen',
    [
      { x: 0, y: 0 },
      { x: 100, y: 0 },
      { x: 100, y: 100 },
    ],
    8,
  );
  const dot = committed('pen', [{ x: 50, y: 50 }], 3);

  it.each([
    ['1 px line, 9 px away', line1px, 150, 109, 0, true],
    ['1 px line, 11 px away', line1px, 150, 111, 0, false],
    ['1 px line, 11 px away with pad 2', line1px, 150, 111, 2, true],
    ['rect centre', rect, 200, 175, 0, false],
    ['rect edge', rect, 200, 102, 0, true],
    ['just outside the rect corner', rect, 94, 94, 0, true],
    ['ellipse centre', ellipse, 200, 150, 0, false],
    ['ellipse rim', ellipse, 300, 150, 0, true],
    ['ellipse rim at 45°', ellipse, 200 + 100 * Math.SQRT1_2, 150 + 50 * Math.SQRT1_2, 0, true],
    ['ellipse box corner', ellipse, 100, 100, 0, false],
    ['degenerate ellipse near its centre', flatEllipse, 105, 104, 0, true],
    ['pen, 10 px from a corner segment (tolerance 10.2)', pen, 110, 50, 0, true],
    ['pen, 11 px away', pen, 111, 50, 0, false],
    ['one-point pen within 10', dot, 56, 58, 0, true],
    ['one-point pen beyond 10', dot, 58, 58, 0, false],
  ])('%s', (_name, action, x, y, pad, hit) => {
    expect(hitTest(action, { x, y }, pad)).toBe(hit);
  });

  it("no point outside an action's hit box (widened by the pad) hits it", () => {
    let s = 7;
    const r = () => (s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 2 ** 32;
    const tools = ['pen', 'highlighter', 'line', 'arrow', 'rect', 'ellipse'] as const;
    let hits = 0;
    for (let n = 0; n < 300; n++) {
      const tool = tools[n % tools.length];
      const count = tool === 'pen' || tool === 'highlighter' ? 1 + Math.floor(r() * 6) : 1 + Math.floor(r() * 2);
      const a = committed(
        tool,
        Array.from({ length: count }, () => ({ x: r() * 300, y: r() * 300 })),
        [1, 3, 8, 21, 56][n % 5],
      );
      const pad = r() < 0.5 ? 0 : r() * 30;
      const b = hitBox(a);
      for (let k = 0; k < 60; k++) {
        const p = { x: -80 + r() * 460, y: -80 + r() * 460 };
        if (!hitTest(a, p, pad)) continue;
        hits++;
        expect(p.x >= b.x1 - pad && p.x <= b.x2 + pad && p.y >= b.y1 - pad && p.y <= b.y2 + pad).toBe(true);
      }
    }
    expect(hits).toBeGreaterThan(500);
  });

  it.each(['laser', 'eraser'] as const)('%s never hits', (tool) => {
    expect(
      hitTest(
        committed(tool, [
          { x: 0, y: 0 },
          { x: 10, y: 0 },
        ]),
        { x: 5, y: 0 },
      ),
    ).toBe(false);
  });
});

describe('spatial index', () => {
  function sceneOf(...actions: Action[]): Scene {
    const s = new Scene();
    for (const a of actions) s.append(a);
    return s;
  }

  it('returns the topmost of overlapping actions with its scene position', () => {
    const a = committed('line', [
      { x: 0, y: 50 },
      { x: 100, y: 50 },
    ]);
    const b = committed('line', [
      { x: 50, y: 0 },
      { x: 50, y: 100 },
    ]);
    const s = sceneOf(a, b);
    expect(s.index.findActionAt(50, 50)).toEqual({ action: b, index: 1 });
    expect(s.index.findActionAt(10, 50)).toEqual({ action: a, index: 0 });
    expect(s.index.findActionAt(500, 500)).toBeNull();
  });

  it('a stroke across more than 64 cells lives in the oversize list and is found all along it', () => {
    // 9 × 8 cells of 192 px.
    const points = Array.from({ length: 200 }, (_, i) => ({ x: 20 + i * 8, y: 20 + i * 7 }));
    const big = committed('pen', points);
    const small = committed('line', [
      { x: 780, y: 700 },
      { x: 900, y: 700 },
    ]);
    const s = sceneOf(big, small);
    for (const p of [points[0], points[60], points[150], points[199]]) expect(s.index.findActionAt(p.x, p.y)?.action).toBe(big);
    // The later small line wins where both are hit.
    expect(s.index.findActionAt(804, 700)?.action).toBe(small);
  });

  it('after undoing the deletion of an action under another, the restored one is picked', () => {
    const under = committed('line', [
      { x: 0, y: 50 },
      { x: 100, y: 50 },
    ]);
    const over = committed('line', [
      { x: 50, y: 0 },
      { x: 50, y: 100 },
    ]);
    const s = sceneOf(under, over);
    const h = new History();
    const t = { scene: s, dropPath: () => {}, clearSelection: () => s.clearSelection() };
    s.removeAt(0);
    h.push({ type: 'remove', action: under, index: 0 });
    expect(s.index.findActionAt(50, 50)?.action).toBe(over);
    h.undo(t);
    expect(s.actions).toEqual([under, over]);
    expect(s.index.findActionAt(50, 50)).toEqual({ action: under, index: 0 });
  });

  it('finds actions again after undoing a clear (full rebuild)', () => {
    const a = committed('line', [
      { x: 0, y: 50 },
      { x: 100, y: 50 },
    ]);
    const s = sceneOf(a);
    const h = new History();
    const t = { scene: s, dropPath: () => {}, clearSelection: () => s.clearSelection() };
    h.clearAll(t);
    expect(s.index.findActionAt(50, 50)).toBeNull();
    h.undo(t);
    expect(s.index.findActionAt(50, 50)?.action).toBe(a);
  });

  it("keeps each action's bounds with it when a cell grows and loses members", () => {
    // Sixteen dots 45 px apart in one cell, so that no two bounds overlap.
    const dots = Array.from({ length: 16 }, (_, i) =>
      committed(
        'line',
        [
          { x: 25 + (i % 4) * 45, y: 25 + Math.floor(i / 4) * 45 },
          { x: 26 + (i % 4) * 45, y: 25 + Math.floor(i / 4) * 45 },
        ],
        1,
      ),
    );
    const s = sceneOf(...dots);
    // The first query builds the grid; the removals then update it in place.
    expect(s.index.findActionAt(0, 0)).toBeNull();
    s.removeAt(5);
    s.removeAt(2);
    dots.forEach((a, i) => {
      expect(s.index.findActionAt(a.points[0].x, a.points[0].y)?.action ?? null).toBe(i === 2 || i === 5 ? null : a);
    });
  });

  it.each([
    [Number.NaN, 0],
    [0, Infinity],
  ])('a query at (%s, %s) finds nothing', (x, y) => {
    const s = sceneOf(
      committed('line', [
        { x: 0, y: 0 },
        { x: 10, y: 0 },
      ]),
    );
    expect(s.index.findActionAt(x, y)).toBeNull();
  });
});
