// Benchmark page: runs the drawing engine on real canvases and reports timings
// to the driver script (run.mjs) through window.quilletBench.
import { Engine } from '../src/overlay/engine/engine';
import { hitTest } from '../src/overlay/engine/hittest';
import { layerSize } from '../src/overlay/engine/layer';
import { strokeOutline, strokePoints } from '../src/overlay/engine/stroke-outline';
import { SMOOTHING_PRESETS } from '../src/overlay/engine/smoothing';
import type { Surface } from '../src/overlay/engine/surfaces';
import type { Action } from '../src/overlay/engine/types';

/** Samples per input batch (a 120 Hz frame of a high-rate pen). */
const BATCH_SAMPLES = 8;

interface Bench {
  surfaces: HTMLCanvasElement[];
  engine: Engine;
  history: HTMLCanvasElement;
  preview: HTMLCanvasElement;
}

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

/** Deterministic pseudo-random numbers, so that every run measures the same scene. */
function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function layer(): HTMLCanvasElement {
  const c = document.createElement('canvas');
  document.body.appendChild(c);
  return c;
}

function createBench(): Bench {
  const surfaces: HTMLCanvasElement[] = [];
  const history = layer();
  const preview = layer();
  const engine = new Engine(history, preview, {
    createSurface: (w, h) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      surfaces.push(c);
      return c as Surface;
    },
    createPath: () => new Path2D(),
    // Frames never fire on their own; measurements render with flush().
    clock: { requestFrame: () => 1, cancelFrame: () => {} },
    now: () => performance.now(),
    timers: { setTimeout: (cb, ms) => window.setTimeout(cb, ms), clearTimeout: (id) => window.clearTimeout(id) },
    viewport: () => ({ w: innerWidth, h: innerHeight, dpr: devicePixelRatio }),
  });
  engine.applyLayerSize(layerSize(innerWidth, innerHeight, devicePixelRatio)!);
  return { surfaces, engine, history, preview };
}

/** Reads one pixel, which makes the canvas finish the drawing queued on it. */
function settle(c: HTMLCanvasElement): void {
  c.getContext('2d')!.getImageData(0, 0, 1, 1);
}

/** A wavy pen path of n samples starting at (x, y). */
function wave(n: number, x: number, y: number, step: number, phase = 0, amplitude = 40): { x: number; y: number; pressure: number }[] {
  return Array.from({ length: n }, (_, i) => ({
    x: x + i * step,
    y: y + Math.sin(i / 9 + phase) * amplitude,
    pressure: 0.4 + 0.5 * Math.abs(Math.sin(i / 23)),
  }));
}

function drawStroke(engine: Engine, pts: { x: number; y: number; pressure: number }[]): void {
  engine.startDraw(pts[0], 'pen');
  engine.drawBatch(pts.slice(1));
  engine.endDraw();
}

/** Stroke sizes of the benchmark scenes: samples, spacing and wave amplitude. */
const STROKES = {
  /** Squiggles about 90 × 80 px. */
  squiggle: { samples: 16, step: 6, amplitude: 40 },
  /** Handwriting-sized strokes about 33 × 20 px. */
  handwriting: { samples: 12, step: 3, amplitude: 10 },
};

/** Fills the scene with n strokes spread over the window. */
function fillScene(engine: Engine, n: number, seed: number, kind: keyof typeof STROKES = 'squiggle'): void {
  const r = rng(seed);
  const k = STROKES[kind];
  for (let i = 0; i < n; i++) {
    const x = r() * (innerWidth - 120);
    const y = 60 + r() * (innerHeight - 120);
    drawStroke(engine, wave(k.samples, x, y, k.step, r() * 6, k.amplitude));
  }
}

const api = {
  /** Median interval between animation frames of the idle page: what one display frame lasts here. */
  idleFrameInterval(frames: number): Promise<number> {
    return new Promise((resolve) => {
      const stamps: number[] = [];
      const tick = (t: number) => {
        stamps.push(t);
        if (stamps.length <= frames) requestAnimationFrame(tick);
        else resolve(median(stamps.slice(1).map((s, i) => s - stamps[i])));
      };
      requestAnimationFrame(tick);
    });
  },

  /** Median cost of one input batch when the live stroke already has 1,000 points. */
  liveStrokeBatch(runs: number): number {
    const { engine, surfaces } = createBench();
    engine.smoothing = 'standard';
    const times: number[] = [];
    for (let k = 0; k < runs; k++) {
      const path = wave(1000 + BATCH_SAMPLES + 1, 10, 500, 1.8, k);
      engine.startDraw(path[0], 'pen');
      engine.drawBatch(path.slice(1, 1000));
      const buffer = surfaces[surfaces.length - 1];
      settle(buffer);
      const batch = path.slice(1000, 1000 + BATCH_SAMPLES).map((p, i) => ({ ...p, y: p.y + 30 + i * 3 }));
      const t0 = performance.now();
      engine.drawBatch(batch);
      settle(buffer);
      times.push(performance.now() - t0);
      engine.cancelDraw();
    }
    return median(times);
  },

  /** Median cost of stroke points and outline for a 1,000-point pen stroke. */
  outlineOnly(runs: number): number {
    const pts = wave(1000, 10, 500, 1.8);
    const p = SMOOTHING_PRESETS.standard;
    const times: number[] = [];
    for (let k = 0; k < runs; k++) {
      const t0 = performance.now();
      strokeOutline(strokePoints(pts, 3, p.strokeStreamline, false), { size: 3, thinning: p.thinning, smoothing: p.smoothing });
      times.push(performance.now() - t0);
    }
    return median(times);
  },

  /**
   * Median frame (history and preview layers) while a stroke is live, over a
   * scene of `small` strokes and over one of `large`; frames of the two
   * alternate so that both see the same machine load.
   */
  frameCosts(small: number, large: number, frames: number): { small: number; large: number } {
    const setups = [small, large].map((n, i) => {
      const b = createBench();
      fillScene(b.engine, n, 7 + i);
      const live = wave(300, 40, 300, 4);
      b.engine.startDraw(live[0], 'pen');
      b.engine.drawBatch(live.slice(1));
      b.engine.flush();
      settle(b.history);
      settle(b.preview);
      return { ...b, times: [] as number[] };
    });
    for (let k = 0; k < frames; k++) {
      for (const b of setups) {
        b.engine.markLayersDirty();
        const t0 = performance.now();
        b.engine.flush();
        settle(b.history);
        settle(b.preview);
        b.times.push(performance.now() - t0);
      }
    }
    for (const b of setups) b.engine.destroy();
    document.body.replaceChildren();
    return { small: median(setups[0].times), large: median(setups[1].times) };
  },

  /** Microseconds per point query through the grid and through a scan of the scene. */
  hitTests(n: number, queries: number, kind: keyof typeof STROKES): { indexedUs: number; scanUs: number } {
    const { engine } = createBench();
    fillScene(engine, n, 11, kind);
    const scene = engine.actions;
    const r = rng(5);
    const points = Array.from({ length: queries }, (_, i) => {
      if (i % 2) return { x: r() * innerWidth, y: r() * innerHeight };
      const a = scene[Math.floor(r() * scene.length)];
      return a.points[Math.floor(r() * a.points.length)];
    });
    const scan = (x: number, y: number): Action | null => {
      for (let i = scene.length - 1; i >= 0; i--) if (hitTest(scene[i], { x, y })) return scene[i];
      return null;
    };
    const timePass = (find: (x: number, y: number) => unknown): { us: number; found: number } => {
      let found = 0;
      const t0 = performance.now();
      for (const p of points) if (find(p.x, p.y)) found++;
      return { us: ((performance.now() - t0) * 1000) / points.length, found };
    };
    const indexed: number[] = [];
    const scanned: number[] = [];
    // Alternating rounds; the first of each warms the code up.
    for (let round = 0; round < 6; round++) {
      const g = timePass((x, y) => engine.findActionAt(x, y));
      const s = timePass(scan);
      if (g.found !== s.found) throw new Error(`grid found ${g.found} hits, scan ${s.found}`);
      if (round > 0) {
        indexed.push(g.us);
        scanned.push(s.us);
      }
    }
    engine.destroy();
    document.body.replaceChildren();
    return { indexedUs: median(indexed), scanUs: median(scanned) };
  },

  /**
   * Microseconds per object-eraser sample (thinning, the point query and the
   * removal it causes) along a zig-zag across a screen of n strokes; each run
   * puts the removed strokes back by cancelling the gesture.
   */
  objectEraseSample(n: number, samples: number, runs: number): { us: number; removedPerRun: number; frameMs: number } {
    const { engine, history } = createBench();
    fillScene(engine, n, 17, 'handwriting');
    engine.setEraserMode('object');
    engine.currentTool = 'eraser';
    const path = Array.from({ length: samples }, (_, i) => ({ x: (i * 23) % innerWidth, y: 40 + ((i * 7) % (innerHeight - 80)) }));
    const times: number[] = [];
    let removed = 0;
    for (let k = 0; k < runs; k++) {
      engine.startDraw(path[0], 'mouse');
      const t0 = performance.now();
      for (let i = 1; i < path.length; i++) engine.draw(path[i]);
      times.push(((performance.now() - t0) * 1000) / (path.length - 1));
      removed = n - engine.actions.length;
      engine.cancelDraw();
    }
    // The frame after a sample that removed a stroke: the cache is redrawn where that stroke was.
    const frames: number[] = [];
    engine.startDraw(path[0], 'mouse');
    for (let i = 1; i < path.length && frames.length < 60; i++) {
      const before = engine.actions.length;
      engine.draw(path[i]);
      if (engine.actions.length === before) continue;
      const t0 = performance.now();
      engine.flush();
      settle(history);
      frames.push(performance.now() - t0);
    }
    engine.cancelDraw();
    engine.destroy();
    document.body.replaceChildren();
    return { us: median(times.slice(1)), removedPerRun: removed, frameMs: median(frames) };
  },

  /**
   * Milliseconds to commit a stroke-mode eraser swiped across a screen of n
   * strokes, left to right in a gentle wave: attaching it to every stroke it
   * overlaps and redrawing the committed cache with their cuts. Undo
   * restores the scene between runs.
   */
  strokeEraseCommit(n: number, runs: number): { ms: number; cut: number } {
    const { engine, history } = createBench();
    fillScene(engine, n, 19, 'handwriting');
    engine.currentTool = 'eraser';
    const path = Array.from({ length: 200 }, (_, i) => ({ x: 20 + i * 9.5, y: 540 + 60 * Math.sin(i / 15) }));
    const times: number[] = [];
    let cut = 0;
    for (let k = 0; k < runs; k++) {
      engine.startDraw(path[0], 'mouse');
      engine.drawBatch(path.slice(1));
      settle(history);
      const t0 = performance.now();
      engine.endDraw();
      settle(history);
      times.push(performance.now() - t0);
      cut = engine.actions.filter((a) => a.attachedErasers?.length).length;
      engine.undo();
      settle(history);
    }
    engine.destroy();
    document.body.replaceChildren();
    return { ms: median(times.slice(1)), cut };
  },

  /**
   * Median frame (both layers) while n selected strokes are dragged, against
   * an idle frame of an engine holding the same scene and selection; frames
   * of the two alternate so that both see the same machine load.
   */
  dragFrames(n: number, frames: number): { idle: number; drag: number } {
    const setups = [0, 1].map(() => {
      const b = createBench();
      fillScene(b.engine, n, 23);
      b.engine.currentTool = 'select';
      b.engine.setSelection(b.engine.actions);
      b.engine.flush();
      return { ...b, times: [] as number[] };
    });
    const [idle, drag] = setups;
    drag.engine.beginDragMany(drag.engine.selectedActions());
    for (let k = 0; k < frames; k++) {
      drag.engine.updateDragOffset(k % 200, (k * 3) % 150);
      for (const b of setups) {
        b.engine.markLayersDirty();
        const t0 = performance.now();
        b.engine.flush();
        settle(b.history);
        settle(b.preview);
        b.times.push(performance.now() - t0);
      }
    }
    drag.engine.endDrag();
    for (const b of setups) b.engine.destroy();
    document.body.replaceChildren();
    return { idle: median(idle.times.slice(10)), drag: median(drag.times.slice(10)) };
  },

  /** The engine whose heap use is measured around drawing and a hard reset. */
  heapEngine: null as Engine | null,
  heapSetup(): void {
    api.heapEngine = createBench().engine;
    api.heapEngine.findActionAt(0, 0);
  },
  heapDraw(n: number): void {
    fillScene(api.heapEngine!, n, 13);
  },
  heapReset(): void {
    api.heapEngine!.hardReset();
  },
};

declare global {
  interface Window {
    quilletBench?: typeof api;
  }
}

window.quilletBench = api;
