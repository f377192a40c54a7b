// Pointer input of the overlay: presses, samples, releases and the wheel turned
// into engine calls, right-button erasing, plus the toolbar's signals about
// where the pointer is.
import type { DragMode } from '../shared/config';
import { emit, invoke } from '../shared/host';
import { journal } from '../shared/journal';
import type { Engine, Sample } from './engine/engine';
import { effectiveRatio } from './engine/layer';
import { normalisePressure } from './engine/sampling';
import type { Action, PointerKind, ToolId } from './engine/types';
import { wheelStep } from './engine/widths';
import { windowViewport, type OverlayLayout } from './layout';
import { PressBuffer, type BufferedMove, type PointerEnd } from './pressBuffer';

/** How long a press that reaches the view before the host's drawing announcement waits for it. */
const MODE_ANNOUNCEMENT_WAIT_MS = 1000;

/** Ratio difference below which the effective ratio counts as not capped. */
const DPR_CAPPED_EPSILON = 0.000001;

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
  return { x: e.clientX, y: e.clientY, samples: coalesced.length > 0 ? coalesced.map(sampleOf) : [sampleOf(e)], alt: e.altKey };
}

/** The shape tool chosen by the modifiers held at a press, if any. */
function temporaryShapeTool(mods: { primary: boolean; shift: boolean; alt: boolean }): ToolId | null {
  if (mods.primary && mods.shift) return 'arrow';
  if (mods.primary) return 'rect';
  if (mods.shift) return 'ellipse';
  if (mods.alt) return 'line';
  return null;
}

/** What pointer input needs from the rest of the view. */
export interface PointerHost {
  engine: Engine;
  layout: OverlayLayout;
  preview: HTMLCanvasElement;
  history: HTMLCanvasElement;
  drawingMode(): boolean;
  penetration(): boolean;
  /** The host has not announced drawing or click-through (the overlay is hidden, as far as the view knows). */
  hidden(): boolean;
  /** Resolves at the host's next mode announcement, or after the timeout. */
  nextModeChange(timeoutMs: number): Promise<void>;
  dragMode(): DragMode;
  textBoxOpen(): boolean;
  /** Commits the open text box (a press elsewhere). */
  commitTextBox(): void;
  /** A double-click with the primary button. */
  doubleClick(x: number, y: number): void;
  placeStamp(x: number, y: number): void;
  /** Recomputes the cursor after hover, modifier, gesture or toolbar flags changed. */
  refreshCursor(): void;
  moveSprite(x: number, y: number): void;
  widthChanged(step: number): void;
  /** A press's gesture is over (released, cancelled or ended by force). */
  gestureEnded(): void;
  /** The host traces left-button mouse drags without modifiers in the pen's look (wet ink). */
  liveInkArmed(): boolean;
}

/** A right-button erase: the pointer doing it and the tool to return to. */
interface RightErase {
  pointerId: number;
  toolBefore: ToolId;
}

export class PointerInput {
  lastClient = { x: 0, y: 0 };
  lastScreen = { x: 0, y: 0 };
  /** Moves on with every pointer position the view's own events report. */
  positionSeq = 0;
  /** Some pointer position has been seen or seeded (the last one may be old). */
  positionKnown = false;
  /** Set while the pointer is over the toolbar panel (toolbar signal). */
  overPanel = false;
  /** Set while the toolbar window is being dragged (toolbar signal). */
  toolbarDragging = false;
  hovered = false;
  /** The select tool hovers a selected action. */
  hoversSelected = false;
  modifierHeld = false;

  private pressPos: { x: number; y: number } | null = null;
  private pressSeq = 0;
  /** A press still waiting for the layout or the host; releases of other pointers wait for it. */
  private pressing: Promise<void> | null = null;
  /** The moves and the release of the waiting press's pointer, replayed once the press starts. */
  private waiting: PressBuffer | null = null;
  private capturedId: number | null = null;
  private rawSubscribed = false;
  private toolBefore: ToolId | null = null;
  private rightErase: RightErase | null = null;
  private hoverFrame: number | null = null;
  private screenFrame: number | null = null;
  private windowListening = false;

  constructor(private readonly host: PointerHost) {}

  attach(): void {
    const p = this.host.preview;
    p.addEventListener('pointerdown', this.onDown);
    p.parentElement?.addEventListener('pointerdown', this.onDownBeside);
    p.parentElement?.addEventListener('pointermove', this.onMoveBeside);
    p.addEventListener('pointermove', this.onMove);
    p.addEventListener('pointerleave', this.onLeave);
    p.addEventListener('dblclick', this.onDoubleClick);
    p.addEventListener('wheel', this.onWheel, { passive: false });
  }

  detach(): void {
    const p = this.host.preview;
    p.removeEventListener('pointerdown', this.onDown);
    p.parentElement?.removeEventListener('pointerdown', this.onDownBeside);
    p.parentElement?.removeEventListener('pointermove', this.onMoveBeside);
    p.removeEventListener('pointermove', this.onMove);
    p.removeEventListener('pointerleave', this.onLeave);
    p.removeEventListener('dblclick', this.onDoubleClick);
    p.removeEventListener('wheel', this.onWheel);
    this.listenWindow(false);
    this.endRaw();
    if (this.hoverFrame !== null) cancelAnimationFrame(this.hoverFrame);
    if (this.screenFrame !== null) cancelAnimationFrame(this.screenFrame);
    this.hoverFrame = null;
    this.screenFrame = null;
  }

  /** Window-wide moves and releases are followed only while the overlay is visible. */
  listenWindow(on: boolean): void {
    if (on === this.windowListening) return;
    this.windowListening = on;
    if (on) {
      window.addEventListener('pointermove', this.onWindowMove);
      window.addEventListener('pointerup', this.onRelease);
      window.addEventListener('pointercancel', this.onRelease);
    } else {
      window.removeEventListener('pointermove', this.onWindowMove);
      window.removeEventListener('pointerup', this.onRelease);
      window.removeEventListener('pointercancel', this.onRelease);
    }
  }

  /** A stroke, a drag, a marquee, or a press holding the pointer capture. */
  gestureInProgress(): boolean {
    const e = this.host.engine;
    return e.isDrawing || e.isDragging || e.marqueeOpen || this.capturedId !== null;
  }

  /** Ends every gesture, committing a stroke and restoring a temporarily replaced tool. */
  forceEnd(): void {
    this.endGestures(true);
  }

  /** Like forceEnd, but a temporarily replaced tool stays selected. */
  cancelGestures(): void {
    this.endGestures(false);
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

  clearToolbarFlags(): void {
    this.overPanel = false;
    this.toolbarDragging = false;
  }

  onToolbarPanelHover(over: unknown): void {
    if (over !== true && this.toolbarDragging) return;
    this.overPanel = over === true;
    this.host.refreshCursor();
  }

  onToolbarDragging(dragging: unknown): void {
    this.toolbarDragging = dragging === true;
    if (this.toolbarDragging) this.overPanel = true;
    this.host.refreshCursor();
  }

  onToolbarPointerUp(): void {
    if (this.gestureInProgress()) this.forceEnd();
  }

  onToolbarWindowClosed(): void {
    this.clearToolbarFlags();
    this.host.refreshCursor();
  }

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
    let started = false;
    try {
      started = await run();
    } finally {
      if (this.waiting === buffer) this.waiting = null;
    }
    if (started) this.replay(buffer);
  }

  /** Hands kept input to the gesture the press started, as if it arrived now. */
  private replay(buffer: PressBuffer): void {
    for (const item of buffer.input) {
      if (item.kind === 'move') this.applyMove(item.move, true);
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
    if (this.host.textBoxOpen()) {
      this.host.commitTextBox();
      return true;
    }
    const tool = engine.currentTool;
    const dragged = this.hoverDragTarget(tool, point, mods.primary);
    if (tool === 'select' || dragged || (tool !== 'text' && tool !== 'stamp')) this.capture(e.pointerId);
    try {
      await invoke('raise_toolbar');
    } catch (err) {
      console.error('Failed to raise toolbar above overlay:', err);
    }
    if (this.stale(seq)) return false;
    if (tool === 'select') {
      engine.pressSelect(point.x, point.y, mods.shift);
    } else if (dragged) {
      engine.beginDrag(dragged);
    } else if (tool === 'stamp') {
      this.host.placeStamp(point.x, point.y);
    } else if (tool !== 'text') {
      const temp = temporaryShapeTool(mods);
      if (temp) {
        this.toolBefore = tool;
        engine.currentTool = temp;
      }
      this.capture(e.pointerId);
      if (type === 'pen') this.subscribeRaw();
      const traced = traceable && !temp && engine.currentTool === 'pen';
      engine.startDraw({ ...point, pressure }, type, traced);
    }
    this.host.refreshCursor();
    return true;
  }

  /** The action a drawing tool drags instead of drawing (drag mode `hover`, or `modifier` with the modifier held), if any. */
  private hoverDragTarget(tool: ToolId, p: { x: number; y: number }, modifier: boolean): Action | null {
    const mode = this.host.dragMode();
    if (tool === 'eraser' || tool === 'select' || mode === 'off' || (mode === 'modifier' && !modifier)) return null;
    return this.host.engine.findActionAt(p.x, p.y)?.action ?? null;
  }

  /** A right-button press erases with the current eraser mode from any tool. */
  private pressSecondary(e: PointerEvent): Promise<void> {
    const usable = () => !this.rightErase && this.host.drawingMode() && !this.host.penetration() && !this.host.textBoxOpen();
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
      engine.cancelDrag();
      engine.closeMarquee();
      const toolBefore = engine.currentTool;
      this.rightErase = { pointerId: e.pointerId, toolBefore };
      this.pressPos = point;
      engine.selectTool('eraser', true);
      this.capture(e.pointerId);
      engine.startDraw({ ...point, pressure: normalisePressure(e.pressure) }, pointerKind(e.pointerType));
      journal.record('pointer', 'rmb erase start', { toolBefore });
      this.host.refreshCursor();
      return true;
    });
  }

  /** Ends a right-button erase: commits its stroke and returns to the tool it replaced. */
  private endRightErase(e: PointerEnd | null): void {
    const r = this.rightErase;
    if (!r) return;
    this.rightErase = null;
    this.releaseCapture();
    const engine = this.host.engine;
    const drawing = engine.isDrawing;
    const pointerType = engine.getActiveStrokePointerType();
    if (drawing) engine.endDraw();
    engine.selectTool(r.toolBefore, true);
    this.pressPos = null;
    if (drawing) journal.record('pointer', 'stroke end', { pointerType, button: e?.button ?? 2, reason: 'rmb-erase' });
  }

  private readonly onMove = (e: PointerEvent) => {
    this.track({ x: e.clientX, y: e.clientY }, { x: e.screenX, y: e.screenY });
    const held = primaryModifier(e);
    if (held !== this.modifierHeld) {
      this.modifierHeld = held;
      this.host.refreshCursor();
    }
    if (!this.overPanel) this.host.moveSprite(e.clientX, e.clientY);
    const move = moveOf(e);
    if (this.waiting?.takeMove(e.pointerId, move)) return;
    this.applyMove(move, false);
  };

  /**
   * A move's effect on the gesture: the drag offset, the marquee, or the
   * stroke's samples; without a gesture, hover (not for replayed moves, which
   * are past). Replayed moves feed the stroke even when raw updates do so
   * from now on: they came before the subscription.
   */
  private applyMove(m: BufferedMove, replayed: boolean): void {
    const engine = this.host.engine;
    const press = this.pressPos;
    if (engine.isDragging) {
      if (press) engine.updateDragOffset(m.x - press.x, m.y - press.y);
      return;
    }
    if (engine.marqueeOpen) {
      engine.extendMarquee(m.x, m.y);
      return;
    }
    if (!engine.isDrawing) {
      if (!replayed) this.scheduleHover(m.x, m.y);
      return;
    }
    if (replayed || !this.rawSubscribed) this.feed(m);
  }

  private readonly onRaw = (e: Event) => {
    const pe = e as PointerEvent;
    if (pe.pointerId !== this.capturedId || !this.host.engine.isDrawing) return;
    this.feed(moveOf(pe));
  };

  /** Hands a move's samples to the stroke. */
  private feed(m: BufferedMove): void {
    if (m.samples.length === 1) this.host.engine.draw(m.samples[0], m.alt);
    else this.host.engine.drawBatch(m.samples, m.alt);
  }

  private readonly onWindowMove = (e: PointerEvent) => {
    this.track({ x: e.clientX, y: e.clientY }, { x: e.screenX, y: e.screenY });
    if (this.host.penetration()) return;
    if (this.host.drawingMode() && this.overPanel) {
      this.overPanel = false;
      this.host.refreshCursor();
    }
    this.sendScreenPosition();
    if (this.host.drawingMode() && !this.overPanel && !this.toolbarDragging) this.host.moveSprite(e.clientX, e.clientY);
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
    const r = this.rightErase;
    if (r) {
      if (e.pointerId === r.pointerId && (e.button === 2 || e.type === 'pointercancel')) this.endRightErase(e);
      return;
    }
    if (this.capturedId !== null && e.pointerId !== this.capturedId) return;
    const engine = this.host.engine;
    if (this.capturedId === null && !engine.isDrawing && !engine.isDragging && !engine.marqueeOpen) {
      this.pressPos = null;
      this.host.gestureEnded();
      return;
    }
    this.releaseCapture();
    if (engine.isDragging) {
      engine.endDrag();
    } else if (engine.marqueeOpen) {
      engine.finishMarquee(e.clientX, e.clientY);
    } else if (engine.isDrawing) {
      const detail = this.strokeEndDetail(e);
      // Ink ends where the pointer was lifted, also when no move reported that place.
      engine.endDraw(e.type === 'pointerup' ? { x: e.clientX, y: e.clientY } : undefined);
      journal.record('pointer', 'stroke end', detail);
      this.restoreTool();
    }
    this.endRaw();
    this.pressPos = null;
    this.host.refreshCursor();
    this.host.gestureEnded();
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

  private scheduleHover(x: number, y: number): void {
    if (!this.hoverNeeded()) {
      this.clearHover();
      return;
    }
    if (this.hoverFrame !== null) return;
    this.hoverFrame = requestAnimationFrame(() => {
      this.hoverFrame = null;
      if (!this.hoverNeeded()) {
        this.clearHover();
        return;
      }
      const engine = this.host.engine;
      const hovered = engine.findActionAt(x, y) !== null;
      const hoversSelected = engine.currentTool === 'select' && engine.findSelectedActionAt(x, y) !== null;
      if (hovered !== this.hovered || hoversSelected !== this.hoversSelected) {
        this.hovered = hovered;
        this.hoversSelected = hoversSelected;
        this.host.refreshCursor();
      }
    });
  }

  private hoverNeeded(): boolean {
    const { drawingMode, penetration, textBoxOpen, dragMode, engine } = this.host;
    return drawingMode() && !penetration() && !textBoxOpen() && (dragMode() !== 'off' || engine.currentTool === 'select');
  }

  private clearHover(): void {
    if (!this.hovered && !this.hoversSelected) return;
    this.hovered = false;
    this.hoversSelected = false;
    this.host.refreshCursor();
  }

  private endGestures(restoreTool: boolean): void {
    if (this.hoverFrame !== null) cancelAnimationFrame(this.hoverFrame);
    this.hoverFrame = null;
    this.pressSeq++;
    this.endRightErase(null);
    this.releaseCapture();
    const engine = this.host.engine;
    if (engine.isDragging) engine.endDrag();
    else if (engine.marqueeOpen) engine.closeMarquee();
    else if (engine.isDrawing) engine.endDraw();
    if (restoreTool) this.restoreTool();
    else this.toolBefore = null;
    this.endRaw();
    this.hovered = false;
    this.hoversSelected = false;
    this.modifierHeld = false;
    this.pressPos = null;
    this.host.refreshCursor();
    this.host.gestureEnded();
  }

  private capture(id: number): void {
    try {
      this.host.preview.setPointerCapture(id);
      this.capturedId = id;
    } catch {
      // The pointer is already gone; its release has been handled.
    }
  }

  private releaseCapture(): void {
    const id = this.capturedId;
    this.capturedId = null;
    if (id === null) return;
    try {
      this.host.preview.releasePointerCapture(id);
    } catch {
      // Released by the platform already.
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

  private restoreTool(): void {
    if (this.toolBefore === null) return;
    this.host.engine.currentTool = this.toolBefore;
    this.toolBefore = null;
  }

  private strokeEndDetail(e: PointerEnd): Record<string, unknown> {
    const { engine, layout, history } = this.host;
    const v = windowViewport();
    const stats = engine.getStrokeSamplingStats();
    const effective = effectiveRatio(v.w, v.h, v.dpr);
    return {
      pointerType: engine.getActiveStrokePointerType(),
      button: e.button,
      pressure: engine.getActiveStrokeFirstPoint()?.pressure ?? null,
      pointerId: e.pointerId,
      pointCount: engine.getActiveStrokePointCount(),
      strokeSmoothing: stats.smoothing,
      minDistSq: stats.minDistSq,
      rawDpr: v.dpr,
      effectiveDpr: effective,
      dprCapped: effective < v.dpr - DPR_CAPPED_EPSILON,
      viewport: { w: v.w, h: v.h, dpr: v.dpr },
      canvas: {
        bitmapW: history.width,
        bitmapH: history.height,
        cssW: history.clientWidth,
        cssH: history.clientHeight,
        canvasDpr: engine.scale,
      },
      overlayLayoutReady: layout.ready,
    };
  }
}
