import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Engine } from '../../../src/overlay/engine/engine';
import type { Action } from '../../../src/overlay/engine/types';
import { Hover } from '../../../src/overlay/hover';

// Two actions side by side: one left of x = 100, one right of it.
const left = { id: 'left' } as unknown as Action;
const right = { id: 'right' } as unknown as Action;

function fixture() {
  const lookups: [number, number][] = [];
  const engine = {
    currentTool: 'pen',
    findActionAt: (x: number, y: number) => {
      lookups.push([x, y]);
      return { action: x < 100 ? left : right };
    },
    findSelectedActionAt: () => null,
  } as unknown as Engine;
  const changed = vi.fn();
  const hover = new Hover({
    engine,
    drawingMode: () => true,
    penetration: () => false,
    textBoxOpen: () => false,
    dragMode: () => 'hover',
    changed,
  });
  return { hover, lookups, changed };
}

let frames: FrameRequestCallback[] = [];
const runFrame = () => {
  const due = frames;
  frames = [];
  for (const f of due) f(0);
};

beforeEach(() => {
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', () => {
    frames = [];
  });
});
afterEach(() => vi.unstubAllGlobals());

describe('hover lookup', () => {
  it('several moves in one frame: one lookup, at the latest point, and the action found there is kept', () => {
    const { hover, lookups, changed } = fixture();
    hover.schedule(50, 10);
    hover.schedule(120, 10);
    hover.schedule(150, 20);
    runFrame();
    expect(lookups).toEqual([[150, 20]]);
    expect(hover.action).toBe(right);
    expect(hover.hovered).toBe(true);
    expect(changed).toHaveBeenCalledTimes(1);
  });

  it('the kept action follows the next frame and is forgotten on reset', () => {
    const { hover } = fixture();
    hover.schedule(150, 20);
    runFrame();
    hover.schedule(40, 20);
    runFrame();
    expect(hover.action).toBe(left);
    hover.reset();
    expect([hover.action, hover.hovered]).toEqual([null, false]);
  });
});
