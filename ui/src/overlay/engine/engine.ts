// The drawing engine: the scene of committed actions, the stroke being drawn,
// the two on-screen layers with their off-screen buffers, history, selection
// and dragging, laser trails and tool state.
import {
  DEFAULT_SNAP_STEP,
  readAngleSnapStep,
  readLineWidths,
  readWidthStep,
  type EraserMode,
  type StrokeSmoothing,
} from '../../shared/config';
import type { LiveShape } from '../../shared/protocol';
import { ActionPainter } from './draw';
import { History, type HistoryTarget } from './history';
import type { LaserTrails } from './laser-pictures';
import type { LayerSize } from './layer';
import { LayerRenderer, type RenderState } from './render';
import { minDistSq } from './sampling';
import { Scene } from './scene';
import { findActionsInRect, findSelectedActionAt } from './selection';
import { SelectionState } from './selection-state';
import { SMOOTHING_PRESETS } from './smoothing';
import type { ActionAt } from './spatial';
import { hasCoordinates, StrokeInput, type Sample } from './strokes';
import type { EngineEnv, LayerSurface } from './surfaces';
import { buildStampAction, buildTextAction } from './text';
import { clampFontSize, startFontSize } from './text-style';
import type { Action, Box, LineWidths, Point, PointerKind, ShapeAction, StampAction, TextAction, ToolId, Viewport } from './types';
import { strokeKind, toolLineWidth, toolTraits, widthCategory } from './tools';
import { liveShapePrimitives } from './live-shapes';

export type { Sample } from './strokes';

/** Colour selected when the engine starts. */
const INITIAL_COLOR = '#FF0000';

export interface SamplingStats {
  minDistSq: number;
  smoothing: StrokeSmoothing;
  viewport: Viewport;
}

export class Engine {
  private readonly scene = new Scene();
  private readonly history = new History();
  private readonly painter: ActionPainter;
  private readonly layers: LayerRenderer;
  private readonly historyTarget: HistoryTarget;
  private readonly strokes: StrokeInput;
  private readonly selection: SelectionState;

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
    historySurface: LayerSurface,
    previewSurface: LayerSurface,
    private readonly env: EngineEnv,
  ) {
    const preset = () => SMOOTHING_PRESETS[this.smoothingName];
    this.painter = new ActionPainter(env.createPath, env.createSurface, preset);
    this.layers = new LayerRenderer(historySurface, previewSurface, env, this.painter, () => this.renderState(), preset);
    this.strokes = new StrokeInput({
      scene: this.scene,
      history: this.history,
      layers: this.layers,
      env,
      tool: () => this.tool,
      color: () => this.color,
      widthStep: (tool) => this.widths[widthCategory(tool)],
      objectMode: () => this.eraser === 'object',
      preset,
      snapStep: () => this.snapStep,
      minDistSq: () => this.minDistSq(),
      dragging: () => this.selection.drag !== null,
      commit: (a) => this.commitNew(a),
      bumpHistory: () => this.bumpHistory(),
      bumpLaser: () => this.bumpLaser(),
    });
    this.selection = new SelectionState({
      scene: this.scene,
      history: this.history,
      layers: this.layers,
      dropPath: (a) => this.painter.dropPath(a),
      isDrawing: () => this.strokes.isDrawing,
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
    const leavingSelect = toolTraits(this.tool).press === 'select';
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
    if (!this.destroyed) this.strokes.setWidth(toolLineWidth(this.tool, s), at);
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
    return this.strokes.isDrawing;
  }

  get historyVersion(): number {
    return this.historyVer;
  }

  get laserVersion(): number {
    return this.laserVer;
  }

  /** The laser trails: those fading, oldest first, and the laser stroke being drawn. */
  get laserTrails(): LaserTrails {
    const a = this.strokes.active;
    return { fading: this.strokes.fading.trails, active: a?.tool === 'laser' ? a : null };
  }

  /** Whether the preview layer draws the laser trails; off while something else shows them. */
  get drawsLaser(): boolean {
    return this.strokes.laserDrawn;
  }

  set drawsLaser(on: boolean) {
    if (on === this.strokes.laserDrawn) return;
    this.strokes.laserDrawn = on;
    if (!this.destroyed) this.layers.previewChanged();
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

  /**
   * Starts a stroke at the point with the current tool (pen, highlighter,
   * shapes, laser or eraser). A `traced` pen or highlighter stroke is shown
   * live by the host's live ink: it is only recorded until it is committed.
   */
  startDraw(point: Sample, pointerType?: PointerKind, traced = false): void {
    if (!this.destroyed) this.strokes.start(point, pointerType, traced);
  }

  /** The stroke being drawn is shown live by the host, not by this engine. */
  get isTracedStroke(): boolean {
    return this.strokes.traced;
  }

  /** The shape being drawn as the host's primitives; null without one, or for one the host cannot paint. */
  liveShapePicture(): LiveShape[] | null {
    const a = this.strokes.active;
    return a && strokeKind(a.tool) === 'shape' ? liveShapePrimitives(a as ShapeAction) : null;
  }

  /** The host paints the stroke being drawn from now until it is committed: the preview layer leaves it out. */
  showStrokeOnHost(): void {
    if (!this.destroyed) this.strokes.showOnHost();
  }

  draw(sample: Sample, snap = false): void {
    this.drawBatch([sample], snap);
  }

  /** Adds the samples of one input event to the stroke being drawn. */
  drawBatch(samples: readonly Sample[], snap = false): void {
    if (!this.destroyed) this.strokes.add(samples, snap);
  }

  /** Commits the stroke being drawn: to the scene and history, to the fading trails (laser), or as an erase. */
  endDraw(lifted?: { x: number; y: number }): void {
    if (!this.destroyed) this.strokes.end(lifted);
  }

  /** Drops the stroke being drawn without recording anything; an object eraser puts back what it took. */
  cancelDraw(): void {
    if (!this.destroyed) this.strokes.cancel();
  }

  /** Creates a text action on top of the scene; without a string or a usable anchor it creates nothing. */
  addTextAction(text: string, anchor: Sample, fontSize: unknown, color: string, outline: unknown): TextAction | null {
    if (this.destroyed || typeof text !== 'string' || !hasCoordinates(anchor)) return null;
    const a = buildTextAction({ text, anchor, fontSize, color, outline, lineWidth: this.widths.text }, (font, line) =>
      this.layers.measureText(font, line),
    );
    this.commitNew(a);
    return a;
  }

  /** Creates a stamp on top of the scene, at the given or the `text` step's font size and in the given or current colour. */
  addStampAction(label: string, centre: Sample, fontSize?: number, color?: string): StampAction | null {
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
  findTextAt(x: number, y: number): ActionAt<TextAction> | null {
    return this.scene.index.findActionAt(x, y, 0, (a): a is TextAction => a.tool === 'text');
  }

  findActionsInRect(rect: Box): Action[] {
    return findActionsInRect(this.scene.actions, rect);
  }

  findSelectedActionAt(x: number, y: number): Action | null {
    return findSelectedActionAt(this.scene, { x, y });
  }

  getActiveStrokeLineWidth(): number | null {
    return this.strokes.active?.lineWidth ?? null;
  }

  getActiveStrokePointerType(): PointerKind | null {
    return this.strokes.active?.pointerType ?? null;
  }

  getActiveStrokeFirstPoint(): Point | null {
    const p = this.strokes.active?.points[0];
    return p ? { ...p } : null;
  }

  getActiveStrokePointCount(): number {
    return this.strokes.active?.points.length ?? 0;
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
    return this.scene.length > 0 || !this.strokes.fading.isEmpty;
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
    const hadTrails = this.strokes.dropTrails();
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
    this.strokes.dropTrails();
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
    this.strokes.dropTrails();
    this.strokes.drop();
    this.selection.drop();
    this.layers.destroy();
  }

  /**
   * For a hidden overlay: releases the off-screen surfaces of strokes, drags and
   * outlines, which are made again when next needed. A gesture still under way keeps them.
   */
  releaseGestureSurfaces(): void {
    if (this.destroyed || this.strokes.active || this.selection.drag) return;
    this.layers.releaseGestureSurfaces();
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

  /** Puts a finished action on top of the scene with an `add` record. */
  private commitNew(a: Action): void {
    this.scene.append(a);
    this.history.push({ type: 'add', action: a });
    this.bumpHistory();
    this.layers.commit(a);
  }

  /** Forgets the stroke being drawn, a drag and a marquee (after a clear or reset). */
  private dropGestures(): void {
    this.strokes.drop();
    this.selection.drop();
  }

  private renderState(): RenderState {
    return {
      actions: this.scene.actions,
      active: this.strokes.active,
      liveEraser: this.strokes.liveEraser,
      activeOnHost: this.strokes.onHost,
      drag: this.selection.drag,
      fading: this.strokes.fading,
      drawsLaser: this.strokes.laserDrawn,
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
