// Committed eraser strokes rendered once each into a surface of their own
// bounds: every action an eraser cuts then takes its cut as a copy of part of
// that mask, instead of stroking the eraser again.
import { paddedPointBounds } from './bounds';
import type { Ctx2D, Surface } from './surfaces';
import type { Box, EraserAction } from './types';

/**
 * Device pixels of masks kept between drawings (four 1920 × 1080 layers):
 * enough for the erasers of a whole scene of ordinary erases, so a full
 * redraw renders each mask once.
 */
const KEPT_MASK_PIXELS = 4 * 1920 * 1080;

/** A device-pixel rectangle. */
export interface DeviceRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface EraserMask {
  surface: Surface;
  /** Where the mask lies on the layer, in device pixels. */
  rect: DeviceRect;
}

interface Entry extends EraserMask {
  ctx: Ctx2D;
  scale: number;
}

/** The whole-device-pixel rectangle of a logical box at a scale. */
function deviceRectOf(b: Box, scale: number): DeviceRect {
  const x = Math.floor(b.x1 * scale);
  const y = Math.floor(b.y1 * scale);
  return { x, y, w: Math.ceil(b.x2 * scale) - x, h: Math.ceil(b.y2 * scale) - y };
}

/** The overlap of two rectangles; null when they do not overlap. */
export function intersectRects(a: DeviceRect, b: DeviceRect): DeviceRect | null {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const w = Math.min(a.x + a.w, b.x + b.w) - x;
  const h = Math.min(a.y + a.h, b.y + b.h) - y;
  return w > 0 && h > 0 ? { x, y, w, h } : null;
}

export class EraserMasks {
  /** In use order, oldest first. */
  private entries = new Map<EraserAction, Entry>();
  private pixels = 0;

  constructor(
    private readonly createSurface: (w: number, h: number) => Surface,
    /** Paints the eraser's shape opaque ("source-over"); ctx carries the scale and the mask's offset. */
    private readonly paint: (ctx: Ctx2D, eraser: EraserAction) => void,
  ) {}

  /**
   * The mask of a committed eraser over the part of its bounds within
   * `within` (a logical box); null when nothing of it is there or no surface
   * can be had. The shape is drawn shifted by whole device pixels only.
   */
  get(eraser: EraserAction, scale: number, within: Box): EraserMask | null {
    const b = eraser.bbox ?? paddedPointBounds(eraser.points, eraser.lineWidth);
    const rect = b && intersectRects(deviceRectOf(b, scale), deviceRectOf(within, scale));
    if (!rect) return null;
    const kept = this.entries.get(eraser);
    if (kept) {
      this.entries.delete(eraser);
      if (kept.scale === scale && sameRect(kept.rect, rect)) {
        this.entries.set(eraser, kept);
        return kept;
      }
      this.pixels -= kept.rect.w * kept.rect.h;
    }
    this.evictFor(rect.w * rect.h);
    const entry = this.render(eraser, scale, rect, kept ?? null);
    if (entry) {
      this.entries.set(eraser, entry);
      this.pixels += rect.w * rect.h;
    }
    return entry;
  }

  release(): void {
    for (const e of this.entries.values()) free(e);
    this.entries.clear();
    this.pixels = 0;
  }

  /** Lets go of the oldest masks until one of n pixels fits the budget (or none is left). */
  private evictFor(n: number): void {
    for (const [key, entry] of this.entries) {
      if (this.pixels + n <= KEPT_MASK_PIXELS) return;
      this.entries.delete(key);
      this.pixels -= entry.rect.w * entry.rect.h;
      free(entry);
    }
  }

  private render(eraser: EraserAction, scale: number, rect: DeviceRect, reuse: Entry | null): Entry | null {
    let surface = reuse?.surface;
    let ctx = reuse?.ctx ?? null;
    if (!surface) {
      surface = this.createSurface(rect.w, rect.h);
      ctx = surface.getContext('2d');
    } else {
      surface.width = rect.w;
      surface.height = rect.h;
    }
    if (!ctx) return null;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, rect.w, rect.h);
    ctx.setTransform(scale, 0, 0, scale, -rect.x, -rect.y);
    this.paint(ctx, eraser);
    return { surface, ctx, rect, scale };
  }
}

function free(e: Entry): void {
  e.surface.width = 0;
  e.surface.height = 0;
}

function sameRect(a: DeviceRect, b: DeviceRect): boolean {
  return a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;
}
