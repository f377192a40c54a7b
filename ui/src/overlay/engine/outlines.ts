// Selection outlines rendered once into a surface sized to their union and
// copied on every frame, shifted while their actions are dragged: dashed
// outlines are slow to rasterise and a drag redraws the preview each frame.
// Outlines spanning more than a surface may hold are drawn directly.
import { drawOutlines } from './selection';
import { asImage, surfaceFits, type Ctx2D, type Surface } from './surfaces';
import type { Box } from './types';

/** Room (logical pixels) round the outlines for their width and anti-aliasing. */
const OUTLINE_MARGIN = 2;

export class OutlineLayer {
  private surface: Surface | null = null;
  private ctx: Ctx2D | null = null;
  private left = 0;
  private top = 0;
  private drawn = false;
  /** Outlines too large for a surface, drawn directly on every frame instead. */
  private direct: readonly Box[] = [];

  constructor(private readonly createSurface: (w: number, h: number) => Surface) {}

  /** Renders the outlines of the boxes; none leaves the layer empty. */
  render(boxes: readonly Box[], scale: number): void {
    this.drawn = false;
    this.direct = [];
    if (boxes.length === 0) return;
    let x1 = Infinity;
    let y1 = Infinity;
    let x2 = -Infinity;
    let y2 = -Infinity;
    for (const b of boxes) {
      x1 = Math.min(x1, b.x1);
      y1 = Math.min(y1, b.y1);
      x2 = Math.max(x2, b.x2);
      y2 = Math.max(y2, b.y2);
    }
    // The origin sits on a whole device pixel, so that an unshifted copy lands exactly where drawing would have.
    x1 = Math.floor((x1 - OUTLINE_MARGIN) * scale) / scale;
    y1 = Math.floor((y1 - OUTLINE_MARGIN) * scale) / scale;
    const w = Math.ceil((x2 + OUTLINE_MARGIN - x1) * scale);
    const h = Math.ceil((y2 + OUTLINE_MARGIN - y1) * scale);
    if (!surfaceFits(w, h)) {
      this.direct = boxes;
      return;
    }
    if (!this.surface) {
      this.surface = this.createSurface(w, h);
      this.ctx = this.surface.getContext('2d');
    } else {
      this.surface.width = w;
      this.surface.height = h;
    }
    const ctx = this.ctx;
    if (!ctx) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, h);
    ctx.setTransform(scale, 0, 0, scale, -x1 * scale, -y1 * scale);
    drawOutlines(ctx, boxes);
    this.left = x1;
    this.top = y1;
    this.drawn = true;
  }

  /** Copies the outlines shifted by (dx, dy) logical pixels, in whole device pixels. */
  drawAt(ctx: Ctx2D, dx: number, dy: number, scale: number): void {
    if (this.direct.length > 0) {
      ctx.save();
      ctx.setTransform(scale, 0, 0, scale, dx * scale, dy * scale);
      drawOutlines(ctx, this.direct);
      ctx.restore();
      return;
    }
    if (!this.drawn || !this.surface) return;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(asImage(this.surface), Math.round((this.left + dx) * scale), Math.round((this.top + dy) * scale));
    ctx.restore();
  }

  release(): void {
    if (this.surface) {
      this.surface.width = 0;
      this.surface.height = 0;
    }
    this.surface = null;
    this.ctx = null;
    this.drawn = false;
  }
}
