// The two on-screen layers and their off-screen buffers: sizing, the layer
// scale, render scheduling, and what each layer shows.
import { ActiveStrokeBuffer } from './active-buffer';
import { selectionBounds } from './bounds';
import { CommittedCache, layerArea } from './committed-cache';
import { DragSnapshot, type DragSession } from './drag';
import type { ActionPainter } from './draw';
import { drawLaserTrail, type FadingTrails } from './laser';
import { layerScale, type LayerSize } from './layer';
import { OutlineLayer } from './selection-outlines';
import { RenderScheduler } from './scheduler';
import { drawMarquee } from './selection';
import type { SmoothingPreset } from './smoothing';
import { isInk, strokeKind } from './tools';
import { asImage, freeSurface, type Ctx2D, type EngineEnv, type LayerSurface } from './surfaces';
import type { Action, Box, StrokeAction } from './types';

/** What the layers show, read at every render. */
export interface RenderState {
  readonly actions: readonly Action[];
  /** The stroke being drawn. */
  readonly active: StrokeAction | null;
  /** The stroke being drawn is a stroke-mode eraser, which cuts the history layer live. */
  readonly liveEraser: boolean;
  /** The host paints the stroke being drawn: the preview layer leaves it out. */
  readonly activeOnHost: boolean;
  readonly drag: DragSession | null;
  readonly fading: FadingTrails;
  /** The preview layer draws the laser trails, fading and live (else something else shows them). */
  readonly drawsLaser: boolean;
  readonly selected: readonly Action[];
  readonly marquee: Box | null;
  /** Moves on with every change of the scene's geometry (the history version). */
  readonly version: number;
}

/** What the cached selection outlines were rendered from. */
interface OutlineKey {
  selected: readonly Action[];
  drag: DragSession | null;
  version: number;
  scale: number;
}

export class LayerRenderer {
  private readonly scheduler: RenderScheduler;
  private readonly cache: CommittedCache;
  private readonly buffer: ActiveStrokeBuffer;
  private readonly snapshot: DragSnapshot;
  /** Outlines of selected actions that stay put, and of those being dragged. */
  private readonly stillOutlines: OutlineLayer;
  private readonly movingOutlines: OutlineLayer;
  private outlineKey: OutlineKey | null = null;
  /** Part of the committed cache to redraw at the next render (an invalid cache is rebuilt whole instead). */
  private dirtyRegion: Box | null = null;
  private historyCtx: Ctx2D | null;
  private previewCtx: Ctx2D | null;
  private displayW = 0;
  private displayH = 0;
  private scaleKey = '';
  private scaleValue = 1;
  private destroyed = false;

  constructor(
    private readonly historySurface: LayerSurface,
    private readonly previewSurface: LayerSurface,
    private readonly env: EngineEnv,
    private readonly painter: ActionPainter,
    private readonly state: () => RenderState,
    private readonly preset: () => SmoothingPreset,
  ) {
    const opts: CanvasRenderingContext2DSettings = { alpha: true, desynchronized: true };
    this.historyCtx = historySurface.getContext('2d', opts);
    this.previewCtx = previewSurface.getContext('2d', opts);
    this.cache = new CommittedCache(env.createSurface, painter);
    this.buffer = new ActiveStrokeBuffer(env.createSurface);
    this.snapshot = new DragSnapshot(env.createSurface, painter);
    this.stillOutlines = new OutlineLayer(env.createSurface);
    this.movingOutlines = new OutlineLayer(env.createSurface);
    this.scheduler = new RenderScheduler(
      env.clock,
      () => this.renderHistory(),
      () => this.renderPreview(),
    );
  }

  /** Scale from logical to device pixels used for every drawing. */
  get scale(): number {
    const bw = this.historySurface.width;
    const key = `${bw}/${this.displayW}`;
    if (key !== this.scaleKey) {
      this.scaleKey = key;
      this.scaleValue = layerScale(bw, this.displayW, this.env.viewport().dpr);
    }
    return this.scaleValue;
  }

  /** Whether both layers already have these sizes. */
  layersMatch(size: LayerSize): boolean {
    return [this.historySurface, this.previewSurface].every(
      (s) => s.width === size.bitmapW && s.height === size.bitmapH && this.displayW === size.cssW && this.displayH === size.cssH,
    );
  }

  /** Applies bitmap and display sizes to both layers, changing only what differs; redraws when anything changed. */
  applyLayerSize(size: LayerSize): boolean {
    let changed = false;
    for (const s of [this.historySurface, this.previewSurface]) {
      if (s.width !== size.bitmapW) {
        s.width = size.bitmapW;
        changed = true;
      }
      if (s.height !== size.bitmapH) {
        s.height = size.bitmapH;
        changed = true;
      }
      const w = `${size.cssW}px`;
      const h = `${size.cssH}px`;
      if (s.style.width !== w) {
        s.style.width = w;
        changed = true;
      }
      if (s.style.height !== h) {
        s.style.height = h;
        changed = true;
      }
    }
    if (this.displayW !== size.cssW || this.displayH !== size.cssH) {
      this.displayW = size.cssW;
      this.displayH = size.cssH;
      changed = true;
    }
    if (changed) this.redrawAll();
    return changed;
  }

  /** Re-renders everything after a layer resize. */
  redrawAll(): void {
    if (this.destroyed) return;
    this.invalidate();
    const { active, drag } = this.state();
    const { width, height } = this.previewSurface;
    if (active && isInk(active)) {
      this.buffer.reset(width, height);
      this.renderActiveStroke();
    } else if (this.buffer.exists && !this.buffer.matches(width, height)) {
      this.buffer.reset(width, height);
    }
    if (drag) {
      this.outlineKey = null;
      this.refreshOutlines(this.state(), this.scale);
    }
    this.repaint();
  }

  /** The committed cache must be rebuilt, and the history layer repainted. */
  invalidate(): void {
    this.cache.invalidate();
    this.dirtyRegion = null;
    this.scheduler.historyDirty = true;
  }

  /**
   * Only this region of the committed cache changed (an erase): the regions
   * gathered until the next render are redrawn then, as one.
   */
  invalidateRegion(region: Box): void {
    const r = this.dirtyRegion;
    this.dirtyRegion = r
      ? { x1: Math.min(r.x1, region.x1), y1: Math.min(r.y1, region.y1), x2: Math.max(r.x2, region.x2), y2: Math.max(r.y2, region.y2) }
      : { ...region };
    this.scheduler.historyDirty = true;
  }

  /** The history layer must be repainted from the (still valid) cache. */
  historyChanged(): void {
    this.scheduler.historyDirty = true;
  }

  /** The preview layer changed: render it at the next frame. */
  previewChanged(): void {
    this.scheduler.previewDirty = true;
    this.scheduler.request();
  }

  /** Marks both layers for repainting from the committed cache and the live overlay. */
  markLayersDirty(): void {
    this.scheduler.historyDirty = true;
    this.scheduler.previewDirty = true;
  }

  /** Renders whatever is dirty now instead of at the next frame. */
  flush(): void {
    if (!this.destroyed) this.scheduler.flush();
  }

  /** Repaints the preview layer, and whatever else is dirty, now (a gesture ended or the scene changed). */
  repaint(): void {
    this.scheduler.previewDirty = true;
    this.flush();
  }

  /** Draws a newly committed action straight into a valid cache and repaints both layers now. */
  commit(a: Action): void {
    this.cache.add(a, this.historySurface.width, this.historySurface.height, this.scale);
    this.scheduler.historyDirty = true;
    this.repaint();
  }

  /** A fresh active-stroke buffer with the live pen or highlighter stroke in it. */
  startActiveStroke(): void {
    this.buffer.reset(this.previewSurface.width, this.previewSurface.height);
    this.renderActiveStroke();
  }

  /** Redraws the live pen or highlighter stroke into its buffer; `liftedAt`: shown as if lifted at that pointer. */
  renderActiveStroke(liftedAt: { x: number; y: number } | null = null): void {
    const a = this.state().active;
    if (a) this.buffer.render(a, this.scale, this.preset(), liftedAt);
  }

  clearActiveStroke(): void {
    this.buffer.clear();
  }

  /** Rebuilds the cache without the dragged actions at once and renders them, with their outlines, into the snapshot. */
  beginDrag(drag: DragSession): void {
    this.invalidate();
    const hs = this.historySurface;
    this.cache.ensure(hs.width, hs.height, this.scale, this.state().actions, drag.set);
    this.outlineKey = null;
    this.refreshOutlines(this.state(), this.scale);
  }

  endDrag(): void {
    this.snapshot.invalidate();
    this.invalidate();
  }

  /** PNG of the history layer in device pixels over an optional background, with the fading laser trails at `now`. */
  exportAsDataURL(background: string | undefined, now: number): string | null {
    if (this.destroyed) return null;
    const src = this.historySurface;
    const out = this.env.createSurface(src.width, src.height);
    const ctx = out.getContext('2d');
    if (!ctx) return src.toDataURL('image/png');
    if (background) {
      ctx.fillStyle = background;
      ctx.fillRect(0, 0, out.width, out.height);
    }
    ctx.drawImage(asImage(src), 0, 0);
    const { fading } = this.state();
    if (!fading.isEmpty) {
      const s = this.scale;
      ctx.setTransform(s, 0, 0, s, 0, 0);
      fading.draw(ctx, now);
    }
    const url = out.toDataURL('image/png');
    freeSurface(out);
    return url;
  }

  /** Width of a line of text in the given canvas font (0 without a context). */
  measureText(font: string, line: string): number {
    const ctx = this.historyCtx;
    if (!ctx) return 0;
    ctx.save();
    ctx.font = font;
    const w = ctx.measureText(line).width;
    ctx.restore();
    return w;
  }

  /** Releases the off-screen surfaces that only serve a gesture under way; each is made again when next needed. */
  releaseGestureSurfaces(): void {
    this.buffer.release();
    this.snapshot.release();
    this.stillOutlines.release();
    this.movingOutlines.release();
    this.outlineKey = null;
  }

  /** Stops the pending frame and releases every surface. */
  destroy(): void {
    this.destroyed = true;
    this.scheduler.cancel();
    this.painter.release();
    this.cache.release();
    this.releaseGestureSurfaces();
    this.historyCtx = null;
    this.previewCtx = null;
  }

  private renderHistory(): void {
    const ctx = this.historyCtx;
    if (!ctx) return;
    const hs = this.historySurface;
    const s = this.scale;
    const { actions, drag, active, liveEraser } = this.state();
    if (this.dirtyRegion) {
      // One region a frame: the surface it is drawn on is free again once the cache has been shown.
      this.cache.redrawRegion(this.dirtyRegion, s, actions, drag?.set);
      this.dirtyRegion = null;
    }
    // An empty scene needs no layer-sized copy: it is made again with the first action.
    if (actions.length === 0) this.cache.release();
    const cache = actions.length > 0 ? this.cache.ensure(hs.width, hs.height, s, actions, drag?.set) : null;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, hs.width, hs.height);
    if (cache) ctx.drawImage(asImage(cache), 0, 0);
    if (active && liveEraser && active.points.length > 0) {
      ctx.setTransform(s, 0, 0, s, 0, 0);
      this.painter.drawPlain(ctx, active, s);
    }
  }

  private renderPreview(): void {
    const ctx = this.previewCtx;
    if (!ctx) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.previewSurface.width, this.previewSurface.height);
    const s = this.scale;
    const now = this.env.now();
    const state = this.state();
    const { active: a, drag: d, fading, marquee, drawsLaser } = state;
    this.refreshOutlines(state, s);
    if (d && this.snapshot.isValid) {
      this.snapshot.drawAt(ctx, d.dx, d.dy, s);
      ctx.setTransform(s, 0, 0, s, 0, 0);
      if (drawsLaser) fading.draw(ctx, now);
      this.stillOutlines.drawAt(ctx, 0, 0, s);
    } else {
      ctx.setTransform(s, 0, 0, s, 0, 0);
      if (drawsLaser) fading.draw(ctx, now);
      if (a && !state.activeOnHost && (drawsLaser || a.tool !== 'laser')) this.drawActive(ctx, a, now, s);
      if (d) {
        ctx.setTransform(s, 0, 0, s, d.dx * s, d.dy * s);
        const seen = layerArea(this.previewSurface.width, this.previewSurface.height, s);
        this.painter.draw(ctx, d.primary, s, { x1: seen.x1 - d.dx, y1: seen.y1 - d.dy, x2: seen.x2 - d.dx, y2: seen.y2 - d.dy });
        ctx.setTransform(s, 0, 0, s, 0, 0);
      }
      this.stillOutlines.drawAt(ctx, 0, 0, s);
      this.movingOutlines.drawAt(ctx, d?.dx ?? 0, d?.dy ?? 0, s);
    }
    if (marquee) {
      ctx.setTransform(s, 0, 0, s, 0, 0);
      drawMarquee(ctx, marquee);
    }
  }

  /** The stroke being drawn, as its kind shows it live: the laser as a trail, ink from its buffer, the eraser not at all (it cuts the history layer), shapes directly. */
  private drawActive(ctx: Ctx2D, a: StrokeAction, now: number, s: number): void {
    switch (strokeKind(a.tool)) {
      case 'laser':
        drawLaserTrail(ctx, a, now, true);
        return;
      case 'ink': {
        const buf = this.buffer.surface;
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        if (buf) ctx.drawImage(asImage(buf), 0, 0);
        ctx.setTransform(s, 0, 0, s, 0, 0);
        return;
      }
      case 'eraser':
        return;
      default:
        this.painter.drawPlain(ctx, a, s);
    }
  }

  /**
   * Re-renders the cached outlines, and the drag snapshot, when the
   * selection, the drag, the geometry or the scale changed. The outlines of
   * dragged actions go into the snapshot with them (a drag frame is then one
   * copy); only without a snapshot do they get a layer of their own.
   */
  private refreshOutlines(state: RenderState, scale: number): void {
    const { selected, drag, version, actions } = state;
    const k = this.outlineKey;
    if (k && k.selected === selected && k.drag === drag && k.version === version && k.scale === scale) return;
    this.outlineKey = { selected, drag, version, scale };
    const still: Box[] = [];
    const moving: Box[] = [];
    for (const a of selected) {
      const b = selectionBounds(a);
      if (b) (drag?.set.has(a) ? moving : still).push(b);
    }
    this.stillOutlines.render(still, scale);
    if (drag)
      this.snapshot.render(
        actions.filter((a) => drag.set.has(a)),
        moving,
        scale,
      );
    this.movingOutlines.render(drag && !this.snapshot.isValid ? moving : [], scale);
  }
}
