import { describe, expect, it } from 'vitest';
import type { Action } from '../../../../src/overlay/engine/types';
import { numericArgs } from './fakes';
import { callsNamed, line, setup } from './setup';

/** Five horizontal lines 100 px apart, bottom first. */
function fiveLines() {
  const s = setup();
  const lines = [0, 1, 2, 3, 4].map((i) => line(s.engine, 100, 100 + i * 100));
  s.engine.currentTool = 'select';
  return { ...s, lines };
}

describe('press with the select tool', () => {
  it.each([
    ['Shift on an unselected action adds it', true, [150, 200], [0], [0, 1], false, false],
    ['Shift on a selected action takes it out', true, [150, 100], [0, 1], [1], false, false],
    ["Shift inside a selected action's bounds off its line takes it out", true, [110, 85], [0], [], false, false],
    ['Shift on empty space opens an additive marquee', true, [900, 900], [0], [0], false, true],
    ['an unselected action is selected alone and dragged', false, [150, 200], [0, 2], [1], true, false],
    ['a selected action drags the whole selection', false, [150, 300], [0, 2], [0, 2], true, false],
    ['empty space clears the selection and opens a marquee', false, [900, 900], [0, 2], [], false, true],
  ])('%s', (_name, shift, [x, y], before, after, dragging, marquee) => {
    const { engine, lines } = fiveLines();
    engine.setSelection(before.map((i) => lines[i]));
    engine.pressSelect(x, y, shift);
    expect(engine.selectedActions()).toEqual(after.map((i) => lines[i]));
    expect([engine.isDragging, engine.marqueeOpen]).toEqual([dragging, marquee]);
  });

  it('a click on the bottom action raises it to the top; undo does not reverse that', () => {
    const { engine, lines } = fiveLines();
    engine.pressSelect(150, 100, false);
    engine.endDrag();
    expect(engine.actions.at(-1)).toBe(lines[0]);
    engine.undo();
    expect(engine.actions).toEqual([lines[1], lines[2], lines[3], lines[0]]);
  });
});

describe('marquee', () => {
  it.each([
    ['a 4 px drag selects nothing and empties the selection', false, [900, 900, 903, 903], [0], []],
    ['a 4 px additive drag changes nothing', true, [900, 900, 903, 903], [0], [0]],
    ['a drag selects what it frames, in scene order', false, [300, 420, 50, 180], [4], [1, 2, 3]],
    ['an additive drag adds what it frames after the selection', true, [50, 180, 300, 320], [4], [4, 1, 2]],
    ['a corner touching the bounds (20 px beyond the points) counts', false, [220, 520, 260, 560], [], [4]],
    ['a rectangle 1 px beyond the bounds frames nothing', false, [221, 521, 260, 560], [4], []],
  ])('%s', (_name, additive, [x1, y1, x2, y2], before, after) => {
    const { engine, lines } = fiveLines();
    engine.setSelection(before.map((i) => lines[i]));
    engine.openMarquee(x1, y1, additive);
    engine.extendMarquee(x2, y2);
    expect(engine.marqueeRect).toEqual({ x1, y1, x2, y2 });
    engine.finishMarquee(x2, y2);
    expect(engine.selectedActions()).toEqual(after.map((i) => lines[i]));
    expect(engine.marqueeRect).toBeNull();
  });

  it('closing it leaves the selection as it was', () => {
    const { engine, lines } = fiveLines();
    engine.setSelection([lines[0]]);
    engine.openMarquee(0, 0, false);
    engine.extendMarquee(1000, 1000);
    engine.closeMarquee();
    expect(engine.selectedActions()).toEqual([lines[0]]);
  });
});

describe('selection queries and state', () => {
  it('setSelection drops duplicates and actions outside the scene', () => {
    const { engine, lines } = fiveLines();
    const stray: Action = { ...lines[0] };
    engine.setSelection([lines[1], stray, lines[1], lines[0]]);
    expect(engine.selectedActions()).toEqual([lines[1], lines[0]]);
    engine.toggleInSelection(stray);
    expect(engine.selectedActions()).toEqual([lines[1], lines[0]]);
  });

  it('the selected action at a point is the highest in the scene whose bounds contain it', () => {
    const { engine, lines } = fiveLines();
    const over = line(engine, 100, 120);
    engine.setSelection([over, lines[1], lines[0]]);
    expect(engine.findSelectedActionAt(150, 110)).toBe(over);
    expect(engine.findSelectedActionAt(150, 200)).toBe(lines[1]);
    expect(engine.findSelectedActionAt(150, 600)).toBeNull();
  });

  it('leaving select clears the selection, except for a right-button erase', () => {
    const { engine, lines } = fiveLines();
    engine.setSelection([lines[0]]);
    engine.selectTool('eraser', true);
    engine.selectTool('select', true);
    expect(engine.selectedActions()).toEqual([lines[0]]);
    engine.currentTool = 'pen';
    expect(engine.selectedActions()).toEqual([]);
  });

  it('Delete of positions 1 and 4 of six records one removeBatch; undo puts them back at 1 and 4', () => {
    const { engine, lines } = fiveLines();
    const sixth = line(engine, 100, 600);
    const all = [...lines, sixth];
    engine.setSelection([all[4], all[1]]);
    engine.removeSelected();
    expect(engine.actions).toEqual([all[0], all[2], all[3], all[5]]);
    expect(engine.selectedActions()).toEqual([]);
    expect(engine.findActionAt(150, 200)).toBeNull();
    engine.undo();
    expect(engine.actions).toEqual(all);
    expect(engine.findActionAt(150, 200)?.action).toBe(all[1]);
    engine.redo();
    expect(engine.actions).toEqual([all[0], all[2], all[3], all[5]]);
  });

  it('Delete with nothing selected records nothing and cancels a drag in progress', () => {
    const { engine, lines } = fiveLines();
    engine.beginDrag(lines[0]);
    engine.updateDragOffset(10, 10);
    engine.removeSelected();
    expect(engine.isDragging).toBe(false);
    expect(lines[0].points[0]).toMatchObject({ x: 100, y: 100 });
    engine.undo();
    expect(engine.actions).toHaveLength(4);
  });
});

describe('dragging', () => {
  it('two of five moved by 50: raised to the top, one undo puts both back in place and order, redo again', () => {
    const { engine, lines } = fiveLines();
    engine.beginDragMany([lines[3], lines[1]]);
    engine.updateDragOffset(50, 20);
    engine.endDrag();
    expect(engine.actions).toEqual([lines[0], lines[2], lines[4], lines[1], lines[3]]);
    expect(lines[1].points[0]).toMatchObject({ x: 150, y: 220 });
    expect(lines[1].bbox).toEqual({ x1: 130, y1: 200, x2: 270, y2: 240 });
    expect(engine.findActionAt(250, 220)?.action).toBe(lines[1]);
    expect(engine.findActionAt(150, 200)).toBeNull();
    engine.undo();
    expect(engine.actions).toEqual(lines);
    expect(lines[1].points[0]).toMatchObject({ x: 100, y: 200 });
    expect(engine.findActionAt(150, 200)?.action).toBe(lines[1]);
    engine.redo();
    expect(engine.actions).toEqual([lines[0], lines[2], lines[4], lines[1], lines[3]]);
    expect(lines[3].points[0]).toMatchObject({ x: 150, y: 420 });
  });

  it('the committed cache leaves the dragged actions out; the preview copies their snapshot at the offset', () => {
    const { engine, env, preview } = fiveLines();
    const cache = env.surfaces[0];
    const strokes = callsNamed(cache, 'stroke').length;
    engine.beginDrag(engine.actions[2]);
    expect(callsNamed(cache, 'stroke').length - strokes).toBe(4);
    const snapshot = env.surfaces.at(-1)!;
    expect([snapshot.width, snapshot.height]).toEqual([144, 44]);
    preview.calls.length = 0;
    engine.updateDragOffset(30.4, -10.6);
    env.runFrame();
    const copy = callsNamed(preview, 'drawImage')[0][1];
    expect(copy.slice(1)).toEqual([108, 267]);
  });

  it('a drag without movement raises without a record; a cancelled drag neither moves nor raises', () => {
    const { engine, lines } = fiveLines();
    engine.beginDrag(lines[0]);
    engine.endDrag();
    expect(engine.actions.at(-1)).toBe(lines[0]);
    engine.beginDrag(lines[1]);
    engine.updateDragOffset(40, 40);
    engine.cancelDrag();
    expect(engine.actions[0]).toBe(lines[1]);
    expect(lines[1].points[0]).toMatchObject({ x: 100, y: 200 });
    engine.undo();
    expect(engine.actions).toHaveLength(4);
  });

  it('a drag far outside the window and back stays finite and undoable', () => {
    const { engine, lines, env, preview } = fiveLines();
    engine.beginDragMany(lines);
    engine.updateDragOffset(1e9, -1e9);
    engine.updateDragOffset(Number.NaN, 3);
    env.runFrame();
    engine.endDrag();
    expect(lines[0].points[0]).toMatchObject({ x: 100 + 1e9, y: 100 - 1e9 });
    expect(numericArgs(preview.calls).every(Number.isFinite)).toBe(true);
    engine.undo();
    expect(lines[0].points[0]).toMatchObject({ x: 100, y: 100 });
  });
});

describe('dragging without a snapshot', () => {
  it('an action too large for a snapshot is drawn itself at the offset, with its outline', () => {
    const { engine, env, preview } = setup();
    const tall = engine.addTextAction(Array.from({ length: 2000 }, () => 'line').join('\n'), { x: 100, y: 100 }, 24, '#000000', undefined)!;
    engine.setSelection([tall]);
    engine.beginDrag(tall);
    engine.updateDragOffset(10, 20);
    preview.calls.length = 0;
    env.runFrame();
    expect(callsNamed(preview, 'fillText')).toHaveLength(2000);
    expect(callsNamed(preview, 'setTransform').some((c) => c[1][4] === 10 && c[1][5] === 20)).toBe(true);
    // The outline, some 62,000 px tall, is drawn directly rather than cached.
    expect(callsNamed(preview, 'strokeRect')).toEqual([['strokeRect', [90, 74.5, 70, 62_051]]]);
    expect(env.surfaces.some((x) => callsNamed(x, 'strokeRect').length > 0)).toBe(false);
    engine.endDrag();
    expect(tall.points[0]).toEqual({ x: 110, y: 120 });
  });
});

describe('selection overlay', () => {
  it("dashed outlines are rendered once and copied; a dragged action's outline moves with it inside its snapshot", () => {
    const { engine, env, preview, lines } = fiveLines();
    engine.setSelection([lines[0], lines[1]]);
    engine.beginDrag(lines[1]);
    engine.updateDragOffset(5, 7);
    env.runFrame();
    const [still, snapshot] = env.surfaces.filter((x) => callsNamed(x, 'strokeRect').length > 0);
    expect(callsNamed(still, 'strokeRect').map((c) => c[1])).toEqual([[80, 80, 140, 40]]);
    expect(callsNamed(snapshot, 'strokeRect').map((c) => c[1])).toEqual([[80, 180, 140, 40]]);
    expect(callsNamed(snapshot, 'stroke')).toHaveLength(1);
    const dashes = still.calls.filter((c) => ['setLineDash', '=strokeStyle', '=lineWidth'].includes(c[0])).map((c) => c[1][0]);
    expect(dashes).toEqual([1.5, [6, 4], 'rgba(0, 122, 255, 0.95)']);
    const copies = () =>
      callsNamed(preview, 'drawImage')
        .slice(-2)
        .map((c) => c[1].slice(1));
    expect(copies()).toEqual([
      [83, 185],
      [78, 78],
    ]);

    engine.updateDragOffset(-10, 0);
    env.runFrame();
    expect(copies()).toEqual([
      [68, 178],
      [78, 78],
    ]);
    expect([still, snapshot].map((x) => callsNamed(x, 'strokeRect').length)).toEqual([1, 1]);
  });

  it('an open marquee is drawn normalised with a light fill and a dashed edge', () => {
    const { engine, env, preview } = fiveLines();
    engine.openMarquee(50, 60, false);
    engine.extendMarquee(10, 20);
    env.runFrame();
    expect(callsNamed(preview, 'rect').at(-1)?.[1]).toEqual([10, 20, 40, 40]);
    const style = preview.calls.filter((c) => ['setLineDash', '=strokeStyle', '=fillStyle'].includes(c[0])).map((c) => c[1][0]);
    expect(style.slice(-3)).toEqual(['rgba(0, 122, 255, 0.12)', [4, 3], 'rgba(0, 122, 255, 0.85)']);
  });
});
