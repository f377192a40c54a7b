// Uniform grid over the actions' bounds, so that a point query tests only the
// actions near the point, newest first.
import { hitTest } from './hittest';
import type { Action, Box } from './types';

/** Edge length of a grid cell in logical pixels. */
export const CELL_SIZE = 192;
/** Actions touching more cells than this are kept in the oversize list instead. */
export const MAX_CELLS_PER_ACTION = 64;

export interface ActionAt {
  action: Action;
  index: number;
}

function cellKey(cx: number, cy: number): string {
  return `${cx},${cy}`;
}

/** Keys of the cells a box touches, or none when that is too many (or the box is unusable). */
export function cellsFor(b: Box | undefined): string[] | null {
  if (!b || ![b.x1, b.y1, b.x2, b.y2].every(Number.isFinite)) return null;
  const cx1 = Math.floor(b.x1 / CELL_SIZE);
  const cx2 = Math.floor(b.x2 / CELL_SIZE);
  const cy1 = Math.floor(b.y1 / CELL_SIZE);
  const cy2 = Math.floor(b.y2 / CELL_SIZE);
  if ((cx2 - cx1 + 1) * (cy2 - cy1 + 1) > MAX_CELLS_PER_ACTION) return null;
  const keys: string[] = [];
  for (let cx = cx1; cx <= cx2; cx++) for (let cy = cy1; cy <= cy2; cy++) keys.push(cellKey(cx, cy));
  return keys;
}

export class SpatialIndex {
  private readonly cells = new Map<string, Action[]>();
  private readonly oversize: Action[] = [];
  /** Where each indexed action sits (cell keys, or null for the oversize list) and its sequence number. */
  private readonly entries = new Map<Action, { keys: string[] | null; seq: number }>();
  private counter = 1;
  private rebuildNeeded = true;
  private positions = new Map<Action, number>();
  private positionsStale = true;

  constructor(private readonly scene: () => readonly Action[]) {}

  insert(a: Action): void {
    if (this.rebuildNeeded) return;
    this.place(a);
  }

  remove(a: Action): void {
    if (this.rebuildNeeded) return;
    const e = this.entries.get(a);
    if (!e) return;
    this.entries.delete(a);
    if (e.keys === null) {
      const i = this.oversize.indexOf(a);
      if (i >= 0) this.oversize.splice(i, 1);
      return;
    }
    for (const k of e.keys) {
      const list = this.cells.get(k);
      if (!list) continue;
      const i = list.indexOf(a);
      if (i >= 0) list.splice(i, 1);
      if (list.length === 0) this.cells.delete(k);
    }
  }

  /** Takes the action out and puts it back with a new number (after a move or a reorder). */
  reinsert(a: Action): void {
    this.remove(a);
    this.insert(a);
  }

  /** Every indexed action is dropped and rebuilt from the scene at the next query. */
  markRebuild(): void {
    this.rebuildNeeded = true;
    this.positionsStale = true;
  }

  /** Empties the grid and keeps it valid (the scene is empty too). */
  clear(): void {
    this.cells.clear();
    this.oversize.length = 0;
    this.entries.clear();
    this.counter = 1;
    this.rebuildNeeded = false;
    this.positionsStale = true;
  }

  /** The scene order changed: positions are recomputed at the next query. */
  orderChanged(): void {
    this.positionsStale = true;
  }

  /** Topmost action whose precise test passes at (x, y), widened by pad. */
  findActionAt(x: number, y: number, pad = 0): ActionAt | null {
    if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
    this.refresh();
    const cell = this.cells.get(cellKey(Math.floor(x / CELL_SIZE), Math.floor(y / CELL_SIZE))) ?? [];
    const big = this.oversize;
    let i = cell.length - 1;
    let j = big.length - 1;
    const p = { x, y };
    while (i >= 0 || j >= 0) {
      let a: Action;
      if (j < 0 || (i >= 0 && this.seqOf(cell[i]) >= this.seqOf(big[j]))) a = cell[i--];
      else a = big[j--];
      if (!hitTest(a, p, pad)) continue;
      const index = this.positions.get(a);
      if (index !== undefined && this.scene()[index] === a) return { action: a, index };
    }
    return null;
  }

  private seqOf(a: Action): number {
    return this.entries.get(a)?.seq ?? 0;
  }

  private place(a: Action): void {
    const keys = cellsFor(a.bbox);
    this.entries.set(a, { keys, seq: this.counter++ });
    if (keys === null) {
      this.oversize.push(a);
      return;
    }
    for (const k of keys) {
      const list = this.cells.get(k);
      if (list) list.push(a);
      else this.cells.set(k, [a]);
    }
  }

  private refresh(): void {
    if (this.rebuildNeeded) {
      this.clear();
      for (const a of this.scene()) this.place(a);
    }
    if (this.positionsStale) {
      const map = new Map<Action, number>();
      this.scene().forEach((a, i) => map.set(a, i));
      this.positions = map;
      this.positionsStale = false;
    }
  }
}
