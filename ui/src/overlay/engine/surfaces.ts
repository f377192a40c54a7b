// What the engine needs from its environment: raster surfaces, paths, a frame
// clock, a monotonic clock and timeouts.
import type { TimerHost } from './laser';
import type { Box, Viewport } from './types';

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
  /**
   * Called when the laser trails change other than by fading: `moving` when
   * the laser stroke being drawn took a sample (or its first point, or a new
   * width), else when they are left to fade as they are (a release, a
   * cancelled stroke, trails dropped).
   */
  onLaserChange?(moving: boolean): void;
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
function surfaceFits(w: number, h: number): boolean {
  return w > 0 && h > 0 && w <= MAX_SURFACE_SIDE && h <= MAX_SURFACE_SIDE && w * h <= MAX_SURFACE_AREA;
}

/** The smallest box holding every given box; null when there is none. */
export function unionBox(boxes: readonly (Box | undefined)[]): Box | null {
  let x1 = Infinity;
  let y1 = Infinity;
  let x2 = -Infinity;
  let y2 = -Infinity;
  for (const b of boxes) {
    if (!b) continue;
    x1 = Math.min(x1, b.x1);
    y1 = Math.min(y1, b.y1);
    x2 = Math.max(x2, b.x2);
    y2 = Math.max(y2, b.y2);
  }
  return x1 <= x2 && y1 <= y2 ? { x1, y1, x2, y2 } : null;
}

/** An off-screen surface with its context, made on first use, sized on demand and given back on release. */
export class SurfaceSlot {
  surface: Surface | null = null;
  ctx: Ctx2D | null = null;

  constructor(private readonly create: (w: number, h: number) => Surface) {}

  /**
   * Makes the surface at w × h, or gives it that size; with `afresh` also
   * when it has it already (which blanks it and resets its state). Says
   * whether it was made or sized anew.
   */
  fit(w: number, h: number, afresh = false): boolean {
    const s = this.surface;
    if (!s) {
      this.surface = this.create(w, h);
      this.ctx = this.surface.getContext('2d');
      return true;
    }
    if (!afresh && s.width === w && s.height === h) return false;
    s.width = w;
    s.height = h;
    return true;
  }

  /** Gives the backing store back (a zero-sized surface holds no pixels). */
  release(): void {
    freeSurface(this.surface);
    this.surface = null;
    this.ctx = null;
  }
}

/** Lets a surface's pixels go. */
export function freeSurface(s: Surface | null): void {
  if (!s) return;
  s.width = 0;
  s.height = 0;
}

/**
 * An off-screen copy of a region of the layer, reused between renders. Its
 * origin sits on a whole device pixel, so that a copy drawn back unshifted
 * lands exactly where drawing directly would have.
 */
export class RegionImage {
  private readonly slot: SurfaceSlot;
  private left = 0;
  private top = 0;
  /** Whether the last begin() succeeded, so drawAt() has something to copy. */
  ready = false;

  constructor(createSurface: (w: number, h: number) => Surface) {
    this.slot = new SurfaceSlot(createSurface);
  }

  /**
   * Clears the image to cover the box in layer coordinates and returns a
   * context drawing in those coordinates with the region it covers; "too-large"
   * when no surface of that size should be made, null without a 2D context.
   */
  begin(box: Box, scale: number): { ctx: Ctx2D; area: Box } | 'too-large' | null {
    this.ready = false;
    const x1 = Math.floor(box.x1 * scale) / scale;
    const y1 = Math.floor(box.y1 * scale) / scale;
    const w = Math.ceil((box.x2 - x1) * scale);
    const h = Math.ceil((box.y2 - y1) * scale);
    if (!surfaceFits(w, h)) return 'too-large';
    this.slot.fit(w, h, true);
    const ctx = this.slot.ctx;
    if (!ctx) return null;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, h);
    ctx.setTransform(scale, 0, 0, scale, -x1 * scale, -y1 * scale);
    this.left = x1;
    this.top = y1;
    this.ready = true;
    return { ctx, area: { x1, y1, x2: x1 + w / scale, y2: y1 + h / scale } };
  }

  /** Copies the image at its origin shifted by (dx, dy) logical pixels, in whole device pixels. */
  drawAt(ctx: Ctx2D, dx: number, dy: number, scale: number): void {
    const surface = this.slot.surface;
    if (!this.ready || !surface) return;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(asImage(surface), Math.round((this.left + dx) * scale), Math.round((this.top + dy) * scale));
    ctx.restore();
  }

  /** Gives the backing store back. */
  release(): void {
    this.slot.release();
    this.ready = false;
  }
}
