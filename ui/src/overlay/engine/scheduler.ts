// Coalesces renders to one per display frame, driven by two dirty flags.
import type { FrameClock } from './surfaces';

export class RenderScheduler {
  historyDirty = false;
  previewDirty = false;
  private frame: number | null = null;

  constructor(
    private readonly clock: FrameClock,
    private readonly renderHistory: () => void,
    private readonly renderPreview: () => void,
  ) {}

  /** Asks for one frame if none is pending. */
  request(): void {
    if (this.frame !== null) return;
    this.frame = this.clock.requestFrame(() => {
      this.frame = null;
      this.render();
    });
  }

  /** Cancels a pending frame and renders now. */
  flush(): void {
    this.cancel();
    this.render();
  }

  cancel(): void {
    if (this.frame !== null) this.clock.cancelFrame(this.frame);
    this.frame = null;
  }

  private render(): void {
    if (this.historyDirty) {
      this.historyDirty = false;
      this.renderHistory();
    }
    if (this.previewDirty) {
      this.previewDirty = false;
      this.renderPreview();
    }
  }
}
