// The ordered list of committed actions, kept in step with its spatial index
// and the selection: whatever leaves the scene leaves both.
import { SpatialIndex } from './spatial';
import type { Action } from './types';

/** Position lookups answered by scanning the list before the position table is rebuilt. */
const STALE_SCANS = 8;

export class Scene {
  private list: Action[] = [];
  private members = new Set<Action>();
  private positions = new Map<Action, number>();
  private positionsStale = false;
  /** Lookups answered by scanning since the table went stale. */
  private staleLookups = 0;
  readonly index = new SpatialIndex(
    () => this.list,
    (a) => this.positionOf(a),
  );
  private selection: Action[] = [];

  /** Bottom first; the last action is drawn on top. */
  get actions(): readonly Action[] {
    return this.list;
  }

  get length(): number {
    return this.list.length;
  }

  has(a: Action): boolean {
    return this.members.has(a);
  }

  /**
   * The action's position, or -1 when it is not in the scene. After a change
   * of order the first few lookups scan the list, which is far cheaper than a
   * new table when the scene changes at every step (the object eraser);
   * further lookups rebuild the table.
   */
  positionOf(a: Action): number {
    if (!this.members.has(a)) return -1;
    if (this.positionsStale) {
      if (this.staleLookups < STALE_SCANS) {
        this.staleLookups++;
        return this.list.indexOf(a);
      }
      this.positions = new Map();
      this.list.forEach((x, i) => this.positions.set(x, i));
      this.positionsStale = false;
    }
    return this.positions.get(a) ?? -1;
  }

  append(a: Action): void {
    this.list.push(a);
    this.members.add(a);
    this.index.insert(a);
    // Appending keeps every other position, so the table can stay.
    if (!this.positionsStale) this.positions.set(a, this.list.length - 1);
  }

  /** Inserts at position i, or on top when the scene is shorter. */
  insertAt(a: Action, i: number): void {
    this.list.splice(Math.min(Math.max(0, i), this.list.length), 0, a);
    this.members.add(a);
    this.index.insert(a);
    this.markStale();
  }

  /** Takes the action at position i out; none for a position outside the scene. */
  removeAt(i: number): Action | undefined {
    if (!Number.isInteger(i) || i < 0 || i >= this.list.length) return undefined;
    const [a] = this.list.splice(i, 1);
    this.members.delete(a);
    this.index.remove(a);
    this.markStale();
    this.selection = this.selection.filter((s) => s !== a);
    return a;
  }

  removeFirst(a: Action): boolean {
    return this.removeAt(this.list.indexOf(a)) !== undefined;
  }

  removeLast(a: Action): boolean {
    return this.removeAt(this.list.lastIndexOf(a)) !== undefined;
  }

  /**
   * Takes the actions out and puts them back in ascending order of their new
   * positions (each on top when the scene is shorter), indexing each as
   * newest. The selection is unchanged.
   */
  reposition(moves: readonly { action: Action; index: number }[]): void {
    const moving = new Set(moves.map((m) => m.action));
    const kept = this.list.filter((a) => !moving.has(a));
    const present = moves.filter((m) => this.members.has(m.action));
    this.list = kept;
    for (const m of [...present].sort((a, b) => a.index - b.index)) {
      this.list.splice(Math.min(Math.max(0, m.index), this.list.length), 0, m.action);
      this.index.reinsert(m.action);
    }
    this.markStale();
  }

  /** Empties the scene, its index and the selection; returns what it held. */
  takeAll(): Action[] {
    const all = this.list;
    this.list = [];
    this.members = new Set();
    this.positions = new Map();
    this.positionsStale = false;
    this.index.clear();
    this.selection = [];
    return all;
  }

  /** Puts actions back on top; the index is rebuilt from the scene at its next query. */
  restoreAll(list: readonly Action[]): void {
    for (const a of list) {
      this.list.push(a);
      this.members.add(a);
    }
    this.markStale();
    this.index.markRebuild();
  }

  private markStale(): void {
    this.positionsStale = true;
    this.staleLookups = 0;
  }

  selected(): readonly Action[] {
    return this.selection;
  }

  /** Selects the given actions in order; duplicates and actions outside the scene are dropped. */
  setSelection(list: readonly Action[]): void {
    this.selection = [...new Set(list)].filter((a) => this.members.has(a));
  }

  /** Adds a scene action to the selection, or takes it out when it is selected. */
  toggleInSelection(a: Action): void {
    if (!this.members.has(a)) return;
    if (this.selection.includes(a)) this.selection = this.selection.filter((s) => s !== a);
    else this.selection = [...this.selection, a];
  }

  isSelected(a: Action): boolean {
    return this.selection.includes(a);
  }

  clearSelection(): void {
    this.selection = [];
  }
}
