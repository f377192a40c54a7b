// Pointer input of the overlay: translates DOM pointer events into presses,
// moves and releases for the gesture states (gestures/), which start what a
// press begins; holds the pointer capture and the raw updates; also the
// wheel, the double-click, and where the pointer is for the cursor and the
// toolbar.
import { emit } from '../shared/host';
import type { Sample } from './engine/engine';
import { normalisePressure } from './engine/sampling';
import { wheelStep } from './engine/tools';
import type { PointerKind } from './engine/types';
import { GestureDispatcher, type PointerPort } from './gestures/dispatcher';
import type { PointerHost, Press } from './gestures/gesture';
import { Hover } from './hover';
import { primaryModifierHeld } from './keys';
import type { BufferedMove } from './pressBuffer';
import { ToolbarPresence } from './toolbarPresence';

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
  return {
    x: e.clientX,
    y: e.clientY,
    samples: coalesced.length > 0 ? coalesced.map(sampleOf) : [sampleOf(e)],
    alt: e.altKey,
    buttons: e.buttons,
  };
}

export class PointerInput implements PointerPort {
  lastClient = { x: 0, y: 0 };
  lastScreen = { x: 0, y: 0 };
  /** Moves on with every pointer position the view's own events report. */
  positionSeq = 0;
  /** Some pointer position has been seen or seeded (the last one may be old). */
  positionKnown = false;
  modifierHeld = false;
  readonly hover: Hover;
  readonly toolbar: ToolbarPresence;
  readonly gestures: GestureDispatcher;

  private screenFrame: number | null = null;
  private windowListening = false;

  constructor(private readonly host: PointerHost) {
    this.hover = new Hover({ ...host, changed: () => host.refreshCursor() });
    this.toolbar = new ToolbarPresence(() => host.refreshCursor());
    this.gestures = new GestureDispatcher(host, this);
  }

  attach(): void {
    this.listen(true);
  }

  detach(): void {
    this.listen(false);
    this.listenWindow(false);
    this.gestures.detach();
    this.hover.cancel();
    if (this.screenFrame !== null) cancelAnimationFrame(this.screenFrame);
    this.screenFrame = null;
  }

  /** Adds (or removes) the listeners on the preview layer and on the overlay beside it. */
  private listen(on: boolean): void {
    const p = this.host.preview;
    const parent = p.parentElement;
    type Listener<K extends keyof HTMLElementEventMap> = (e: HTMLElementEventMap[K]) => void;
    const toggle = <K extends keyof HTMLElementEventMap>(
      el: HTMLElement | null,
      type: K,
      fn: Listener<K>,
      opts?: AddEventListenerOptions,
    ) => {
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

  /** Seeds the pointer position, e.g. from the host when drawing mode is entered. */
  seed(client: { x: number; y: number }, screen: { x: number; y: number }): void {
    this.lastClient = client;
    this.lastScreen = screen;
    this.positionKnown = true;
  }

  /** Records where an event of the view put the pointer. */
  track(client: { x: number; y: number }, screen?: { x: number; y: number }): void {
    this.lastClient = client;
    if (screen) this.lastScreen = screen;
    this.positionSeq++;
    this.positionKnown = true;
  }

  // ---- the DOM side of the gestures ----

  setCapture(pointerId: number): void {
    this.host.preview.setPointerCapture(pointerId);
  }

  releasePointer(pointerId: number): void {
    this.host.preview.releasePointerCapture(pointerId);
  }

  startRaw(): boolean {
    if (!('onpointerrawupdate' in window)) return false;
    window.addEventListener('pointerrawupdate', this.onRaw);
    return true;
  }

  stopRaw(): void {
    window.removeEventListener('pointerrawupdate', this.onRaw);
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
    this.gestures.down(pressOf(e));
  };

  private readonly onMove = (e: PointerEvent) => {
    this.track({ x: e.clientX, y: e.clientY }, { x: e.screenX, y: e.screenY });
    const held = primaryModifierHeld(e);
    if (held !== this.modifierHeld) {
      this.modifierHeld = held;
      this.host.refreshCursor();
    }
    if (!this.toolbar.overPanel) this.host.moveSprite(e.clientX, e.clientY);
    this.gestures.move(e.pointerId, moveOf(e));
  };

  private readonly onRaw = (e: Event) => {
    const pe = e as PointerEvent;
    this.gestures.raw(pe.pointerId, moveOf(pe));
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

  private readonly onLeave = (e: PointerEvent) => this.gestures.leave(e);

  private readonly onRelease = (e: PointerEvent) => this.gestures.up(e);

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
}
