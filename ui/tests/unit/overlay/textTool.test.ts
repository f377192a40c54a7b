import { describe, expect, it, vi } from 'vitest';
import { DoubleRightClick } from '../../../src/overlay/doubleRightClick';
import { TextTool } from '../../../src/overlay/textTool';
import { setup, stroke } from './engine/setup';

const logged = vi.hoisted(() => [] as [string, unknown][]);
vi.mock('../../../src/shared/journal', () => ({
  journal: { action: (m: string, d: unknown) => logged.push([m, d]) },
}));

describe('double right-click', () => {
  it.each([
    [
      '300 ms and 5 px apart is a double',
      [
        [0, 100, 100],
        [300, 103, 104],
      ],
      [false, true],
    ],
    [
      '401 ms apart is not',
      [
        [0, 100, 100],
        [401, 100, 100],
      ],
      [false, false],
    ],
    [
      '9 px apart is not',
      [
        [0, 100, 100],
        [100, 109, 100],
      ],
      [false, false],
    ],
    [
      'a miss becomes the new first click',
      [
        [0, 100, 100],
        [500, 100, 100],
        [800, 100, 100],
      ],
      [false, false, true],
    ],
    [
      'a third within 550 ms of a double does nothing',
      [
        [0, 0, 0],
        [100, 0, 0],
        [200, 0, 0],
        [640, 0, 0],
      ],
      [false, true, false, false],
    ],
    [
      'clicks from 550 ms after a double count again',
      [
        [0, 0, 0],
        [100, 0, 0],
        [650, 0, 0],
        [700, 0, 0],
      ],
      [false, true, false, true],
    ],
  ])('%s', (_name, clicks, doubles) => {
    const d = new DoubleRightClick();
    expect(clicks.map(([t, x, y]) => d.request(x, y, t))).toEqual(doubles);
  });
});

function textTool() {
  const s = setup();
  let now = 0;
  let changes = 0;
  let popupCloses = 0;
  const tool = new TextTool({
    engine: s.engine,
    interactive: () => true,
    now: () => now,
    openChanged: () => changes++,
    closePopup: () => popupCloses++,
  });
  return { ...s, tool, advance: (ms: number) => (now += ms), changes: () => changes, popupCloses: () => popupCloses };
}

describe('text tool', () => {
  it('a double-click with the text tool opens an empty box in the current colour at the start size for the text step', () => {
    const { engine, tool, changes, popupCloses } = textTool();
    engine.currentTool = 'text';
    engine.setLineWidth(5);
    engine.currentColor = '#FFCC02';
    tool.doubleClick(300, 200);
    expect(tool.box.value).toEqual({
      anchor: { x: 300, y: 200 },
      color: '#FFCC02',
      fontSize: 30,
      text: '',
      outline: { enabled: false, colorMode: 'auto', color: '#FFFFFF', width: 3 },
    });
    expect(changes()).toBe(1);
    expect(popupCloses()).toBe(1);
  });

  it('a double-click on empty space with another tool opens nothing and leaves the popup', () => {
    const { tool, popupCloses } = textTool();
    tool.doubleClick(300, 200);
    expect(tool.isOpen).toBe(false);
    expect(popupCloses()).toBe(0);
  });

  it.each([
    ['only white space commits nothing', ' \t\n \n', 0],
    ['leading spaces are kept', '  hi', 1],
  ])('%s', (_name, text, count) => {
    const { engine, tool } = textTool();
    engine.currentTool = 'text';
    tool.doubleClick(300, 200);
    tool.input(text);
    tool.commit();
    expect(engine.actions).toHaveLength(count);
    if (count) expect(engine.actions[0]).toMatchObject({ tool: 'text', text });
    expect(tool.isOpen).toBe(false);
  });

  it('the wheel over the box steps the font size by 2 within 12 … 120', () => {
    const { engine, tool } = textTool();
    engine.currentTool = 'text';
    tool.doubleClick(300, 200);
    const sizes: number[] = [];
    for (const dy of [-100, -100, 100]) {
      tool.wheel(dy);
      sizes.push(tool.box.value!.fontSize);
    }
    expect(sizes).toEqual([20, 22, 20]);
    for (let i = 0; i < 80; i++) tool.wheel(-1);
    expect(tool.box.value!.fontSize).toBe(120);
    for (let i = 0; i < 80; i++) tool.wheel(1);
    expect(tool.box.value!.fontSize).toBe(12);
  });

  it('double-clicking a text with the pen, under the dot its presses drew, opens it in place; Escape puts it back on top', () => {
    const { engine, tool } = textTool();
    const outline = { enabled: true, colorMode: 'fixed', color: '#00FF00', width: 2 };
    const t = engine.addTextAction('hello', { x: 100, y: 100 }, 40, '#007AFF', outline)!;
    const other = engine.addStampAction('1', { x: 900, y: 900 })!;
    const dot = stroke(engine, 'pen', [[110, 100]])!;
    tool.doubleClick(110, 100);
    expect(engine.currentTool).toBe('text');
    expect(engine.actions).toEqual([other, dot]);
    expect(tool.box.value).toMatchObject({ anchor: { x: 100, y: 100 }, color: '#007AFF', fontSize: 40, text: 'hello', outline });
    expect(tool.outline).toEqual(outline);
    tool.input('changed');
    tool.cancelByKey();
    expect(logged.at(-1)).toEqual(['text box cancelled', { reason: 'keyboard' }]);
    const back = engine.actions.at(-1)!;
    expect(engine.actions).toHaveLength(3);
    expect(back).not.toBe(t);
    expect(back).toMatchObject({ text: 'hello', fontSize: 40, color: '#007AFF', textOutline: outline, points: [{ x: 100, y: 100 }] });
  });

  it('an edited text committed empty stays deleted, and its removal can be undone', () => {
    const { engine, tool } = textTool();
    const t = engine.addTextAction('hello', { x: 100, y: 100 }, 24, '#000000', undefined)!;
    tool.doubleClick(110, 100);
    tool.input('');
    tool.commit();
    expect(engine.actions).toEqual([]);
    engine.undo();
    expect(engine.actions).toEqual([t]);
  });

  it('a double-click elsewhere commits the open box before opening the next', () => {
    const { engine, tool } = textTool();
    engine.currentTool = 'text';
    tool.doubleClick(100, 100);
    tool.input('first');
    tool.doubleClick(500, 500);
    expect(engine.actions.map((a) => a.tool === 'text' && a.text)).toEqual(['first']);
    expect(tool.box.value?.anchor).toEqual({ x: 500, y: 500 });
  });

  it('a double right-click commits the box and is logged; a mode change closes it without committing', () => {
    const { engine, tool, advance } = textTool();
    engine.currentTool = 'text';
    tool.doubleClick(100, 100);
    tool.input('kept');
    tool.contextMenu(50, 50);
    advance(300);
    tool.contextMenu(53, 54);
    expect(engine.actions.map((a) => a.tool === 'text' && a.text)).toEqual(['kept']);
    expect(logged.at(-1)).toEqual(['text committed', { reason: 'double-right-click' }]);
    tool.doubleClick(100, 300);
    tool.input('lost');
    tool.close();
    expect(engine.actions).toHaveLength(1);
  });
});
