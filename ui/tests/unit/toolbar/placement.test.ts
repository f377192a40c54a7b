import { describe, expect, it } from 'vitest';
import { adjustForHeight, LEGACY_POSITION_KEY, POSITION_KEY, readStoredPosition, storePosition } from '../../../src/toolbar/placement';

const MONITOR = { left: 0, top: 0, width: 1920, height: 1080 };

/** Web storage over a map; `failing` makes every call throw. */
function memoryStore(entries: Record<string, string> = {}, failing = false) {
  const map = new Map(Object.entries(entries));
  const guard = () => {
    if (failing) throw new Error('storage refused');
  };
  return {
    map,
    getItem: (k: string) => (guard(), map.get(k) ?? null),
    setItem: (k: string, v: string) => (guard(), void map.set(k, v)),
    removeItem: (k: string) => (guard(), void map.delete(k)),
  };
}

describe('stored position', () => {
  it.each([
    ['nothing stored', {}, 1, null],
    ['current key, logical by default', { [POSITION_KEY]: '{"left":400,"top":200}' }, 1.5, { point: { x: 400, y: 200 }, converted: false }],
    [
      'current key marked physical',
      { [POSITION_KEY]: '{"left":300,"top":150,"coordSpace":"physical"}' },
      1.5,
      { point: { x: 200, y: 100 }, converted: true },
    ],
    [
      'older key, physical by default',
      { [LEGACY_POSITION_KEY]: '{"left":300,"top":150}' },
      1.5,
      { point: { x: 200, y: 100 }, converted: true },
    ],
    [
      'older key marked logical',
      { [LEGACY_POSITION_KEY]: '{"left":300,"top":150,"coordSpace":"logical"}' },
      1.5,
      { point: { x: 300, y: 150 }, converted: false },
    ],
    [
      'older key at an unusable scale',
      { [LEGACY_POSITION_KEY]: '{"left":300,"top":150}' },
      0,
      { point: { x: 300, y: 150 }, converted: true },
    ],
    [
      'a corrupt current record falls back to the older key',
      { [POSITION_KEY]: '{"left":"300","top":150}', [LEGACY_POSITION_KEY]: '{"left":30,"top":15}' },
      1,
      { point: { x: 30, y: 15 }, converted: true },
    ],
    ['not JSON', { [POSITION_KEY]: '{left:' }, 1, null],
    ['JSON null', { [POSITION_KEY]: 'null' }, 1, null],
    ['top missing', { [POSITION_KEY]: '{"left":1}' }, 1, null],
    [
      'an unknown unit counts as the key default',
      { [POSITION_KEY]: '{"left":1,"top":2,"coordSpace":"inch"}' },
      2,
      { point: { x: 1, y: 2 }, converted: false },
    ],
  ])('%s', (_what, entries, scale, expected) => {
    expect(readStoredPosition(memoryStore(entries), scale)).toEqual(expected);
  });

  it('a refused read is no position', () => {
    expect(readStoredPosition(memoryStore({ [POSITION_KEY]: '{"left":1,"top":2}' }, true), 1)).toBeNull();
  });

  it('writes a logical record under the current key and drops the older one; a refused write is skipped', () => {
    const store = memoryStore({ [LEGACY_POSITION_KEY]: '{"left":1,"top":2}' });
    storePosition(store, { x: 12.5, y: -40 });
    expect(Object.fromEntries(store.map)).toEqual({ [POSITION_KEY]: '{"left":12.5,"top":-40,"coordSpace":"logical"}' });
    expect(() => storePosition(memoryStore({}, true), { x: 1, y: 1 })).not.toThrow();
  });
});

describe('moving with a height change', () => {
  it.each([
    ['a change under 48 pixels never moves', { x: 100, y: 900 }, 234, 274, null],
    ['growing near the bottom keeps the bottom edge', { x: 100, y: 834 }, 234, 434, { x: 100, y: 634 }],
    ['growing past the bottom limit also keeps the bottom edge', { x: 100, y: 500 }, 234, 700, { x: 100, y: 34 }],
    ['growing with room below stays', { x: 100, y: 100 }, 234, 434, null],
    ['shrinking while anchored keeps the bottom edge', { x: 100, y: 634 }, 434, 234, { x: 100, y: 834 }],
    ['shrinking in the middle stays', { x: 100, y: 300 }, 434, 234, null],
    ['taller than the monitor sticks to the top limit', { x: 100, y: 500 }, 234, 2000, { x: 100, y: 12 }],
    ['an unknown height does nothing', { x: 100, y: 500 }, 0, 400, null],
  ])('%s', (_what, at, oldHeight, newHeight, expected) => {
    expect(adjustForHeight(at, oldHeight, newHeight, MONITOR)).toEqual(expected);
  });
});
