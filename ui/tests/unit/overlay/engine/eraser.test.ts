import { describe, expect, it } from 'vitest';
import { centreLineNear, centreLinePath } from '../../../../src/overlay/engine/paths';
import { callsNamed, line, setup, stroke } from './setup';
import { numericArgs, recordingPath, type FakeSurface } from './fakes';

describe('stroke-mode eraser', () => {
  it('over empty space records nothing but still empties the redo stack', () => {
    const { engine } = setup();
    line(engine, 100, 100);
    engine.undo();
    stroke(engine, 'eraser', [
      [800, 800],
      [900, 800],
    ]);
    expect([engine.canUndo(), engine.canRedo()]).toEqual([false, false]);
  });

  it('cuts the history layer live with destination-out while dragged; the preview shows nothing of it', () => {
    const { engine, env, history, preview } = setup();
    line(engine, 100, 100);
    engine.currentTool = 'eraser';
    engine.startDraw({ x: 150, y: 80 });
    history.calls.length = 0;
    preview.calls.length = 0;
    engine.drawBatch([{ x: 150, y: 120 }]);
    env.runFrame();
    const ops = history.calls.filter((c) => c[0] === '=globalCompositeOperation').map((c) => c[1][0]);
    expect(ops).toContain('destination-out');
    expect(callsNamed(history, 'stroke')).toHaveLength(1);
    expect(callsNamed(preview, 'stroke')).toHaveLength(0);
  });

  it('attaches itself to the actions it overlaps, in scene order; a later stroke over the gap is not cut', () => {
    const { engine } = setup();
    const a = line(engine, 100, 100);
    const far = line(engine, 1000, 900);
    const b = line(engine, 100, 110);
    stroke(engine, 'eraser', [
      [150, 60],
      [150, 150],
    ]);
    const e = a.attachedErasers![0];
    expect(e).toMatchObject({ tool: 'eraser', color: 'rgba(0,0,0,1)', lineWidth: 24, opacity: 1 });
    expect(e.bbox).toEqual({ x1: 128, y1: 38, x2: 172, y2: 172 });
    expect(b.attachedErasers).toEqual([e]);
    expect(far.attachedErasers).toBeUndefined();
    const later = line(engine, 100, 105);
    expect(later.attachedErasers).toBeUndefined();
    expect(engine.actions).not.toContain(e);
  });

  it('one undo restores the previous cuts of every target at once; redo re-applies them', () => {
    const { engine } = setup();
    const a = line(engine, 100, 100);
    const b = line(engine, 100, 110);
    stroke(engine, 'eraser', [
      [120, 60],
      [120, 150],
    ]);
    const first = a.attachedErasers![0];
    stroke(engine, 'eraser', [
      [180, 60],
      [180, 150],
    ]);
    const second = a.attachedErasers![1];
    engine.undo();
    expect([a.attachedErasers, b.attachedErasers]).toEqual([[first], [first]]);
    engine.undo();
    expect([a.attachedErasers, b.attachedErasers]).toEqual([undefined, undefined]);
    engine.redo();
    engine.redo();
    expect([a.attachedErasers, b.attachedErasers]).toEqual([
      [first, second],
      [first, second],
    ]);
  });

  it('an erased action carries its cuts when dragged, without moving the cut of another action', () => {
    const { engine } = setup();
    const a = line(engine, 100, 100);
    const b = line(engine, 100, 110);
    stroke(engine, 'eraser', [
      [150, 60],
      [150, 150],
    ]);
    const shared = b.attachedErasers![0];
    engine.beginDrag(a);
    engine.updateDragOffset(0, 200);
    engine.endDrag();
    expect(a.attachedErasers![0].points[0]).toEqual({ x: 150, y: 260, pressure: 0.5 });
    expect(shared.points[0]).toEqual({ x: 150, y: 60, pressure: 0.5 });
    engine.undo();
    expect(a.attachedErasers).toEqual([shared]);
  });

  it("draws an erased action through the scratch buffer: the action, then its eraser's mask taken out of it", () => {
    const { engine, env } = setup();
    line(engine, 100, 100);
    stroke(engine, 'eraser', [
      [150, 60],
      [150, 150],
    ]);
    const scratch = env.surfaces.find((s) => s.calls.some((c) => c[0] === '=globalCompositeOperation' && c[1][0] === 'destination-out'))!;
    const ops = scratch.calls
      .filter((c) => ['=globalCompositeOperation', 'stroke', 'drawImage'].includes(c[0]))
      .map((c) => (c[0] === 'stroke' || c[0] === 'drawImage' ? c[0] : c[1][0]));
    expect(ops).toEqual(['source-over', 'stroke', 'destination-out', 'drawImage']);
    const mask = scratch.calls.find((c) => c[0] === 'drawImage')![1][0] as FakeSurface;
    expect(mask.calls.filter((c) => c[0] === 'stroke')).toHaveLength(1);
  });
});

describe('object-mode eraser', () => {
  function objectMode() {
    const s = setup();
    s.engine.setEraserMode('object');
    return s;
  }

  it('a sweep over three stacked shapes removes them topmost first; one undo puts all three back in place', () => {
    const { engine } = objectMode();
    const below = line(engine, 0, 500);
    const shapes = [line(engine, 100, 300), line(engine, 100, 300), line(engine, 100, 300)];
    const above = line(engine, 0, 700);
    const before = [...engine.actions];
    engine.currentTool = 'eraser';
    engine.startDraw({ x: 60, y: 300 });
    const seen: number[] = [];
    for (const x of [130, 140, 150]) {
      engine.draw({ x, y: 300 });
      seen.push(engine.actions.length);
    }
    engine.endDraw();
    expect(seen).toEqual([4, 3, 2]);
    expect(engine.actions).toEqual([below, above]);
    engine.undo();
    expect(engine.actions).toEqual(before);
    engine.redo();
    expect(engine.actions).toEqual([below, above]);
    expect(shapes.every((s) => !engine.actions.includes(s))).toBe(true);
  });

  it('reaches the kind tolerance plus half the eraser width', () => {
    const { engine } = objectMode();
    line(engine, 100, 300);
    // Width step 3: a 24 px eraser reaches 10 + 12 px from a 3 px line.
    stroke(engine, 'eraser', [
      [150, 323],
      [160, 323],
    ]);
    expect(engine.actions).toHaveLength(1);
    stroke(engine, 'eraser', [
      [150, 321],
      [160, 321],
    ]);
    expect(engine.actions).toHaveLength(0);
  });

  it('undo puts every action back at its own position whatever order the gesture took them in', () => {
    const { engine } = objectMode();
    const a = line(engine, 100, 100);
    const b = line(engine, 1000, 800);
    const c = line(engine, 1000, 100);
    engine.currentTool = 'eraser';
    engine.startDraw({ x: 150, y: 100 });
    engine.draw({ x: 1050, y: 100 });
    engine.draw({ x: 1050, y: 800 });
    engine.endDraw();
    expect(engine.actions).toEqual([]);
    engine.undo();
    expect(engine.actions).toEqual([a, b, c]);
  });

  it('drops what it removes from the selection, and a cancelled gesture puts everything back unrecorded', () => {
    const { engine } = objectMode();
    const a = line(engine, 100, 100);
    const b = line(engine, 100, 400);
    engine.setSelection([a, b]);
    engine.currentTool = 'eraser';
    engine.startDraw({ x: 150, y: 100 });
    engine.draw({ x: 160, y: 100 });
    expect(engine.selectedActions()).toEqual([b]);
    engine.cancelDraw();
    expect(engine.actions).toEqual([a, b]);
    expect(engine.canRedo()).toBe(false);
    engine.undo();
    expect(engine.actions).toEqual([a]);
  });

  it('draws no trail on either layer', () => {
    const { engine, env, history, preview } = objectMode();
    engine.currentTool = 'eraser';
    engine.startDraw({ x: 150, y: 100 });
    history.calls.length = 0;
    preview.calls.length = 0;
    engine.draw({ x: 300, y: 100 });
    env.runFrame();
    expect([...history.calls, ...preview.calls].some((c) => c[0] === 'stroke' || c[0] === 'fill')).toBe(false);
  });
});

describe('eraser width change during a gesture', () => {
  it.each(['stroke', 'object'] as const)('%s mode: the first part is committed and a wider eraser goes on from the pointer', (mode) => {
    const { engine } = setup();
    engine.setEraserMode(mode);
    const a = line(engine, 100, 100);
    const b = line(engine, 600, 100);
    const touched = (x: typeof a) => !engine.actions.includes(x) || (x.attachedErasers?.length ?? 0) > 0;
    engine.currentTool = 'eraser';
    engine.startDraw({ x: 150, y: 60 }, 'pen');
    engine.drawBatch([
      { x: 150, y: 100 },
      { x: 150, y: 140 },
    ]);
    engine.setLineWidth(5, { x: 650, y: 60 });
    expect(engine.getActiveStrokeLineWidth()).toBe(40);
    expect(engine.getActiveStrokeFirstPoint()).toMatchObject({ x: 650, y: 60 });
    expect(engine.getActiveStrokePointerType()).toBe('pen');
    engine.drawBatch([
      { x: 650, y: 100 },
      { x: 650, y: 140 },
    ]);
    engine.endDraw();
    expect([touched(a), touched(b)]).toEqual([true, true]);
    engine.undo();
    expect([touched(a), touched(b)]).toEqual([true, false]);
    engine.undo();
    expect([touched(a), touched(b)]).toEqual([false, false]);
  });
});

describe('an eraser gesture over 10,000 actions', () => {
  it.each(['stroke', 'object'] as const)('%s mode: nothing throws, one undo restores, nothing is drawn with NaN', (mode) => {
    const { engine, env } = setup();
    engine.setEraserMode(mode);
    for (let i = 0; i < 10_000; i++) line(engine, (i * 37) % 1800, (i * 53) % 1000, 30);
    const before = [...engine.actions];
    const sweep: [number, number][] = Array.from({ length: 400 }, (_, i) => [(i * 5) % 1900, 20 + ((i * 97) % 1000)]);
    expect(() => stroke(engine, 'eraser', sweep)).not.toThrow();
    expect(engine.canUndo()).toBe(true);
    engine.undo();
    expect(engine.actions).toEqual(before);
    expect(env.surfaces.every((s) => numericArgs(s.calls.slice(-500)).every(Number.isFinite))).toBe(true);
  });
});

describe('the part of an eraser that reaches an action', () => {
  const pts = [0, 100, 200, 300, 400].map((x) => ({ x, y: 0 }));

  it('is every piece when all come near: the same path as the whole centre line', () => {
    const whole = recordingPath();
    const near = recordingPath();
    centreLinePath(whole, pts);
    expect(centreLineNear(near, pts, { x1: -10, y1: -10, x2: 410, y2: 10 }, 5)).toBe(true);
    expect(near.ops).toEqual(whole.ops);
  });

  it('is only the pieces within reach of the box, each run starting where its first piece starts', () => {
    const near = recordingPath();
    // Pieces: 0 → 150 round 100, 150 → 250 round 200, 250 → 400 straight. Only the middle one comes within 5 of x 180 … 220.
    expect(centreLineNear(near, pts, { x1: 180, y1: -5, x2: 220, y2: 5 }, 5)).toBe(true);
    expect(near.ops).toEqual([
      ['moveTo', [150, 0]],
      ['quadraticCurveTo', [200, 0, 250, 0]],
    ]);
  });

  it('is nothing for a box out of reach; without a sink only the answer is given', () => {
    const near = recordingPath();
    expect(centreLineNear(near, pts, { x1: 0, y1: 20, x2: 400, y2: 30 }, 5)).toBe(false);
    expect(near.ops).toEqual([]);
    expect(centreLineNear(null, pts, { x1: 0, y1: 4, x2: 400, y2: 30 }, 5)).toBe(true);
  });

  it('an eraser attached to an action it never reaches leaves it drawn plainly, without the scratch buffer', () => {
    const { engine, env } = setup();
    const a = line(engine, 100, 100, 400);
    stroke(engine, 'eraser', [
      [100, 140],
      [500, 140],
    ]);
    expect(a.attachedErasers).toHaveLength(1);
    expect(env.surfaces.some((x) => x.calls.some((c) => c[0] === '=globalCompositeOperation' && c[1][0] === 'destination-out'))).toBe(
      false,
    );
  });
});

describe('redrawing after an erase', () => {
  it('an object-erase removal redraws only where the removed action was; undo rebuilds the whole cache', () => {
    const { engine, env } = setup();
    engine.setEraserMode('object');
    line(engine, 100, 100);
    line(engine, 1000, 800);
    const cache = env.surfaces[0];
    cache.calls.length = 0;
    stroke(engine, 'eraser', [
      [150, 100],
      [160, 100],
    ]);
    // The line's bounds (80 … 220, 80 … 120) widened by its width.
    expect(callsNamed(cache, 'clearRect').map((c) => c[1])).toEqual([[77, 77, 146, 46]]);
    expect(callsNamed(cache, 'drawImage')[0][1].slice(1)).toEqual([77, 77, 146, 46, 77, 77, 146, 46]);
    cache.calls.length = 0;
    engine.undo();
    expect(callsNamed(cache, 'clearRect').map((c) => c[1])).toEqual([[0, 0, 1920, 1080]]);
  });
});
