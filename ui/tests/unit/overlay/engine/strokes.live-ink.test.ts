// The host traces mouse strokes live with its own copy of the centre-line
// rules; both sides are held to the same fixture so the trace and the
// committed ink keep matching.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { StrokeSmoothing } from '../../../../src/shared/config';
import { Engine } from '../../../../src/overlay/engine/engine';
import { layerSize } from '../../../../src/overlay/engine/layer';
import { strokePoints } from '../../../../src/overlay/engine/stroke-outline';
import { SMOOTHING_PRESETS } from '../../../../src/overlay/engine/smoothing';
import { fakeEnv, fakeSurface } from './fakes';

interface TraceCase {
  name: string;
  smoothing: StrokeSmoothing;
  step: number;
  inputStreamline: number;
  strokeStreamline: number;
  minDistSq: number;
  points: [number, number][];
  centre: [number, number][];
}

function committedCentre(c: Pick<TraceCase, 'smoothing' | 'step' | 'points'>): { centre: [number, number][]; minDistSq: number } {
  const viewport = { w: 1920, h: 1080, dpr: 1 };
  const engine = new Engine(fakeSurface(), fakeSurface(), fakeEnv(viewport));
  engine.applyLayerSize(layerSize(viewport.w, viewport.h, viewport.dpr)!);
  engine.smoothing = c.smoothing;
  engine.setLineWidth(c.step);
  engine.startDraw({ x: c.points[0][0], y: c.points[0][1] }, 'mouse');
  for (const [x, y] of c.points.slice(1)) engine.draw({ x, y });
  const minDistSq = engine.getStrokeSamplingStats().minDistSq;
  engine.endDraw();
  const a = engine.actions[0];
  const centre = strokePoints(a.points, a.lineWidth, SMOOTHING_PRESETS[c.smoothing].strokeStreamline, true).map(
    (p) => [p.x, p.y] as [number, number],
  );
  return { centre, minDistSq };
}

const fixture: TraceCase[] = JSON.parse(readFileSync(new URL('../../../../../tests/fixtures/live-ink-trace.json', import.meta.url), 'utf8'));

describe('live ink trace fixture', () => {
  it.each(fixture.map((c) => [c.name, c] as const))('%s: the committed centre line is the fixture’s', (_name, c) => {
    const preset = SMOOTHING_PRESETS[c.smoothing];
    expect([c.inputStreamline, c.strokeStreamline]).toEqual([preset.inputStreamline, preset.strokeStreamline]);
    const { centre, minDistSq } = committedCentre(c);
    expect(minDistSq).toBe(c.minDistSq);
    expect(centre.length).toBe(c.centre.length);
    centre.forEach(([x, y], i) => {
      expect(x).toBeCloseTo(c.centre[i][0], 9);
      expect(y).toBeCloseTo(c.centre[i][1], 9);
    });
  });
});
