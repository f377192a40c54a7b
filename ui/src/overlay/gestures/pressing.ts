// A primary press that holds the pointer without drawing, dragging or a
// marquee (a select click that toggled the selection, say): its release
// lets the pointer go.
import { Idle } from './idle';

export class Pressing extends Idle {
  override readonly kind = 'pressing';
}
