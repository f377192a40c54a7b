import { describe, expect, it } from 'vitest';
import { callsNamed, line, setup } from './setup';

/** A laser stroke of n samples 10 px apart, one every 16 ms, left in progress. */
function laser(s: ReturnType<typeof setup>, n: number, y = 300) {
  s.engine.currentTool = 'laser';
  s.engine.startDraw({ x: 100, y });
  for (let i = 1; i < n; i++) {
    s.env.advance(16);
    s.engine.draw({ x: 100 + i * 10, y });
  }
}

describe('laser pointer in the engine', () => {
  it('samples carry their time; the stroke is never part of the scene or history, but empties the redo stack', () => {
    const s = setup();
    const { engine, env } = s;
    line(engine, 0, 0);
    engine.undo();
    laser(s, 5);
    expect(engine.canRedo()).toBe(false);
    expect(engine.getActiveStrokeFirstPoint()).toMatchObject({ x: 100, y: 300, t: 1000 });
    engine.endDraw();
    expect(engine.actions).toEqual([]);
    expect([engine.canUndo(), engine.canClear()]).toEqual([false, true]);
    env.advance(1200);
    expect(engine.canClear()).toBe(false);
  });

  it('1200 ms after release the trail is gone, canClear turns false, the laser version moves and the timer stops', () => {
    const s = setup();
    const { engine, env, preview } = s;
    laser(s, 10);
    engine.endDraw();
    const v = engine.laserVersion;
    env.advance(1199);
    expect(engine.canClear()).toBe(true);
    env.runFrame();
    expect(callsNamed(preview, 'fill').length).toBeGreaterThan(0);
    env.advance(17);
    expect(engine.canClear()).toBe(false);
    expect(engine.laserVersion).toBeGreaterThan(v);
    expect(env.pendingTimers()).toBe(0);
    preview.calls.length = 0;
    env.runFrame();
    expect(callsNamed(preview, 'fill')).toHaveLength(0);
  });

  it('a laser held still keeps only its newest point, which fades too; moving shows it again', () => {
    const s = setup();
    const { engine, env, preview } = s;
    laser(s, 5);
    env.advance(5 * 60 * 1000);
    expect(engine.getActiveStrokePointCount()).toBe(1);
    preview.calls.length = 0;
    env.runFrame();
    expect(callsNamed(preview, 'fill')).toHaveLength(0);
    engine.draw({ x: 400, y: 300 });
    env.advance(16);
    env.runFrame();
    expect(callsNamed(preview, 'fill').length).toBeGreaterThan(0);
    expect(env.pendingTimers()).toBe(1);
  });

  it('a width change takes the whole live trail to the new width', () => {
    const s = setup();
    laser(s, 3);
    s.engine.setLineWidth(8);
    expect(s.engine.getActiveStrokeLineWidth()).toBe(8);
  });

  it.each([
    ['clear all', (e: ReturnType<typeof setup>['engine']) => e.clearAll(), true],
    ['hard reset', (e: ReturnType<typeof setup>['engine']) => e.hardReset(), false],
  ])('%s during a fading trail removes it at once and records nothing', (_name, wipe, undoable) => {
    const s = setup();
    const { engine, env } = s;
    line(engine, 0, 0);
    laser(s, 5);
    engine.endDraw();
    engine.undo();
    engine.redo();
    wipe(engine);
    expect(engine.canClear()).toBe(false);
    expect(env.pendingTimers()).toBe(0);
    expect(engine.canUndo()).toBe(undoable);
  });

  it('clear all with only a fading trail drops it and records nothing', () => {
    const s = setup();
    laser(s, 5);
    s.engine.endDraw();
    const v = s.engine.laserVersion;
    s.engine.clearAll();
    expect([s.engine.canClear(), s.engine.canUndo()]).toEqual([false, false]);
    expect(s.engine.laserVersion).toBeGreaterThan(v);
  });

  it('the exported image carries the fading trails, drawn at the layer scale', () => {
    const s = setup({ w: 1920, h: 1080, dpr: 1.5 });
    laser(s, 10);
    s.engine.endDraw();
    s.engine.exportAsDataURL('#FFFFFF');
    const out = s.env.surfaces.at(-1)!;
    expect(callsNamed(out, 'setTransform').at(-1)?.[1]).toEqual([1.5, 0, 0, 1.5, 0, 0]);
    expect(callsNamed(out, 'fill').length).toBe(1);
  });

  it('destroy stops the timer and drops the trails', () => {
    const s = setup();
    laser(s, 5);
    s.engine.endDraw();
    s.engine.destroy();
    expect(s.env.pendingTimers()).toBe(0);
    expect(s.engine.canClear()).toBe(false);
  });

  it('while something else shows the laser the preview layer draws no trail and its ticks render nothing; export still carries the trails', () => {
    const s = setup();
    const { engine, env, preview } = s;
    line(engine, 0, 0);
    engine.drawsLaser = false;
    laser(s, 10);
    env.runFrame();
    engine.endDraw();
    laser(s, 10, 500);
    env.runFrame();
    preview.calls.length = 0;
    env.advance(100);
    expect(env.pendingFrames()).toBe(0);
    engine.markLayersDirty();
    engine.flush();
    expect(callsNamed(preview, 'fill')).toHaveLength(0);
    engine.exportAsDataURL();
    expect(callsNamed(s.env.surfaces.at(-1)!, 'fill')).toHaveLength(1);
    // Shown here again: both trails at the next frame.
    engine.drawsLaser = true;
    preview.calls.length = 0;
    env.runFrame();
    expect(callsNamed(preview, 'fill')).toHaveLength(2);
  });
});
