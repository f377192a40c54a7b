// What every gesture state offers the pointer dispatcher, and what the
// dispatcher offers the states.
import type { DragMode } from '../../shared/config';
import type { Engine } from '../engine/engine';
import type { Action, PointerKind } from '../engine/types';
import type { OverlayLayout } from '../layout';
import type { LiveShapesLink } from '../liveShapes';
import type { BufferedMove, PointerEnd } from '../pressBuffer';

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
  /** Closes the open text box, losing its content. */
  closeTextBox(): void;
  /** A double-click with the primary button. */
  doubleClick(x: number, y: number): void;
  placeStamp(x: number, y: number): void;
  /** Recomputes the cursor after hover, modifier, gesture or toolbar flags changed. */
  refreshCursor(): void;
  moveSprite(x: number, y: number): void;
  widthChanged(step: number): void;
  /** A left or right press was accepted (it may still wait for the layout or the host). */
  pressed(): void;
  /** Closes an open, unpinned toolbar popup (every press on the overlay). */
  closePopup(): void;
  /** A press's gesture is over (released, cancelled, ended by force, or the press aborted). */
  gestureEnded(): void;
  /** The host traces left-button mouse drags without modifiers in the pen's look (live ink). */
  liveInkArmed(): boolean;
  /** The host's live pictures: a shape being drawn is sent there. */
  readonly liveShapes: Pick<LiveShapesLink, 'available' | 'show' | 'clear'>;
}

export type GestureKind = 'idle' | 'pressing' | 'drawing' | 'shape' | 'rightErase' | 'marquee' | 'dragging' | 'textEditing';

/**
 * How a gesture is ended from outside. `end` (the toolbar's pointer-up, a
 * clear) keeps what it made and gives back a tool it replaced for the while;
 * `cancel` (the overlay hidden or made click-through) keeps a stroke or a
 * drag too but leaves a temporarily chosen shape tool selected, and closes an
 * open text box without committing it. A right-button erase gives its tool
 * back either way.
 */
export type GestureEnd = 'end' | 'cancel';

/** The modifiers held at a press; `primary` is Ctrl, or Command on macOS. */
export interface Modifiers {
  primary: boolean;
  shift: boolean;
  alt: boolean;
}

/** A press as the DOM reported it. */
export interface Press {
  pointerId: number;
  /** 0 the primary button, 2 the secondary one. */
  button: number;
  x: number;
  y: number;
  /** Normalised pressure. */
  pressure: number;
  pointerType: PointerKind;
  mods: Modifiers;
}

/** A press under way, as the dispatcher runs it. */
export interface PressRun {
  /** The press must stop: a later press or a forced end superseded it, or the mode or the state no longer takes it. */
  stale(): boolean;
  /** The host traces a stroke this press starts as live ink (it was armed when the press came). */
  readonly traceable: boolean;
}

export interface Gesture {
  readonly kind: GestureKind;
  /**
   * Whether a press of `button` can start here; asked when it comes and
   * again once the layout is ready. A state without its own rule takes
   * presses as no gesture does (another pointer pressing while one runs).
   */
  takesPress?(button: number): boolean;
  /**
   * A press taken here, once the layout is ready and the popup closed: it
   * starts what it begins and says whether it went on (false when it went
   * stale while it waited). A state without its own rule starts it as no
   * gesture does.
   */
  press?(p: Press, run: PressRun): Promise<boolean>;
  /**
   * A move of the pointer; `replayed` for moves kept while the press waited
   * (they are past: no hover). True when the move ended the gesture.
   */
  move(m: BufferedMove, replayed: boolean): boolean | void;
  /** A raw update of the captured pointer. */
  raw?(m: BufferedMove): void;
  /** A release or cancel of a pointer; says whether it ended the gesture. */
  release(e: PointerEnd): boolean;
  /** Ends the gesture at once (a forced end or a cancellation). */
  finish(how: GestureEnd): void;
}

/** What the states use of the dispatcher. */
export interface GestureContext {
  readonly host: PointerHost;
  readonly engine: Engine;
  /** Where the press that started the gesture was. */
  pressPos: { x: number; y: number } | null;
  /** The pointer the view holds the capture of, if any. */
  readonly capturedId: number | null;
  /** Raw updates feed the stroke instead of ordinary moves. */
  readonly rawSubscribed: boolean;
  /** Hands a move's samples to the stroke. */
  feed(m: BufferedMove): void;
  /** Looks for the hovered action at the next frame (when hover matters). */
  scheduleHover(x: number, y: number): void;
  /** The hovered action, if it is still in the scene (an undo or erase since the lookup may have removed it). */
  hoveredAction(): Action | null;
  /** Moves on to another gesture state. */
  become(g: Gesture): void;
  /** Holds the pointer on the preview layer; a pointer already gone is left alone. */
  capture(pointerId: number): void;
  releaseCapture(): void;
  /** Raw pointer updates feed the stroke from now on, where the platform has them. */
  subscribeRaw(): void;
  /** What every primary release ends with: raw updates off, press forgotten, cursor refreshed, live ink let go. */
  afterRelease(): void;
}

/** A release of another pointer than the captured one, which a captured gesture ignores. */
export function otherPointer(ctx: GestureContext, e: PointerEnd): boolean {
  return ctx.capturedId !== null && e.pointerId !== ctx.capturedId;
}

/** A move with no gesture under way: it looks for a hovered action, unless it is past (replayed). */
export function hoverMove(ctx: GestureContext, m: BufferedMove, replayed: boolean): void {
  if (!replayed) ctx.scheduleHover(m.x, m.y);
}

/**
 * A release with no gesture under way: a press that took the capture and
 * then went stale (or started nothing) still holds it, and this lets it go;
 * else the press is forgotten.
 */
export function releaseResting(ctx: GestureContext, e: PointerEnd): boolean {
  if (ctx.capturedId !== null) return releaseWith(ctx, e, () => {});
  ctx.pressPos = null;
  ctx.host.gestureEnded();
  return false;
}

/** A primary release of a gesture holding the pointer: capture released, the gesture's own ending, then the common tail. */
export function releaseWith(ctx: GestureContext, e: PointerEnd, ending: () => void): boolean {
  if (otherPointer(ctx, e)) return false;
  ctx.releaseCapture();
  ending();
  ctx.afterRelease();
  return true;
}
