// Selection outlines rendered once into a surface sized to their union and
// copied on every frame, shifted while their actions are dragged: dashed
// outlines are slow to rasterise and a drag redraws the preview each frame.
// Outlines spanning more than a surface may hold are drawn directly.
import { drawOutlines } from './selection';
import { RegionImage, unionBox, type Ctx2D, type Surface } from './surfaces';
import type { Box } from './types';

/** Room (logical pixels) round the outlines for their width and anti-aliasing. */
const OUTLINE_MARGIN = 2;

export class OutlineLayer {
  private readonly image: RegionImage;
  /** Outlines too large for a surface, drawn directly on every frame instead. */
  private direct: readonly Box[] = [];

  constructor(createSurface: (w: number, h: number) => Surface) {
    this.image = new RegionImage(createSurface);
  }

  /** Renders the outlines of the boxes; none leaves the layer empty. */
  render(boxes: readonly Box[], scale: number): void {
    this.direct = [];
    const union = unionBox(boxes);
    if (!union) {
      this.image.ready = false;
      return;
    }
    const m = OUTLINE_MARGIN;
    const begun = this.image.begin({ x1: union.x1 - m, y1: union.y1 - m, x2: union.x2 + m, y2: union.y2 + m }, scale);
    if (begun === 'too-large') this.direct = boxes;
    else if (begun) drawOutlines(begun.ctx, boxes);
  }

  /** Copies the outlines shifted by (dx, dy) logical pixels, in whole device pixels. */
  drawAt(ctx: Ctx2D, dx: number, dy: number, scale: number): void {
    if (this.direct.length === 0) {
      this.image.drawAt(ctx, dx, dy, scale);
      return;
    }
    ctx.save();
    ctx.setTransform(scale, 0, 0, scale, dx * scale, dy * scale);
    drawOutlines(ctx, this.direct);
    ctx.restore();
  }

  release(): void {
    this.image.release();
  }
}
