// Input that arrives while a press waits for the layout or the host: the
// pressing pointer's moves and its release are kept, in order, and replayed
// once the press has started, so the gesture follows the whole path.
import type { Sample } from './engine/engine';

/** One move of the pressing pointer: its position, its samples and the Alt state. */
export interface BufferedMove {
  x: number;
  y: number;
  /** The coalesced samples of the event, or the event's own position. */
  samples: Sample[];
  alt: boolean;
  /** The buttons held during the move (`PointerEvent.buttons`). */
  buttons: number;
}

/** What a release (or cancel) handler reads of its event. */
export interface PointerEnd {
  type: string;
  pointerId: number;
  button: number;
  clientX: number;
  clientY: number;
}

export type BufferedInput = { kind: 'move'; move: BufferedMove } | { kind: 'end'; end: PointerEnd };

export class PressBuffer {
  private readonly items: BufferedInput[] = [];
  private ended = false;

  /** The pointer and button of the waiting press. */
  constructor(
    readonly pointerId: number,
    readonly button: number,
  ) {}

  /** The kept input, in arrival order; an end, if any, is last. */
  get input(): readonly BufferedInput[] {
    return this.items;
  }

  /** Keeps a move of the pressing pointer made before its release; says whether it was kept. */
  takeMove(pointerId: number, move: BufferedMove): boolean {
    if (pointerId !== this.pointerId || this.ended) return false;
    this.items.push({ kind: 'move', move });
    return true;
  }

  /** Keeps the release of the pressed button, or a cancel, of the pressing pointer; says whether it was kept. */
  takeEnd(e: PointerEnd): boolean {
    if (e.pointerId !== this.pointerId || this.ended) return false;
    if (e.type !== 'pointercancel' && (e.type !== 'pointerup' || e.button !== this.button)) return false;
    this.items.push({
      kind: 'end',
      end: { type: e.type, pointerId: e.pointerId, button: e.button, clientX: e.clientX, clientY: e.clientY },
    });
    this.ended = true;
    return true;
  }
}
