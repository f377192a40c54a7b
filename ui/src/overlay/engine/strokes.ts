// The stroke being drawn, from its first sample to its commit: pen and
// highlighter ink, shapes, the eraser in either mode, and the laser with its
// fading trails and their timer.
import { inkBounds, setCommitBounds } from './bounds';
import { attachEraser, ERASER_COLOR, eraseRegion, ObjectEraseGesture } from './eraser';
import type { History } from './history';
import { FadingTrails, LaserTimer } from './laser';
import type { LayerRenderer } from './render';
import { farEnough, normalisePressure } from './sampling';
import type { Scene } from './scene';
import { shapeEnd } from './shapes';
import { smoothedPosition, type SmoothingPreset } from './smoothing';
import type { EngineEnv } from './surfaces';
import type { Action, ActionTool, Point, PointerKind, ToolId } from './types';
import { toolLineWidth } from './widths';

/** Opacity of highlighter ink. */
const HIGHLIGHTER_OPACITY = 0.35;

/** A pointer sample handed to the engine; coordinates may be missing on bad input. */
export interface Sample {
  x?: number;
  y?: number;
  pressure?: number;
}

export function hasCoordinates(s: Sample): s is Sample & { x: number; y: number } {
  return typeof s.x === 'number' && typeof s.y === 'number' && Number.isFinite(s.x) && Number.isFinite(s.y);
}

export function isFreehand(tool: ActionTool): boolean {
  return tool === 'pen' || tool === 'highlighter';
}

function isShape(tool: ActionTool): boolean {
  return tool === 'line' || tool === 'arrow' || tool === 'rect' || tool === 'ellipse';
}

/** Tools whose actions are drawn by pointer strokes. */
function drawsStrokes(tool: ToolId): tool is ActionTool {
  return tool !== 'select' && tool !== 'text' && tool !== 'stamp';
}

/** What strokes need from the engine. */
export interface StrokeHost {
  readonly scene: Scene;
  readonly history: History;
  readonly layers: LayerRenderer;
  readonly env: EngineEnv;
  tool(): ToolId;
  color(): string;
  /** The width step of the tool's category. */
  widthStep(tool: ToolId): number;
  objectMode(): boolean;
  preset(): SmoothingPreset;
  snapStep(): number;
  /** Squared distance a sample must keep from the last stored point. */
  minDistSq(): number;
  /** A drag is in progress: no stroke starts meanwhile. */
  dragging(): boolean;
  /** Puts a finished action on top of the scene with an `add` record. */
  commit(a: Action): void;
  bumpHistory(): void;
  bumpLaser(): void;
}

/** A stroke end closer than this (squared, logical pixels) to the lifted pointer is left as it is. */
const PIN_END_MIN_DIST_SQ = 0.25;

export class StrokeInput {
  /** Finished laser strokes still fading. */
  readonly fading = new FadingTrails();
  private current: Action | null = null;
  private drawing = false;
  /** The freehand stroke being drawn is shown live elsewhere: it is recorded, not rendered, until it is committed. */
  private tracedStroke = false;
  /** Where the pointer last was during a freehand stroke, before smoothing and thinning. */
  private lastSample: { x: number; y: number } | null = null;
  /** The object-mode eraser gesture in progress (none in stroke mode). */
  private objectErase: ObjectEraseGesture | null = null;
  private readonly timer: LaserTimer;

  constructor(private readonly host: StrokeHost) {
    this.timer = new LaserTimer(host.env.timers, () => this.tick());
  }

  /** The stroke being drawn. */
  get active(): Action | null {
    return this.current;
  }

  get isDrawing(): boolean {
    return this.drawing;
  }

  get traced(): boolean {
    return this.drawing && this.tracedStroke;
  }

  /** The stroke being drawn is a stroke-mode eraser, which cuts the history layer live. */
  get liveEraser(): boolean {
    return this.current?.tool === 'eraser' && !this.objectErase;
  }

  start(point: Sample, pointerType?: PointerKind, traced = false): void {
    const { history, layers, env } = this.host;
    const tool = this.host.tool();
    if (this.drawing || this.host.dragging() || !hasCoordinates(point) || !drawsStrokes(tool)) return;
    if (history.clearRedo()) this.host.bumpHistory();
    const first: Point = { x: point.x, y: point.y, pressure: normalisePressure(point.pressure) };
    if (tool === 'laser') first.t = env.now();
    this.current = {
      tool,
      color: tool === 'eraser' ? ERASER_COLOR : this.host.color(),
      lineWidth: toolLineWidth(tool, this.host.widthStep(tool)),
      opacity: tool === 'highlighter' ? HIGHLIGHTER_OPACITY : 1,
      points: [first],
      pointerType: pointerType ?? 'mouse',
    };
    this.drawing = true;
    this.lastSample = null;
    this.tracedStroke = traced && isFreehand(tool);
    if (this.tracedStroke) return;
    if (isFreehand(tool)) {
      layers.startActiveStroke();
    } else if (tool === 'eraser') {
      if (this.host.objectMode()) this.objectErase = new ObjectEraseGesture();
      else layers.historyChanged();
    } else if (tool === 'laser') {
      this.timer.ensure();
    }
    layers.previewChanged();
  }

  /** The samples of one input event: shapes take the last, the others those far enough from the last stored point. */
  add(samples: readonly Sample[], snap: boolean): void {
    const a = this.current;
    if (!a) return;
    const { layers } = this.host;
    if (isShape(a.tool)) {
      let end: { x: number; y: number } | undefined;
      for (let i = samples.length - 1; i >= 0 && !end; i--) {
        const s = samples[i];
        if (hasCoordinates(s)) end = s;
      }
      if (!end) return;
      const e = shapeEnd(a.tool, a.points[0], end, snap, this.host.snapStep());
      a.points[1] = { x: e.x, y: e.y };
    } else {
      if (!this.store(a, samples) || this.tracedStroke) return;
      if (isFreehand(a.tool)) layers.renderActiveStroke();
      else if (a.tool === 'laser') this.timer.ensure();
      else if (this.objectErase) this.eraseObjects(this.objectErase, a);
      else layers.historyChanged();
    }
    layers.previewChanged();
  }

  /** Commits the stroke: to the scene and history, to the fading trails (laser), or as an erase. */
  /** `lifted`: where the pointer left the surface, if known; a freehand stroke ends there. */
  end(lifted?: { x: number; y: number }): void {
    if (lifted && hasCoordinates(lifted)) this.lastSample = { x: lifted.x, y: lifted.y };
    const a = this.current;
    this.drawing = false;
    if (!a) return;
    this.current = null;
    if (a.tool === 'laser') {
      this.fading.add(a);
      this.host.bumpLaser();
      this.timer.ensure();
      this.host.layers.repaint();
    } else if (a.tool === 'eraser') {
      this.commitEraser(a);
    } else {
      if (isFreehand(a.tool)) this.pinEnd(a);
      setCommitBounds(a);
      if (isFreehand(a.tool)) this.host.layers.clearActiveStroke();
      this.host.commit(a);
    }
  }

  /** Drops the stroke without recording anything; an object eraser puts back what it took. */
  cancel(): void {
    this.drawing = false;
    const a = this.current;
    if (!a) return;
    this.current = null;
    const { scene, layers } = this.host;
    if (isFreehand(a.tool)) layers.clearActiveStroke();
    if (a.tool === 'eraser') {
      const taken = this.objectErase?.removed ?? [];
      this.objectErase = null;
      for (let i = taken.length - 1; i >= 0; i--) scene.insertAt(taken[i].action, taken[i].index);
      layers.invalidate();
      if (taken.length > 0) this.host.bumpHistory();
    }
    layers.repaint();
  }

  /**
   * A new width for the stroke being drawn: pen, highlighter and laser
   * strokes take it whole; an eraser stroke is committed and a new one starts
   * at `at` (or at its last point); shapes keep theirs.
   */
  setWidth(width: number, at?: Sample): void {
    const a = this.current;
    if (!a || a.lineWidth === width) return;
    if (isFreehand(a.tool) || a.tool === 'laser') {
      a.lineWidth = width;
      if (isFreehand(a.tool)) this.host.layers.renderActiveStroke();
      this.host.layers.previewChanged();
    } else if (a.tool === 'eraser') {
      const from = at && hasCoordinates(at) ? at : a.points[a.points.length - 1];
      const type = a.pointerType;
      this.end();
      this.start({ x: from.x, y: from.y }, type);
    }
  }

  /** Drops every fading trail and stops their timer; says whether there was any. */
  dropTrails(): boolean {
    this.timer.stop();
    return this.fading.clear();
  }

  /** Forgets the stroke being drawn (after a clear or reset). */
  drop(): void {
    this.current = null;
    this.drawing = false;
    this.objectErase = null;
    this.host.layers.clearActiveStroke();
  }

  /**
   * Smoothing keeps the stored points a few pixels behind a moving pointer
   * and thinning drops the last short step: the ink ends where the pointer
   * was lifted, not short of it.
   */
  private pinEnd(a: Action): void {
    const s = this.lastSample;
    this.lastSample = null;
    const last = a.points[a.points.length - 1];
    if (!s || (s.x - last.x) ** 2 + (s.y - last.y) ** 2 < PIN_END_MIN_DIST_SQ) return;
    a.points.push({ x: s.x, y: s.y, pressure: last.pressure });
  }

  /** Appends the samples far enough from the last stored point: ink smoothed, laser ones with the time; says whether any was kept. */
  private store(a: Action, samples: readonly Sample[]): boolean {
    const minSq = this.host.minDistSq();
    const freehand = isFreehand(a.tool);
    const streamline = this.host.preset().inputStreamline;
    const t = a.tool === 'laser' ? this.host.env.now() : undefined;
    let stored = false;
    for (const s of samples) {
      if (!hasCoordinates(s)) continue;
      if (freehand) this.lastSample = { x: s.x, y: s.y };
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

  /** Stroke mode attaches the eraser to what it may cut; object mode records what the gesture removed. */
  private commitEraser(a: Action): void {
    const { scene, history, layers } = this.host;
    const gesture = this.objectErase;
    this.objectErase = null;
    if (gesture) {
      this.eraseObjects(gesture, a);
      if (gesture.removed.length > 0) {
        history.push({ type: 'removeBatch', removed: [...gesture.removed] });
        this.host.bumpHistory();
      }
    } else {
      setCommitBounds(a);
      // The targets keep their cached paths: erasers are composited over them, the paths stay as they are.
      const targets = attachEraser(scene.actions, a);
      if (targets.length > 0) {
        history.push({ type: 'erase', targets });
        this.host.bumpHistory();
        layers.invalidateRegion(eraseRegion(a, targets));
      }
      // The live eraser leaves the history layer either way.
      layers.historyChanged();
    }
    layers.repaint();
  }

  /** Runs the object eraser over its new points; the cache is redrawn only where removed actions were. */
  private eraseObjects(gesture: ObjectEraseGesture, eraser: Action): void {
    const before = gesture.removed.length;
    if (!gesture.process(this.host.scene, eraser.points, eraser.lineWidth / 2)) return;
    for (const { action } of gesture.removed.slice(before)) {
      if (action.bbox) this.host.layers.invalidateRegion(inkBounds(action, action.bbox));
      else this.host.layers.invalidate();
    }
    this.host.bumpHistory();
  }

  /** Prunes faded laser points; says whether the fade goes on. */
  private tick(): boolean {
    const live = this.current?.tool === 'laser' ? this.current : null;
    if (this.fading.prune(this.host.env.now(), live)) this.host.bumpLaser();
    this.host.layers.previewChanged();
    return !this.fading.isEmpty || live !== null;
  }
}
