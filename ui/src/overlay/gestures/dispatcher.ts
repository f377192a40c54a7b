// Runs the gesture states: holds the current one and hands it presses,
// moves and releases; keeps a waiting press's own input and replays it in
// order once the press has started; and ends gestures from outside (finish).
import type { Engine } from '../engine/engine';
import type { Action } from '../engine/types';
import type { Hover } from '../hover';
import { PressBuffer, type BufferedMove, type PointerEnd } from '../pressBuffer';
import type { Gesture, GestureContext, GestureEnd, PointerHost, Press, PressRun } from './gesture';
import { Idle, idleTakesPress, startPress } from './idle';
import { TextEditing } from './textEditing';

/** How long a press that reaches the view before the host's drawing announcement waits for it. */
const MODE_ANNOUNCEMENT_WAIT_MS = 1000;

/** What the dispatcher needs of the DOM side of pointer input. */
export interface PointerPort {
  readonly hover: Hover;
  /** The primary modifier is held. */
  modifierHeld: boolean;
  /** Records where a press put the pointer. */
  track(client: { x: number; y: number }): void;
  /** Follows window-wide moves and releases (while the overlay is visible). */
  listenWindow(on: boolean): void;
  /** Holds the pointer on the preview layer; throws when the pointer is gone. */
  setCapture(pointerId: number): void;
  /** Lets the pointer go; throws when the platform released it already. */
  releasePointer(pointerId: number): void;
  /** Listens to raw updates of the captured pointer; false where the platform has none. */
  startRaw(): boolean;
  stopRaw(): void;
}

export class GestureDispatcher implements GestureContext {
  pressPos: { x: number; y: number } | null = null;
  capturedId: number | null = null;
  rawSubscribed = false;

  /** The current gesture state. */
  private gesture: Gesture;
  private pressSeq = 0;
  /** A press still waiting for the layout or the host; releases of other pointers wait for it. */
  private pressing: Promise<void> | null = null;
  /** The moves and the release of the waiting press's pointer, replayed once the press starts. */
  private waiting: PressBuffer | null = null;

  constructor(
    readonly host: PointerHost,
    private readonly port: PointerPort,
  ) {
    this.gesture = new Idle(this);
  }

  get engine(): Engine {
    return this.host.engine;
  }

  /** A stroke, a drag, a marquee, or a press holding the pointer capture. */
  inProgress(): boolean {
    const e = this.host.engine;
    return e.isDrawing || e.isDragging || e.marqueeOpen || this.capturedId !== null;
  }

  /**
   * Ends the current gesture at once, the one way every caller (toolbar,
   * host events, mode changes, keys) ends or cancels one: a press still
   * waiting is dropped, the gesture finishes by its own rules, and the
   * pointer, raw updates, hover and the press are let go.
   */
  finish(how: GestureEnd): void {
    const { hover } = this.port;
    hover.cancel();
    this.pressSeq++;
    this.releaseCapture();
    this.gesture.finish(how);
    this.toIdle();
    this.endRaw();
    hover.reset();
    this.port.modifierHeld = false;
    this.pressPos = null;
    this.host.refreshCursor();
    this.host.gestureEnded();
  }

  /** The text box opened or closed: text editing starts or ends when no other gesture runs. */
  textBoxChanged(): void {
    const kind = this.gesture.kind;
    if (kind === 'idle' || kind === 'textEditing') this.toIdle();
  }

  /** Drops raw updates, as the view's input goes. */
  detach(): void {
    this.endRaw();
  }

  // ---- input ----

  /** A press of a pointer on the overlay. */
  down(p: Press): void {
    const run = this.press(p);
    this.pressing = run;
    void run.finally(() => {
      if (this.pressing === run) this.pressing = null;
    });
  }

  /** A move on the overlay; the waiting press keeps its own pointer's moves. */
  move(pointerId: number, m: BufferedMove): void {
    if (this.waiting?.takeMove(pointerId, m)) return;
    this.moveGesture(m, false);
  }

  /** A raw update: it feeds the gesture only from the captured pointer. */
  raw(pointerId: number, m: BufferedMove): void {
    if (pointerId === this.capturedId) this.gesture.raw?.(m);
  }

  /** The pointer left the preview layer: a release, unless the pointer capture keeps a gesture alive. */
  leave(e: PointerEnd): void {
    // A waiting press takes the pointer's capture once it starts: leaving now does not end it.
    if (this.waiting?.pointerId === e.pointerId) return;
    const engine = this.host.engine;
    if (!engine.isDrawing && !engine.isDragging && !engine.marqueeOpen) this.up(e);
  }

  /** A release or cancel of a pointer. */
  up(e: PointerEnd): void {
    if (this.waiting?.takeEnd(e)) return;
    // Any other release waits until a press still waiting for the layout or the host is finished.
    const pending = this.pressing;
    const run = () => this.release(e);
    if (pending) void pending.then(run, run);
    else run();
  }

  /** "toolbar-pointer-up": a press that began on the overlay ended over the toolbar. */
  onToolbarPointerUp(): void {
    if (this.inProgress()) this.finish('end');
  }

  // ---- what the gesture states use ----

  feed(m: BufferedMove): void {
    if (m.samples.length === 1) this.host.engine.draw(m.samples[0], m.alt);
    else this.host.engine.drawBatch(m.samples, m.alt);
  }

  scheduleHover(x: number, y: number): void {
    this.port.hover.schedule(x, y);
  }

  hoveredAction(): Action | null {
    const a = this.port.hover.action;
    return a && this.host.engine.actions.includes(a) ? a : null;
  }

  become(g: Gesture): void {
    this.gesture = g;
  }

  capture(pointerId: number): void {
    try {
      this.port.setCapture(pointerId);
      this.capturedId = pointerId;
    } catch {
      // The pointer is already gone; its release has been handled.
    }
  }

  releaseCapture(): void {
    const id = this.capturedId;
    this.capturedId = null;
    if (id === null) return;
    try {
      this.port.releasePointer(id);
    } catch {
      // Released by the platform already.
    }
  }

  subscribeRaw(): void {
    if (!this.rawSubscribed) this.rawSubscribed = this.port.startRaw();
  }

  afterRelease(): void {
    this.endRaw();
    this.pressPos = null;
    this.host.refreshCursor();
    this.host.gestureEnded();
  }

  // ---- presses ----

  /** Whether a press of `button` can start now: the mode takes input and the current state takes the press. */
  private takesPress(button: number): boolean {
    if (!this.host.drawingMode() || this.host.penetration()) return false;
    const g = this.gesture;
    return g.takesPress ? g.takesPress(button) : idleTakesPress(this, button);
  }

  private press(p: Press): Promise<void> {
    // The window takes input only once the host has shown it for drawing, but
    // that announcement can come after the first press: a primary press waits for it.
    if (p.button === 0 && this.host.hidden()) return this.buffered(p, async () => (await this.drawingAnnounced()) && this.startPress(p));
    if (!this.takesPress(p.button)) return Promise.resolve();
    return this.buffered(p, () => this.startPress(p));
  }

  /**
   * Runs a press that may have to wait: the moves and the release of its
   * pointer that arrive meanwhile are kept and replayed, in order, once it has
   * started. A press that can no longer be valid when it may go on (a later
   * press, a forced end, the mode changed) leaves nothing and replays nothing.
   */
  private async buffered(p: Press, run: () => Promise<boolean>): Promise<void> {
    const buffer = new PressBuffer(p.pointerId, p.button);
    this.waiting = buffer;
    this.host.pressed();
    let started = false;
    try {
      started = await run();
    } finally {
      if (this.waiting === buffer) this.waiting = null;
    }
    if (started) this.replay(buffer);
    else this.host.gestureEnded();
  }

  /** Hands kept input to the gesture the press started, as if it arrived now. */
  private replay(buffer: PressBuffer): void {
    for (const item of buffer.input) {
      if (item.kind === 'move') this.moveGesture(item.move, true);
      else this.release(item.end);
    }
  }

  /** Waits for the host's next mode announcement (or gives up); whether it was drawing. */
  private async drawingAnnounced(): Promise<boolean> {
    this.port.listenWindow(true);
    await this.host.nextModeChange(MODE_ANNOUNCEMENT_WAIT_MS);
    if (this.host.hidden()) this.port.listenWindow(false);
    return this.host.drawingMode() && !this.host.penetration();
  }

  /**
   * A press once the layout is ready, handed to the gesture state then
   * current, which starts what it begins; says whether it went on (false
   * when stale).
   */
  private async startPress(p: Press): Promise<boolean> {
    const seq = ++this.pressSeq;
    const point = { x: p.x, y: p.y };
    const run: PressRun = {
      stale: () => seq !== this.pressSeq || !this.takesPress(p.button),
      // The host traces a drag from the moment it sees the press, if it was armed by then.
      traceable: p.pointerType === 'mouse' && this.host.liveInkArmed(),
    };
    // A primary press is remembered from the start; a right-button erase sets it once it starts.
    if (p.button === 0) this.pressPos = point;
    // Moves kept while the press waits are newer, and update it as they arrive.
    this.port.track(point);
    if (!this.host.layout.ready) {
      await this.host.layout.settle();
      if (run.stale()) return false;
    }
    // Every press on the overlay closes an open popup: while it is shown the
    // key map leaves Delete, Escape and the history keys to it.
    this.host.closePopup();
    const g = this.gesture;
    return g.press ? g.press(p, run) : startPress(this, p, run);
  }

  // ---- transitions ----

  private moveGesture(m: BufferedMove, replayed: boolean): void {
    if (this.gesture.move(m, replayed)) this.toIdle();
  }

  private release(e: PointerEnd): void {
    if (this.gesture.release(e)) this.toIdle();
  }

  /** Back to no gesture, or to text editing while the text box is open. */
  private toIdle(): void {
    this.gesture = this.host.textBoxOpen() ? new TextEditing(this) : new Idle(this);
  }

  private endRaw(): void {
    if (!this.rawSubscribed) return;
    this.port.stopRaw();
    this.rawSubscribed = false;
  }
}
