// Saves the width steps a short while after the last change.
import type { LineWidthsConfig } from '../shared/config';

/** Quiet time after the last width change before the widths are saved. */
const WIDTH_SAVE_DELAY_MS = 250;

export class WidthSaver {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly widths: () => LineWidthsConfig,
    private readonly save: (lineWidths: LineWidthsConfig) => Promise<unknown>,
  ) {}

  /** Restarts the delay. */
  schedule(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => this.run(), WIDTH_SAVE_DELAY_MS);
  }

  /** Performs a pending save at once. */
  flush(): void {
    if (this.timer !== null) this.run();
  }

  private run(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.save(this.widths()).catch((err) => console.error('Failed to save line widths:', err));
  }
}
