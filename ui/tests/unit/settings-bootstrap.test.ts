import { describe, expect, it, vi } from 'vitest';
import { revealSettingsWindow } from '../../src/settings/bootstrap';
import { settingsPageForFragment, viewForFragment } from '../../src/shared/route';

describe('revealSettingsWindow', () => {
  it.each([
    [0, [], 1],
    [1, [40], 2],
    [2, [40, 80], 3],
    [3, [40, 80], 3],
  ])('with %i failures waits %j and calls %i times', async (failures, waits, calls) => {
    let n = 0;
    const invoke = vi.fn(async () => {
      if (n++ < failures) throw 'not yet';
      return null;
    });
    const slept: number[] = [];
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    await revealSettingsWindow({ invoke, sleep: async (ms) => void slept.push(ms) });
    expect(slept).toEqual(waits);
    expect(invoke).toHaveBeenCalledTimes(calls);
    expect(err).toHaveBeenCalledTimes(failures >= 3 ? 1 : 0);
    if (failures >= 3) expect(err.mock.calls[0][0]).toBe('Failed to reveal settings window:');
    err.mockRestore();
  });
});

describe('routing', () => {
  it.each([
    ['#settings/help', 'settings', 'help'],
    ['#settings/', 'settings', null],
    ['#settings', 'settings', null],
    ['#toolbar', 'toolbar', null],
    ['#tool', 'overlay', null],
    ['', 'overlay', null],
  ])('%j → %s / page %j', (hash, view, page) => {
    expect(viewForFragment(hash)).toBe(view);
    expect(settingsPageForFragment(hash)).toBe(page);
  });
});
