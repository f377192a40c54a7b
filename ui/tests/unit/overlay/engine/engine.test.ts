import { describe, expect, it } from 'vitest';
import { Engine } from '../../../../src/overlay/engine/engine';
import { layerSize } from '../../../../src/overlay/engine/layer';
import type { ToolId } from '../../../../src/overlay/engine/types';
import { numericArgs, type FakeSurface } from './fakes';
import { setup } from './setup';

/** Draws a stroke with the given tool through start, batch and end. */
function stroke(engine: Engine, tool: ToolId, pts: [number, number][], pointerType: 'mouse' | 'pen' = 'mouse') {
  engine.currentTool = tool;
  engine.startDraw({ x: pts[0][0], y: pts[0][1], pressure: 0.5 }, pointerType);
  engine.drawBatch(pts.slice(1).map(([x, y]) => ({ x, y, pressure: 0.5 })));
  engine.endDraw();
  return engine.actions[engine.actions.length - 1];
}

const calledWith = (s: FakeSurface, name: string) => s.calls.filter((c) => c[0] === name);

describe('engine: new actions', () => {
  it.each([
    ['pen', 3, 3, 1],
    ['highlighter', 3, 21, 0.35],
    ['highlighter', 8, 56, 0.35],
    ['rect', 5, 5, 1],
  ] as const)('%s at step %i is %i px wide at opacity %s', (tool, step, width, opacity) => {
    const { engine } = setup();
    engine.currentTool = tool;
    engine.setLineWidth(step);
    engine.startDraw({ x: 10, y: 10 });
    expect(engine.getActiveStrokeLineWidth()).toBe(width);
    engine.endDraw();
    expect(engine.actions[0]).toMatchObject({ tool, lineWidth: width, opacity, color: '#FF0000', pointerType: 'mouse' });
  });

  it('stores the press with normalised pressure and the pointer type', () => {
    const { engine } = setup();
    engine.startDraw({ x: 1, y: 2, pressure: Number.NaN }, 'pen');
    expect(engine.getActiveStrokeFirstPoint()).toEqual({ x: 1, y: 2, pressure: 0.5 });
    expect(engine.getActiveStrokePointerType()).toBe('pen');
  });

  it.each(['select', 'text', 'stamp'] as const)('%s does not start a stroke', (tool) => {
    const { engine } = setup();
    engine.currentTool = tool;
    engine.startDraw({ x: 1, y: 1 });
    expect(engine.isDrawing).toBe(false);
  });
});

describe('engine: freehand input', () => {
  it('drops samples closer than sqrt(6.4) to the last stored point on 1920 × 1080 at ratio 1', () => {
    const { engine } = setup();
    engine.smoothing = 'off';
    engine.startDraw({ x: 0, y: 0 });
    engine.drawBatch([
      { x: 2.5, y: 0 },
      { x: 2.53, y: 0 },
      { x: 4, y: 0 },
      { x: 5.1, y: 0 },
    ]);
    expect(engine.getActiveStrokePointCount()).toBe(3);
    expect(engine.getStrokeSamplingStats()).toEqual({ minDistSq: 6.4, smoothing: 'off', viewport: { w: 1920, h: 1080, dpr: 1 } });
  });

  it('stores smoothed positions and thins against the smoothed point', () => {
    const { engine } = setup();
    engine.smoothing = 'standard';
    engine.startDraw({ x: 0, y: 0 });
    engine.drawBatch([
      { x: 10, y: 0 },
      { x: 10, y: 0 },
      { x: 20, y: 0 },
    ]);
    engine.endDraw();
    // 0 → 6.5 → (10 is 3.5 away: 6.5 + 3.5 × 0.65 = 8.775) → 8.775 + 11.225 × 0.65, then the lifted pointer.
    expect(engine.actions[0].points.map((p) => +p.x.toFixed(3))).toEqual([0, 6.5, 8.775, 16.071, 20]);
  });

  it.each([
    [
      'smoothing lag',
      'standard',
      [
        { x: 10, y: 0 },
        { x: 20, y: 0 },
      ],
      undefined,
      [0, 6.5, 15.275, 20],
    ],
    [
      'a last step too short to keep',
      'off',
      [
        { x: 10, y: 0 },
        { x: 11, y: 0 },
      ],
      undefined,
      [0, 10, 11],
    ],
    [
      'an end already on the pointer',
      'off',
      [
        { x: 10, y: 0 },
        { x: 20, y: 0 },
      ],
      undefined,
      [0, 10, 20],
    ],
    [
      'a release reported beyond the last move',
      'off',
      [
        { x: 10, y: 0 },
        { x: 20, y: 0 },
      ],
      { x: 25, y: 0 },
      [0, 10, 20, 25],
    ],
  ] as const)('ends the ink where the pointer was lifted despite %s', (_name, smoothing, samples, lifted, xs) => {
    const { engine } = setup();
    engine.smoothing = smoothing;
    engine.startDraw({ x: 0, y: 0 });
    engine.drawBatch([...samples]);
    engine.endDraw(lifted);
    expect(engine.actions[0].points.map((p) => +p.x.toFixed(3))).toEqual(xs);
  });

  it.each([
    ['samples without coordinates', [{}, { x: Number.NaN, y: 3 }, { x: 5 }]],
    ['an empty batch', []],
  ])('ignores %s', (_n, samples) => {
    const { engine } = setup();
    engine.startDraw({ x: 0, y: 0 });
    engine.drawBatch(samples);
    expect(engine.getActiveStrokePointCount()).toBe(1);
  });

  it('a width change during a pen stroke applies to the whole stroke; shapes keep theirs', () => {
    const { engine } = setup();
    engine.startDraw({ x: 0, y: 0 });
    engine.setLineWidth(8);
    expect(engine.getActiveStrokeLineWidth()).toBe(8);
    engine.endDraw();
    engine.currentTool = 'line';
    engine.startDraw({ x: 0, y: 0 });
    engine.setLineWidth(1);
    expect(engine.getActiveStrokeLineWidth()).toBe(8);
    expect(engine.lineWidths.stroke).toBe(1);
  });

  it('a 100,000-point pressure stroke commits and draws without NaN', () => {
    const { engine, env } = setup();
    engine.startDraw({ x: 0, y: 0, pressure: 2 }, 'pen');
    const samples = Array.from({ length: 100_000 }, (_, i) => ({
      x: (i * 3) % 1900,
      y: (Math.floor(i / 633) * 7) % 1000,
      pressure: i % 3 ? Number.NaN : 1.5,
    }));
    engine.drawBatch(samples);
    engine.endDraw();
    expect(engine.actions[0].points.length).toBeGreaterThan(50_000);
    const numbers = env.paths.flatMap((p) => numericArgs(p.ops)).concat(env.surfaces.flatMap((s) => numericArgs(s.calls)));
    expect(numbers.length).toBeGreaterThan(0);
    expect(numbers.every(Number.isFinite)).toBe(true);
  });
});

describe('engine: shapes', () => {
  it('a click without movement leaves a dot of diameter lineWidth', () => {
    const { engine, env } = setup();
    engine.currentTool = 'rect';
    engine.startDraw({ x: 40, y: 40 });
    engine.endDraw();
    expect(engine.actions[0].points).toHaveLength(1);
    const cache = env.surfaces[0];
    const arcs = calledWith(cache, 'arc');
    expect(arcs.at(-1)?.[1].slice(0, 3)).toEqual([40, 40, 1.5]);
  });

  it('uses only the last sample of a batch, snapped with the flag', () => {
    const { engine } = setup();
    engine.currentTool = 'rect';
    engine.startDraw({ x: 100, y: 100 });
    engine.drawBatch(
      [
        { x: 500, y: 500 },
        { x: 130, y: 60 },
      ],
      true,
    );
    engine.endDraw();
    const a = engine.actions[0];
    expect(a.points[1]).toEqual({ x: 140, y: 60 });
    expect(a.tool === 'rect' && a.rectHit).toEqual({ x0: 100, y0: 60, x1: 140, y1: 100 });
  });
});

describe('engine: history and scene', () => {
  it('starting a stroke empties the redo stack even when it records nothing', () => {
    const { engine } = setup();
    stroke(engine, 'pen', [
      [0, 0],
      [50, 50],
    ]);
    engine.undo();
    expect(engine.canRedo()).toBe(true);
    engine.startDraw({ x: 1, y: 1 });
    expect(engine.canRedo()).toBe(false);
    engine.cancelDraw();
    expect(engine.actions).toEqual([]);
    expect(engine.canUndo()).toBe(false);
  });

  it('clear all is undoable; hard reset is not and leaves nothing to undo, redo or clear', () => {
    const { engine } = setup();
    stroke(engine, 'pen', [
      [0, 0],
      [50, 50],
    ]);
    stroke(engine, 'line', [
      [0, 0],
      [50, 50],
    ]);
    engine.clearAll();
    expect(engine.canClear()).toBe(false);
    engine.undo();
    expect(engine.actions).toHaveLength(2);
    const v = engine.historyVersion;
    engine.hardReset();
    expect([engine.canUndo(), engine.canRedo(), engine.canClear()]).toEqual([false, false, false]);
    expect(engine.historyVersion).toBeGreaterThan(v);
  });

  it('removeAction removes by position undoably; a position outside the scene does nothing', () => {
    const { engine } = setup();
    const a = stroke(engine, 'line', [
      [0, 0],
      [50, 0],
    ]);
    const b = stroke(engine, 'line', [
      [0, 10],
      [50, 10],
    ]);
    engine.removeAction(5);
    engine.removeAction(-1);
    expect(engine.actions).toEqual([a, b]);
    engine.removeAction(0);
    expect(engine.actions).toEqual([b]);
    engine.undo();
    expect(engine.actions).toEqual([a, b]);
  });

  it('finds committed actions by point', () => {
    const { engine } = setup();
    const a = stroke(engine, 'line', [
      [0, 100],
      [300, 100],
    ]);
    expect(engine.findActionAt(150, 105)).toEqual({ action: a, index: 0 });
    expect(engine.findActionAt(150, 200)).toBeNull();
  });
});

describe('engine: rendering', () => {
  it('a commit draws straight into the committed cache; undo rebuilds it from the scene', () => {
    const { engine, env } = setup();
    stroke(engine, 'line', [
      [0, 0],
      [50, 0],
    ]);
    const cache = env.surfaces[0];
    const before = calledWith(cache, 'stroke').length;
    stroke(engine, 'line', [
      [0, 10],
      [50, 10],
    ]);
    expect(calledWith(cache, 'stroke').length - before).toBe(1);
    const beforeUndo = calledWith(cache, 'stroke').length;
    engine.undo();
    expect(calledWith(cache, 'stroke').length - beforeUndo).toBe(1);
    expect(calledWith(cache, 'clearRect').length).toBeGreaterThan(0);
  });

  it('continuous input asks for one frame; a commit renders at once and cancels it', () => {
    const { engine, env, preview } = setup();
    engine.currentTool = 'line';
    engine.startDraw({ x: 0, y: 0 });
    engine.draw({ x: 10, y: 0 });
    engine.draw({ x: 20, y: 0 });
    expect(env.pendingFrames()).toBe(1);
    const n = preview.calls.length;
    env.runFrame();
    expect(preview.calls.length).toBeGreaterThan(n);
    engine.draw({ x: 30, y: 0 });
    engine.endDraw();
    expect(env.pendingFrames()).toBe(0);
  });

  it('a live one-point stroke is a disc of radius lineWidth/2, and so is the committed tap', () => {
    const { engine, env } = setup();
    engine.currentTool = 'highlighter';
    engine.startDraw({ x: 30, y: 40 });
    const buffer = env.surfaces.find((s) => calledWith(s, 'arc').length > 0)!;
    expect(calledWith(buffer, 'arc')[0][1].slice(0, 3)).toEqual([30, 40, 10.5]);
    expect(buffer.calls.find((c) => c[0] === '=globalAlpha')?.[1]).toEqual([0.35]);
    engine.endDraw();
    const cache = env.surfaces[0];
    expect(calledWith(cache, 'arc').at(-1)?.[1].slice(0, 3)).toEqual([30, 40, 10.5]);
  });

  it('draws at the layer scale and applies sizes only when they differ', () => {
    const { engine, history } = setup({ w: 1920, h: 1080, dpr: 1.5 });
    expect([history.width, history.height, history.style.width]).toEqual([2880, 1620, '1920px']);
    expect(engine.scale).toBe(1.5);
    expect(engine.applyLayerSize(layerSize(1920, 1080, 1.5)!)).toBe(false);
    expect(engine.applyLayerSize(layerSize(1920, 1000, 1.5)!)).toBe(true);
  });

  it('an erased action is composited through a scratch buffer of its own size, with its eraser drawn once into a mask kept for later', () => {
    const { engine, env } = setup();
    const a = stroke(engine, 'line', [
      [100, 100],
      [660, 160],
    ]);
    const eraser = {
      tool: 'eraser' as const,
      color: 'rgba(0,0,0,1)',
      lineWidth: 24,
      opacity: 1,
      points: [
        { x: 110, y: 110 },
        { x: 150, y: 150 },
      ],
      bbox: { x1: 88, y1: 88, x2: 172, y2: 172 },
    };
    a.attachedErasers = [eraser];
    engine.redrawAll();
    const scratch = env.surfaces.find((s) => s.calls.some((c) => c[0] === '=globalCompositeOperation' && c[1][0] === 'destination-out'))!;
    // The line's bounds widened by its width, 606 × 106 device pixels, copied pixel for pixel.
    expect([scratch.width, scratch.height]).toEqual([606, 106]);
    const cache = env.surfaces[0];
    expect(calledWith(cache, 'drawImage').at(-1)![1].slice(1)).toEqual([0, 0, 606, 106, 77, 77, 606, 106]);
    // The mask covers the eraser's bounds; the part over the line's rectangle is taken out where it lies in the scratch.
    const cut = calledWith(scratch, 'drawImage').at(-1)!;
    expect(cut[1].slice(1)).toEqual([0, 0, 84, 84, 11, 11, 84, 84]);
    const mask = cut[1][0] as typeof scratch;
    const count = env.surfaces.length;
    engine.redrawAll();
    expect(env.surfaces.length).toBe(count);
    expect(mask.calls.filter((c) => c[0] === 'stroke')).toHaveLength(1);
  });

  it('exports the history layer over a background, in device pixels', () => {
    const { engine, env } = setup({ w: 1920, h: 1080, dpr: 1.5 });
    expect(engine.exportAsDataURL('#FFFFFF')).toMatch(/^data:image\/png/);
    const out = env.surfaces.at(-1)!;
    expect(out.calls.find((c) => c[0] === 'fillRect')?.[1]).toEqual([0, 0, 2880, 1620]);
    engine.destroy();
    expect(engine.exportAsDataURL()).toBeNull();
  });

  it('nothing is drawn with NaN when the window has no size or a ratio of 0 or NaN', () => {
    for (const vp of [
      { w: 0, h: 0, dpr: 1 },
      { w: 800, h: 600, dpr: 0 },
      { w: 800, h: 600, dpr: Number.NaN },
    ]) {
      const { engine, env, history, preview } = setup(vp);
      stroke(
        engine,
        'pen',
        [
          [0, 0],
          [40, 40],
          [80, 10],
        ],
        'pen',
      );
      stroke(engine, 'arrow', [
        [0, 0],
        [40, 40],
      ]);
      engine.undo();
      engine.redo();
      const all = [history, preview, ...env.surfaces].flatMap((s) => numericArgs(s.calls));
      expect(all.every(Number.isFinite)).toBe(true);
    }
  });
});

describe('engine: surfaces of a hidden overlay', () => {
  const layerSized = (s: FakeSurface) => s.width === 1920 && s.height === 1080;

  it('an emptied scene keeps no off-screen copy and a finished stroke no buffer; the next stroke makes both again', () => {
    const { engine, env } = setup();
    stroke(engine, 'pen', [
      [10, 10],
      [200, 120],
    ]);
    engine.flush();
    const made = [...env.surfaces];
    expect(made.filter(layerSized)).toHaveLength(2);
    engine.hardReset();
    engine.flush();
    engine.releaseGestureSurfaces();
    expect(made.filter(layerSized)).toHaveLength(0);
    stroke(engine, 'pen', [
      [30, 30],
      [300, 200],
    ]);
    engine.flush();
    const remade = env.surfaces.filter((s) => !made.includes(s));
    expect(remade.filter(layerSized)).toHaveLength(2);
    expect(remade.some((s) => calledWith(s, 'fill').length > 0)).toBe(true);
  });

  it('a kept drawing keeps its copy, and a stroke under way its buffer', () => {
    const { engine, env } = setup();
    stroke(engine, 'pen', [
      [10, 10],
      [200, 120],
    ]);
    engine.flush();
    engine.startDraw({ x: 50, y: 50, pressure: 0.5 });
    engine.drawBatch([{ x: 90, y: 70, pressure: 0.5 }]);
    engine.releaseGestureSurfaces();
    expect(env.surfaces.filter(layerSized)).toHaveLength(2);
    engine.endDraw();
    engine.releaseGestureSurfaces();
    expect(env.surfaces.filter(layerSized)).toHaveLength(1);
  });
});
