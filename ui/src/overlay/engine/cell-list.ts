// A list of indexed actions in insertion order whose hit boxes and sequence
// numbers sit in one packed array, so that a query can reject most candidates
// by reading consecutive numbers instead of visiting each action.
import type { Action, Box } from './types';

/** Numbers packed per entry: x1, y1, x2, y2, sequence number. */
const STRIDE = 5;
/** Entries a new list has room for. */
const INITIAL_CAPACITY = 8;

export class CellList {
  readonly actions: Action[] = [];
  /** Hit box (as indexed) and sequence number of each entry, STRIDE numbers apart. */
  data = new Float64Array(INITIAL_CAPACITY * STRIDE);

  get length(): number {
    return this.actions.length;
  }

  push(a: Action, box: Box, seq: number): void {
    const n = this.actions.length;
    if ((n + 1) * STRIDE > this.data.length) {
      const grown = new Float64Array(this.data.length * 2);
      grown.set(this.data);
      this.data = grown;
    }
    const o = n * STRIDE;
    this.data[o] = box.x1;
    this.data[o + 1] = box.y1;
    this.data[o + 2] = box.x2;
    this.data[o + 3] = box.y2;
    this.data[o + 4] = seq;
    this.actions.push(a);
  }

  remove(a: Action): void {
    const i = this.actions.indexOf(a);
    if (i < 0) return;
    this.actions.splice(i, 1);
    this.data.copyWithin(i * STRIDE, (i + 1) * STRIDE, (this.actions.length + 1) * STRIDE);
  }

  seq(i: number): number {
    return this.data[i * STRIDE + 4];
  }

  /** Whether entry i's hit box, widened by pad, contains (x, y). */
  covers(i: number, x: number, y: number, pad: number): boolean {
    const o = i * STRIDE;
    const d = this.data;
    return x >= d[o] - pad && x <= d[o + 2] + pad && y >= d[o + 1] - pad && y <= d[o + 3] + pad;
  }
}
