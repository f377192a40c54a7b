import { describe, expect, it } from 'vitest';
import { planLabel, readSupporters, registerPress, scrollDurationMs } from '../../../src/settings/creditsRoll';

/** Feeds presses at the given times; the times at which the roll started. */
function starts(times: number[]): number[] {
  let stamps: number[] = [];
  const out: number[] = [];
  for (const time of times) {
    const next = registerPress(stamps, time);
    stamps = next.stamps;
    if (next.start) out.push(time);
  }
  return out;
}

describe('credits roll', () => {
  it.each([
    ['three presses within 3 s start it', [0, 1000, 2900], [2900]],
    ['three presses spread over 4 s do not', [0, 2000, 4000], []],
    ['an old press drops out and three recent ones start it', [0, 3500, 4000, 4500], [4500]],
    ['the stamps are cleared after a start', [0, 100, 200, 300, 400], [200]],
  ])('%s', (_what, times, expected) => {
    expect(starts(times)).toEqual(expected);
  });

  it.each([
    [0, 5200],
    [100, 5200],
    [200, 7600],
    [1000, 11000],
  ])('an overflow of %d px scrolls for %d ms', (px, ms) => {
    expect(scrollDurationMs(px)).toBe(ms);
  });

  it('reads supporters, dropping non-records and blank names, and the older names list', () => {
    expect(
      readSupporters({
        syncedAt: null,
        sponsors: [{ name: ' Ada ', plan: 'Gold tier', amount: 5 }, 'x', { name: '  ' }, null, { name: 'Bo' }],
      }),
    ).toEqual([
      { name: 'Ada', amount: '', plan: 'Gold tier', remark: '' },
      { name: 'Bo', amount: '', plan: '', remark: '' },
    ]);
    expect(readSupporters({ names: ['Cy', ' ', 3, 'Di'] }).map((s) => s.name)).toEqual(['Cy', 'Di']);
    expect(readSupporters('nothing')).toEqual([]);
    expect([planLabel('Gold tier'), planLabel('  ')]).toEqual(['★Goldtier', '']);
  });
});
