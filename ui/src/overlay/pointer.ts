// Pointer input of the overlay: translates DOM pointer events into presses,
// moves and releases for the current gesture state (gestures/), which starts
// what a press begins; holds the state and its transitions, keeps a waiting
// press's input in order, and ends gestures from outside (finish). Also the
// wheel, and where the pointer is for the cursor and the toolbar.
import { emit } from '../shared/host';
import type { Engine, Sample } from './engine/engine';
import { normalisePressure } from './engine/sampling';
import { wheelStep } from './engine/tools';
import type { Action, PointerKind } from './engine/types';
import type { Gesture, GestureContext, GestureEnd, PointerHost, Press, PressRun } from './gestures/gesture';
import { Idle, idleTakesPress, startPress } from './gestures/idle';
import { TextEditing } from './gestures/textEditing';
import { Hover } from './hover';
import { primaryModifierHeld } from './keys';
import { PressBuffer, type BufferedMove, type PointerEnd } from './pressBuffer';
import { ToolbarPresence } from './toolbarPresence';

/** How long a press that reaches the view before the host's drawing announcement waits for it. */
const MODE_ANNOUNCEMENT_WAIT_MS = 1000;

function pointerKind(type: string): PointerKind {
  return type === 'pen' || type === 'touch' ? type : 'mouse';
}

function sampleOf(e: PointerEvent): Sample {
  return { x: e.clientX, y: e.clientY, pressure: e.pressure };
}

/** A press as the gesture states take it. */
function pressOf(e: PointerEvent): Press {
  return {
    pointerId: e.pointerId,
    button: e.button,
    x: e.clientX,
    y: e.clientY,
    pressure: normalisePressure(e.pressure),
    pointerType: pointerKind(e.pointerType),
    mods: { primary: primaryModifierHeld(e), shift: e.shiftKey, alt: e.altKey },
  };
}

/** A move as the stroke takes it: the event's coalesced samples (or the event itself) and the Alt state. */
function moveOf(e: PointerEvent): BufferedMove {
  const coalesced = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : [];
  return { x: e.clientX, y: e.clientY, samples: coalesced.length > 0 ? coalesced.map(sampleOf) : [sampleOf(e)], alt: e.altKey, buttons: e.buttons };
}

export class PointerInput implements GestureContext {
  lastClient = { x: 0, y: 0 };
  lastScreen = { x: 0, y: 0 };
  /** Moves on with every pointer position the view's own events report. */
  positionSeq = 0;
  /** Some pointer position has been seen or seeded (the last one may be old). */
  positionKnown = false;
  modifierHeld = false;
  readonly hover: Hover;
  readonly toolbar: ToolbarPresence;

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
  private screenFrame: number | null = null;
  private windowListening = false;

  constructor(readonly host: PointerHost) {
    this.gesture = new Idle(this);
    this.hover = new Hover({ ...host, changed: () => host.refreshCursor() });
    this.toolbar = new ToolbarPresence(() => host.refreshCursor());
  }

  get engine(): Engine {
    return this.host.engine;
  }

  attach(): void {
    this.listen(true);
  }

  detach(): void {
    this.listen(false);
    this.listenWindow(false);
    this.endRaw();
    this.hover.cancel();
    if (this.screenFrame !== null) cancelAnimationFrame(this.screenFrame);
    this.screenFrame = null;
  }

  /** Adds (or removes) the listeners on the preview layer and on the overlay beside it. */
  private listen(on: boolean): void {
    const p = this.host.preview;
    const parent = p.parentElement;
    type Listener<K extends keyof HTMLElementEventMap> = (e: HTMLElementEventMap[K]) => void;
    const toggle = <K extends keyof HTMLElementEventMap>(el: HTMLElement | null, type: K, fn: Listener<K>, opts?: AddEventListenerOptions) => {
      if (on) el?.addEventListener(type, fn, opts);
      else el?.removeEventListener(type, fn);
    };
    toggle(p, 'pointerdown', this.onDown);
    toggle(parent, 'pointerdown', this.onDownBeside);
    toggle(parent, 'pointermove', this.onMoveBeside);
    toggle(p, 'pointermove', this.onMove);
    toggle(p, 'pointerleave', this.onLeave);
    toggle(p, 'dblclick', this.onDoubleClick);
    toggle(p, 'wheel', this.onWheel, { passive: false });
  }

  /** Window-wide moves and releases are followed only while the overlay is visible. */
  listenWindow(on: boolean): void {
    if (on === this.windowListening) return;
    this.windowListening = on;
    for (const [type, fn] of [
      ['pointermove', this.onWindowMove],
      ['pointerup', this.onRelease],
      ['pointercancel', this.onRelease],
    ] as const) {
      if (on) window.addEventListener(type, fn);
      else window.removeEventListener(type, fn);
    }
  }

  /** A stroke, a drag, a marquee, or a press holding the pointer capture. */
  gestureInProgress(): boolean {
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
    this.hover.cancel();
    this.pressSeq++;
    this.releaseCapture();
    this.gesture.finish(how);
    this.toIdle();
    this.endRaw();
    this.hover.reset();
    this.modifierHeld = false;
    this.pressPos = null;
    this.host.refreshCursor();
    this.host.gestureEnded();
  }

  /** The text box opened or closed: text editing starts or ends when no other gesture runs. */
  textBoxChanged(): void {
    const kind = this.gesture.kind;
    if (kind === 'idle' || kind === 'textEditing') this.toIdle();
  }

  /** Seeds the pointer position, e.g. from the host when drawing mode is entered. */
  seed(client: { x: number; y: number }, screen: { x: number; y: number }): void {
    this.lastClient = client;
    this.lastScreen = screen;
    this.positionKnown = true;
  }

  /** Records where an event of the view put the pointer. */
  private track(client: { x: number; y: number }, screen?: { x: number; y: number }): void {
    this.lastClient = client;
    if (screen) this.lastScreen = screen;
    this.positionSeq++;
    this.positionKnown = true;
  }

  /** "toolbar-pointer-up": a press that began on the overlay ended over the toolbar. */
  onToolbarPointerUp(): void {
    if (this.gestureInProgress()) this.finish('end');
  }

  // ---- what the gesture states use ----

  feed(m: BufferedMove): void {
    if (m.samples.length === 1) this.host.engine.draw(m.samples[0], m.alt);
    else this.host.engine.drawBatch(m.samples, m.alt);
  }

  scheduleHover(x: number, y: number): void {
    this.hover.schedule(x, y);
  }

  hoveredAction(): Action | null {
    const a = this.hover.action;
    return a && this.host.engine.actions.includes(a) ? a : null;
  }

  become(g: Gesture): void {
    this.gesture = g;
  }

  releaseCapture(): void {
    const id = this.capturedId;
    this.capturedId = null;
    if (id === null) return;
    try {
      this.host.preview.releasePointerCapture(id);
    } catch {
      // Released by the platform already.
    }
  }

  afterRelease(): void {
    this.endRaw();
    this.pressPos = null;
    this.host.refreshCursor();
    this.host.gestureEnded();
  }

  // ---- transitions ----

  /** Back to no gesture, or to text editing while the text box is open. */
  private toIdle(): void {
    this.gesture = this.host.textBoxOpen() ? new TextEditing(this) : new Idle(this);
  }

  // ---- events ----

  /**
   * A press (or move) on the overlay beside the preview layer: until the
   * layout has settled to a newly shown window's size the layer can be
   * smaller than the window, and the first stroke after the drawing hotkey
   * must still count.
   */
  private readonly onDownBeside = (e: PointerEvent) => {
    if (e.target === e.currentTarget) this.onDown(e);
  };

  private readonly onMoveBeside = (e: PointerEvent) => {
    if (e.target === e.currentTarget) this.onMove(e);
  };

  private readonly onDown = (e: PointerEvent) => {
    const p = this.press(pressOf(e));
    this.pressing = p;
    void p.finally(() => {
      if (this.pressing === p) this.pressing = null;
    });
  };

  /** Whether a press of `button` can start now: the mode takes input and the current state takes the press. */
  private takesPress(button: number): boolean {
    if (!this.host.drawingMode() || this.host.penetration()) return false;
    const g = this.gesture;
    return g.takesPress ? g.takesPress(button) : idleTakesPress(this, button);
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

  private press(p: Press): Promise<void> {
    // The window takes input only once the host has shown it for drawing, but
    // that announcement can come after the first press: a primary press waits for it.
    if (p.button === 0 && this.host.hidden()) return this.buffered(p, async () => (await this.drawingAnnounced()) && this.startPress(p));
    if (!this.takesPress(p.button)) return Promise.resolve();
    return this.buffered(p, () => this.startPress(p));
  }

  /** Waits for the host's next mode announcement (or gives up); whether it was drawing. */
  private async drawingAnnounced(): Promise<boolean> {
    this.listenWindow(true);
    await this.host.nextModeChange(MODE_ANNOUNCEMENT_WAIT_MS);
    if (this.host.hidden()) this.listenWindow(false);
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
    // The host traces a drag from the moment it sees the press, if it was armed by then.
    const run: PressRun = {
      stale: () => seq !== this.pressSeq || !this.takesPress(p.button),
      traceable: p.pointerType === 'mouse' && this.host.liveInkArmed(),
    };
    // A primary press is remembered from the start; a right-button erase sets it once it starts.
    if (p.button === 0) this.pressPos = point;
    // Moves kept while the press waits are newer, and update it as they arrive.
    this.track(point);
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

  private readonly onMove = (e: PointerEvent) => {
    this.track({ x: e.clientX, y: e.clientY }, { x: e.screenX, y: e.screenY });
    const held = primaryModifierHeld(e);
    if (held !== this.modifierHeld) {
      this.modifierHeld = held;
      this.host.refreshCursor();
    }
    if (!this.toolbar.overPanel) this.host.moveSprite(e.clientX, e.clientY);
    const move = moveOf(e);
    if (this.waiting?.takeMove(e.pointerId, move)) return;
    this.moveGesture(move, false);
  };

  private moveGesture(m: BufferedMove, replayed: boolean): void {
    if (this.gesture.move(m, replayed)) this.toIdle();
  }

  private readonly onRaw = (e: Event) => {
    const pe = e as PointerEvent;
    if (pe.pointerId === this.capturedId) this.gesture.raw?.(moveOf(pe));
  };

  private readonly onWindowMove = (e: PointerEvent) => {
    this.track({ x: e.clientX, y: e.clientY }, { x: e.screenX, y: e.screenY });
    if (this.host.penetration()) return;
    if (this.host.drawingMode()) this.toolbar.leftPanel();
    this.sendScreenPosition();
    if (this.host.drawingMode() && !this.toolbar.overPanel && !this.toolbar.dragging) this.host.moveSprite(e.clientX, e.clientY);
  };

  /** Tells the toolbar where the pointer is on screen, at most once a frame. */
  private sendScreenPosition(): void {
    if (this.screenFrame !== null) return;
    this.screenFrame = requestAnimationFrame(() => {
      this.screenFrame = null;
      emit('overlay-pointer-screen', { ...this.lastScreen });
    });
  }

  private readonly onLeave = (e: PointerEvent) => {
    // A waiting press takes the pointer's capture once it starts: leaving now does not end it.
    if (this.waiting?.pointerId === e.pointerId) return;
    const engine = this.host.engine;
    if (!engine.isDrawing && !engine.isDragging && !engine.marqueeOpen) this.onRelease(e);
  };

  private readonly onRelease = (e: PointerEvent) => {
    if (this.waiting?.takeEnd(e)) return;
    // Any other release waits until a press still waiting for the layout or the host is finished.
    const pending = this.pressing;
    const run = () => this.release(e);
    if (pending) void pending.then(run, run);
    else run();
  };

  private release(e: PointerEnd): void {
    if (this.gesture.release(e)) this.toIdle();
  }

  private readonly onDoubleClick = (e: MouseEvent) => {
    if (e.button !== 0 || !this.host.drawingMode() || this.host.penetration()) return;
    this.host.doubleClick(e.clientX, e.clientY);
  };

  private readonly onWheel = (e: WheelEvent) => {
    if (!this.host.drawingMode() || !e.ctrlKey) return;
    e.preventDefault();
    const engine = this.host.engine;
    const step = wheelStep(engine.lineWidth, e.deltaY);
    engine.setLineWidth(step, this.lastClient);
    this.host.widthChanged(step);
    this.host.moveSprite(this.lastClient.x, this.lastClient.y);
  };

  capture(id: number): void {
    try {
      this.host.preview.setPointerCapture(id);
      this.capturedId = id;
    } catch {
      // The pointer is already gone; its release has been handled.
    }
  }

  subscribeRaw(): void {
    if (this.rawSubscribed || !('onpointerrawupdate' in window)) return;
    window.addEventListener('pointerrawupdate', this.onRaw);
    this.rawSubscribed = true;
  }

  private endRaw(): void {
    if (!this.rawSubscribed) return;
    window.removeEventListener('pointerrawupdate', this.onRaw);
    this.rawSubscribed = false;
  }
}
