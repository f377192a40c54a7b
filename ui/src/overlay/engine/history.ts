// Undo and redo: records that hold the actions themselves and reverse or
// re-apply one user change each.
import type { Scene } from './scene';
import { setShapeHits, shapeHitsOf, type ShapeHits } from './bounds';
import type { Action, Box, EraserAction, Point } from './types';

/** Geometry of an action at one moment, with its scene position then. */
export interface GeometrySnapshot extends ShapeHits {
  points: Point[];
  index: number;
  attachedErasers?: EraserAction[];
  bbox?: Box;
}

export interface MoveItem {
  action: Action;
  from: GeometrySnapshot;
  to: GeometrySnapshot;
}

export interface EraseTarget {
  action: Action;
  before?: EraserAction[];
  after?: EraserAction[];
}

export interface Removed {
  action: Action;
  index: number;
}

export type HistoryRecord =
  | { type: 'add'; action: Action }
  | { type: 'remove'; action: Action; index: number }
  | ({ type: 'drag' } & MoveItem)
  | { type: 'dragBatch'; items: MoveItem[] }
  | { type: 'erase'; targets: EraseTarget[] }
  | { type: 'removeBatch'; removed: Removed[] }
  | { type: 'clear'; actions: Action[]; prevUndoStack: HistoryRecord[] };

/** What undo and redo work on besides the stacks. */
export interface HistoryTarget {
  scene: Scene;
  /** Forgets the cached path of an action whose geometry changed. */
  dropPath(a: Action): void;
  /** Clears the selection and any open marquee. */
  clearSelection(): void;
}

export function snapshotGeometry(a: Action, index: number): GeometrySnapshot {
  return {
    points: a.points.map((p) => ({ ...p })),
    index,
    attachedErasers: a.attachedErasers ? [...a.attachedErasers] : undefined,
    bbox: a.bbox ? { ...a.bbox } : undefined,
    ...shapeHitsOf(a),
  };
}

function restoreGeometry(t: HistoryTarget, a: Action, s: GeometrySnapshot): void {
  a.points = s.points.map((p) => ({ ...p }));
  a.attachedErasers = s.attachedErasers ? [...s.attachedErasers] : undefined;
  a.bbox = s.bbox ? { ...s.bbox } : undefined;
  setShapeHits(a, s);
  t.dropPath(a);
}

function applyMoves(t: HistoryTarget, items: readonly MoveItem[], side: 'from' | 'to'): void {
  for (const it of items) restoreGeometry(t, it.action, it[side]);
  t.scene.reposition(items.map((it) => ({ action: it.action, index: it[side].index })));
}

function setErasers(targets: readonly EraseTarget[], side: 'before' | 'after'): void {
  for (const e of targets) {
    const list = e[side];
    e.action.attachedErasers = list ? [...list] : undefined;
  }
}

/** How one kind of record is reversed and re-applied. */
interface RecordOps<R extends HistoryRecord> {
  undo(rec: R, t: HistoryTarget, h: History): void;
  redo(rec: R, t: HistoryTarget, h: History): void;
}

const RECORD_OPS: { [K in HistoryRecord['type']]: RecordOps<Extract<HistoryRecord, { type: K }>> } = {
  add: {
    undo: (rec, t) => t.scene.removeLast(rec.action),
    redo: (rec, t) => t.scene.append(rec.action),
  },
  remove: {
    undo: (rec, t) => t.scene.insertAt(rec.action, rec.index),
    redo: (rec, t) => t.scene.removeFirst(rec.action),
  },
  drag: {
    undo: (rec, t) => applyMoves(t, [rec], 'from'),
    redo: (rec, t) => applyMoves(t, [rec], 'to'),
  },
  dragBatch: {
    undo: (rec, t) => applyMoves(t, rec.items, 'from'),
    redo: (rec, t) => applyMoves(t, rec.items, 'to'),
  },
  erase: {
    undo: (rec) => setErasers(rec.targets, 'before'),
    redo: (rec) => setErasers(rec.targets, 'after'),
  },
  removeBatch: {
    // Each index was taken after the earlier removals, so going back through
    // them in reverse order puts every action exactly where it was (for a
    // deletion in descending position order this is ascending order).
    undo: (rec, t) => {
      for (let i = rec.removed.length - 1; i >= 0; i--) t.scene.insertAt(rec.removed[i].action, rec.removed[i].index);
    },
    redo: (rec, t) => {
      for (const r of [...rec.removed].sort((a, b) => b.index - a.index)) t.scene.removeFirst(r.action);
    },
  },
  clear: {
    undo: (rec, t, h) => {
      t.scene.restoreAll(rec.actions);
      // Joined, not spread into push: the history has no depth limit, and
      // spreading a very deep stack overflows the call stack.
      h.undoStack = h.undoStack.concat(rec.prevUndoStack);
    },
    redo: (rec, t, h) => {
      rec.actions = t.scene.takeAll();
      rec.prevUndoStack = h.undoStack;
      h.undoStack = [];
      t.clearSelection();
    },
  },
};

function opsOf(rec: HistoryRecord): RecordOps<HistoryRecord> {
  return RECORD_OPS[rec.type] as RecordOps<HistoryRecord>;
}

export class History {
  undoStack: HistoryRecord[] = [];
  redoStack: HistoryRecord[] = [];

  get canUndo(): boolean {
    return this.undoStack.length > 0;
  }

  get canRedo(): boolean {
    return this.redoStack.length > 0;
  }

  /** Records a new change; the redo stack is emptied. */
  push(rec: HistoryRecord): void {
    this.undoStack.push(rec);
    this.redoStack = [];
  }

  /** Empties a non-empty redo stack; true when it did. */
  clearRedo(): boolean {
    if (this.redoStack.length === 0) return false;
    this.redoStack = [];
    return true;
  }

  reset(): void {
    this.undoStack = [];
    this.redoStack = [];
  }

  /** Reverses the newest record; false when there is none. */
  undo(t: HistoryTarget): boolean {
    return this.step('undo', t);
  }

  /** Re-applies the newest undone record; false when there is none. */
  redo(t: HistoryTarget): boolean {
    return this.step('redo', t);
  }

  /** Moves the newest record of one stack onto the other, undoing or redoing it (a clear's record swaps the undo stack itself). */
  private step(dir: 'undo' | 'redo', t: HistoryTarget): boolean {
    const rec = (dir === 'undo' ? this.undoStack : this.redoStack).pop();
    if (!rec) return false;
    opsOf(rec)[dir](rec, t, this);
    (dir === 'undo' ? this.redoStack : this.undoStack).push(rec);
    return true;
  }

  /** Clears a non-empty scene undoably: the clear record keeps the scene and the undo stack it replaces. */
  clearAll(t: HistoryTarget): boolean {
    if (t.scene.length === 0) return false;
    const prevUndoStack = this.undoStack;
    const actions = t.scene.takeAll();
    t.clearSelection();
    this.undoStack = [{ type: 'clear', actions, prevUndoStack }];
    this.redoStack = [];
    return true;
  }
}
