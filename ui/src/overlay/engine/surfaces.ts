// What the engine needs from its environment: raster surfaces, paths, a frame
// clock, a monotonic clock and timeouts.
import type { TimerHost } from './laser';
import type { Viewport } from './types';

export type Ctx2D = CanvasRenderingContext2D;

export interface Surface {
  width: number;
  height: number;
  getContext(contextId: '2d', options?: CanvasRenderingContext2DSettings): Ctx2D | null;
  toDataURL(type?: string): string;
}

/** An on-screen layer: a surface with a displayed size. */
export interface LayerSurface extends Surface {
  style: { width: string; height: string };
}

export interface FrameClock {
  /** Calls back at the next display frame; returns an id for cancelFrame. */
  requestFrame(cb: () => void): number;
  cancelFrame(id: number): void;
}

export interface EngineEnv {
  createSurface(width: number, height: number): Surface;
  createPath(): Path2D;
  clock: FrameClock;
  /** Monotonic milliseconds (laser point times). */
  now(): number;
  /** Timeouts (the laser fade tick). */
  timers: TimerHost;
  /** The window's client size and raw device pixel ratio. */
  viewport(): Viewport;
  /** Called after tool state or a version counter changed. */
  onChange?(): void;
}

/** A surface handed to drawImage. */
export function asImage(s: Surface): CanvasImageSource {
  return s as unknown as CanvasImageSource;
}

/** Largest side, in device pixels, of an off-screen surface made for a drag or for outlines. */
const MAX_SURFACE_SIDE = 16384;
/** Largest area, in device pixels, of such a surface: four full layers. */
const MAX_SURFACE_AREA = 36_000_000;

/** Whether a w × h surface is worth making: positive, and small enough for the platform to back it. */
export function surfaceFits(w: number, h: number): boolean {
  return w > 0 && h > 0 && w <= MAX_SURFACE_SIDE && h <= MAX_SURFACE_SIDE && w * h <= MAX_SURFACE_AREA;
}
