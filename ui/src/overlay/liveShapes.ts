// Live shapes: the host paints the view's live pictures (a shape being drawn,
// the laser's trail) on a native layer the moment they change, ahead of this
// view's own frames. The view computes each picture; the host only paints it.
import { invoke } from '../shared/host';
import type { LiveShape, LiveShapesPicture } from '../shared/protocol';

/** Every shape of the picture covers what it paints fully. */
function opaque(picture: LiveShapesPicture): boolean {
  const solid = (c: string | undefined) => c === undefined || c.length === 7;
  return picture.shapes.every((s: LiveShape) => (s.alpha ?? 1) >= 1 && solid(s.fill) && solid(s.stroke));
}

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
  /** The picture last sent, until it is let go. */
  private showing: LiveShapesPicture | null = null;
  private clearFrame: number | null = null;

  /** The host has shown a picture at least once: it paints them here. */
  get available(): boolean {
    return this.accepted;
  }

  show(picture: LiveShapesPicture): void {
    this.cancelClear();
    this.showing = picture;
    this.queue({ kind: 'set', picture });
  }

  /**
   * The view has committed what the picture showed: the host lets it go with
   * the view's next rendered frame. A translucent picture is let go at once,
   * so that it goes with the very frame that shows the committed one (the two
   * would add up). An opaque one goes once the committed picture has been on
   * screen for a frame: a frame of the view rendered before the commit could
   * otherwise show neither, and one frame with both shows nothing.
   */
  clear(): void {
    const shown = this.showing;
    if (!shown) return;
    this.showing = null;
    this.cancelClear();
    if (!opaque(shown)) {
      this.queue({ kind: 'clear' });
      return;
    }
    this.clearFrame = requestAnimationFrame(() => {
      this.clearFrame = requestAnimationFrame(() => {
        this.clearFrame = null;
        this.queue({ kind: 'clear' });
      });
    });
  }

  dispose(): void {
    this.cancelClear();
  }

  private cancelClear(): void {
    if (this.clearFrame !== null) cancelAnimationFrame(this.clearFrame);
    this.clearFrame = null;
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
