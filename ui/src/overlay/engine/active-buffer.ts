// The off-screen buffer that holds the live pen or highlighter stroke, so that
// a frame only copies it.
import { pointExtremes } from './bounds';
import { freehandOutline, liftedPoints } from './freehand';
import { outlineToPath } from './paths';
import type { SmoothingPreset } from './smoothing';
import { SurfaceSlot, type Surface } from './surfaces';
import type { Action } from './types';

/** Extra logical pixels around a live stroke's ink that are cleared before it is redrawn (anti-aliasing). */
const LIVE_INK_MARGIN = 2;
/** A live one-point stroke is at least this wide in radius. */
const MIN_LIVE_DOT_RADIUS = 0.5;

interface Region {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Device-pixel box that holds everything a live stroke paints: its outline stays within one line width of its points. */
function inkRegion(a: Action, scale: number): Region | null {
  const b = pointExtremes(a.points);
  if (!b) return null;
  const pad = a.lineWidth + LIVE_INK_MARGIN;
  const x = Math.floor((b.x1 - pad) * scale);
  const y = Math.floor((b.y1 - pad) * scale);
  return { x, y, w: Math.ceil((b.x2 + pad) * scale) - x, h: Math.ceil((b.y2 + pad) * scale) - y };
}

export class ActiveStrokeBuffer {
  private readonly slot: SurfaceSlot;
  /** Device-pixel region that may hold ink; null while the buffer is empty. */
  private ink: Region | null = null;

  constructor(createSurface: (w: number, h: number) => Surface) {
    this.slot = new SurfaceSlot(createSurface);
  }

  get surface(): Surface | null {
    return this.slot.surface;
  }

  get exists(): boolean {
    return this.slot.surface !== null;
  }

  matches(width: number, height: number): boolean {
    const b = this.slot.surface;
    return !!b && b.width === width && b.height === height;
  }

  /** (Re)creates the buffer at the given size, cleared. */
  reset(width: number, height: number): void {
    if (!this.slot.fit(width, height)) this.clear();
    this.ink = null;
  }

  clear(): void {
    const ctx = this.slot.ctx;
    const ink = this.ink;
    this.ink = null;
    if (!ctx || !ink) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(ink.x, ink.y, ink.w, ink.h);
  }

  /** Redraws the stroke: a disc for one point, else its live outline, or its outline as if lifted at `liftedAt`. */
  render(stroke: Action, scale: number, preset: SmoothingPreset, liftedAt: { x: number; y: number } | null = null): void {
    const ctx = this.slot.ctx;
    if (!ctx) return;
    const a = liftedAt ? { ...stroke, points: liftedPoints(stroke.points, liftedAt) } : stroke;
    this.clear();
    this.ink = inkRegion(a, scale);
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = a.opacity;
    ctx.fillStyle = a.color;
    ctx.beginPath();
    if (a.points.length === 1 && !liftedAt) {
      const p = a.points[0];
      ctx.arc(p.x, p.y, Math.max(MIN_LIVE_DOT_RADIUS, a.lineWidth / 2), 0, Math.PI * 2);
    } else {
      outlineToPath(ctx, freehandOutline(a, preset, liftedAt !== null));
    }
    ctx.fill('nonzero');
  }

  release(): void {
    this.slot.release();
    this.ink = null;
  }
}
