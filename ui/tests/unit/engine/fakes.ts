// Test doubles for the engine's environment: surfaces whose 2D context records
// every call, recording paths and a frame clock that runs frames on demand.
import type { EngineEnv, LayerSurface } from '../../../src/overlay/engine/surfaces';
import type { Viewport } from '../../../src/overlay/engine/types';

export type Call = [name: string, args: unknown[]];

export interface FakeSurface extends LayerSurface {
  calls: Call[];
}

/** A surface whose context records method calls and property writes. */
export function fakeSurface(width = 0, height = 0): FakeSurface {
  const calls: Call[] = [];
  const state: Record<string | symbol, unknown> = {};
  const ctx = new Proxy(state, {
    get(t, prop) {
      if (prop in t) return t[prop];
      return (...args: unknown[]) => {
        calls.push([String(prop), args]);
      };
    },
    set(t, prop, value) {
      calls.push([`=${String(prop)}`, [value]]);
      t[prop] = value;
      return true;
    },
  });
  return {
    width,
    height,
    style: { width: '', height: '' },
    calls,
    getContext: () => ctx as unknown as CanvasRenderingContext2D,
    toDataURL: () => 'data:image/png;base64,',
  };
}

export interface RecordedPath {
  ops: Call[];
}

export function recordingPath(): RecordedPath & Path2D {
  const ops: Call[] = [];
  const rec = (name: string) => (...args: unknown[]) => void ops.push([name, args]);
  return {
    ops,
    moveTo: rec('moveTo'),
    lineTo: rec('lineTo'),
    quadraticCurveTo: rec('quadraticCurveTo'),
    arc: rec('arc'),
    closePath: rec('closePath'),
  } as unknown as RecordedPath & Path2D;
}

export interface FakeEnv extends EngineEnv {
  surfaces: FakeSurface[];
  paths: RecordedPath[];
  pendingFrames(): number;
  runFrame(): void;
  setViewport(v: Viewport): void;
}

export function fakeEnv(viewport: Viewport = { w: 1920, h: 1080, dpr: 1 }): FakeEnv {
  const surfaces: FakeSurface[] = [];
  const paths: RecordedPath[] = [];
  let frames = new Map<number, () => void>();
  let nextId = 1;
  let vp = viewport;
  return {
    surfaces,
    paths,
    createSurface(w, h) {
      const s = fakeSurface(w, h);
      surfaces.push(s);
      return s;
    },
    createPath() {
      const p = recordingPath();
      paths.push(p);
      return p;
    },
    clock: {
      requestFrame(cb) {
        frames.set(nextId, cb);
        return nextId++;
      },
      cancelFrame(id) {
        frames.delete(id);
      },
    },
    viewport: () => vp,
    setViewport(v) {
      vp = v;
    },
    pendingFrames: () => frames.size,
    runFrame() {
      const due = frames;
      frames = new Map();
      for (const cb of due.values()) cb();
    },
  };
}

/** Every numeric argument of every recorded call, flattened. */
export function numericArgs(calls: Call[]): number[] {
  const out: number[] = [];
  for (const [, args] of calls) for (const a of args) if (typeof a === 'number') out.push(a);
  return out;
}
