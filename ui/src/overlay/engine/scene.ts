// The ordered list of committed actions, kept in step with its spatial index
// and the selection: whatever leaves the scene leaves both.
import { SpatialIndex } from './spatial';
import type { Action } from './types';

export class Scene {
  private list: Action[] = [];
  readonly index = new SpatialIndex(() => this.list);
  private selection: Action[] = [];

  /** Bottom first; the last action is drawn on top. */
  get actions(): readonly Action[] {
    return this.list;
  }

  get length(): number {
    return this.list.length;
  }

  append(a: Action): void {
    this.list.push(a);
    this.index.insert(a);
    this.index.orderChanged();
  }

  /** Inserts at position i, or on top when the scene is shorter. */
  insertAt(a: Action, i: number): void {
    this.list.splice(Math.min(Math.max(0, i), this.list.length), 0, a);
    this.index.insert(a);
    this.index.orderChanged();
  }

  /** Takes the action at position i out; none for a position outside the scene. */
  removeAt(i: number): Action | undefined {
    if (!Number.isInteger(i) || i < 0 || i >= this.list.length) return undefined;
    const [a] = this.list.splice(i, 1);
    this.forget(a);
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
    for (const m of moves) {
      const at = this.list.indexOf(m.action);
      if (at >= 0) this.list.splice(at, 1);
    }
    for (const m of [...moves].sort((a, b) => a.index - b.index)) {
      this.list.splice(Math.min(Math.max(0, m.index), this.list.length), 0, m.action);
      this.index.reinsert(m.action);
    }
    this.index.orderChanged();
  }

  /** Empties the scene, its index and the selection; returns what it held. */
  takeAll(): Action[] {
    const all = this.list;
    this.list = [];
    this.index.clear();
    this.selection = [];
    return all;
  }

  /** Puts actions back on top; the index is rebuilt from the scene at its next query. */
  restoreAll(list: readonly Action[]): void {
    for (const a of list) this.list.push(a);
    this.index.markRebuild();
  }

  selected(): readonly Action[] {
    return this.selection;
  }

  setSelection(list: readonly Action[]): void {
    this.selection = [...list];
  }

  isSelected(a: Action): boolean {
    return this.selection.includes(a);
  }

  clearSelection(): void {
    this.selection = [];
  }

  private forget(a: Action): void {
    this.index.remove(a);
    this.index.orderChanged();
    this.selection = this.selection.filter((s) => s !== a);
  }
}
