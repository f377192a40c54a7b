// Layout settling: the window's size and pixel ratio settle some frames after
// the overlay is shown or moved, so sizes are applied only once the viewport
// reads the same several frames in a row.
import type { Viewport } from './types';

/** Frame waits spent looking for a stable viewport per attempt. */
const MAX_STABLE_WAITS = 16;
/** Equal readings in a row that make the viewport stable. */
const STABLE_READINGS = 3;
/** Frame waits between the first and the second application of sizes. */
const REAPPLY_AFTER_FRAMES = 2;

export interface SettleDeps {
  /** Resolves at the next display frame or after 32 ms, whichever comes first. */
  frameWait(): Promise<void>;
  readViewport(): Viewport;
  /** Computes and applies layer sizes for the current viewport; says whether anything changed. */
  applySizes(): boolean;
  /** Whether the layers have the sizes the current viewport asks for. */
  surfacesMatch(): boolean;
  /** Replaces the pixel-ratio watcher with one for the current ratio. */
  rearmWatcher(): void;
}

function sameViewport(a: Viewport, b: Viewport): boolean {
  return a.w === b.w && a.h === b.h && (a.dpr === b.dpr || (Number.isNaN(a.dpr) && Number.isNaN(b.dpr)));
}

export class LayoutSettler {
  private isReady = false;
  private generation = 0;
  private running: Promise<void> | null = null;

  constructor(private readonly deps: SettleDeps) {}

  /** `overlayLayoutReady`: sizes were applied to a settled viewport and nothing asked to settle since. */
  get ready(): boolean {
    return this.isReady;
  }

  /** Marks the layout as not ready, e.g. when drawing mode is entered, until the next settling finishes. */
  invalidate(): void {
    this.isReady = false;
  }

  /** Whether a settling task is running. */
  get settling(): boolean {
    return this.running !== null;
  }

  /** Starts settling, or joins the one running (which then starts over). */
  settle(): Promise<void> {
    this.isReady = false;
    this.generation++;
    if (!this.running) {
      this.running = this.run().finally(() => {
        this.running = null;
      });
    }
    return this.running;
  }

  private async run(): Promise<void> {
    do await this.attempt();
    while (!this.isReady);
  }

  /** One settling pass; ends without `ready` only when another settle was asked for meanwhile. */
  private async attempt(): Promise<void> {
    let gen = this.generation;
    let retried = false;
    for (;;) {
      const stable = await this.waitStable();
      if (gen !== this.generation) {
        gen = this.generation;
        continue;
      }
      // Layers that already had the settled sizes changed nothing that could still move.
      if (this.deps.applySizes()) {
        for (let i = 0; i < REAPPLY_AFTER_FRAMES; i++) await this.deps.frameWait();
        if (gen === this.generation) this.deps.applySizes();
      }
      this.deps.rearmWatcher();
      if (gen !== this.generation) return;
      if (!stable && !this.deps.surfacesMatch() && !retried) {
        retried = true;
        continue;
      }
      this.isReady = true;
      return;
    }
  }

  /** Waits until the viewport reads the same three times in a row, at most 16 frame waits. */
  private async waitStable(): Promise<boolean> {
    let ref: Viewport | null = null;
    let count = 0;
    for (let i = 0; i < MAX_STABLE_WAITS; i++) {
      await this.deps.frameWait();
      const v = this.deps.readViewport();
      if (ref && v.w > 0 && sameViewport(v, ref)) {
        if (++count >= STABLE_READINGS) return true;
      } else {
        ref = v;
        count = 0;
      }
    }
    return false;
  }
}
