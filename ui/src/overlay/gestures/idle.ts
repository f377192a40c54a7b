// No gesture: moves look for a hovered action; a release forgets the press.
import { releaseWith, type Gesture, type GestureContext, type GestureEnd } from './gesture';
import type { BufferedMove, PointerEnd } from '../pressBuffer';

export class Idle implements Gesture {
  readonly kind: 'idle' | 'pressing' | 'textEditing' = 'idle';

  constructor(protected readonly ctx: GestureContext) {}

  move(m: BufferedMove, replayed: boolean): void {
    if (!replayed) this.ctx.scheduleHover(m.x, m.y);
  }

  /** A press that took the capture and then went stale still holds it: its release lets it go. */
  release(e: PointerEnd): boolean {
    const { ctx } = this;
    if (ctx.capturedId !== null) return releaseWith(ctx, e, () => {});
    ctx.pressPos = null;
    ctx.host.gestureEnded();
    return false;
  }

  finish(_how: GestureEnd): void {}
}
