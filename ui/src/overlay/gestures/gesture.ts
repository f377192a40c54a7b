// What every gesture state offers the pointer dispatcher, and what the
// dispatcher offers the states.
import type { DragMode } from '../../shared/config';
import type { Engine } from '../engine/engine';
import type { OverlayLayout } from '../layout';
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
  /** The host traces left-button mouse drags without modifiers in the pen's look (wet ink). */
  liveInkArmed(): boolean;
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

export interface Gesture {
  readonly kind: GestureKind;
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
  releaseCapture(): void;
  /** What every primary release ends with: raw updates off, press forgotten, cursor refreshed, live ink let go. */
  afterRelease(): void;
}

/** A release of another pointer than the captured one, which a captured gesture ignores. */
export function otherPointer(ctx: GestureContext, e: PointerEnd): boolean {
  return ctx.capturedId !== null && e.pointerId !== ctx.capturedId;
}

/** A primary release of a gesture holding the pointer: capture released, the gesture's own ending, then the common tail. */
export function releaseWith(ctx: GestureContext, e: PointerEnd, ending: () => void): boolean {
  if (otherPointer(ctx, e)) return false;
  ctx.releaseCapture();
  ending();
  ctx.afterRelease();
  return true;
}
