import { describe, expect, it } from 'vitest';
import type { Engine } from '../../../../src/overlay/engine/engine';
import { LASER_FADE_MS, LASER_TICK_MS, laserBaseSize, laserHead } from '../../../../src/overlay/engine/laser';
import {
  laserActiveEnd,
  laserFadeSchedule,
  laserFrames,
  laserShapes,
  type LaserShape,
} from '../../../../src/overlay/engine/laser-pictures';
import type { FakeEnv, FakeSurface } from './fakes';
import { setup } from './setup';

/** A laser stroke of `n` samples `step` px apart along y = `y`, one every tick, left in progress. */
function drag(engine: Engine, env: FakeEnv, n: number, y: number, step = 9): void {
  engine.currentTool = 'laser';
  engine.startDraw({ x: 100, y });
  for (let i = 1; i < n; i++) {
    env.advance(LASER_TICK_MS);
    engine.draw({ x: 100 + i * step, y: y + 30 * Math.sin(i / 4) });
  }
}

/** The polygons the preview layer filled at its last render, as the shapes it would send. */
function drawnShapes(preview: FakeSurface): LaserShape[] {
  const out: LaserShape[] = [];
  let fill = '';
  let width = 0;
  let points: number[] = [];
  for (const [name, args] of preview.calls) {
    if (name === '=fillStyle') fill = args[0] as string;
    else if (name === '=lineWidth') width = args[0] as number;
    else if (name === 'moveTo') points = [...(args as number[])];
    else if (name === 'lineTo') points.push(...(args as number[]));
    else if (name === 'fill') out.push({ points, closed: true, fill, stroke: fill, width });
  }
  return out;
}

/** The view's own picture now: a render of its preview layer. */
function viewPicture(s: ReturnType<typeof setup>): LaserShape[] {
  s.preview.calls.length = 0;
  s.engine.markLayersDirty();
  s.engine.flush();
  return drawnShapes(s.preview);
}

function expectSamePicture(got: LaserShape[], want: LaserShape[], label: string): void {
  expect(
    got.map((g) => [g.fill, g.width, g.points.length]),
    label,
  ).toEqual(want.map((w) => [w.fill, w.width, w.points.length]));
  for (const [i, g] of got.entries())
    for (const [k, v] of g.points.entries())
      if (Math.abs(v - want[i].points[k]) > 0.051) expect.fail(`${label}: shape ${i} number ${k}: ${v} for ${want[i].points[k]}`);
}

type Scene = (s: ReturnType<typeof setup>) => void;

const SCENES: [name: string, scene: Scene][] = [
  ['a trail being drawn', (s) => drag(s.engine, s.env, 40, 300)],
  [
    'a trail just released',
    (s) => {
      drag(s.engine, s.env, 40, 300);
      s.engine.endDraw();
    },
  ],
  [
    'a fading trail and a trail being drawn',
    (s) => {
      drag(s.engine, s.env, 30, 300);
      s.engine.endDraw();
      s.env.advance(400);
      drag(s.engine, s.env, 30, 600);
    },
  ],
  [
    'a trail held still for most of the fade',
    (s) => {
      drag(s.engine, s.env, 40, 300);
      s.env.advance(1000);
    },
  ],
  [
    'a thin trail (step 1)',
    (s) => {
      s.engine.setLineWidth(1);
      drag(s.engine, s.env, 40, 300, 3);
      s.engine.endDraw();
    },
  ],
];

describe('the laser pictures a native layer shows', () => {
  it.each(SCENES)('%s: the picture now and the fade schedule are what the preview layer draws at those times', (_name, scene) => {
    const s = setup();
    s.engine.setLineWidth(8);
    scene(s);
    const now = s.env.now();
    const trails = s.engine.laserTrails;
    const current = laserShapes(trails, now);
    expect(current.length).toBeGreaterThan(0);
    expectSamePicture(current, viewPicture(s), 'now');
    const ahead = laserFrames(trails, now, LASER_TICK_MS, 6);
    const { frames, frameMs } = laserFadeSchedule(trails, now, 1e9);
    expect(frameMs).toBe(LASER_TICK_MS);
    expect(ahead).toEqual(frames.slice(0, 6));
    // Without fading trails the pictures end when the stroke being drawn shows nothing more.
    if (trails.active && trails.fading.length === 0) expect(laserActiveEnd(trails.active, now)).toBe(now + frames.length * frameMs);
    // The trails are left as they were: the view's own fade ticks prune them.
    expect(s.engine.laserTrails).toEqual(trails);
    for (const [k, frame] of frames.entries()) {
      // The engine's tick falls on each frame's time: its prune has run when the layer renders.
      s.env.advance(frameMs);
      expectSamePicture(frame, viewPicture(s), `frame ${k + 1}`);
    }
    expect(frames.at(-1)).toEqual([]);
    expect(frames.slice(0, -1).every((f) => f.length > 0)).toBe(true);
    expect(frames.length * frameMs).toBeLessThanOrEqual(LASER_FADE_MS + LASER_TICK_MS);
  });

  it.each([3, 6])(
    'with room for 1/%s of the pictures: one every that many ticks, still what the layer draws then, ending with nothing',
    (ticks) => {
      const s = setup();
      s.engine.setLineWidth(8);
      drag(s.engine, s.env, 40, 300);
      s.engine.endDraw();
      const now = s.env.now();
      const current = laserShapes(s.engine.laserTrails, now);
      // The newest point is brand new: the fade takes LASER_FADE_MS / LASER_TICK_MS ticks.
      const room = (current[0].points.length * (LASER_FADE_MS / LASER_TICK_MS)) / ticks;
      const { frames, frameMs } = laserFadeSchedule(s.engine.laserTrails, now, room);
      expect(frameMs).toBe(ticks * LASER_TICK_MS);
      expect(frames.at(-1)).toEqual([]);
      for (const [k, frame] of frames.entries()) {
        s.env.advance(frameMs);
        expectSamePicture(frame, viewPicture(s), `frame ${k + 1}`);
      }
    },
  );

  it('nothing left to fade gives no schedule; a trail rested past the fade shows again, and fades, once moved', () => {
    const s = setup();
    expect(laserFadeSchedule(s.engine.laserTrails, s.env.now(), 1e9).frames).toEqual([]);
    drag(s.engine, s.env, 10, 300);
    s.env.advance(LASER_FADE_MS * 3);
    expect(laserShapes(s.engine.laserTrails, s.env.now())).toEqual([]);
    expect(laserFadeSchedule(s.engine.laserTrails, s.env.now(), 1e9).frames).toEqual([]);
    s.engine.draw({ x: 900, y: 300 });
    // The faded point goes at the next tick: the picture shows the trail again from then on.
    const { frames } = laserFadeSchedule(s.engine.laserTrails, s.env.now(), 1e9);
    expect(frames[0]).toHaveLength(1);
    expect(frames.at(-1)).toEqual([]);
  });

  it.each([1, 4, 8])('step %s: the head is the centre of the round end the picture ends in, its radius the drawn one', (step) => {
    const s = setup();
    s.engine.setLineWidth(step);
    s.engine.currentTool = 'laser';
    s.engine.startDraw({ x: 100, y: 300 });
    for (let i = 1; i <= 20; i++) {
      s.env.advance(8);
      s.engine.draw({ x: 100 + i * 20, y: 300 });
    }
    const active = s.engine.laserTrails.active!;
    const head = laserHead(active)!;
    const [shape] = laserShapes(s.engine.laserTrails, s.env.now());
    const xs = shape.points.filter((_, i) => i % 2 === 0);
    // The smoothed trail lags the pointer at x = 500; its round end reaches one base radius past the head.
    expect(head.x).toBeLessThan(500);
    expect(head.y).toBeCloseTo(300, 6);
    expect(Math.max(...xs)).toBeCloseTo(head.x + laserBaseSize(active.lineWidth), 1);
    expect(head.radius).toBeCloseTo(laserBaseSize(active.lineWidth) + shape.width / 2, 9);
  });
});
