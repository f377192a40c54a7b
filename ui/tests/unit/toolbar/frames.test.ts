import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextRender } from '../../../src/toolbar/frames';

// No frame ever comes here: only the wait's own timer can end it.
beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('requestAnimationFrame', () => 1);
  vi.stubGlobal('cancelAnimationFrame', () => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('waiting for the next render without a frame', () => {
  it.each([
    ['a hidden page waits for no frame', 'hidden', 0],
    ['a shown page waits a while for one', 'visible', 50],
  ])('%s', async (_, visibilityState, endsAfterMs) => {
    vi.stubGlobal('document', { visibilityState });
    let done = false;
    void nextRender().then(() => (done = true));
    if (endsAfterMs > 0) {
      await vi.advanceTimersByTimeAsync(endsAfterMs - 1);
      expect(done).toBe(false);
    }
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });
});
