// The drawing engine: the scene of committed actions, the stroke being drawn,
// the two on-screen layers with their off-screen buffers, history, selection
// and dragging, laser trails and tool state.
import { readLineWidths, readWidthStep, type EraserMode, type StrokeSmoothing } from '../../shared/config';
import { inkBounds, setCommitBounds } from './bounds';
import { ActionPainter } from './draw';
import { attachEraser, eraseRegion, ObjectEraseGesture } from './eraser';
import { History, type HistoryTarget } from './history';
import { FadingTrails, LaserTimer } from './laser';
import type { LayerSize } from './layer';
import { LayerRenderer, type RenderState } from './render';
import { farEnough, minDistSq, normalisePressure } from './sampling';
import { Scene } from './scene';
import { findActionsInRect, findSelectedActionAt } from './selection';
import { SelectionState } from './selection-state';
import { readAngleSnapStep, shapeEnd, DEFAULT_SNAP_STEP } from './shapes';
import { SMOOTHING_PRESETS, smoothedPosition } from './smoothing';
import type { ActionAt } from './spatial';
import type { EngineEnv, LayerSurface } from './surfaces';
import { buildStampAction, buildTextAction } from './text';
import { clampFontSize, startFontSize } from './text-style';
import type { Action, ActionTool, Box, LineWidths, Point, PointerKind, ToolId, Viewport } from './types';
import { toolLineWidth, widthCategory } from './widths';

/** Opacity of highlighter ink. */
const HIGHLIGHTER_OPACITY = 0.35;
/** Colour selected when the engine starts. */
const INITIAL_COLOR = '#FF0000';
/** Colour every eraser action carries (only its alpha matters). */
const ERASER_COLOR = 'rgba(0,0,0,1)';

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

/** Tools whose actions are drawn by pointer strokes. */
function drawsStrokes(tool: ToolId): tool is ActionTool {
  return tool !== 'select' && tool !== 'text' && tool !== 'stamp';
}

function hasCoordinates(s: Sample): s is Sample & { x: number; y: number } {
  return typeof s.x === 'number' && typeof s.y === 'number' && Number.isFinite(s.x) && Number.isFinite(s.y);
}

export class Engine {
  private readonly scene = new Scene();
  private readonly history = new History();
  private readonly painter: ActionPainter;
  private readonly layers: LayerRenderer;
  private readonly historyTarget: HistoryTarget;
  private readonly fading = new FadingTrails();
  private readonly laserTimer: LaserTimer;
  private readonly selection: SelectionState;

  private active: Action | null = null;
  private drawing = false;
  /** The object-mode eraser gesture in progress (none in stroke mode). */
  private objectErase: ObjectEraseGesture | null = null;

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

  constructor(historySurface: LayerSurface, previewSurface: LayerSurface, private readonly env: EngineEnv) {
    const preset = () => SMOOTHING_PRESETS[this.smoothingName];
    this.painter = new ActionPainter(env.createPath, env.createSurface, preset);
    this.layers = new LayerRenderer(historySurface, previewSurface, env, this.painter, () => this.renderState(), preset);
    this.laserTimer = new LaserTimer(env.timers, () => this.laserTick());
    this.selection = new SelectionState({
      scene: this.scene,
      history: this.history,
      layers: this.layers,
      dropPath: (a) => this.painter.dropPath(a),
      isDrawing: () => this.drawing,
      bumpHistory: () => this.bumpHistory(),
    });
    this.historyTarget = {
      scene: this.scene,
      dropPath: (a) => this.painter.dropPath(a),
      clearSelection: () => {
        this.scene.clearSelection();
        this.selection.closeMarquee();
      },
    };
  }

  // ---- tool state ----

  get currentTool(): ToolId {
    return this.tool;
  }

  /** Selecting another tool; leaving `select` clears the selection. */
  set currentTool(t: ToolId) {
    this.selectTool(t);
  }

  /** Selects a tool; `keepSelection` keeps the selection when leaving `select` (a right-button erase). */
  selectTool(t: ToolId, keepSelection = false): void {
    if (t === this.tool) return;
    const leavingSelect = this.tool === 'select';
    this.tool = t;
    if (leavingSelect && !keepSelection) this.clearSelection();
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
   * Stores the step for the current tool's category and applies it to the
   * stroke being drawn: pen, highlighter and laser strokes take the new width
   * whole; an eraser stroke is committed and a new one starts at `at` (or at
   * its last point); shapes keep theirs.
   */
  setLineWidth(step: number, at?: Sample): void {
    const s = readWidthStep(step);
    this.widths = { ...this.widths, [widthCategory(this.tool)]: s };
    const a = this.active;
    const w = toolLineWidth(this.tool, s);
    if (a && a.lineWidth !== w) {
      if (isFreehand(a.tool) || a.tool === 'laser') {
        a.lineWidth = w;
        if (isFreehand(a.tool)) this.layers.renderActiveStroke();
        this.layers.previewChanged();
      } else if (a.tool === 'eraser') {
        const from = at && hasCoordinates(at) ? at : a.points[a.points.length - 1];
        const type = a.pointerType;
        this.endDraw();
        this.startDraw({ x: from.x, y: from.y }, type);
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
    return this.layers.scale;
  }

  /** Whether both layers already have these sizes. */
  layersMatch(size: LayerSize): boolean {
    return this.layers.layersMatch(size);
  }

  /** Applies bitmap and display sizes to both layers, changing only what differs; redraws when anything changed. */
  applyLayerSize(size: LayerSize): boolean {
    return !this.destroyed && this.layers.applyLayerSize(size);
  }

  /** Re-renders everything after a layer resize. */
  redrawAll(): void {
    if (!this.destroyed) this.layers.redrawAll();
  }

  // ---- drawing ----

  /** Starts a stroke at the point with the current tool (pen, highlighter, shapes, laser or eraser). */
  startDraw(point: Sample, pointerType?: PointerKind): void {
    if (this.destroyed || this.drawing || this.selection.drag || !hasCoordinates(point)) return;
    const tool = this.tool;
    if (!drawsStrokes(tool)) return;
    if (this.history.clearRedo()) this.bumpHistory();
    const first: Point = { x: point.x, y: point.y, pressure: normalisePressure(point.pressure) };
    if (tool === 'laser') first.t = this.env.now();
    this.active = {
      tool,
      color: tool === 'eraser' ? ERASER_COLOR : this.color,
      lineWidth: toolLineWidth(tool, this.widths[widthCategory(tool)]),
      opacity: tool === 'highlighter' ? HIGHLIGHTER_OPACITY : 1,
      points: [first],
      pointerType: pointerType ?? 'mouse',
    };
    this.drawing = true;
    if (isFreehand(tool)) {
      this.layers.startActiveStroke();
    } else if (tool === 'eraser') {
      if (this.eraser === 'object') this.objectErase = new ObjectEraseGesture();
      else this.layers.historyChanged();
    } else if (tool === 'laser') {
      this.laserTimer.ensure();
    }
    this.layers.previewChanged();
  }

  draw(sample: Sample, snap = false): void {
    this.drawBatch([sample], snap);
  }

  /** Adds the samples of one input event to the stroke being drawn. */
  drawBatch(samples: readonly Sample[], snap = false): void {
    const a = this.active;
    if (!a || this.destroyed) return;
    if (isShape(a.tool)) {
      let end: { x: number; y: number } | undefined;
      for (let i = samples.length - 1; i >= 0 && !end; i--) {
        const s = samples[i];
        if (hasCoordinates(s)) end = s;
      }
      if (!end) return;
      const e = shapeEnd(a.tool, a.points[0], end, snap, this.snapStep);
      a.points[1] = { x: e.x, y: e.y };
    } else {
      if (!this.storeSamples(a, samples)) return;
      if (isFreehand(a.tool)) {
        this.layers.renderActiveStroke();
      } else if (a.tool === 'laser') {
        this.laserTimer.ensure();
      } else if (this.objectErase) {
        this.eraseObjects(this.objectErase, a);
      } else {
        this.layers.historyChanged();
      }
    }
    this.layers.previewChanged();
  }

  /** Commits the stroke being drawn: to the scene and history, to the fading trails (laser), or as an erase. */
  endDraw(): void {
    const a = this.active;
    this.drawing = false;
    if (!a || this.destroyed) return;
    this.active = null;
    if (a.tool === 'laser') {
      this.fading.add(a);
      this.bumpLaser();
      this.laserTimer.ensure();
      this.layers.repaint();
    } else if (a.tool === 'eraser') {
      this.commitEraser(a);
    } else {
      setCommitBounds(a);
      if (isFreehand(a.tool)) this.layers.clearActiveStroke();
      this.commitNew(a);
    }
  }

  /** Drops the stroke being drawn without recording anything; an object eraser puts back what it took. */
  cancelDraw(): void {
    this.drawing = false;
    const a = this.active;
    if (!a) return;
    this.active = null;
    if (isFreehand(a.tool)) this.layers.clearActiveStroke();
    if (a.tool === 'eraser') {
      const taken = this.objectErase?.removed ?? [];
      this.objectErase = null;
      for (let i = taken.length - 1; i >= 0; i--) this.scene.insertAt(taken[i].action, taken[i].index);
      this.layers.invalidate();
      if (taken.length > 0) this.bumpHistory();
    }
    this.layers.repaint();
  }

  /** Creates a text action on top of the scene; empty or unplaceable input creates nothing. */
  addTextAction(text: string, anchor: Sample, fontSize: unknown, color: string, outline: unknown): Action | null {
    if (this.destroyed || typeof text !== 'string' || !hasCoordinates(anchor)) return null;
    const a = buildTextAction({ text, anchor, fontSize, color, outline, lineWidth: this.widths.text }, (font, line) => this.layers.measureText(font, line));
    this.commitNew(a);
    return a;
  }

  /** Creates a stamp on top of the scene, at the given or the `text` step's font size and in the given or current colour. */
  addStampAction(label: string, centre: Sample, fontSize?: number, color?: string): Action | null {
    if (this.destroyed || !hasCoordinates(centre)) return null;
    const size = fontSize === undefined ? startFontSize(this.widths.text) : clampFontSize(fontSize);
    const a = buildStampAction(String(label), centre, size, color ?? this.color, this.widths.text);
    this.commitNew(a);
    return a;
  }

  // ---- queries ----

  /** Committed actions, bottom first. */
  get actions(): readonly Action[] {
    return this.scene.actions;
  }

  findActionAt(x: number, y: number, pad = 0): ActionAt | null {
    return this.scene.index.findActionAt(x, y, pad);
  }

  /** Topmost text at the point, looking past other actions above it (a double-click's own pen dots, say). */
  findTextAt(x: number, y: number): ActionAt | null {
    return this.scene.index.findActionAt(x, y, 0, (a) => a.tool === 'text');
  }

  findActionsInRect(rect: Box): Action[] {
    return findActionsInRect(this.scene.actions, rect);
  }

  findSelectedActionAt(x: number, y: number): Action | null {
    return findSelectedActionAt(this.scene, { x, y });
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

  // ---- selection and dragging ----

  selectedActions(): readonly Action[] {
    return this.scene.selected();
  }

  /** Selects the actions given; duplicates and actions outside the scene are dropped. */
  setSelection(list: readonly Action[]): void {
    this.selection.set(list);
  }

  toggleInSelection(a: Action): void {
    this.selection.toggle(a);
  }

  isActionSelected(a: Action): boolean {
    return this.scene.isSelected(a);
  }

  /** Cancels a drag and closes a marquee, then empties the selection. */
  clearSelection(): void {
    this.selection.clear();
  }

  /** A press with the `select` tool at the point, Shift held or not. */
  pressSelect(x: number, y: number, shift: boolean): void {
    if (!this.destroyed) this.selection.press(x, y, shift);
  }

  /** Deletes the selected actions undoably. */
  removeSelected(): void {
    if (!this.destroyed) this.selection.removeSelected();
  }

  /** The open marquee's start and current corner, or null. */
  get marqueeRect(): Box | null {
    const m = this.selection.marquee;
    return m ? { ...m.rect } : null;
  }

  get marqueeOpen(): boolean {
    return this.selection.marquee !== null;
  }

  openMarquee(x: number, y: number, additive: boolean): void {
    this.selection.openMarquee(x, y, additive);
  }

  extendMarquee(x: number, y: number): void {
    this.selection.extendMarquee(x, y);
  }

  /** Closes the marquee at the release point and selects what it framed. */
  finishMarquee(x: number, y: number): void {
    this.selection.finishMarquee(x, y);
  }

  /** Closes the marquee leaving the selection as it is. */
  closeMarquee(): void {
    this.selection.closeMarquee();
  }

  get isDragging(): boolean {
    return this.selection.drag !== null;
  }

  beginDrag(a: Action): void {
    this.beginDragMany([a]);
  }

  beginDragMany(list: readonly Action[]): void {
    if (!this.destroyed) this.selection.beginDrag(list);
  }

  updateDragOffset(dx: number, dy: number): void {
    this.selection.updateDragOffset(dx, dy);
  }

  /** Moves the dragged actions by the offset and raises them to the top. */
  endDrag(): void {
    this.selection.endDrag();
  }

  /** Ends a drag leaving everything where it was. */
  cancelDrag(): void {
    this.selection.cancelDrag();
  }

  // ---- history ----

  canUndo(): boolean {
    return this.history.canUndo;
  }

  canRedo(): boolean {
    return this.history.canRedo;
  }

  /** Something to clear: committed actions or a fading laser trail. */
  canClear(): boolean {
    return this.scene.length > 0 || !this.fading.isEmpty;
  }

  undo(): void {
    if (this.destroyed || !this.history.undo(this.historyTarget)) return;
    this.afterHistoryChange();
  }

  redo(): void {
    if (this.destroyed || !this.history.redo(this.historyTarget)) return;
    this.afterHistoryChange();
  }

  /** Drops laser trails and clears the scene undoably; an empty scene records nothing. */
  clearAll(): void {
    if (this.destroyed) return;
    const hadTrails = this.fading.clear();
    this.laserTimer.stop();
    if (hadTrails) this.bumpLaser();
    if (!this.history.clearAll(this.historyTarget)) {
      if (!hadTrails) return;
      this.dropGestures();
      this.layers.repaint();
      return;
    }
    this.dropGestures();
    this.afterHistoryChange();
  }

  /** Removes the action at a scene position, undoably. */
  removeAction(index: number): void {
    const a = this.scene.removeAt(index);
    if (!a) return;
    this.history.push({ type: 'remove', action: a, index });
    this.afterHistoryChange();
  }

  /** Non-undoable wipe of the scene, the history, laser trails, selection and every gesture. */
  hardReset(): void {
    if (this.destroyed) return;
    this.scene.takeAll();
    this.history.reset();
    this.fading.clear();
    this.laserTimer.stop();
    this.painter.dropAllPaths();
    this.dropGestures();
    this.layers.invalidate();
    this.historyVer++;
    this.laserVer++;
    this.changed();
    this.layers.repaint();
  }

  // ---- export and lifetime ----

  /** PNG of the history layer in device pixels, over an optional background colour, with the fading laser trails. */
  exportAsDataURL(background?: string): string | null {
    if (this.destroyed) return null;
    return this.layers.exportAsDataURL(background, this.env.now());
  }

  /** Stops the pending frame and the laser timer and releases every surface. */
  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    this.laserTimer.stop();
    this.fading.clear();
    this.selection.drop();
    this.layers.destroy();
    this.active = null;
    this.drawing = false;
    this.objectErase = null;
  }

  /** Renders whatever is dirty now instead of at the next frame. */
  flush(): void {
    if (!this.destroyed) this.layers.flush();
  }

  /** Marks both layers for repainting from the committed cache and the live overlay. */
  markLayersDirty(): void {
    this.layers.markLayersDirty();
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

  /** Appends the samples far enough from the last stored point, unsmoothed (laser ones with the time); says whether any was kept. */
  private storeSamples(a: Action, samples: readonly Sample[]): boolean {
    const minSq = this.minDistSq();
    const freehand = isFreehand(a.tool);
    const streamline = SMOOTHING_PRESETS[this.smoothingName].inputStreamline;
    const t = a.tool === 'laser' ? this.env.now() : undefined;
    let stored = false;
    for (const s of samples) {
      if (!hasCoordinates(s)) continue;
      const last = a.points[a.points.length - 1];
      if (!farEnough(last, s.x, s.y, minSq)) continue;
      if (freehand) {
        const pos = smoothedPosition(last, s, streamline);
        a.points.push({ x: pos.x, y: pos.y, pressure: normalisePressure(s.pressure) });
      } else if (t !== undefined) {
        a.points.push({ x: s.x, y: s.y, t });
      } else {
        a.points.push({ x: s.x, y: s.y });
      }
      stored = true;
    }
    return stored;
  }

  /** Puts a finished action on top of the scene with an `add` record. */
  private commitNew(a: Action): void {
    this.scene.append(a);
    this.history.push({ type: 'add', action: a });
    this.bumpHistory();
    this.layers.commit(a);
  }

  /** Stroke mode attaches the eraser to what it may cut; object mode records what the gesture removed. */
  private commitEraser(a: Action): void {
    const gesture = this.objectErase;
    this.objectErase = null;
    if (gesture) {
      this.eraseObjects(gesture, a);
      if (gesture.removed.length > 0) {
        this.history.push({ type: 'removeBatch', removed: [...gesture.removed] });
        this.bumpHistory();
      }
    } else {
      setCommitBounds(a);
      const targets = attachEraser(this.scene.actions, a);
      for (const t of targets) this.painter.dropPath(t.action);
      if (targets.length > 0) {
        this.history.push({ type: 'erase', targets });
        this.bumpHistory();
        this.layers.invalidateRegion(eraseRegion(a, targets));
      }
      // The live eraser leaves the history layer either way.
      this.layers.historyChanged();
    }
    this.layers.repaint();
  }

  /** Runs the object eraser over its new points; only where a removed action was is the cache redrawn. */
  private eraseObjects(gesture: ObjectEraseGesture, eraser: Action): void {
    const before = gesture.removed.length;
    if (!gesture.process(this.scene, eraser.points, eraser.lineWidth / 2)) return;
    for (const { action } of gesture.removed.slice(before)) {
      if (action.bbox) this.layers.invalidateRegion(inkBounds(action, action.bbox));
      else this.layers.invalidate();
    }
    this.bumpHistory();
  }

  /** Prunes faded laser points; says whether the fade goes on. */
  private laserTick(): boolean {
    if (this.destroyed) return false;
    const live = this.active?.tool === 'laser' ? this.active : null;
    if (this.fading.prune(this.env.now(), live)) this.bumpLaser();
    this.layers.previewChanged();
    return !this.fading.isEmpty || live !== null;
  }

  /** Forgets the stroke being drawn, a drag and a marquee (after a clear or reset). */
  private dropGestures(): void {
    this.active = null;
    this.drawing = false;
    this.objectErase = null;
    this.layers.clearActiveStroke();
    this.selection.drop();
  }

  private renderState(): RenderState {
    return {
      actions: this.scene.actions,
      active: this.active,
      liveEraser: this.active?.tool === 'eraser' && !this.objectErase,
      drag: this.selection.drag,
      fading: this.fading,
      selected: this.scene.selected(),
      marquee: this.selection.marquee?.rect ?? null,
      version: this.historyVer,
    };
  }

  private changed(): void {
    this.env.onChange?.();
  }

  private bumpHistory(): void {
    this.historyVer++;
    this.changed();
  }

  private bumpLaser(): void {
    this.laserVer++;
    this.changed();
  }

  private afterHistoryChange(): void {
    this.layers.invalidate();
    this.bumpHistory();
    this.layers.repaint();
  }
}
