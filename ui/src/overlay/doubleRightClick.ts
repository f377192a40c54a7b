// Tells a double right-click from single ones: two context-menu requests
// close together in time and place, with a quiet time after each double.

/** The second request must come within this many ms of the first. */
const DOUBLE_WINDOW_MS = 400;
/** … and within this squared distance (8 logical pixels). */
const DOUBLE_MAX_DIST_SQ = 64;
/** Requests this long after a double are ignored (the double's window plus a margin). */
const QUIET_AFTER_DOUBLE_MS = DOUBLE_WINDOW_MS + 150;

export class DoubleRightClick {
  private previous: { x: number; y: number; t: number } | null = null;
  private quietUntil = -Infinity;

  /** Takes one request at time t (ms); says whether it completes a double. */
  request(x: number, y: number, t: number): boolean {
    if (t < this.quietUntil) return false;
    const p = this.previous;
    if (p) {
      const dx = x - p.x;
      const dy = y - p.y;
      if (t - p.t <= DOUBLE_WINDOW_MS && dx * dx + dy * dy <= DOUBLE_MAX_DIST_SQ) {
        this.quietUntil = t + QUIET_AFTER_DOUBLE_MS;
        this.previous = null;
        return true;
      }
    }
    this.previous = { x, y, t };
    return false;
  }

  /** Forgets the previous request (the quiet time after a double stays). */
  reset(): void {
    this.previous = null;
  }
}
