import { describe, expect, it } from 'vitest';
import { LayoutSettler } from '../../../../src/overlay/engine/settle';
import type { Viewport } from '../../../../src/overlay/engine/types';

/** A settler whose viewport follows a script of readings (the last one repeats); `sized` layers change nothing when sizes are applied. */
function scripted(readings: Viewport[], opts: { match?: boolean; sized?: boolean } = {}) {
  let frame = 0;
  const log: string[] = [];
  let onFrame: (() => void) | undefined;
  const settler = new LayoutSettler({
    frameWait: async () => {
      frame++;
      onFrame?.();
    },
    readViewport: () => readings[Math.min(frame - 1, readings.length - 1)],
    applySizes: () => {
      log.push(`apply@${frame}`);
      return !opts.sized;
    },
    surfacesMatch: () => opts.match ?? true,
    rearmWatcher: () => void log.push(`rearm@${frame}`),
  });
  return { settler, log, frames: () => frame, setOnFrame: (f: () => void) => (onFrame = f) };
}

const vp = (w: number, h = 600, dpr = 1): Viewport => ({ w, h, dpr });

describe('layout settling', () => {
  it('a steady viewport is ready after four readings and two more frames, with sizes applied twice', async () => {
    const s = scripted([vp(800)]);
    const done = s.settler.settle();
    expect(s.settler.ready).toBe(false);
    await done;
    expect(s.settler.ready).toBe(true);
    expect(s.log).toEqual(['apply@4', 'apply@6', 'rearm@6']);
  });

  it('layers that already have the settled sizes are ready after the four readings, without waiting to apply again', async () => {
    const s = scripted([vp(800)], { sized: true });
    await s.settler.settle();
    expect(s.settler.ready).toBe(true);
    expect(s.log).toEqual(['apply@4', 'rearm@4']);
  });

  it('a size that keeps changing spends at most 16 frame waits, then applies and retries once', async () => {
    const changing = Array.from({ length: 64 }, (_, i) => vp(800 + i));
    const s = scripted(changing, { match: false });
    await s.settler.settle();
    expect(s.settler.ready).toBe(true);
    expect(s.log.filter((l) => l.startsWith('apply'))).toEqual(['apply@16', 'apply@18', 'apply@34', 'apply@36']);
  });

  it('becomes ready once three equal readings follow a change', async () => {
    const s = scripted([vp(100), vp(200), vp(300), vp(300), vp(300), vp(300)]);
    await s.settler.settle();
    expect(s.log[0]).toBe('apply@6');
  });

  it('a width of 0 never counts as stable', async () => {
    const s = scripted([vp(0, 0)], { match: true });
    await s.settler.settle();
    expect(s.log[0]).toBe('apply@16');
    expect(s.settler.ready).toBe(true);
  });

  it('a second request while settling restarts the wait and both callers see the same end', async () => {
    const s = scripted([vp(800)]);
    const first = s.settler.settle();
    let second: Promise<void> | undefined;
    s.setOnFrame(() => {
      if (s.frames() === 2) second = s.settler.settle();
    });
    await first;
    expect(second).toBe(first);
    expect(s.settler.ready).toBe(true);
    // The first stable reading (frame 4) is discarded; waiting starts over.
    expect(s.log[0]).toBe('apply@8');
  });
});
