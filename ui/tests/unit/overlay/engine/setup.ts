// An engine on fake surfaces at 1920 × 1080, ratio 1, and helpers that draw
// through its pointer-facing operations.
import { Engine } from '../../../../src/overlay/engine/engine';
import { layerSize } from '../../../../src/overlay/engine/layer';
import type { Action, ToolId, Viewport } from '../../../../src/overlay/engine/types';
import { fakeEnv, fakeSurface, type FakeSurface } from './fakes';

export function setup(viewport: Viewport = { w: 1920, h: 1080, dpr: 1 }) {
  const env = fakeEnv(viewport);
  const history = fakeSurface();
  const preview = fakeSurface();
  const engine = new Engine(history, preview, env);
  const size = layerSize(viewport.w, viewport.h, viewport.dpr);
  if (size) engine.applyLayerSize(size);
  return { env, history, preview, engine };
}

/** Draws a stroke with the given tool through start, one batch and end; returns what it committed, if anything. */
export function stroke(engine: Engine, tool: ToolId, pts: [number, number][]): Action | undefined {
  const before = engine.actions.length;
  engine.currentTool = tool;
  engine.startDraw({ x: pts[0][0], y: pts[0][1], pressure: 0.5 }, 'mouse');
  engine.drawBatch(pts.slice(1).map(([x, y]) => ({ x, y, pressure: 0.5 })));
  engine.endDraw();
  return engine.actions.length > before ? engine.actions[engine.actions.length - 1] : undefined;
}

/** A horizontal line from (x, y) to (x + length, y). */
export function line(engine: Engine, x: number, y: number, length = 100): Action {
  return stroke(engine, 'line', [
    [x, y],
    [x + length, y],
  ])!;
}

export const callsNamed = (s: FakeSurface, name: string) => s.calls.filter((c) => c[0] === name);
