// A long seeded session of mixed operations across every tool, checking after
// each step that the scene, the spatial index and the selection agree, and
// that undoing everything and redoing everything round-trips.
import { describe, expect, it } from 'vitest';
import type { Engine } from '../../../../src/overlay/engine/engine';
import { hitTest } from '../../../../src/overlay/engine/hittest';
import type { Scene } from '../../../../src/overlay/engine/scene';
import type { ToolId } from '../../../../src/overlay/engine/types';
import { setup } from './setup';

/** Deterministic pseudo-random numbers in [0, 1). */
function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const W = 1200;
const H = 800;
const TEXTS = ['a', 'hello\nworld', '  x', '👋🏽 שלום', 'مرحبا', ''];

function sceneOf(engine: Engine): Scene {
  return (engine as unknown as { scene: Scene }).scene;
}

/** What must hold after every step. */
function checkAgreement(engine: Engine, r: () => number): void {
  const actions = engine.actions;
  expect(new Set(actions).size).toBe(actions.length);
  for (const a of actions) {
    expect(a.tool === 'laser' || a.tool === 'eraser').toBe(false);
    expect(a.bbox && [a.bbox.x1, a.bbox.y1, a.bbox.x2, a.bbox.y2].every(Number.isFinite)).toBe(true);
  }
  const probes = actions.map((a) => a.points[0]);
  for (let i = 0; i < 6; i++) probes.push({ x: r() * W, y: r() * H });
  for (const p of probes) {
    const found = engine.findActionAt(p.x, p.y);
    const hits = actions.filter((a) => hitTest(a, p));
    expect(found === null).toBe(hits.length === 0);
    if (found) {
      expect(hits).toContain(found.action);
      expect(actions[found.index]).toBe(found.action);
    }
  }
  expect(sceneOf(engine).index.size).toBe(actions.length);
  const selected = engine.selectedActions();
  expect(new Set(selected).size).toBe(selected.length);
  for (const a of selected) expect(actions).toContain(a);
}

/** The scene as identities with their geometry and erasers (with theirs), for exact comparison. */
function snapshot(engine: Engine) {
  return engine.actions.map((a) => ({
    a,
    geometry: JSON.stringify([
      a.points,
      a.bbox,
      a.tool === 'rect' ? a.rectHit : undefined,
      a.tool === 'ellipse' ? a.ellipseHit : undefined,
    ]),
    erasers: (a.attachedErasers ?? []).map((e) => ({ e, points: JSON.stringify(e.points) })),
  }));
}

type Snapshot = ReturnType<typeof snapshot>;

function expectSame(now: Snapshot, then: Snapshot): void {
  expect(now.length).toBe(then.length);
  now.forEach((x, i) => {
    expect(x.a).toBe(then[i].a);
    expect(x.geometry).toBe(then[i].geometry);
    expect(x.erasers.length).toBe(then[i].erasers.length);
    x.erasers.forEach((e, j) => {
      expect(e.e).toBe(then[i].erasers[j].e);
      expect(e.points).toBe(then[i].erasers[j].points);
    });
  });
}

function undoDepth(engine: Engine): number {
  return (engine as unknown as { history: { undoStack: unknown[] } }).history.undoStack.length;
}

function randomPoints(r: () => number, n: number): [number, number][] {
  let x = r() * W;
  let y = r() * H;
  return Array.from({ length: n }, () => {
    x = Math.min(W, Math.max(0, x + (r() - 0.5) * 120));
    y = Math.min(H, Math.max(0, y + (r() - 0.5) * 120));
    return [x, y];
  });
}

function gesture(engine: Engine, tool: ToolId, pts: [number, number][], widthChangeAt = -1): void {
  engine.currentTool = tool;
  engine.startDraw({ x: pts[0][0], y: pts[0][1], pressure: 0.5 }, 'mouse');
  pts.slice(1).forEach(([x, y], i) => {
    if (i === widthChangeAt) engine.setLineWidth([1, 2, 3, 5, 8][i % 5], { x, y });
    engine.draw({ x, y });
  });
  engine.endDraw();
}

function pick<T>(r: () => number, list: readonly T[]): T {
  return list[Math.floor(r() * list.length)];
}

type Op = (s: ReturnType<typeof setup>, r: () => number) => void;

const OPS: [weight: number, op: Op][] = [
  [10, ({ engine }, r) => gesture(engine, pick(r, ['pen', 'highlighter'] as const), randomPoints(r, 2 + Math.floor(r() * 10)))],
  [8, ({ engine }, r) => gesture(engine, pick(r, ['line', 'arrow', 'rect', 'ellipse'] as const), randomPoints(r, 1 + Math.floor(r() * 3)))],
  [
    3,
    ({ engine, env }, r) => {
      gesture(engine, 'laser', randomPoints(r, 1 + Math.floor(r() * 8)));
      env.advance(r() * 1500);
    },
  ],
  [
    6,
    ({ engine }, r) => {
      engine.setEraserMode(r() < 0.5 ? 'stroke' : 'object');
      const pts = randomPoints(r, 2 + Math.floor(r() * 12));
      gesture(engine, 'eraser', pts, r() < 0.3 ? Math.floor(r() * pts.length) : -1);
    },
  ],
  [
    5,
    ({ engine }, r) =>
      void engine.addTextAction(
        pick(r, TEXTS),
        { x: r() * W, y: r() * H },
        pick(r, [24, 5, 300, Number.NaN]),
        '#FFCC02',
        r() < 0.5 ? { enabled: true } : undefined,
      ),
  ],
  [5, ({ engine }, r) => void engine.addStampAction(pick(r, ['1', 'AB', 'ZZZ']), { x: r() * W, y: r() * H })],
  [
    8,
    ({ engine }, r) => {
      engine.currentTool = 'select';
      const [x, y] =
        r() < 0.6 && engine.actions.length > 0
          ? [pick(r, engine.actions).points[0].x, pick(r, engine.actions).points[0].y]
          : [r() * W, r() * H];
      engine.pressSelect(x, y, r() < 0.3);
      if (engine.isDragging) {
        engine.updateDragOffset((r() - 0.5) * 300, (r() - 0.5) * 300);
        if (r() < 0.2) engine.cancelDrag();
        else engine.endDrag();
      } else if (engine.marqueeOpen) {
        const [ex, ey] = [r() * W, r() * H];
        engine.extendMarquee(ex, ey);
        if (r() < 0.2) engine.closeMarquee();
        else engine.finishMarquee(ex, ey);
      }
    },
  ],
  [
    3,
    ({ engine }, r) => {
      const n = Math.floor(r() * 4);
      const list = Array.from({ length: n }, () => engine.actions[Math.floor(r() * (engine.actions.length + 2))]).filter(Boolean);
      engine.setSelection(list);
      if (engine.actions.length > 0) engine.toggleInSelection(pick(r, engine.actions));
    },
  ],
  [3, ({ engine }) => engine.removeSelected()],
  [
    3,
    ({ engine }, r) => {
      // Editing a text in place: it leaves with a remove record and comes back (or not) as a new text.
      const i = Math.floor(r() * (engine.actions.length + 1)) - (r() < 0.1 ? 5 : 0);
      const a = engine.actions[i];
      engine.removeAction(i);
      const labelled = a?.tool === 'text' || a?.tool === 'stamp' ? a : undefined;
      if (a && r() < 0.5)
        engine.addTextAction(
          labelled?.text || 'again',
          a.points[0],
          labelled?.fontSize,
          a.color,
          a.tool === 'text' ? a.textOutline : undefined,
        );
    },
  ],
  [
    4,
    ({ engine }, r) => {
      const d = engine.actions[Math.floor(r() * engine.actions.length)];
      if (d) engine.beginDrag(d);
      engine.updateDragOffset(r() * 40, r() * 40);
      engine.endDrag();
    },
  ],
  [2, ({ engine }) => engine.clearAll()],
  [
    12,
    ({ engine }, r) => {
      for (let k = Math.floor(r() * 4); k >= 0; k--) engine.undo();
    },
  ],
  [
    8,
    ({ engine }, r) => {
      for (let k = Math.floor(r() * 4); k >= 0; k--) engine.redo();
    },
  ],
  [0.3, ({ engine }) => engine.hardReset()],
];

function randomOp(r: () => number): Op {
  const total = OPS.reduce((t, [w]) => t + w, 0);
  let x = r() * total;
  for (const [w, op] of OPS) {
    x -= w;
    if (x < 0) return op;
  }
  return OPS[0][1];
}

/**
 * Undoes everything, which must empty the scene, then redoes as many steps:
 * each redo must bring back exactly the scene seen before the matching undo
 * (older undone steps stay undone).
 */
function roundTrip(engine: Engine): void {
  const seen: Snapshot[] = [];
  while (engine.canUndo()) {
    seen.push(snapshot(engine));
    engine.undo();
  }
  expect(engine.actions).toEqual([]);
  while (seen.length > 0) {
    engine.redo();
    expectSame(snapshot(engine), seen.pop()!);
  }
}

describe('randomised session', () => {
  it.each([1, 2, 3])(
    'seed %i: 1,500 mixed steps keep scene, index and selection in agreement; undo and redo round-trip',
    { timeout: 60_000 },
    (seed) => {
      const s = setup({ w: W, h: H, dpr: 1 });
      const r = rng(seed);
      for (let step = 1; step <= 1500; step++) {
        const before = snapshot(s.engine);
        const depth = undoDepth(s.engine);
        randomOp(r)(s, r);
        checkAgreement(s.engine, r);
        if (undoDepth(s.engine) === depth + 1 && !s.engine.canRedo()) {
          // One new record: undo must give back exactly the scene before the step, redo the one after.
          const after = snapshot(s.engine);
          s.engine.undo();
          expectSame(snapshot(s.engine), before);
          s.engine.redo();
          expectSame(snapshot(s.engine), after);
        }
        if (step % 250 === 0) {
          roundTrip(s.engine);
          checkAgreement(s.engine, r);
        }
        // The fake surfaces record every call; keep only what a step needs.
        for (const surface of s.env.surfaces) surface.calls.length = 0;
        s.env.paths.length = 0;
      }
    },
  );
});
