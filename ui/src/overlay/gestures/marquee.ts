// A selection marquee: moves extend it, the release selects what it framed.
import { releaseWith, type Gesture, type GestureContext } from './gesture';
import type { BufferedMove, PointerEnd } from '../pressBuffer';

export class Marquee implements Gesture {
  readonly kind = 'marquee';

  constructor(private readonly ctx: GestureContext) {}

  move(m: BufferedMove): void {
    this.ctx.engine.extendMarquee(m.x, m.y);
  }

  release(e: PointerEnd): boolean {
    return releaseWith(this.ctx, e, () => this.ctx.engine.finishMarquee(e.clientX, e.clientY));
  }

  /** Closed without changing the selection. */
  finish(): void {
    this.ctx.engine.closeMarquee();
  }
}
