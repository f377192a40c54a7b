// Actions being dragged (the selection with the select tool, or the hovered
// action with a drawing tool): moves set the offset, the release moves them.
import { releaseWith, type Gesture, type GestureContext } from './gesture';
import type { BufferedMove, PointerEnd } from '../pressBuffer';

export class Dragging implements Gesture {
  readonly kind = 'dragging';

  constructor(private readonly ctx: GestureContext) {}

  move(m: BufferedMove): void {
    const press = this.ctx.pressPos;
    if (press) this.ctx.engine.updateDragOffset(m.x - press.x, m.y - press.y);
  }

  release(e: PointerEnd): boolean {
    return releaseWith(this.ctx, e, () => this.ctx.engine.endDrag());
  }

  /** The move so far stays applied. */
  finish(): void {
    this.ctx.engine.endDrag();
  }
}
