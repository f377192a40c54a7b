// The host traces mouse strokes live with its own copy of the centre-line and
// outline rules; both sides are held to the same fixture so the trace and the
// committed ink keep matching, and a resting pointer shows the ink reaching it.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { StrokeSmoothing } from '../../../../src/shared/config';
import { Engine } from '../../../../src/overlay/engine/engine';
import { freehandOutline } from '../../../../src/overlay/engine/freehand';
import { layerSize } from '../../../../src/overlay/engine/layer';
import { strokePoints } from '../../../../src/overlay/engine/stroke-outline';
import { INK_REST_MS } from '../../../../src/overlay/engine/stroke-kinds';
import { SMOOTHING_PRESETS } from '../../../../src/overlay/engine/smoothing';
import { fakeEnv, fakeSurface, type FakeEnv } from './fakes';

type Pair = [number, number];

interface TraceCase {
  name: string;
  smoothing: StrokeSmoothing;
  step: number;
  rest?: boolean;
  inputStreamline: number;
  strokeStreamline: number;
  outlineSpacing: number;
  minDistSq: number;
  points: Pair[];
  centre: Pair[];
  outline: Pair[];
}

const fixture: TraceCase[] = JSON.parse(
  readFileSync(new URL('../../../../../tests/fixtures/live-ink-trace.json', import.meta.url), 'utf8'),
);

/** An engine with a mouse stroke of the case's points drawn, not yet lifted. */
function drawn(c: TraceCase): { engine: Engine; env: FakeEnv } {
  const viewport = { w: 1920, h: 1080, dpr: 1 };
  const env = fakeEnv(viewport);
  const engine = new Engine(fakeSurface(), fakeSurface(), env);
  engine.applyLayerSize(layerSize(viewport.w, viewport.h, viewport.dpr)!);
  engine.smoothing = c.smoothing;
  engine.setLineWidth(c.step);
  engine.startDraw({ x: c.points[0][0], y: c.points[0][1] }, 'mouse');
  for (const [x, y] of c.points.slice(1)) engine.draw({ x, y });
  return { engine, env };
}

function expectPairs(got: Pair[], want: Pair[]): void {
  expect(got.length).toBe(want.length);
  got.forEach(([x, y], i) => {
    expect(x).toBeCloseTo(want[i][0], 9);
    expect(y).toBeCloseTo(want[i][1], 9);
  });
}

/** The outline points of the last filled outline path drawn on any surface. */
function lastFilledOutline(env: FakeEnv): Pair[] {
  for (const s of [...env.surfaces].reverse()) {
    const fill = s.calls.map(([name]) => name).lastIndexOf('fill');
    if (fill < 0) continue;
    const begin = s.calls
      .slice(0, fill)
      .map(([name]) => name)
      .lastIndexOf('beginPath');
    const out: Pair[] = [];
    for (const [name, args] of s.calls.slice(begin, fill)) {
      if (name === 'moveTo' || name === 'quadraticCurveTo') out.push([args[0] as number, args[1] as number]);
    }
    return out;
  }
  return [];
}

describe('live ink trace fixture', () => {
  it.each(fixture.map((c) => [c.name, c] as const))('%s: the committed centre line and outline are the fixture’s', (_name, c) => {
    const preset = SMOOTHING_PRESETS[c.smoothing];
    expect([c.inputStreamline, c.strokeStreamline, c.outlineSpacing]).toEqual([
      preset.inputStreamline,
      preset.strokeStreamline,
      preset.smoothing,
    ]);
    const { engine } = drawn(c);
    expect(engine.getStrokeSamplingStats().minDistSq).toBe(c.minDistSq);
    engine.endDraw();
    const a = engine.actions[0];
    expect(a.lineWidth).toBe(c.step);
    expectPairs(
      strokePoints(a.points, a.lineWidth, preset.strokeStreamline, true).map((p) => [p.x, p.y]),
      c.centre,
    );
    expectPairs(
      freehandOutline(a, preset, true).map((p) => [p.x, p.y]),
      c.outline,
    );
  });

  const resting = fixture.filter((c) => c.rest);
  it.each(resting.map((c) => [c.name, c] as const))(
    '%s: a frame after the pointer stops, the live ink is the committed ink, ending at the pointer',
    (_name, c) => {
      const { engine, env } = drawn(c);
      const moving = lastFilledOutline(env);
      expect(moving.length).toBeGreaterThan(0);
      expect(moving).not.toEqual(c.outline);
      env.advance(INK_REST_MS);
      expectPairs(lastFilledOutline(env), c.outline);
      // Lifted where it rests, the stroke commits the picture already shown.
      engine.endDraw();
      expectPairs(
        freehandOutline(engine.actions[0], SMOOTHING_PRESETS[c.smoothing], true).map((p) => [p.x, p.y]),
        c.outline,
      );
    },
  );

  it('a stroke that rests and moves on goes on from its stored points, and reaches the pointer at its next rest', () => {
    const c = resting[0];
    const [x, y] = c.points[c.points.length - 1];
    const once = drawn(c);
    once.engine.draw({ x: x + 60, y });
    const rested = drawn(c);
    rested.env.advance(INK_REST_MS);
    rested.engine.draw({ x: x + 60, y });
    const movedOn = lastFilledOutline(rested.env);
    expect(movedOn).toEqual(lastFilledOutline(once.env));
    expect(Math.max(...movedOn.map(([px]) => px))).toBeLessThan(x + 60);
    rested.env.advance(INK_REST_MS - 1);
    expect(lastFilledOutline(rested.env)).toEqual(movedOn);
    rested.env.advance(1);
    expect(Math.max(...lastFilledOutline(rested.env).map(([px]) => px))).toBeCloseTo(x + 60 + c.step / 2, 0);
    once.engine.endDraw();
    rested.engine.endDraw();
    expect(rested.engine.actions[0].points).toEqual(once.engine.actions[0].points);
  });
});
