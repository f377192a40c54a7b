import { describe, expect, it } from 'vitest';
import { LASER_FADE_MS, LASER_TICK_MS, laserHead } from '../../../src/overlay/engine/laser';
import { LiveLaser } from '../../../src/overlay/liveLaser';
import type { LiveShapesPicture } from '../../../src/shared/protocol';
import { setup } from './engine/setup';

/** An engine on fake surfaces whose laser the host's layer shows, the pictures it was sent recorded. */
function laserOnHost(available = true) {
  const s = setup();
  const sent: LiveShapesPicture[] = [];
  const link = { available, show: (p: LiveShapesPicture) => void sent.push(p) };
  const live = new LiveLaser({
    trails: () => s.engine.laserTrails,
    now: () => s.env.now(),
    timers: s.env.timers,
    drawLaser: (on) => (s.engine.drawsLaser = on),
    link,
  });
  s.env.onLaserChange = (moving) => live.changed(moving);
  s.engine.currentTool = 'laser';
  return { ...s, sent, link, live };
}

/** A press at (100, y) and `n` moves 12 px apart, one every 8 ms. */
function drag(s: ReturnType<typeof laserOnHost>, n: number, y = 300): void {
  s.engine.startDraw({ x: 100, y });
  for (let i = 1; i <= n; i++) {
    s.env.advance(8);
    s.engine.draw({ x: 100 + i * 12, y });
  }
}

const last = <T>(xs: readonly T[]): T => xs[xs.length - 1];

/** The time a picture's schedule ends, after the call made at `at`. */
const endOf = (p: LiveShapesPicture, at: number) => at + (p.frames?.length ?? 0) * (p.frame_ms ?? 16);

describe('the laser on the host', () => {
  it('each sample sends the picture now and ~100 ms of it ahead, with the head of the stroke; the view stops drawing the laser', () => {
    const s = laserOnHost();
    drag(s, 10);
    expect(s.sent).toHaveLength(11);
    const p = last(s.sent);
    expect(p.shapes).toHaveLength(1);
    expect([p.frames?.length, p.frame_ms]).toEqual([3, 2 * LASER_TICK_MS]);
    expect(p.head).toEqual({ ...laserHead(s.engine.laserTrails.active!), color: '#FF0000' });
    expect(s.engine.drawsLaser).toBe(false);
    expect(s.env.pendingTimers()).toBeGreaterThan(0);
  });

  it.each<[string, (s: ReturnType<typeof laserOnHost>) => void, boolean]>([
    ['released', (s) => s.engine.endDraw(), false],
    ['resting with the button held', (s) => s.env.advance(20), true],
  ])('%s: the whole fade follows, ending with nothing; a head only while the stroke goes on', (_name, act, head) => {
    const s = laserOnHost();
    drag(s, 30);
    const before = s.sent.length;
    act(s);
    const calls = s.sent.slice(before);
    expect(calls).toHaveLength(1);
    expect(last(calls[0].frames!)).toEqual([]);
    expect(!!calls[0].head).toBe(head);
    const at = s.env.now();
    // Nothing more is sent while the host steps the fade, until a resting stroke's picture has faded: its head goes then.
    s.env.advance(LASER_FADE_MS + 100);
    const later = s.sent.slice(before + 1);
    expect(later.map((p) => !!p.head)).toEqual(head ? [false] : []);
    expect(endOf(calls[0], at)).toBeLessThanOrEqual(at + LASER_FADE_MS + LASER_TICK_MS);
    if (head) expect(later[0].shapes).toEqual([]);
  });

  it('a new stroke while an earlier one fades shows both in every picture', () => {
    const s = laserOnHost();
    drag(s, 10);
    s.engine.endDraw();
    s.env.advance(200);
    drag(s, 10, 600);
    expect(last(s.sent).shapes).toHaveLength(2);
    expect(last(s.sent).frames!.every((f) => f.length === 2)).toBe(true);
  });

  it.each<[string, (s: ReturnType<typeof laserOnHost>) => void]>([
    ['clear all during the fade', (s) => (s.engine.endDraw(), s.env.advance(100), s.engine.clearAll())],
    ['a hard reset during the fade', (s) => (s.engine.endDraw(), s.env.advance(100), s.engine.hardReset())],
    ['a stroke cancelled', (s) => s.engine.cancelDraw()],
  ])('%s empties the host’s picture at once', (_name, wipe) => {
    const s = laserOnHost();
    drag(s, 10);
    wipe(s);
    expect(last(s.sent)).toEqual({ shapes: [] });
  });

  it('before the host has taken a picture the view draws the laser itself, and stops once it has', () => {
    const s = laserOnHost(false);
    drag(s, 3);
    expect(s.engine.drawsLaser).toBe(true);
    s.link.available = true;
    s.env.advance(8);
    s.engine.draw({ x: 400, y: 300 });
    expect(s.engine.drawsLaser).toBe(false);
  });

  it('another picture taking the layer hands the fading trails back to the view until the next laser change', () => {
    const s = laserOnHost();
    drag(s, 10);
    s.engine.endDraw();
    s.live.handBack();
    expect(s.engine.drawsLaser).toBe(true);
    const sent = s.sent.length;
    drag(s, 3, 600);
    expect(s.engine.drawsLaser).toBe(false);
    expect(s.sent[sent].shapes).toHaveLength(2);
  });
});
