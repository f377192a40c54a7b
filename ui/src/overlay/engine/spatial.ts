// Uniform grid over the actions' bounds, so that a point query tests only the
// actions near the point, newest first.
import { CellList } from './cell-list';
import { hitBox, hitTest } from './hittest';
import type { Action, Box } from './types';

/** Edge length of a grid cell in logical pixels. */
const CELL_SIZE = 192;
/** Actions touching more cells than this are kept in the oversize list instead. */
const MAX_CELLS_PER_ACTION = 64;

export interface ActionAt<A extends Action = Action> {
  action: A;
  index: number;
}

const EMPTY = new CellList();

function cellKey(cx: number, cy: number): string {
  return `${cx},${cy}`;
}

/** Keys of the cells a box touches, or none when that is too many (or the box is unusable). */
function cellsFor(b: Box | undefined): string[] | null {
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
  private cells = new Map<string, CellList>();
  private oversize = new CellList();
  /** Each indexed action's cells (null: the oversize list). */
  private entries = new Map<Action, string[] | null>();
  private counter = 1;
  private rebuildNeeded = true;

  constructor(
    private readonly scene: () => readonly Action[],
    /** Scene position of an action, -1 when it is not in the scene. */
    private readonly positionOf: (a: Action) => number,
  ) {}

  /** Number of indexed actions (the grid is rebuilt lazily, so only meaningful after a query). */
  get size(): number {
    return this.entries.size;
  }

  insert(a: Action): void {
    if (this.rebuildNeeded) return;
    this.place(a);
  }

  remove(a: Action): void {
    if (this.rebuildNeeded) return;
    const keys = this.entries.get(a);
    if (keys === undefined) return;
    this.entries.delete(a);
    if (keys === null) {
      this.oversize.remove(a);
      return;
    }
    for (const k of keys) {
      const list = this.cells.get(k);
      if (!list) continue;
      list.remove(a);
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
  }

  /** Empties the grid and keeps it valid (the scene is empty too). */
  clear(): void {
    // Fresh tables: cleared ones would keep the capacity of the largest scene.
    this.cells = new Map();
    this.oversize = new CellList();
    this.entries = new Map();
    this.counter = 1;
    this.rebuildNeeded = false;
  }

  /** Topmost action whose precise test passes at (x, y), widened by pad (only actions `accept` takes, when given). */
  findActionAt<A extends Action = Action>(x: number, y: number, pad = 0, accept?: (a: Action) => a is A): ActionAt<A> | null {
    if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
    if (this.rebuildNeeded) this.rebuild();
    const cell = this.cells.get(cellKey(Math.floor(x / CELL_SIZE), Math.floor(y / CELL_SIZE))) ?? EMPTY;
    const big = this.oversize;
    let i = cell.length - 1;
    let j = big.length - 1;
    const p = { x, y };
    while (i >= 0 || j >= 0) {
      const fromCell = j < 0 || (i >= 0 && cell.seq(i) >= big.seq(j));
      const list = fromCell ? cell : big;
      const k = fromCell ? i-- : j--;
      if (!list.covers(k, x, y, pad)) continue;
      const a = list.actions[k];
      if ((accept && !accept(a)) || !hitTest(a, p, pad)) continue;
      const index = this.positionOf(a);
      if (index >= 0) return { action: a as A, index };
    }
    return null;
  }

  private place(a: Action): void {
    const keys = cellsFor(a.bbox);
    const seq = this.counter++;
    this.entries.set(a, keys);
    if (keys === null) {
      this.oversize.push(a, hitBox(a), seq);
      return;
    }
    for (const k of keys) {
      let list = this.cells.get(k);
      if (!list) this.cells.set(k, (list = new CellList()));
      list.push(a, hitBox(a), seq);
    }
  }

  private rebuild(): void {
    this.clear();
    for (const a of this.scene()) this.place(a);
  }
}
