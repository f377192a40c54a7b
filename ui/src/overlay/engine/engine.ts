// The drawing engine: the scene of committed actions, the stroke being drawn,
// the two on-screen layers with their off-screen buffers, history and tool state.
import { readLineWidths, readWidthStep, type EraserMode, type StrokeSmoothing } from '../../shared/config';
import { pointExtremes, setCommitBounds } from './bounds';
import { ActionPainter } from './draw';
import { freehandOutline } from './freehand';
import { History, type HistoryTarget } from './history';
import { layerScale, type LayerSize } from './layer';
import { outlineToPath } from './paths';
import { farEnough, minDistSq, normalisePressure } from './sampling';
import { Scene } from './scene';
import { RenderScheduler } from './scheduler';
import { readAngleSnapStep, shapeEnd, DEFAULT_SNAP_STEP } from './shapes';
import { SMOOTHING_PRESETS, smoothedPosition } from './smoothing';
import type { ActionAt } from './spatial';
import { asImage, type Ctx2D, type EngineEnv, type LayerSurface, type Surface } from './surfaces';
import type { Action, ActionTool, LineWidths, Point, PointerKind, ToolId, Viewport } from './types';
import { toolLineWidth, widthCategory } from './widths';

/** Opacity of highlighter ink. */
const HIGHLIGHTER_OPACITY = 0.35;
/** Colour selected when the engine starts. */
const INITIAL_COLOR = '#FF0000';
/** Extra logical pixels around a live stroke's ink that are cleared before it is redrawn (anti-aliasing). */
const LIVE_INK_MARGIN = 2;
/** A live one-point stroke is at least this wide in radius. */
const MIN_LIVE_DOT_RADIUS = 0.5;

/** A pointer sample handed to the engine; coordinates may be missing on bad input. */
export interface Sample {
  x?: number;
  y?: number;
  pressure?: number;
}

export interface SamplingStats {
  minDistSq: number;
  smoothing: StrokeSmoothing;
  viewport: Viewport;
}

function isFreehand(tool: ActionTool): boolean {
  return tool === 'pen' || tool === 'highlighter';
}

function isShape(tool: ActionTool): boolean {
  return tool === 'line' || tool === 'arrow' || tool === 'rect' || tool === 'ellipse';
}

/** Device-pixel box that holds everything a live stroke paints: its outline stays within one line width of its points. */
function inkRegion(a: Action, scale: number): { x: number; y: number; w: number; h: number } | null {
  const b = pointExtremes(a.points);
  if (!b) return null;
  const pad = a.lineWidth + LIVE_INK_MARGIN;
  const x = Math.floor((b.x1 - pad) * scale);
  const y = Math.floor((b.y1 - pad) * scale);
  return { x, y, w: Math.ceil((b.x2 + pad) * scale) - x, h: Math.ceil((b.y2 + pad) * scale) - y };
}

function hasCoordinates(s: Sample): s is Sample & { x: number; y: number } {
  return typeof s.x === 'number' && typeof s.y === 'number' && Number.isFinite(s.x) && Number.isFinite(s.y);
}

export class Engine {
  private readonly scene = new Scene();
  private readonly history = new History();
  private readonly painter: ActionPainter;
  private readonly scheduler: RenderScheduler;
  private readonly historyTarget: HistoryTarget;
  private historyCtx: Ctx2D | null;
  private previewCtx: Ctx2D | null;

  private cache: Surface | null = null;
  private cacheCtx: Ctx2D | null = null;
  private cacheValid = false;
  private cacheScale = 0;

  private activeBuffer: Surface | null = null;
  private activeCtx: Ctx2D | null = null;
  /** Device-pixel region of the active-stroke buffer that may hold ink; null while it is empty. */
  private activeInk: { x: number; y: number; w: number; h: number } | null = null;
  private active: Action | null = null;
  private drawing = false;

  private displayW = 0;
  private displayH = 0;
  private scaleKey = '';
  private scaleValue = 1;
  private minDistKey = '';
  private minDistValue = 0;

  private tool: ToolId = 'pen';
  private color = INITIAL_COLOR;
  private widths: LineWidths = readLineWidths(undefined);
  private eraser: EraserMode = 'stroke';
  private snapStep = DEFAULT_SNAP_STEP;
  private smoothingName: StrokeSmoothing = 'standard';

  private historyVer = 0;
  private laserVer = 0;
  private destroyed = false;

  constructor(
    private readonly historySurface: LayerSurface,
    private readonly previewSurface: LayerSurface,
    private readonly env: EngineEnv,
  ) {
    const opts: CanvasRenderingContext2DSettings = { alpha: true, desynchronized: true };
    this.historyCtx = historySurface.getContext('2d', opts);
    this.previewCtx = previewSurface.getContext('2d', opts);
    this.painter = new ActionPainter(env.createPath, env.createSurface, () => SMOOTHING_PRESETS[this.smoothingName]);
    this.scheduler = new RenderScheduler(
      env.clock,
      () => this.renderHistory(),
      () => this.renderPreview(),
    );
    this.historyTarget = {
      scene: this.scene,
      dropPath: (a) => this.painter.dropPath(a),
      clearSelection: () => this.scene.clearSelection(),
    };
  }

  // ---- tool state ----

  get currentTool(): ToolId {
    return this.tool;
  }

  set currentTool(t: ToolId) {
    if (t === this.tool) return;
    this.tool = t;
    this.changed();
  }

  get currentColor(): string {
    return this.color;
  }

  set currentColor(c: string) {
    if (c === this.color) return;
    this.color = c;
    this.changed();
  }

  /** The width step of the current tool's category. */
  get lineWidth(): number {
    return this.widths[widthCategory(this.tool)];
  }

  get lineWidths(): LineWidths {
    return { ...this.widths };
  }

  setLineWidths(w: unknown): void {
    this.widths = readLineWidths(w);
    this.changed();
  }

  /**
   * Stores the step for the current tool's category and applies it to a pen
   * or highlighter stroke being drawn (the whole stroke takes the new width).
   */
  setLineWidth(step: number): void {
    const s = readWidthStep(step);
    this.widths = { ...this.widths, [widthCategory(this.tool)]: s };
    const a = this.active;
    if (a && isFreehand(a.tool)) {
      const w = toolLineWidth(this.tool, s);
      if (a.lineWidth !== w) {
        a.lineWidth = w;
        this.renderActiveBuffer();
        this.scheduler.previewDirty = true;
        this.scheduler.request();
      }
    }
    this.changed();
  }

  get eraserMode(): EraserMode {
    return this.eraser;
  }

  setEraserMode(m: EraserMode): void {
    this.eraser = m === 'object' ? 'object' : 'stroke';
    this.changed();
  }

  get angleSnapStep(): number {
    return this.snapStep;
  }

  /** A finite step is clamped to 1 … 90 degrees; anything else is 15. */
  setAngleSnapStep(step: unknown): void {
    this.snapStep = readAngleSnapStep(step);
  }

  get smoothing(): StrokeSmoothing {
    return this.smoothingName;
  }

  set smoothing(name: StrokeSmoothing) {
    this.smoothingName = Object.prototype.hasOwnProperty.call(SMOOTHING_PRESETS, name) ? name : 'standard';
  }

  get isDrawing(): boolean {
    return this.drawing;
  }

  get historyVersion(): number {
    return this.historyVer;
  }

  get laserVersion(): number {
    return this.laserVer;
  }

  // ---- layers ----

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
    if (this.active && isFreehand(this.active.tool)) {
      this.resetActiveBuffer();
      this.renderActiveBuffer();
    } else if (this.activeBuffer && !this.bufferMatchesPreview()) {
      this.resetActiveBuffer();
    }
    this.scheduler.previewDirty = true;
    this.scheduler.flush();
  }

  // ---- drawing ----

  /** Starts a pen, highlighter or shape stroke at the point with the current tool. */
  startDraw(point: Sample, pointerType?: PointerKind): void {
    if (this.destroyed || this.drawing || !hasCoordinates(point)) return;
    const tool = this.tool;
    if (tool === 'select' || !(isFreehand(tool) || isShape(tool))) return;
    if (this.history.clearRedo()) this.bumpHistory();
    const step = this.widths[widthCategory(tool)];
    this.active = {
      tool,
      color: this.color,
      lineWidth: toolLineWidth(tool, step),
      opacity: tool === 'highlighter' ? HIGHLIGHTER_OPACITY : 1,
      points: [{ x: point.x, y: point.y, pressure: normalisePressure(point.pressure) }],
      pointerType: pointerType ?? 'mouse',
    };
    this.drawing = true;
    if (isFreehand(tool)) {
      this.resetActiveBuffer();
      this.renderActiveBuffer();
    }
    this.scheduler.previewDirty = true;
    this.scheduler.request();
  }

  draw(sample: Sample, snap = false): void {
    this.drawBatch([sample], snap);
  }

  /** Adds the samples of one input event to the stroke being drawn. */
  drawBatch(samples: readonly Sample[], snap = false): void {
    const a = this.active;
    if (!a || this.destroyed) return;
    if (isFreehand(a.tool)) {
      const minSq = this.minDistSq();
      const streamline = SMOOTHING_PRESETS[this.smoothingName].inputStreamline;
      let stored = false;
      for (const s of samples) {
        if (!hasCoordinates(s)) continue;
        const last = a.points[a.points.length - 1];
        if (!farEnough(last, s.x, s.y, minSq)) continue;
        const pos = smoothedPosition(last, s, streamline);
        a.points.push({ x: pos.x, y: pos.y, pressure: normalisePressure(s.pressure) });
        stored = true;
      }
      if (!stored) return;
      this.renderActiveBuffer();
    } else {
      let end: { x: number; y: number } | undefined;
      for (let i = samples.length - 1; i >= 0 && !end; i--) {
        const s = samples[i];
        if (hasCoordinates(s)) end = s;
      }
      if (!end) return;
      const e = shapeEnd(a.tool, a.points[0], end, snap, this.snapStep);
      a.points[1] = { x: e.x, y: e.y };
    }
    this.scheduler.previewDirty = true;
    this.scheduler.request();
  }

  /** Commits the stroke being drawn to the scene and the history. */
  endDraw(): void {
    const a = this.active;
    this.drawing = false;
    if (!a || this.destroyed) return;
    this.active = null;
    setCommitBounds(a);
    if (isFreehand(a.tool)) this.clearActiveBuffer();
    if (this.cacheValid && this.cacheCtx && this.cacheMatchesLayer()) {
      const s = this.scale;
      this.cacheCtx.setTransform(s, 0, 0, s, 0, 0);
      this.painter.draw(this.cacheCtx, a, s);
    } else {
      this.cacheValid = false;
    }
    this.scene.append(a);
    this.history.push({ type: 'add', action: a });
    this.bumpHistory();
    this.scheduler.historyDirty = true;
    this.scheduler.previewDirty = true;
    this.scheduler.flush();
  }

  /** Drops the stroke being drawn without recording anything. */
  cancelDraw(): void {
    this.drawing = false;
    if (!this.active) return;
    this.active = null;
    this.clearActiveBuffer();
    this.scheduler.previewDirty = true;
    this.scheduler.flush();
  }

  // ---- queries ----

  /** Committed actions, bottom first. */
  get actions(): readonly Action[] {
    return this.scene.actions;
  }

  findActionAt(x: number, y: number, pad = 0): ActionAt | null {
    return this.scene.index.findActionAt(x, y, pad);
  }

  selectedActions(): readonly Action[] {
    return this.scene.selected();
  }

  setSelection(list: readonly Action[]): void {
    this.scene.setSelection(list);
    this.scheduler.previewDirty = true;
    this.scheduler.request();
  }

  isActionSelected(a: Action): boolean {
    return this.scene.isSelected(a);
  }

  clearSelection(): void {
    if (this.scene.selected().length === 0) return;
    this.scene.clearSelection();
    this.scheduler.previewDirty = true;
    this.scheduler.request();
  }

  getActiveStrokeLineWidth(): number | null {
    return this.active?.lineWidth ?? null;
  }

  getActiveStrokePointerType(): PointerKind | null {
    return this.active?.pointerType ?? null;
  }

  getActiveStrokeFirstPoint(): Point | null {
    const p = this.active?.points[0];
    return p ? { ...p } : null;
  }

  getActiveStrokePointCount(): number {
    return this.active?.points.length ?? 0;
  }

  getStrokeSamplingStats(): SamplingStats {
    return { minDistSq: this.minDistSq(), smoothing: this.smoothingName, viewport: this.viewport() };
  }

  // ---- history ----

  canUndo(): boolean {
    return this.history.canUndo;
  }

  canRedo(): boolean {
    return this.history.canRedo;
  }

  canClear(): boolean {
    return this.scene.length > 0;
  }

  undo(): void {
    if (this.destroyed || !this.history.undo(this.historyTarget)) return;
    this.afterHistoryChange();
  }

  redo(): void {
    if (this.destroyed || !this.history.redo(this.historyTarget)) return;
    this.afterHistoryChange();
  }

  /** Clears the scene undoably; an empty scene records nothing. */
  clearAll(): void {
    if (this.destroyed || !this.history.clearAll(this.historyTarget)) return;
    this.active = null;
    this.drawing = false;
    this.clearActiveBuffer();
    this.afterHistoryChange();
  }

  /** Removes the action at a scene position, undoably. */
  removeAction(index: number): void {
    const a = this.scene.removeAt(index);
    if (!a) return;
    this.history.push({ type: 'remove', action: a, index });
    this.afterHistoryChange();
  }

  /** Non-undoable wipe of the scene, the history and the stroke being drawn. */
  hardReset(): void {
    if (this.destroyed) return;
    this.scene.takeAll();
    this.history.reset();
    this.painter.dropAllPaths();
    this.active = null;
    this.drawing = false;
    this.clearActiveBuffer();
    this.invalidate();
    this.historyVer++;
    this.laserVer++;
    this.changed();
    this.scheduler.previewDirty = true;
    this.scheduler.flush();
  }

  // ---- export and lifetime ----

  /** PNG of the history layer in device pixels, over an optional background colour. */
  exportAsDataURL(background?: string): string | null {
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
    const url = out.toDataURL('image/png');
    out.width = 0;
    out.height = 0;
    return url;
  }

  /** Stops the pending frame and releases every surface. */
  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    this.scheduler.cancel();
    this.painter.release();
    for (const s of [this.cache, this.activeBuffer]) {
      if (s) {
        s.width = 0;
        s.height = 0;
      }
    }
    this.cache = null;
    this.cacheCtx = null;
    this.activeBuffer = null;
    this.activeCtx = null;
    this.historyCtx = null;
    this.previewCtx = null;
    this.active = null;
    this.drawing = false;
  }

  /** Renders whatever is dirty now instead of at the next frame. */
  flush(): void {
    if (!this.destroyed) this.scheduler.flush();
  }

  /** Marks both layers for repainting from the committed cache and the live stroke. */
  markLayersDirty(): void {
    this.scheduler.historyDirty = true;
    this.scheduler.previewDirty = true;
  }

  // ---- internals ----

  private viewport(): Viewport {
    return this.env.viewport();
  }

  private minDistSq(): number {
    const v = this.viewport();
    const key = `${v.w}x${v.h}@${v.dpr}`;
    if (key !== this.minDistKey) {
      this.minDistKey = key;
      this.minDistValue = minDistSq(v);
    }
    return this.minDistValue;
  }

  private changed(): void {
    this.env.onChange?.();
  }

  private bumpHistory(): void {
    this.historyVer++;
    this.changed();
  }

  private invalidate(): void {
    this.cacheValid = false;
    this.scheduler.historyDirty = true;
  }

  private afterHistoryChange(): void {
    this.invalidate();
    this.scheduler.previewDirty = true;
    this.bumpHistory();
    this.scheduler.flush();
  }

  private cacheMatchesLayer(): boolean {
    return !!this.cache && this.cache.width === this.historySurface.width && this.cache.height === this.historySurface.height;
  }

  /** Brings the committed cache up to date with the scene, size and scale. */
  private ensureCache(): Ctx2D | null {
    const hs = this.historySurface;
    if (!this.cache) {
      this.cache = this.env.createSurface(hs.width, hs.height);
      this.cacheCtx = this.cache.getContext('2d');
      this.cacheValid = false;
    } else if (!this.cacheMatchesLayer()) {
      this.cache.width = hs.width;
      this.cache.height = hs.height;
      this.cacheValid = false;
    }
    const s = this.scale;
    if (s !== this.cacheScale) this.cacheValid = false;
    const ctx = this.cacheCtx;
    if (!ctx) return null;
    if (!this.cacheValid) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, this.cache.width, this.cache.height);
      ctx.setTransform(s, 0, 0, s, 0, 0);
      for (const a of this.scene.actions) this.painter.draw(ctx, a, s);
      this.cacheScale = s;
      this.cacheValid = true;
    }
    return ctx;
  }

  private renderHistory(): void {
    const ctx = this.historyCtx;
    if (!ctx) return;
    const cacheCtx = this.ensureCache();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.historySurface.width, this.historySurface.height);
    if (cacheCtx && this.cache) ctx.drawImage(asImage(this.cache), 0, 0);
  }

  private renderPreview(): void {
    const ctx = this.previewCtx;
    if (!ctx) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.previewSurface.width, this.previewSurface.height);
    const a = this.active;
    if (!a) return;
    if (isFreehand(a.tool)) {
      if (this.activeBuffer) ctx.drawImage(asImage(this.activeBuffer), 0, 0);
      return;
    }
    const s = this.scale;
    ctx.setTransform(s, 0, 0, s, 0, 0);
    this.painter.draw(ctx, a, s);
  }

  private bufferMatchesPreview(): boolean {
    const b = this.activeBuffer;
    return !!b && b.width === this.previewSurface.width && b.height === this.previewSurface.height;
  }

  /** (Re)creates the active-stroke buffer at the preview layer's size, cleared. */
  private resetActiveBuffer(): void {
    const { width, height } = this.previewSurface;
    if (!this.activeBuffer) {
      this.activeBuffer = this.env.createSurface(width, height);
      this.activeCtx = this.activeBuffer.getContext('2d');
    } else if (!this.bufferMatchesPreview()) {
      this.activeBuffer.width = width;
      this.activeBuffer.height = height;
    } else {
      this.clearActiveBuffer();
    }
    this.activeInk = null;
  }

  private clearActiveBuffer(): void {
    const ctx = this.activeCtx;
    const ink = this.activeInk;
    this.activeInk = null;
    if (!ctx || !ink) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(ink.x, ink.y, ink.w, ink.h);
  }

  /** Redraws the live pen or highlighter stroke into its buffer. */
  private renderActiveBuffer(): void {
    const a = this.active;
    const ctx = this.activeCtx;
    if (!a || !ctx || !this.activeBuffer) return;
    const s = this.scale;
    this.clearActiveBuffer();
    this.activeInk = inkRegion(a, s);
    ctx.setTransform(s, 0, 0, s, 0, 0);
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = a.opacity;
    ctx.fillStyle = a.color;
    ctx.beginPath();
    if (a.points.length === 1) {
      const p = a.points[0];
      ctx.arc(p.x, p.y, Math.max(MIN_LIVE_DOT_RADIUS, a.lineWidth / 2), 0, Math.PI * 2);
    } else {
      outlineToPath(ctx, freehandOutline(a, SMOOTHING_PRESETS[this.smoothingName], false));
    }
    ctx.fill('nonzero');
  }
}
