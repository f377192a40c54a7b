// Drawing one action onto a 2D context, with a path cache for committed
// strokes and per-action compositing of attached erasers in a scratch buffer.
import { freehandOutline } from './freehand';
import { centreLinePath, outlineToPath } from './paths';
import { grownScratchSize } from './scratch';
import { arrowGeometry } from './shapes';
import type { SmoothingPreset } from './smoothing';
import { asImage, type Ctx2D, type Surface } from './surfaces';
import type { Action } from './types';

/** Colour of the disc and path of an eraser action (its alpha is what cuts). */
const ERASER_COLOR = 'rgba(0,0,0,1)';

function disc(ctx: Ctx2D, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, Math.PI * 2);
  ctx.fill();
}

/** Line, rectangle, ellipse or arrow between the action's two points. */
function drawShape(ctx: Ctx2D, a: Action): void {
  const [p, q] = a.points;
  ctx.beginPath();
  switch (a.tool) {
    case 'line':
      ctx.moveTo(p.x, p.y);
      ctx.lineTo(q.x, q.y);
      ctx.stroke();
      return;
    case 'rect':
      ctx.rect(Math.min(p.x, q.x), Math.min(p.y, q.y), Math.abs(q.x - p.x), Math.abs(q.y - p.y));
      ctx.stroke();
      return;
    case 'ellipse':
      ctx.ellipse((p.x + q.x) / 2, (p.y + q.y) / 2, Math.abs(q.x - p.x) / 2, Math.abs(q.y - p.y) / 2, 0, 0, Math.PI * 2);
      ctx.stroke();
      return;
    case 'arrow': {
      const g = arrowGeometry(p, q, a.lineWidth);
      if (!g) return;
      const [first, ...rest] = g.polygon;
      ctx.moveTo(first.x, first.y);
      for (const v of rest) ctx.lineTo(v.x, v.y);
      ctx.closePath();
      ctx.fill();
      return;
    }
  }
}

/** Draws actions with cached vector paths and erased-action compositing. */
export class ActionPainter {
  private paths = new WeakMap<Action, Path2D>();
  private scratch: Surface | null = null;
  private scratchCtx: Ctx2D | null = null;

  constructor(
    private readonly createPath: () => Path2D,
    private readonly createSurface: (w: number, h: number) => Surface,
    private readonly preset: () => SmoothingPreset,
  ) {}

  /** Forgets the cached path of an action whose points or erasers changed. */
  dropPath(a: Action): void {
    this.paths.delete(a);
  }

  /** Forgets every cached path (its table keeps its size otherwise, even once its keys are gone). */
  dropAllPaths(): void {
    this.paths = new WeakMap();
  }

  /** Current scratch buffer size in device pixels. */
  scratchSize(): { w: number; h: number } {
    return { w: this.scratch?.width ?? 0, h: this.scratch?.height ?? 0 };
  }

  /** Draws the action, cut by its attached erasers when it has any; ctx carries the layer scale. */
  draw(ctx: Ctx2D, a: Action, scale: number): void {
    if (a.tool !== 'eraser' && a.attachedErasers && a.attachedErasers.length > 0 && a.bbox) this.drawErased(ctx, a, scale);
    else this.drawPlain(ctx, a);
  }

  /** Draws the action alone, ignoring attached erasers. */
  drawPlain(ctx: Ctx2D, a: Action): void {
    ctx.save();
    ctx.globalAlpha = a.opacity;
    if (a.tool === 'eraser') {
      ctx.globalCompositeOperation = 'destination-out';
      ctx.globalAlpha = 1;
    } else {
      ctx.globalCompositeOperation = 'source-over';
    }
    const color = a.tool === 'eraser' ? ERASER_COLOR : a.color;
    ctx.strokeStyle = color;
    ctx.fillStyle = color;
    ctx.lineWidth = a.lineWidth;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    if (a.points.length < 2) {
      if (a.points.length === 1) disc(ctx, a.points[0].x, a.points[0].y, a.lineWidth / 2);
    } else if (a.tool === 'pen' || a.tool === 'highlighter') {
      ctx.fill(this.pathFor(a, (p) => outlineToPath(p, freehandOutline(a, this.preset(), a.bbox !== undefined))));
    } else if (a.tool === 'laser' || a.tool === 'eraser') {
      ctx.stroke(this.pathFor(a, (p) => centreLinePath(p, a.points)));
    } else {
      drawShape(ctx, a);
    }
    ctx.restore();
  }

  private pathFor(a: Action, build: (p: Path2D) => void): Path2D {
    const cached = this.paths.get(a);
    if (cached) return cached;
    const p = this.createPath();
    build(p);
    if (a.bbox) this.paths.set(a, p);
    return p;
  }

  /** Renders the action and its erasers into the scratch buffer, then copies its bounds onto ctx. */
  private drawErased(ctx: Ctx2D, a: Action, scale: number): void {
    const b = a.bbox!;
    const w = b.x2 - b.x1;
    const h = b.y2 - b.y1;
    const W = Math.ceil(w * scale);
    const H = Math.ceil(h * scale);
    if (!(W > 0) || !(H > 0)) return;
    const sc = this.scratchFor(W, H);
    if (!sc) return;
    sc.setTransform(1, 0, 0, 1, 0, 0);
    sc.clearRect(0, 0, W, H);
    sc.setTransform(scale, 0, 0, scale, -b.x1 * scale, -b.y1 * scale);
    this.drawPlain(sc, a);
    for (const e of a.attachedErasers ?? []) this.drawPlain(sc, e);
    ctx.save();
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = 1;
    ctx.drawImage(asImage(this.scratch!), 0, 0, W, H, b.x1, b.y1, w, h);
    ctx.restore();
  }

  private scratchFor(W: number, H: number): Ctx2D | null {
    const size = grownScratchSize(this.scratchSize(), { w: W, h: H });
    if (!this.scratch) {
      this.scratch = this.createSurface(size.w, size.h);
      this.scratchCtx = this.scratch.getContext('2d');
    } else if (size.w !== this.scratch.width || size.h !== this.scratch.height) {
      this.scratch.width = size.w;
      this.scratch.height = size.h;
    }
    return this.scratchCtx;
  }

  /** Releases the scratch buffer. */
  release(): void {
    if (this.scratch) {
      this.scratch.width = 0;
      this.scratch.height = 0;
    }
    this.scratch = null;
    this.scratchCtx = null;
  }
}
