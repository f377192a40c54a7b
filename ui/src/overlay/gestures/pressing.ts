// A primary press that holds the pointer without drawing, dragging or a
// marquee (a select click that toggled the selection, say): moves hover as
// with no gesture, and its release lets the pointer go.
import type { BufferedMove, PointerEnd } from '../pressBuffer';
import { hoverMove, releaseResting, type Gesture, type GestureContext } from './gesture';

export class Pressing implements Gesture {
  readonly kind = 'pressing';

  constructor(private readonly ctx: GestureContext) {}

  move(m: BufferedMove, replayed: boolean): void {
    hoverMove(this.ctx, m, replayed);
  }

  release(e: PointerEnd): boolean {
    return releaseResting(this.ctx, e);
  }

  finish(): void {}
}
