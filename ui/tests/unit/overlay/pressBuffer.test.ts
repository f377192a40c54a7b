import { describe, expect, it } from 'vitest';
import { PressBuffer, type PointerEnd } from '../../../src/overlay/pressBuffer';

const move = (x: number) => ({ x, y: 0, samples: [{ x, y: 0 }], alt: false, buttons: 1 });
const end = (type: string, pointerId: number, button: number): PointerEnd => ({ type, pointerId, button, clientX: 0, clientY: 0 });

describe('input kept while a press waits', () => {
  it('keeps the pressing pointer’s moves and its release in order, and nothing after the release', () => {
    const b = new PressBuffer(1, 0);
    expect(b.takeMove(1, move(10))).toBe(true);
    expect(b.takeMove(2, move(99))).toBe(false);
    expect(b.takeMove(1, move(20))).toBe(true);
    expect(b.takeEnd(end('pointerup', 1, 0))).toBe(true);
    expect(b.takeMove(1, move(30))).toBe(false);
    expect(b.takeEnd(end('pointerup', 1, 0))).toBe(false);
    expect(b.input.map((i) => (i.kind === 'move' ? i.move.x : i.end.type))).toEqual([10, 20, 'pointerup']);
  });

  it.each<[string, PointerEnd, boolean]>([
    ['release of the pressed button', end('pointerup', 1, 2), true],
    ['cancel of the pointer', end('pointercancel', 1, -1), true],
    ['release of another button', end('pointerup', 1, 0), false],
    ['release of another pointer', end('pointerup', 2, 2), false],
    ['the pointer leaving', end('pointerleave', 1, -1), false],
  ])('a right-button press keeps the %s: %s', (_n, e, kept) => {
    expect(new PressBuffer(1, 2).takeEnd(e)).toBe(kept);
  });
});
