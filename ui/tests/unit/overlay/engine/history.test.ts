import { describe, expect, it } from 'vitest';
import { setCommitBounds } from '../../../../src/overlay/engine/bounds';
import { History, snapshotGeometry, type HistoryTarget } from '../../../../src/overlay/engine/history';
import { Scene } from '../../../../src/overlay/engine/scene';
import type { Action, EraserAction } from '../../../../src/overlay/engine/types';

function action(name: string, x = 0): Action {
  const a: Action = {
    tool: 'line',
    color: name,
    lineWidth: 3,
    opacity: 1,
    points: [
      { x, y: 0 },
      { x: x + 10, y: 0 },
    ],
  };
  setCommitBounds(a);
  return a;
}

function setup() {
  const scene = new Scene();
  const history = new History();
  const dropped: Action[] = [];
  const t: HistoryTarget = { scene, dropPath: (a) => void dropped.push(a), clearSelection: () => scene.clearSelection() };
  const add = (a: Action) => {
    scene.append(a);
    history.push({ type: 'add', action: a });
  };
  const names = () => scene.actions.map((a) => a.color);
  return { scene, history, t, add, names, dropped };
}

describe('history', () => {
  it('A, B, C, clear, undo: all reappear in order; three undos remove C, B, A; three redos and one more re-clear', () => {
    const { history, t, add, names } = setup();
    for (const n of ['A', 'B', 'C']) add(action(n));
    expect(history.clearAll(t)).toBe(true);
    expect(names()).toEqual([]);
    expect(history.undoStack.map((r) => r.type)).toEqual(['clear']);

    const steps: string[][] = [];
    for (let i = 0; i < 4; i++) {
      history.undo(t);
      steps.push(names());
    }
    expect(steps).toEqual([['A', 'B', 'C'], ['A', 'B'], ['A'], []]);
    expect(history.canUndo).toBe(false);

    const redone: string[][] = [];
    for (let i = 0; i < 4; i++) {
      history.redo(t);
      redone.push(names());
    }
    expect(redone).toEqual([['A'], ['A', 'B'], ['A', 'B', 'C'], []]);
    expect(history.undoStack.map((r) => r.type)).toEqual(['clear']);
    expect(history.canRedo).toBe(false);
  });

  it('undo of a clear over a very deep undo stack gives the whole stack back', () => {
    const { history, t, add, names } = setup();
    const depth = 200_000;
    add(action('A'));
    for (let i = 1; i < depth; i++) history.push({ type: 'erase', targets: [] });
    history.clearAll(t);
    history.undo(t);
    expect(names()).toEqual(['A']);
    expect(history.undoStack.length).toBe(depth);
    history.redo(t);
    expect(names()).toEqual([]);
    expect(history.undoStack.length).toBe(1);
  });

  it('clear of an empty scene records nothing', () => {
    const { history, t } = setup();
    expect(history.clearAll(t)).toBe(false);
    expect(history.canUndo).toBe(false);
  });

  it('a new record empties the redo stack', () => {
    const { history, t, add } = setup();
    add(action('A'));
    history.undo(t);
    expect(history.canRedo).toBe(true);
    add(action('B'));
    expect(history.canRedo).toBe(false);
  });

  it('undo of an add removes the action from the selection', () => {
    const { scene, history, t, add } = setup();
    const a = action('A');
    add(a);
    scene.setSelection([a]);
    history.undo(t);
    expect(scene.selected()).toEqual([]);
  });

  it('remove: undo re-inserts at its old position, redo removes it again', () => {
    const { scene, history, t, add, names } = setup();
    for (const n of ['A', 'B', 'C']) add(action(n));
    const b = scene.removeAt(1)!;
    history.push({ type: 'remove', action: b, index: 1 });
    history.undo(t);
    expect(names()).toEqual(['A', 'B', 'C']);
    history.redo(t);
    expect(names()).toEqual(['A', 'C']);
  });

  it('removeBatch of positions 1 and 4 of six: undo re-inserts them at 1 and 4', () => {
    const { scene, history, t, add, names } = setup();
    for (const n of ['A', 'B', 'C', 'D', 'E', 'F']) add(action(n));
    const e = scene.removeAt(4)!;
    const b = scene.removeAt(1)!;
    history.push({
      type: 'removeBatch',
      removed: [
        { action: e, index: 4 },
        { action: b, index: 1 },
      ],
    });
    history.undo(t);
    expect(names()).toEqual(['A', 'B', 'C', 'D', 'E', 'F']);
    history.redo(t);
    expect(names()).toEqual(['A', 'C', 'D', 'F']);
  });

  it('drag of the bottom action: undo puts it back at the bottom and its old place, redo raises it again', () => {
    const { scene, history, t, add, names, dropped } = setup();
    const a = action('A', 0);
    add(a);
    add(action('B', 100));
    const from = snapshotGeometry(a, 0);
    a.points = a.points.map((p) => ({ x: p.x + 50, y: p.y }));
    setCommitBounds(a);
    scene.reposition([{ action: a, index: scene.length }]);
    const to = snapshotGeometry(a, 1);
    history.push({ type: 'drag', action: a, from, to });
    expect(names()).toEqual(['B', 'A']);

    history.undo(t);
    expect(names()).toEqual(['A', 'B']);
    expect(a.points[0].x).toBe(0);
    expect(dropped).toContain(a);
    expect(scene.index.findActionAt(5, 0)?.action).toBe(a);

    history.redo(t);
    expect(names()).toEqual(['B', 'A']);
    expect(a.points[0].x).toBe(50);
  });

  it("erase: undo restores every target's previous erasers, redo re-applies them", () => {
    const { history, t, add } = setup();
    const a = action('A');
    const b = action('B');
    add(a);
    add(b);
    const old: EraserAction = { ...action('old'), tool: 'eraser' };
    const cut: EraserAction = { ...action('cut'), tool: 'eraser' };
    a.attachedErasers = [old, cut];
    b.attachedErasers = [cut];
    history.push({
      type: 'erase',
      targets: [
        { action: a, before: [old], after: [old, cut] },
        { action: b, before: undefined, after: [cut] },
      ],
    });
    history.undo(t);
    expect(a.attachedErasers).toEqual([old]);
    expect(b.attachedErasers).toBeUndefined();
    history.redo(t);
    expect(a.attachedErasers).toEqual([old, cut]);
    expect(b.attachedErasers).toEqual([cut]);
  });

  it('a thousand strokes can all be undone', () => {
    const { history, t, add, scene } = setup();
    for (let i = 0; i < 1000; i++) add(action(`s${i}`, i));
    let n = 0;
    while (history.undo(t)) n++;
    expect(n).toBe(1000);
    expect(scene.length).toBe(0);
  });
});
