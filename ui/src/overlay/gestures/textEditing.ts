// A text box is open: a primary press commits it and does nothing else, the
// right button does not erase, and nothing is hovered.
import type { GestureEnd } from './gesture';
import { Idle } from './idle';

export class TextEditing extends Idle {
  override readonly kind = 'textEditing';

  /** A primary press on the overlay commits the box (the right button's press is not taken while it is open). */
  override press(): Promise<boolean> {
    this.ctx.host.commitTextBox();
    return Promise.resolve(true);
  }

  /** Ending commits the box; cancelling closes it and loses its content, as leaving drawing mode does. */
  override finish(how: GestureEnd): void {
    if (how === 'end') this.ctx.host.commitTextBox();
    else this.ctx.host.closeTextBox();
  }
}
