// The off-screen copy of every committed action, so that a frame costs a
// surface copy whatever the scene size.
import { boxesOverlap, inkBounds } from './bounds';
import type { ActionPainter } from './draw';
import { asImage, type Ctx2D, type Surface } from './surfaces';
import type { Action, Box } from './types';

/** The box in whole device pixels, cut to the surface; null when nothing of it is on it. */
function deviceRect(b: Box, scale: number, s: Surface): { x: number; y: number; w: number; h: number } | null {
  const x = Math.max(0, Math.floor(b.x1 * scale));
  const y = Math.max(0, Math.floor(b.y1 * scale));
  const w = Math.min(s.width, Math.ceil(b.x2 * scale)) - x;
  const h = Math.min(s.height, Math.ceil(b.y2 * scale)) - y;
  return w > 0 && h > 0 ? { x, y, w, h } : null;
}

/** The logical box a surface of w × h device pixels shows at the scale. */
export function layerArea(w: number, h: number, scale: number): Box {
  return { x1: 0, y1: 0, x2: w / scale, y2: h / scale };
}

export class CommittedCache {
  private surface: Surface | null = null;
  private ctx: Ctx2D | null = null;
  private valid = false;
  private drawnScale = 0;
  private region: Surface | null = null;
  private regionCtx: Ctx2D | null = null;

  constructor(
    private readonly createSurface: (w: number, h: number) => Surface,
    private readonly painter: ActionPainter,
  ) {}

  invalidate(): void {
    this.valid = false;
  }

  /**
   * Brings the cache to the layer's size and scale and, when invalid, redraws
   * the actions in order, leaving out `skip`. Returns the surface, or none
   * when no 2D context can be had.
   */
  ensure(width: number, height: number, scale: number, actions: readonly Action[], skip?: ReadonlySet<Action>): Surface | null {
    if (!this.surface) {
      this.surface = this.createSurface(width, height);
      this.ctx = this.surface.getContext('2d');
      this.valid = false;
    } else if (this.surface.width !== width || this.surface.height !== height) {
      this.surface.width = width;
      this.surface.height = height;
      this.valid = false;
    }
    if (scale !== this.drawnScale) this.valid = false;
    const ctx = this.ctx;
    if (!ctx) return null;
    if (!this.valid) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, width, height);
      ctx.setTransform(scale, 0, 0, scale, 0, 0);
      const area = layerArea(width, height, scale);
      for (const a of actions) if (!skip?.has(a)) this.painter.draw(ctx, a, scale, area);
      this.drawnScale = scale;
      this.valid = true;
    }
    return this.surface;
  }

  /** Draws a newly committed action straight in when the cache is valid for this layer; otherwise it will be rebuilt. */
  add(a: Action, width: number, height: number, scale: number): void {
    const s = this.surface;
    if (!this.valid || !this.ctx || !s || s.width !== width || s.height !== height || scale !== this.drawnScale) {
      this.valid = false;
      return;
    }
    this.ctx.setTransform(scale, 0, 0, scale, 0, 0);
    this.painter.draw(this.ctx, a, scale, layerArea(width, height, scale));
  }

  /**
   * Redraws only the region of a valid cache: the actions that may paint
   * there are drawn again in order onto a layer-sized surface, blank over the
   * region, with the cache's own transform (a clip, or any other offset,
   * rounds the drawing differently), and the region is copied back pixel for
   * pixel. That leaves
   * the same pixels as a full rebuild. Says whether it could (otherwise the
   * cache is marked invalid for a full rebuild).
   */
  redrawRegion(region: Box, scale: number, actions: readonly Action[], skip?: ReadonlySet<Action>): boolean {
    const s = this.surface;
    const ctx = this.ctx;
    const rc = this.valid && s && ctx && scale === this.drawnScale ? this.regionSurfaceFor(s.width, s.height) : null;
    if (!s || !ctx || !rc || !this.region) {
      this.valid = false;
      return false;
    }
    const r = deviceRect(region, scale, s);
    if (!r) return true;
    const area = { x1: r.x / scale, y1: r.y / scale, x2: (r.x + r.w) / scale, y2: (r.y + r.h) / scale };
    const redrawn = actions.filter((a) => !skip?.has(a) && a.bbox && boxesOverlap(inkBounds(a, a.bbox), area));
    // Only the region is copied back, so only it has to start blank.
    rc.setTransform(1, 0, 0, 1, 0, 0);
    rc.clearRect(r.x, r.y, r.w, r.h);
    rc.setTransform(scale, 0, 0, scale, 0, 0);
    const layer = layerArea(s.width, s.height, scale);
    for (const a of redrawn) this.painter.draw(rc, a, scale, layer);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(r.x, r.y, r.w, r.h);
    ctx.drawImage(asImage(this.region), r.x, r.y, r.w, r.h, r.x, r.y, r.w, r.h);
    return true;
  }

  /** The layer-sized surface regions are redrawn on. */
  private regionSurfaceFor(w: number, h: number): Ctx2D | null {
    const r = this.region;
    if (!r) {
      this.region = this.createSurface(w, h);
      this.regionCtx = this.region.getContext('2d');
    } else if (r.width !== w || r.height !== h) {
      r.width = w;
      r.height = h;
    }
    return this.regionCtx;
  }

  release(): void {
    for (const x of [this.surface, this.region]) {
      if (x) {
        x.width = 0;
        x.height = 0;
      }
    }
    this.surface = null;
    this.ctx = null;
    this.region = null;
    this.regionCtx = null;
    this.valid = false;
  }
}
