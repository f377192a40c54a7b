// Test doubles for the engine's environment: surfaces whose 2D context records
// every call, recording paths and a frame clock that runs frames on demand.
import type { EngineEnv, LayerSurface } from '../../../../src/overlay/engine/surfaces';
import type { Viewport } from '../../../../src/overlay/engine/types';

export type Call = [name: string, args: unknown[]];

export interface FakeSurface extends LayerSurface {
  calls: Call[];
}

/** Width the fake context measures for each character of a text. */
export const FAKE_CHAR_WIDTH = 10;

/** A surface whose context records method calls and property writes, and measures text at FAKE_CHAR_WIDTH per character. */
export function fakeSurface(width = 0, height = 0): FakeSurface {
  const calls: Call[] = [];
  const state: Record<string | symbol, unknown> = {};
  const ctx = new Proxy(state, {
    get(t, prop) {
      if (prop in t) return t[prop];
      if (prop === 'measureText') {
        return (text: string) => {
          calls.push(['measureText', [text]]);
          return { width: [...text].length * FAKE_CHAR_WIDTH };
        };
      }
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
  const rec =
    (name: string) =>
    (...args: unknown[]) =>
      void ops.push([name, args]);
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
  pendingTimers(): number;
  /** Moves the clock on by ms, firing every timeout that falls due on the way, in order. */
  advance(ms: number): void;
}

export function fakeEnv(viewport: Viewport = { w: 1920, h: 1080, dpr: 1 }): FakeEnv {
  const surfaces: FakeSurface[] = [];
  const paths: RecordedPath[] = [];
  let frames = new Map<number, () => void>();
  let nextId = 1;
  let vp = viewport;
  let now = 1000;
  const timers = new Map<number, { at: number; cb: () => void }>();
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
    now: () => now,
    timers: {
      setTimeout(cb, ms) {
        timers.set(nextId, { at: now + ms, cb });
        return nextId++;
      },
      clearTimeout(id) {
        timers.delete(id);
      },
    },
    pendingTimers: () => timers.size,
    advance(ms) {
      const end = now + ms;
      for (;;) {
        let next: [number, { at: number; cb: () => void }] | undefined;
        for (const e of timers) if (e[1].at <= end && (!next || e[1].at < next[1].at)) next = e;
        if (!next) break;
        timers.delete(next[0]);
        now = next[1].at;
        next[1].cb();
      }
      now = end;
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
