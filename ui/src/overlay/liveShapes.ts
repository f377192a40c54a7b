// Live shapes: the host paints the view's live pictures (a shape being drawn,
// the laser's trail) on a native layer the moment they change, ahead of this
// view's own frames. The view computes each picture; the host only paints it.
import { invoke } from '../shared/host';
import type { LiveShapesPicture } from '../shared/protocol';

type Call = { kind: 'set'; picture: LiveShapesPicture } | { kind: 'clear' };

/**
 * Sends the pictures in order, one call at a time: the host answers calls on
 * several threads, so a picture sent while another is on its way could
 * overtake it, or a clear overtake the picture it was meant to take away.
 * Meanwhile only the newest call waits: a newer picture or a clear replaces
 * an older picture that was not sent yet.
 */
export class LiveShapesLink {
  private accepted = false;
  private busy = false;
  private waiting: Call | null = null;
  /** A picture was sent since the last clear. */
  private showing = false;

  /** The host has shown a picture at least once: it paints them here. */
  get available(): boolean {
    return this.accepted;
  }

  show(picture: LiveShapesPicture): void {
    this.showing = true;
    this.queue({ kind: 'set', picture });
  }

  /** The view has committed what the picture showed: the host lets it go with the view's next frame. */
  clear(): void {
    if (!this.showing) return;
    this.showing = false;
    this.queue({ kind: 'clear' });
  }

  private queue(call: Call): void {
    this.waiting = call;
    if (!this.busy) this.sendNext();
  }

  private sendNext(): void {
    const call = this.waiting;
    this.waiting = null;
    if (!call) {
      this.busy = false;
      return;
    }
    this.busy = true;
    const sent = call.kind === 'set' ? invoke('set_live_shapes', call.picture) : invoke('clear_live_shapes');
    sent.then(
      () => {
        if (call.kind === 'set') this.accepted = true;
        this.sendNext();
      },
      (err) => {
        console.error(`Failed to ${call.kind} live shapes:`, err);
        this.sendNext();
      },
    );
  }
}
