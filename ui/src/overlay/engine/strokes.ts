// The stroke being drawn, from its first sample to its commit: the action is
// made here for the current tool, and each step is handed to the behaviour of
// its stroke kind (ink, shape, laser, eraser).
import { ERASER_COLOR } from './eraser';
import { normalisePressure } from './sampling';
import {
  behaviourOf,
  hasCoordinates,
  strokeKinds,
  type Sample,
  type StrokeBehaviour,
  type StrokeHost,
  type StrokeKinds,
} from './stroke-kinds';
import { toolLineWidth, toolTraits } from './tools';
import type { FadingTrails } from './laser';
import type { PointerKind, StrokeAction, ToolId } from './types';

export { hasCoordinates, type Sample } from './stroke-kinds';

/** What strokes need from the engine besides what each kind needs. */
export interface StrokeInputHost extends Omit<StrokeHost, 'restart'> {
  tool(): ToolId;
  color(): string;
  /** The width step of the tool's category. */
  widthStep(tool: ToolId): number;
  /** A drag is in progress: no stroke starts meanwhile. */
  dragging(): boolean;
}

/** The stroke being drawn, and the behaviour of its kind. */
interface Stroke {
  action: StrokeAction;
  kind: StrokeBehaviour<StrokeAction>;
  /** Shown live by the host: recorded, not rendered, until it is committed. */
  traced: boolean;
  /** Painted live by the host from the primitives the view sent: not rendered on the preview layer. */
  onHost: boolean;
}

export class StrokeInput {
  private readonly kinds: StrokeKinds;
  private current: Stroke | null = null;

  constructor(private readonly host: StrokeInputHost) {
    this.kinds = strokeKinds({ ...host, restart: (at) => this.restart(at) });
  }

  /** Finished laser strokes still fading. */
  get fading(): FadingTrails {
    return this.kinds.laser.fading;
  }

  /** Whether the preview layer draws the laser trails. */
  get laserDrawn(): boolean {
    return this.kinds.laser.drawn;
  }

  set laserDrawn(on: boolean) {
    this.kinds.laser.drawn = on;
  }

  /** The stroke being drawn. */
  get active(): StrokeAction | null {
    return this.current?.action ?? null;
  }

  get isDrawing(): boolean {
    return this.current !== null;
  }

  get traced(): boolean {
    return this.current?.traced ?? false;
  }

  get onHost(): boolean {
    return this.current?.onHost ?? false;
  }

  /** The host paints the stroke being drawn from now until it is committed. */
  showOnHost(): void {
    if (!this.current || this.current.onHost) return;
    this.current.onHost = true;
    this.host.layers.previewChanged();
  }

  /** The stroke being drawn is a stroke-mode eraser, which cuts the history layer live. */
  get liveEraser(): boolean {
    return this.current?.action.tool === 'eraser' && this.kinds.eraser.cutsLive;
  }

  start(point: Sample, pointerType?: PointerKind, traced = false): void {
    const tool = this.host.tool();
    const traits = toolTraits(tool);
    const kind = traits.stroke;
    if (this.current || this.host.dragging() || !hasCoordinates(point) || kind === null) return;
    if (this.host.history.clearRedo()) this.host.bumpHistory();
    const action = {
      tool,
      color: kind === 'eraser' ? ERASER_COLOR : this.host.color(),
      lineWidth: toolLineWidth(tool, this.host.widthStep(tool)),
      opacity: traits.opacity,
      points: [{ x: point.x, y: point.y, pressure: normalisePressure(point.pressure) }],
      pointerType: pointerType ?? 'mouse',
    } as StrokeAction;
    const behaviour = behaviourOf(this.kinds, kind);
    this.current = { action, kind: behaviour, traced: traced && kind === 'ink', onHost: false };
    behaviour.begin(action, this.current.traced);
    if (!this.current.traced) this.host.layers.previewChanged();
  }

  /** The samples of one input event: shapes take the last, the others those far enough from the last stored point. */
  add(samples: readonly Sample[], snap: boolean): void {
    const s = this.current;
    // A stroke the host paints is only recorded: no frame of the preview layer would show it.
    if (s) s.kind.add(s.action, samples, snap, s.traced || s.onHost);
  }

  /** Commits the stroke; `lifted`: where the pointer left the surface, if known (a freehand stroke ends there). */
  end(lifted?: { x: number; y: number }): void {
    const s = this.current;
    if (!s) return;
    this.current = null;
    s.kind.end(s.action, lifted && hasCoordinates(lifted) ? { x: lifted.x, y: lifted.y } : undefined);
  }

  /** Drops the stroke without recording anything; an object eraser puts back what it took. */
  cancel(): void {
    const s = this.current;
    if (!s) return;
    this.current = null;
    s.kind.cancel(s.action);
    this.host.layers.repaint();
  }

  /** A new width for the stroke being drawn; what it does depends on the stroke's kind. */
  setWidth(width: number, at?: Sample): void {
    const s = this.current;
    if (!s || s.action.lineWidth === width) return;
    s.kind.resize(s.action, width, at);
  }

  /** Drops every fading trail and stops their timer; says whether there was any. */
  dropTrails(): boolean {
    return this.kinds.laser.dropTrails();
  }

  /** Forgets the stroke being drawn (after a clear or reset). */
  drop(): void {
    this.current = null;
    for (const k of Object.values(this.kinds)) k.drop();
    this.host.layers.clearActiveStroke();
  }

  /** Commits the stroke being drawn and starts a new one of the same pointer at the point. */
  private restart(at: { x: number; y: number }): void {
    const type = this.current?.action.pointerType;
    this.end();
    this.start(at, type);
  }
}
