// Drawing actions onto a 2D context, with a path cache for committed strokes
// and per-action compositing of attached erasers in a scratch buffer.
import { inkBounds, pointExtremes } from './bounds';
import { ERASER_COLOR, eraserReaches } from './eraser';
import { EraserMasks, intersectRects } from './eraser-masks';
import { freehandOutline } from './freehand';
import { centreLinePath, outlineToPath } from './paths';
import { shapeOutline } from './shapes';
import type { SmoothingPreset } from './smoothing';
import { drawStamp } from './stamps';
import { drawText } from './text-style';
import { isInk } from './tools';
import { asImage, SurfaceSlot, type Ctx2D, type Surface } from './surfaces';
import type { Action, Box, EraserAction, ShapeAction } from './types';

/** An erased action: the erasers that reach it and the whole-device-pixel rectangle it is composited in. */
interface ErasedJob {
  cuts: EraserAction[];
  X: number;
  Y: number;
  W: number;
  H: number;
}

/** Logical pixels past the outline's vertices that anti-aliasing may still touch. */
const OUTLINE_AA_MARGIN = 2;

/**
 * Where a filled outline can paint: its curves stay within the hull of the
 * outline points (their control points), widened for anti-aliasing.
 */
function outlineInk(o: readonly { x: number; y: number }[]): Box {
  const b = pointExtremes(o);
  if (!b) return { x1: Infinity, y1: Infinity, x2: -Infinity, y2: -Infinity };
  const m = OUTLINE_AA_MARGIN;
  return { x1: b.x1 - m, y1: b.y1 - m, x2: b.x2 + m, y2: b.y2 + m };
}

function disc(ctx: Ctx2D, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, Math.PI * 2);
  ctx.fill();
}

/** Line, rectangle, ellipse or arrow between the action's two points. */
function drawShape(ctx: Ctx2D, a: ShapeAction): void {
  const o = shapeOutline(a.tool, a.points[0], a.points[1], a.lineWidth);
  if (!o) return;
  ctx.beginPath();
  if (o.kind === 'ellipse') {
    ctx.ellipse(o.cx, o.cy, o.rx, o.ry, 0, 0, Math.PI * 2);
    ctx.stroke();
    return;
  }
  const [first, ...rest] = o.points;
  ctx.moveTo(first.x, first.y);
  for (const v of rest) ctx.lineTo(v.x, v.y);
  if (o.closed) ctx.closePath();
  if (o.filled) ctx.fill();
  else ctx.stroke();
}

/** Draws actions with cached vector paths and erased-action compositing. */
export class ActionPainter {
  private paths = new WeakMap<Action, Path2D>();
  /** Bounds of the filled outline of committed pen and highlighter actions, kept with their paths. */
  private outlineBounds = new WeakMap<Action, Box>();
  private readonly scratch: SurfaceSlot;
  private readonly masks: EraserMasks;

  constructor(
    private readonly createPath: () => Path2D,
    createSurface: (w: number, h: number) => Surface,
    private readonly preset: () => SmoothingPreset,
  ) {
    this.masks = new EraserMasks(createSurface, (ctx, e) => this.paintEraserShape(ctx, e));
    this.scratch = new SurfaceSlot(createSurface);
  }

  /** Forgets the cached path of an action whose points changed. */
  dropPath(a: Action): void {
    this.paths.delete(a);
    this.outlineBounds.delete(a);
  }

  /** Forgets every cached path (its table keeps its size otherwise, even once its keys are gone). */
  dropAllPaths(): void {
    this.paths = new WeakMap();
    this.outlineBounds = new WeakMap();
  }

  /**
   * Draws the action, cut by its attached erasers when it has any; ctx
   * carries the layer scale. `area` is the logical part of the target that
   * can be seen: an erased action is composited only there, so that a huge
   * one never needs a scratch buffer larger than the target.
   */
  draw(ctx: Ctx2D, a: Action, scale: number, area: Box): void {
    const job = this.erasedJob(a, scale, area);
    if (job === 'plain') this.drawPlain(ctx, a, scale);
    else if (job) this.drawErased(ctx, a, job, scale, area);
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
    } else if (isInk(a)) {
      ctx.fill(this.freehandPath(a));
    } else if (a.tool === 'laser' || a.tool === 'eraser') {
      ctx.stroke(this.pathFor(a, (p) => centreLinePath(p, a.points)));
    } else {
      drawShape(ctx, a);
    }
    ctx.restore();
  }

  /** The filled outline of a pen or highlighter action; for a committed one its bounds are kept too. */
  private freehandPath(a: Action): Path2D {
    return this.pathFor(a, (p) => {
      const o = freehandOutline(a, this.preset(), a.bbox !== undefined);
      outlineToPath(p, o);
      if (a.bbox) this.outlineBounds.set(a, outlineInk(o));
    });
  }

  /** Where an action can have ink: the bounds of its outline for pen and highlighter, else its ink bounds. */
  private inkOf(a: Action, bbox: Box): Box {
    if (!isInk(a)) return inkBounds(a, bbox);
    if (!this.outlineBounds.has(a)) this.freehandPath(a);
    return this.outlineBounds.get(a) ?? inkBounds(a, bbox);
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
   * How an action is drawn: plainly (no erasers, or none that reach it),
   * not at all (nothing of it can be seen), or composited: the seen part of
   * its ink bounds on whole device pixels, so that the copy is pixel for
   * pixel and the action looks exactly as drawn plainly except where it is cut.
   */
  private erasedJob(a: Action, scale: number, area: Box): ErasedJob | 'plain' | null {
    if (a.tool === 'eraser' || !a.attachedErasers || a.attachedErasers.length === 0 || !a.bbox) return 'plain';
    const ink = this.inkOf(a, a.bbox);
    const seen = {
      x1: Math.max(ink.x1, area.x1),
      y1: Math.max(ink.y1, area.y1),
      x2: Math.min(ink.x2, area.x2),
      y2: Math.min(ink.y2, area.y2),
    };
    if (!(seen.x2 > seen.x1) || !(seen.y2 > seen.y1)) return null;
    const cuts = a.attachedErasers.filter((e) => eraserReaches(e, seen));
    if (cuts.length === 0) return 'plain';
    const X = Math.floor(seen.x1 * scale);
    const Y = Math.floor(seen.y1 * scale);
    const W = Math.ceil(seen.x2 * scale) - X;
    const H = Math.ceil(seen.y2 * scale) - Y;
    return W > 0 && H > 0 ? { cuts, X, Y, W, H } : null;
  }

  /**
   * Renders the action into the scratch buffer, shifted by whole device
   * pixels to its origin, takes out each eraser's mask there, and copies the
   * result onto ctx pixel for pixel. The buffer is given the job's size
   * afresh each time: that also lets go of its previous pixels, which a copy
   * still waiting to be drawn may hold on to, so nothing has to be copied
   * to write into it again (reusing a larger buffer cost a whole-buffer copy
   * per erased action).
   */
  private drawErased(ctx: Ctx2D, a: Action, job: ErasedJob, scale: number, area: Box): void {
    const { X, Y, W, H } = job;
    const sc = this.scratchFor(W, H);
    if (!sc) return;
    sc.setTransform(scale, 0, 0, scale, -X, -Y);
    this.drawPlain(sc, a, scale);
    sc.setTransform(1, 0, 0, 1, 0, 0);
    sc.globalCompositeOperation = 'destination-out';
    for (const e of job.cuts) {
      const mask = this.masks.get(e, scale, area);
      const r = mask && intersectRects(mask.rect, { x: X, y: Y, w: W, h: H });
      if (mask && r) sc.drawImage(asImage(mask.surface), r.x - mask.rect.x, r.y - mask.rect.y, r.w, r.h, r.x - X, r.y - Y, r.w, r.h);
    }
    ctx.save();
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = 1;
    ctx.drawImage(asImage(this.scratch.surface!), 0, 0, W, H, X / scale, Y / scale, W / scale, H / scale);
    ctx.restore();
  }

  /** A committed eraser's shape painted opaque, for its mask. */
  private paintEraserShape(ctx: Ctx2D, e: EraserAction): void {
    ctx.save();
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = 1;
    ctx.fillStyle = ERASER_COLOR;
    ctx.strokeStyle = ERASER_COLOR;
    ctx.lineWidth = e.lineWidth;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    if (e.points.length === 1) disc(ctx, e.points[0].x, e.points[0].y, e.lineWidth / 2);
    else if (e.points.length > 1) ctx.stroke(this.pathFor(e, (p) => centreLinePath(p, e.points)));
    ctx.restore();
  }

  /** The scratch buffer, given the size W × H afresh (blank, default state). */
  private scratchFor(W: number, H: number): Ctx2D | null {
    this.scratch.fit(W, H, true);
    return this.scratch.ctx;
  }

  /** Releases the scratch buffer and the eraser masks. */
  release(): void {
    this.masks.release();
    this.scratch.release();
  }
}
