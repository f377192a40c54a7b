import { describe, expect, it } from 'vitest';
import {
  generalOf,
  readCrosshairCursorStyle,
  readDragMode,
  readEraserMode,
  readPenCursorStyle,
  readPreserveDrawings,
  readStrokeSmoothing,
} from '../../src/shared/config';
import { createJournal, JOURNAL_LIMIT, type DiagnosticEvent } from '../../src/shared/journal';

describe('configuration reading rules', () => {
  it.each([
    [{ dragMode: 'hover' }, 'hover'],
    [{ dragMode: 'sideways' }, 'off'],
    [{ enableDragging: true, dragRequiresModifier: true }, 'modifier'],
    [{ enableDragging: true }, 'hover'],
    [{ dragRequiresModifier: true }, 'off'],
    [{}, 'off'],
  ])('drag mode of %j is %s', (g, mode) => {
    expect(readDragMode(g)).toBe(mode);
  });

  it.each([
    ['strong', 'strong'],
    ['off', 'off'],
    ['wild', 'standard'],
    [undefined, 'standard'],
  ])('stroke smoothing %s reads as %s', (v, out) => {
    expect(readStrokeSmoothing({ strokeSmoothing: v })).toBe(out);
  });

  it('enumerations fall back to their defaults; preserveDrawings only when true', () => {
    expect([readEraserMode({ eraserMode: 'object' }), readEraserMode({ eraserMode: 1 })]).toEqual(['object', 'stroke']);
    expect([readPenCursorStyle({ penCursorStyle: 'dot' }), readPenCursorStyle({})]).toEqual(['dot', 'pen']);
    expect([readCrosshairCursorStyle({ crosshairCursorStyle: 'dot' }), readCrosshairCursorStyle({ crosshairCursorStyle: 'x' })]).toEqual(['dot', 'crosshair']);
    expect([readPreserveDrawings({ preserveDrawings: true }), readPreserveDrawings({ preserveDrawings: 'yes' })]).toEqual([true, false]);
  });

  it.each([null, undefined, 7, { general: null }, { general: 'x' }])('a configuration of %j has an empty general record', (c) => {
    expect(generalOf(c)).toEqual({});
  });
});

describe('view journal', () => {
  it('keeps the newest records, forwards each and ignores forwarding failures', async () => {
    const sent: DiagnosticEvent[] = [];
    const j = createJournal(
      async (e) => {
        sent.push(e);
        throw new Error('host gone');
      },
      () => 42,
    );
    for (let i = 0; i < JOURNAL_LIMIT + 3; i++) j.record('pointer', `m${i}`);
    j.session('overlay mode changed', { from: 'hidden', to: 'drawing' });
    j.action('canvas cleared', undefined, 'warn');
    await Promise.resolve();
    expect(j.entries).toHaveLength(JOURNAL_LIMIT);
    expect(j.entries[0].message).toBe('m5');
    expect(j.entries.at(-2)).toEqual({ ts: 42, level: 'info', category: 'session', message: 'overlay mode changed', detail: { from: 'hidden', to: 'drawing' } });
    expect(j.entries.at(-1)).toEqual({ ts: 42, level: 'warn', category: 'action', message: 'canvas cleared' });
    expect(sent).toHaveLength(JOURNAL_LIMIT + 5);
  });
});
