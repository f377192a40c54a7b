import { describe, expect, it } from 'vitest';
import { startWithBridge } from './host_bridge';

const GENERAL_KEYS = [
  'dragMode',
  'preserveDrawings',
  'whiteboardPreserveDrawings',
  'angleSnapStep',
  'toolbarVisibility',
  'defaultEntryMode',
  'eraserMode',
  'penCursorStyle',
  'crosshairCursorStyle',
  'strokeSmoothing',
  'lineWidths',
  'autoStart',
  'theme',
  'gnomeShortcuts',
];

describe('configuration over the bridge', () => {
  it('answers get_config and sends config-changed with the keys in the order of the file', async () => {
    const { bridge } = await startWithBridge();
    const answer = await bridge.invoke('get_config');
    expect(answer.ok).toBe(true);
    const config = (answer as { value: Record<string, Record<string, unknown>> }).value;
    expect(Object.keys(config)).toEqual(['shortcuts', 'general']);
    expect(Object.keys(config.shortcuts)).toEqual(['toggleDrawing', 'clearDrawing', 'togglePenetration']);
    expect(Object.keys(config.general)).toEqual(GENERAL_KEYS);

    expect(await bridge.invoke('save_line_widths', { lineWidths: { stroke: 5 } })).toEqual({ ok: true, value: null });
    await expect.poll(() => bridge.events('config-changed'), { timeout: 5000 }).toHaveLength(1);
    const [changed] = (await bridge.events('config-changed')) as Record<string, Record<string, unknown>>[];
    expect(Object.keys(changed)).toEqual(['shortcuts', 'general']);
    expect(Object.keys(changed.general)).toEqual(GENERAL_KEYS);
    expect(Object.keys(changed.general.lineWidths as object)).toEqual(['stroke', 'highlighter', 'eraser', 'text']);
  });
});
