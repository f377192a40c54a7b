// Drawing one action onto a 2D context, with a path cache for committed
// strokes and per-action compositing of attached erasers in a scratch buffer.
import { inkBounds } from './bounds';
import { ERASER_COLOR, eraserReach, eraserReaches } from './eraser';
import { freehandOutline } from './freehand';
import type { Vec } from './geometry';
import { centreLineNear, centreLinePath, outlineToPath } from './paths';
import { grownScratchSize } from './scratch';
import { arrowGeometry } from './shapes';
import type { SmoothingPreset } from './smoothing';
import { drawStamp } from './stamps';
import { drawText } from './text-style';
import { asImage, type Ctx2D, type Surface } from './surfaces';
import type { Action, Box } from './types';


/** What one eraser cuts out of an action: its centre line pieces near it, or its disc. */
interface EraserCut {
  width: number;
  path: Path2D | null;
  at: Vec;
}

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

  /**
   * Draws the action, cut by its attached erasers when it has any; ctx
   * carries the layer scale. `area` is the logical part of the target that
   * can be seen: an erased action is composited only there, so that a huge
   * one never needs a scratch buffer larger than the target.
   */
  draw(ctx: Ctx2D, a: Action, scale: number, area: Box): void {
    if (a.tool !== 'eraser' && a.attachedErasers && a.attachedErasers.length > 0 && a.bbox) this.drawErased(ctx, a, scale, area);
    else this.drawPlain(ctx, a, scale);
  }

  /** Draws the action alone, ignoring attached erasers. */
  drawPlain(ctx: Ctx2D, a: Action, scale: number): void {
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
    if (a.tool === 'text') {
      if (a.points.length > 0) drawText(ctx, a);
    } else if (a.tool === 'stamp') {
      if (a.points.length > 0) drawStamp(ctx, a, scale);
    } else if (a.points.length < 2) {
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

  /**
   * Renders the action and the parts of its erasers that reach it into the
   * scratch buffer, then copies that region onto ctx; an action no eraser
   * reaches is drawn plainly. The region is the seen part of the action's ink
   * bounds on whole device pixels, so the copy is pixel for pixel: the action
   * looks exactly as drawn plainly except where it is cut.
   */
  private drawErased(ctx: Ctx2D, a: Action, scale: number, area: Box): void {
    const ink = inkBounds(a, a.bbox!);
    const seen = { x1: Math.max(ink.x1, area.x1), y1: Math.max(ink.y1, area.y1), x2: Math.min(ink.x2, area.x2), y2: Math.min(ink.y2, area.y2) };
    if (!(seen.x2 > seen.x1) || !(seen.y2 > seen.y1)) return;
    const cuts = (a.attachedErasers ?? []).map((e) => this.cutWithin(e, seen)).filter((c): c is EraserCut => c !== null);
    if (cuts.length === 0) {
      this.drawPlain(ctx, a, scale);
      return;
    }
    const X = Math.floor(seen.x1 * scale);
    const Y = Math.floor(seen.y1 * scale);
    const W = Math.ceil(seen.x2 * scale) - X;
    const H = Math.ceil(seen.y2 * scale) - Y;
    if (!(W > 0) || !(H > 0)) return;
    const sc = this.scratchFor(W, H);
    if (!sc) return;
    sc.setTransform(1, 0, 0, 1, 0, 0);
    sc.clearRect(0, 0, W, H);
    sc.setTransform(scale, 0, 0, scale, -X, -Y);
    this.drawPlain(sc, a, scale);
    sc.save();
    sc.globalCompositeOperation = 'destination-out';
    sc.globalAlpha = 1;
    sc.fillStyle = ERASER_COLOR;
    sc.strokeStyle = ERASER_COLOR;
    sc.lineCap = 'round';
    sc.lineJoin = 'round';
    for (const c of cuts) {
      sc.lineWidth = c.width;
      if (c.path) sc.stroke(c.path);
      else disc(sc, c.at.x, c.at.y, c.width / 2);
    }
    sc.restore();
    ctx.save();
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = 1;
    ctx.drawImage(asImage(this.scratch!), 0, 0, W, H, X / scale, Y / scale, W / scale, H / scale);
    ctx.restore();
  }

  /** The part of an eraser that reaches the box: the pieces of its centre line, or its disc; null when it stays away. */
  private cutWithin(e: Action, box: Box): EraserCut | null {
    const pts = e.points;
    if (pts.length === 1) return eraserReaches(e, box) ? { width: e.lineWidth, path: null, at: pts[0] } : null;
    const path = this.createPath();
    return centreLineNear(path, pts, box, eraserReach(e)) ? { width: e.lineWidth, path, at: pts[0] } : null;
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
