// Undo and redo: records that hold the actions themselves and reverse or
// re-apply one user change each.
import type { Scene } from './scene';
import type { Action, Box, EllipseHit, EraserAction, Point, RectHit } from './types';

/** Geometry of an action at one moment, with its scene position then. */
export interface GeometrySnapshot {
  points: Point[];
  index: number;
  attachedErasers?: EraserAction[];
  bbox?: Box;
  rectHit?: RectHit;
  ellipseHit?: EllipseHit;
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
    rectHit: a.tool === 'rect' && a.rectHit ? { ...a.rectHit } : undefined,
    ellipseHit: a.tool === 'ellipse' && a.ellipseHit ? { ...a.ellipseHit } : undefined,
  };
}

function restoreGeometry(t: HistoryTarget, a: Action, s: GeometrySnapshot): void {
  a.points = s.points.map((p) => ({ ...p }));
  a.attachedErasers = s.attachedErasers ? [...s.attachedErasers] : undefined;
  a.bbox = s.bbox ? { ...s.bbox } : undefined;
  if (a.tool === 'rect') a.rectHit = s.rectHit ? { ...s.rectHit } : undefined;
  if (a.tool === 'ellipse') a.ellipseHit = s.ellipseHit ? { ...s.ellipseHit } : undefined;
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
    const rec = this.undoStack.pop();
    if (!rec) return false;
    const scene = t.scene;
    switch (rec.type) {
      case 'add':
        scene.removeLast(rec.action);
        break;
      case 'remove':
        scene.insertAt(rec.action, rec.index);
        break;
      case 'drag':
        applyMoves(t, [rec], 'from');
        break;
      case 'dragBatch':
        applyMoves(t, rec.items, 'from');
        break;
      case 'erase':
        setErasers(rec.targets, 'before');
        break;
      case 'removeBatch':
        // Each index was taken after the earlier removals, so going back through
        // them in reverse order puts every action exactly where it was (for a
        // deletion in descending position order this is ascending order).
        for (let i = rec.removed.length - 1; i >= 0; i--) scene.insertAt(rec.removed[i].action, rec.removed[i].index);
        break;
      case 'clear':
        scene.restoreAll(rec.actions);
        this.undoStack.push(...rec.prevUndoStack);
        break;
    }
    this.redoStack.push(rec);
    return true;
  }

  /** Re-applies the newest undone record; false when there is none. */
  redo(t: HistoryTarget): boolean {
    const rec = this.redoStack.pop();
    if (!rec) return false;
    const scene = t.scene;
    switch (rec.type) {
      case 'add':
        scene.append(rec.action);
        break;
      case 'remove':
        scene.removeFirst(rec.action);
        break;
      case 'drag':
        applyMoves(t, [rec], 'to');
        break;
      case 'dragBatch':
        applyMoves(t, rec.items, 'to');
        break;
      case 'erase':
        setErasers(rec.targets, 'after');
        break;
      case 'removeBatch':
        for (const r of [...rec.removed].sort((a, b) => b.index - a.index)) scene.removeFirst(r.action);
        break;
      case 'clear':
        rec.actions = scene.takeAll();
        rec.prevUndoStack = this.undoStack;
        this.undoStack = [];
        t.clearSelection();
        break;
    }
    this.undoStack.push(rec);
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
