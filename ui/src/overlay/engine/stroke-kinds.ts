// What each kind of stroke does from its first sample to its commit: pen and
// highlighter ink, two-point shapes, the laser with its fading trails, and the
// eraser in either mode. The stroke input picks one by the tool's stroke kind.
import { inkBounds, setCommitBounds } from './bounds';
import { attachEraser, eraseRegion, ObjectEraseGesture } from './eraser';
import type { History } from './history';
import { FadingTrails, LaserTimer } from './laser';
import type { LayerRenderer } from './render';
import { farEnough, normalisePressure } from './sampling';
import type { Scene } from './scene';
import { shapeEnd } from './shapes';
import { liftedPoints } from './freehand';
import { smoothedPosition, type SmoothingPreset } from './smoothing';
import type { EngineEnv } from './surfaces';
import type { Action, EraserAction, InkAction, LaserAction, Point, ShapeAction, StrokeAction, StrokeKind } from './types';

/** A pointer sample handed to the engine; coordinates may be missing on bad input. */
export interface Sample {
  x?: number;
  y?: number;
  pressure?: number;
}

export function hasCoordinates(s: Sample): s is Sample & { x: number; y: number } {
  return typeof s.x === 'number' && typeof s.y === 'number' && Number.isFinite(s.x) && Number.isFinite(s.y);
}

/** What strokes need from the engine. */
export interface StrokeHost {
  readonly scene: Scene;
  readonly history: History;
  readonly layers: LayerRenderer;
  readonly env: EngineEnv;
  objectMode(): boolean;
  preset(): SmoothingPreset;
  snapStep(): number;
  /** Squared distance a sample must keep from the last stored point. */
  minDistSq(): number;
  /** Puts a finished action on top of the scene with an `add` record. */
  commit(a: Action): void;
  bumpHistory(): void;
  bumpLaser(): void;
  /** Ends the stroke being drawn and starts a new one at the point (an eraser changing width). */
  restart(at: { x: number; y: number }): void;
}

/** One kind of stroke; `traced` strokes are shown live by the host and only recorded here. */
export interface StrokeBehaviour<A extends StrokeAction> {
  /** The action was just made with its first point. */
  begin(a: A, traced: boolean): void;
  /** The samples of one input event. */
  add(a: A, samples: readonly Sample[], snap: boolean, traced: boolean): void;
  /** Commits the stroke; `lifted` is where the pointer left the surface, if known. */
  end(a: A, lifted?: { x: number; y: number }): void;
  /** Drops the stroke without recording anything. */
  cancel(a: A): void;
  /** A new width while the stroke is drawn; `at` is the pointer, if known. */
  resize(a: A, width: number, at?: Sample): void;
  /** Forgets any state of a stroke in progress (after a clear or reset). */
  drop(): void;
}

/**
 * How long (ms) a held pointer stays put before a live stroke is shown as if
 * lifted there: a little over a frame, so that a device reporting at 60 Hz is
 * never taken for resting between its moves, and the ink is at the pen by the
 * second frame of a rest. The host's live ink rests after the same time.
 */
export const INK_REST_MS = 20;

/** Appends the samples far enough from the last stored point, each made by `point`; says whether any was kept. */
function storeSamples(
  a: StrokeAction,
  samples: readonly Sample[],
  minSq: number,
  point: (last: Point, s: Sample & { x: number; y: number }) => Point,
  seen?: (s: { x: number; y: number }) => void,
): boolean {
  let stored = false;
  for (const s of samples) {
    if (!hasCoordinates(s)) continue;
    seen?.(s);
    const last = a.points[a.points.length - 1];
    if (!farEnough(last, s.x, s.y, minSq)) continue;
    a.points.push(point(last, s));
    stored = true;
  }
  return stored;
}

/** Pen and highlighter: smoothed pressure samples rendered into the active-stroke buffer. */
export class InkStrokes implements StrokeBehaviour<InkAction> {
  /** Where the pointer last was, before smoothing and thinning. */
  private lastSample: { x: number; y: number } | null = null;
  /** The rest timer of a stroke drawn here (not traced by the host), while it runs. */
  private restTimer: number | null = null;
  /** The stroke drawn here is shown as if lifted at the pointer. */
  private resting = false;

  constructor(private readonly host: StrokeHost) {}

  begin(_a: InkAction, traced: boolean): void {
    this.lastSample = null;
    this.stopRest();
    if (traced) return;
    this.host.layers.startActiveStroke();
    this.armRest();
  }

  add(a: InkAction, samples: readonly Sample[], _snap: boolean, traced: boolean): void {
    const streamline = this.host.preset().inputStreamline;
    const track = (s: { x: number; y: number }) => (this.lastSample = { x: s.x, y: s.y });
    const smoothed = (last: Point, s: Sample & { x: number; y: number }) => ({
      ...smoothedPosition(last, s, streamline),
      pressure: normalisePressure(s.pressure),
    });
    const seen = this.lastSample;
    const stored = storeSamples(a, samples, this.host.minDistSq(), smoothed, track);
    if (traced || this.lastSample === seen) return;
    // The pointer moved: a resting stroke goes on from its stored points.
    this.armRest();
    if (!stored && !this.resting) return;
    this.resting = false;
    this.host.layers.renderActiveStroke();
    this.host.layers.previewChanged();
  }

  end(a: InkAction, lifted?: { x: number; y: number }): void {
    this.stopRest();
    a.points = liftedPoints(a.points, lifted ?? this.lastSample);
    this.lastSample = null;
    setCommitBounds(a);
    this.host.layers.clearActiveStroke();
    this.host.commit(a);
  }

  cancel(): void {
    this.stopRest();
    this.host.layers.clearActiveStroke();
  }

  resize(a: InkAction, width: number): void {
    a.lineWidth = width;
    this.host.layers.renderActiveStroke(this.resting ? this.lastSample : null);
    this.host.layers.previewChanged();
  }

  drop(): void {
    this.stopRest();
    this.lastSample = null;
  }

  private armRest(): void {
    const timers = this.host.env.timers;
    if (this.restTimer !== null) timers.clearTimeout(this.restTimer);
    this.restTimer = timers.setTimeout(() => {
      this.restTimer = null;
      this.rest();
    }, INK_REST_MS);
  }

  private stopRest(): void {
    if (this.restTimer !== null) this.host.env.timers.clearTimeout(this.restTimer);
    this.restTimer = null;
    this.resting = false;
  }

  /** The held pointer stays put: the ink reaches it, as it will when lifted there. */
  private rest(): void {
    if (this.resting || !this.lastSample) return;
    this.resting = true;
    this.host.layers.renderActiveStroke(this.lastSample);
    this.host.layers.previewChanged();
  }
}

/** Line, arrow, rectangle, ellipse: the second point follows the last sample, snapped on request. */
export class ShapeStrokes implements StrokeBehaviour<ShapeAction> {
  constructor(private readonly host: StrokeHost) {}

  begin(): void {}

  add(a: ShapeAction, samples: readonly Sample[], snap: boolean, traced: boolean): void {
    let end: { x: number; y: number } | undefined;
    for (let i = samples.length - 1; i >= 0 && !end; i--) {
      const s = samples[i];
      if (hasCoordinates(s)) end = s;
    }
    if (!end) return;
    const e = shapeEnd(a.tool, a.points[0], end, snap, this.host.snapStep());
    a.points[1] = { x: e.x, y: e.y };
    if (!traced) this.host.layers.previewChanged();
  }

  end(a: ShapeAction): void {
    setCommitBounds(a);
    this.host.commit(a);
  }

  cancel(): void {}

  /** Shapes keep the width they started with. */
  resize(): void {}

  drop(): void {}
}

/** The laser: timed samples; a finished stroke fades out on a timer and never enters the scene. */
export class LaserStrokes implements StrokeBehaviour<LaserAction> {
  /** Finished laser strokes still fading. */
  readonly fading = new FadingTrails();
  private readonly timer: LaserTimer;
  /** The laser stroke being drawn, which fades from its tail. */
  private live: LaserAction | null = null;
  /** The preview layer draws the trails (else they change nothing there). */
  drawn = true;

  constructor(private readonly host: StrokeHost) {
    this.timer = new LaserTimer(host.env.timers, () => this.tick());
  }

  begin(a: LaserAction): void {
    a.points[0].t = this.host.env.now();
    this.live = a;
    this.timer.ensure();
    this.host.env.onLaserChange?.(true);
  }

  add(a: LaserAction, samples: readonly Sample[]): void {
    const t = this.host.env.now();
    if (!storeSamples(a, samples, this.host.minDistSq(), (_last, s) => ({ x: s.x, y: s.y, t }))) return;
    this.timer.ensure();
    if (this.drawn) this.host.layers.previewChanged();
    this.host.env.onLaserChange?.(true);
  }

  end(a: LaserAction): void {
    this.live = null;
    this.fading.add(a);
    this.host.bumpLaser();
    this.timer.ensure();
    this.host.layers.repaint();
    this.host.env.onLaserChange?.(false);
  }

  cancel(): void {
    this.live = null;
    this.host.env.onLaserChange?.(false);
  }

  resize(a: LaserAction, width: number): void {
    a.lineWidth = width;
    this.host.layers.previewChanged();
    this.host.env.onLaserChange?.(true);
  }

  drop(): void {
    if (!this.live) return;
    this.live = null;
    this.host.env.onLaserChange?.(false);
  }

  /** Drops every fading trail and stops their timer; says whether there was any. */
  dropTrails(): boolean {
    this.timer.stop();
    const had = this.fading.clear();
    if (had) this.host.env.onLaserChange?.(false);
    return had;
  }

  /** Prunes faded laser points; says whether the fade goes on. */
  private tick(): boolean {
    const live = this.live;
    if (this.fading.prune(this.host.env.now(), live)) this.host.bumpLaser();
    if (this.drawn) this.host.layers.previewChanged();
    return !this.fading.isEmpty || live !== null;
  }
}

/** The eraser: stroke mode cuts the history layer live and attaches itself on commit; object mode removes what it passes over. */
export class EraserStrokes implements StrokeBehaviour<EraserAction> {
  /** The object-mode gesture in progress (none in stroke mode). */
  private objectErase: ObjectEraseGesture | null = null;

  constructor(private readonly host: StrokeHost) {}

  /** A stroke-mode eraser is being drawn: it cuts the history layer live. */
  get cutsLive(): boolean {
    return this.objectErase === null;
  }

  begin(): void {
    if (this.host.objectMode()) this.objectErase = new ObjectEraseGesture();
    else this.host.layers.historyChanged();
  }

  add(a: EraserAction, samples: readonly Sample[]): void {
    if (!storeSamples(a, samples, this.host.minDistSq(), (_last, s) => ({ x: s.x, y: s.y }))) return;
    if (this.objectErase) this.eraseObjects(this.objectErase, a);
    else this.host.layers.historyChanged();
    this.host.layers.previewChanged();
  }

  /** Stroke mode attaches the eraser to what it may cut; object mode records what the gesture removed. */
  end(a: EraserAction): void {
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

  /** An object eraser puts back what it took. */
  cancel(): void {
    const { scene, layers } = this.host;
    const taken = this.objectErase?.removed ?? [];
    this.objectErase = null;
    for (let i = taken.length - 1; i >= 0; i--) scene.insertAt(taken[i].action, taken[i].index);
    layers.invalidate();
    if (taken.length > 0) this.host.bumpHistory();
  }

  /** The stroke so far is committed and a new one starts at `at` (or at its last point). */
  resize(a: EraserAction, _width: number, at?: Sample): void {
    const from = at && hasCoordinates(at) ? at : a.points[a.points.length - 1];
    this.host.restart({ x: from.x, y: from.y });
  }

  drop(): void {
    this.objectErase = null;
  }

  /** Runs the object eraser over its new points; the cache is redrawn only where removed actions were. */
  private eraseObjects(gesture: ObjectEraseGesture, eraser: EraserAction): void {
    const before = gesture.removed.length;
    if (!gesture.process(this.host.scene, eraser.points, eraser.lineWidth / 2)) return;
    for (const { action } of gesture.removed.slice(before)) {
      if (action.bbox) this.host.layers.invalidateRegion(inkBounds(action, action.bbox));
      else this.host.layers.invalidate();
    }
    this.host.bumpHistory();
  }
}

/** The behaviour of every stroke kind. */
export interface StrokeKinds {
  ink: InkStrokes;
  shape: ShapeStrokes;
  laser: LaserStrokes;
  eraser: EraserStrokes;
}

export function strokeKinds(host: StrokeHost): StrokeKinds {
  return { ink: new InkStrokes(host), shape: new ShapeStrokes(host), laser: new LaserStrokes(host), eraser: new EraserStrokes(host) };
}

/** The behaviour for a stroke of the given kind. */
export function behaviourOf(kinds: StrokeKinds, kind: StrokeKind): StrokeBehaviour<StrokeAction> {
  return kinds[kind] as StrokeBehaviour<StrokeAction>;
}
