// Pointer input of the overlay: routes presses, moves and releases to the
// current gesture state (gestures/), starts gestures and owns the transitions
// between them, and ends them from outside (finish); also the wheel and
// where the pointer is for the cursor and the toolbar.
import { emit, invoke } from '../shared/host';
import { journal } from '../shared/journal';
import type { Engine, Sample } from './engine/engine';
import { normalisePressure } from './engine/sampling';
import { toolTraits, wheelStep } from './engine/tools';
import type { Action, PointerKind, ToolId } from './engine/types';
import { Dragging } from './gestures/dragging';
import { Drawing } from './gestures/drawing';
import type { Gesture, GestureContext, GestureEnd, PointerHost } from './gestures/gesture';
import { Idle } from './gestures/idle';
import { Marquee } from './gestures/marquee';
import { Pressing } from './gestures/pressing';
import { RightErase } from './gestures/rightErase';
import { Shape, temporaryShapeTool } from './gestures/shape';
import { TextEditing } from './gestures/textEditing';
import { Hover } from './hover';
import { PressBuffer, type BufferedMove, type PointerEnd } from './pressBuffer';
import { ToolbarPresence } from './toolbarPresence';

/** How long a press that reaches the view before the host's drawing announcement waits for it. */
const MODE_ANNOUNCEMENT_WAIT_MS = 1000;

const IS_MAC = /Mac/.test(navigator.platform);

/** Ctrl, or Command on macOS. */
function primaryModifier(e: MouseEvent): boolean {
  return IS_MAC ? e.metaKey : e.ctrlKey;
}

function pointerKind(type: string): PointerKind {
  return type === 'pen' || type === 'touch' ? type : 'mouse';
}

function sampleOf(e: PointerEvent): Sample {
  return { x: e.clientX, y: e.clientY, pressure: e.pressure };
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

  /** The gesture a started primary press runs: what the engine began, or a press holding the pointer. */
  private afterPrimaryPress(toolBefore: ToolId | null): Gesture {
    const { engine } = this.host;
    if (engine.isDragging) return new Dragging(this);
    if (engine.marqueeOpen) return new Marquee(this);
    if (engine.isDrawing) return toolTraits(engine.currentTool).stroke === 'shape' ? new Shape(this, toolBefore) : new Drawing(this);
    // A temporary shape tool whose stroke could not start goes back at once.
    if (toolBefore !== null) engine.currentTool = toolBefore;
    return this.capturedId !== null ? new Pressing(this) : this.gesture;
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
    const p = e.button === 2 ? this.pressSecondary(e) : this.press(e);
    this.pressing = p;
    void p.finally(() => {
      if (this.pressing === p) this.pressing = null;
    });
  };

  /** Whether the press must stop: superseded by a later press or a forced end, or the mode no longer takes input. */
  private stale(seq: number): boolean {
    return seq !== this.pressSeq || !this.host.drawingMode() || this.host.penetration();
  }

  /**
   * Runs a press that may have to wait: the moves and the release of its
   * pointer that arrive meanwhile are kept and replayed, in order, once it has
   * started. A press that can no longer be valid when it may go on (a later
   * press, a forced end, the mode changed) leaves nothing and replays nothing.
   */
  private async buffered(e: PointerEvent, run: () => Promise<boolean>): Promise<void> {
    const buffer = new PressBuffer(e.pointerId, e.button);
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

  private press(e: PointerEvent): Promise<void> {
    if (e.button !== 0) return Promise.resolve();
    // The window takes input only once the host has shown it for drawing, but
    // that announcement can come after the first press: the press waits for it.
    if (this.host.hidden()) return this.buffered(e, async () => (await this.drawingAnnounced()) && this.startPress(e));
    if (!this.host.drawingMode() || this.host.penetration()) return Promise.resolve();
    return this.buffered(e, () => this.startPress(e));
  }

  /** Waits for the host's next mode announcement (or gives up); whether it was drawing. */
  private async drawingAnnounced(): Promise<boolean> {
    this.listenWindow(true);
    await this.host.nextModeChange(MODE_ANNOUNCEMENT_WAIT_MS);
    if (this.host.hidden()) this.listenWindow(false);
    return this.host.drawingMode() && !this.host.penetration();
  }

  /** The primary press once the layout is ready and the toolbar raised; says whether it went on (false when stale). */
  private async startPress(e: PointerEvent): Promise<boolean> {
    const { engine, layout } = this.host;
    const seq = ++this.pressSeq;
    const point = { x: e.clientX, y: e.clientY };
    const pressure = normalisePressure(e.pressure);
    const type = pointerKind(e.pointerType);
    const mods = { primary: primaryModifier(e), shift: e.shiftKey, alt: e.altKey };
    // The host traces a drag from the moment it sees the press, if it was armed by then.
    const traceable = type === 'mouse' && this.host.liveInkArmed();
    this.pressPos = point;
    // Moves kept while the press waits are newer, and update it as they arrive.
    this.track(point);

    if (!layout.ready) {
      await layout.settle();
      if (this.stale(seq)) return false;
    }
    // Every press on the overlay closes an open popup: while it is shown the
    // key map leaves Delete, Escape and the history keys to it.
    this.host.closePopup();
    const g = this.gesture;
    if (g instanceof TextEditing) {
      g.press();
      return true;
    }
    const tool = engine.currentTool;
    const traits = toolTraits(tool);
    const dragged = this.hoverDragTarget(tool, mods.primary);
    if (traits.press === 'select' || traits.press === 'stroke' || dragged) this.capture(e.pointerId);
    try {
      await invoke('raise_toolbar');
    } catch (err) {
      console.error('Failed to raise toolbar above overlay:', err);
    }
    if (this.stale(seq)) return false;
    let toolBefore: ToolId | null = null;
    if (traits.press === 'select') {
      engine.pressSelect(point.x, point.y, mods.shift);
    } else if (dragged) {
      engine.beginDrag(dragged);
    } else if (traits.press === 'stamp') {
      this.host.placeStamp(point.x, point.y);
    } else if (traits.press === 'stroke') {
      const temp = temporaryShapeTool(mods);
      if (temp) {
        toolBefore = tool;
        engine.currentTool = temp;
      }
      this.capture(e.pointerId);
      if (type === 'pen') this.subscribeRaw();
      const traced = traceable && !temp && toolTraits(engine.currentTool).hostTraced;
      engine.startDraw({ ...point, pressure }, type, traced);
    }
    this.gesture = this.afterPrimaryPress(toolBefore);
    this.host.refreshCursor();
    return true;
  }

  /**
   * The action a drawing tool drags instead of drawing (drag mode `hover`, or
   * `modifier` with the modifier held): the hovered action, if any and still
   * in the scene (an undo or erase since the lookup may have removed it).
   */
  private hoverDragTarget(tool: ToolId, modifier: boolean): Action | null {
    const mode = this.host.dragMode();
    if (!toolTraits(tool).hoverDrags || mode === 'off' || (mode === 'modifier' && !modifier)) return null;
    const a = this.hover.action;
    return a && this.host.engine.actions.includes(a) ? a : null;
  }

  /** A right-button press erases with the current eraser mode from any tool. */
  private pressSecondary(e: PointerEvent): Promise<void> {
    const usable = () => this.gesture.kind !== 'rightErase' && this.host.drawingMode() && !this.host.penetration() && !this.host.textBoxOpen();
    if (!usable()) return Promise.resolve();
    return this.buffered(e, async () => {
      const { engine, layout } = this.host;
      const seq = ++this.pressSeq;
      const point = { x: e.clientX, y: e.clientY };
      this.track(point);
      if (!layout.ready) {
        await layout.settle();
        if (seq !== this.pressSeq || !usable()) return false;
      }
      this.host.closePopup();
      engine.cancelDrag();
      engine.closeMarquee();
      const toolBefore = engine.currentTool;
      this.gesture = new RightErase(this, e.pointerId, toolBefore);
      this.pressPos = point;
      engine.selectTool('eraser', true);
      this.capture(e.pointerId);
      engine.startDraw({ ...point, pressure: normalisePressure(e.pressure) }, pointerKind(e.pointerType));
      journal.record('pointer', 'rmb erase start', { toolBefore });
      this.host.refreshCursor();
      return true;
    });
  }

  private readonly onMove = (e: PointerEvent) => {
    this.track({ x: e.clientX, y: e.clientY }, { x: e.screenX, y: e.screenY });
    const held = primaryModifier(e);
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

  private capture(id: number): void {
    try {
      this.host.preview.setPointerCapture(id);
      this.capturedId = id;
    } catch {
      // The pointer is already gone; its release has been handled.
    }
  }

  private subscribeRaw(): void {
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
