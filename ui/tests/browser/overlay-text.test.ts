import { describe, expect, it } from 'vitest';
import { useChromium, type ViewUnderTest } from './harness';
import { countInk } from '../../../tests/support/ink.mjs';
import { layerInk, mouseDrag, openOverlay, setTool, shownPixels, waitForActions, waitForLayout } from './overlay-helpers';

useChromium();

/** The text box's place, size and look, or null while none is open. */
const box = (view: ViewUnderTest) =>
  view.page.evaluate(() => {
    const el = document.querySelector<HTMLTextAreaElement>('.text-box');
    if (!el) return null;
    const s = getComputedStyle(el);
    return {
      left: el.offsetLeft,
      top: el.offsetTop,
      width: el.offsetWidth,
      height: el.offsetHeight,
      fontSize: s.fontSize,
      lineHeight: s.lineHeight,
      color: s.color,
      focused: document.activeElement === el,
      value: el.value,
    };
  });

const texts = (view: ViewUnderTest) =>
  view.page.evaluate(() => window.__quilletOverlay!.engine.actions.map((a) => (a.tool === 'text' || a.tool === 'stamp' ? a.text : a.tool)));

async function openBox(view: ViewUnderTest, x: number, y: number, typed: string): Promise<void> {
  await setTool(view, 'text');
  await view.page.mouse.dblclick(x, y);
  await view.page.waitForSelector('.text-box');
  if (typed) await view.page.keyboard.type(typed);
}

describe('text box', () => {
  it('opens at a double-click, grows with its content and commits the text as typed on Ctrl+Enter', async () => {
    const view = await openOverlay();
    await openBox(view, 200, 150, '');
    // Text step 3: font size 18, line height 23, the first line centred on the point.
    expect(await box(view)).toMatchObject({
      left: 200,
      top: 139,
      height: 23,
      fontSize: '18px',
      lineHeight: '23px',
      color: 'rgb(255, 0, 0)',
      focused: true,
    });
    await view.page.keyboard.type('  Hi');
    await view.page.keyboard.press('Enter');
    await view.page.keyboard.type('there');
    const measured = await view.page.evaluate(() => {
      const c = document.createElement('canvas').getContext('2d')!;
      c.font = getComputedStyle(document.querySelector('.text-box')!).font;
      return Math.max(c.measureText('  Hi').width, c.measureText('there').width);
    });
    const block = await view.page.evaluate(() => CSS.supports('caret-shape', 'block'));
    const b = (await box(view))!;
    expect(b.height).toBe(46);
    expect(b.width).toBeCloseTo(Math.max(4, measured + 4) + (block ? 18 : 0), 0);
    await view.page.keyboard.press('Control+Enter');
    await waitForActions(view, 1);
    expect(await box(view)).toBeNull();
    const action = await view.page.evaluate(() => {
      const a = window.__quilletOverlay!.engine.actions[0];
      return a.tool === 'text' ? { text: a.text, fontSize: a.fontSize, color: a.color, points: a.points } : null;
    });
    expect(action).toEqual({ text: '  Hi\nthere', fontSize: 18, color: '#FF0000', points: [{ x: 200, y: 150 }] });
    expect(await layerInk(view, '.overlay-history', 200, 140, 80, 40)).toBeGreaterThan(50);
  });

  it('the plain wheel over the box steps the font size by 2 and never scrolls', async () => {
    const view = await openOverlay();
    await openBox(view, 200, 150, 'abc');
    await view.page.mouse.move(205, 150);
    for (let i = 0; i < 3; i++) await view.page.mouse.wheel(0, -100);
    await view.page.mouse.wheel(0, 100);
    await view.page.waitForFunction(() => getComputedStyle(document.querySelector('.text-box')!).fontSize === '22px');
    expect(await view.page.evaluate(() => [scrollX, scrollY])).toEqual([0, 0]);
    await view.page.keyboard.press('Control+Enter');
    await waitForActions(view, 1);
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.actions[0])).toMatchObject({ tool: 'text', fontSize: 22 });
  });

  it('shows the outline preview behind the glyphs while there is text', async () => {
    const view = await openOverlay();
    await view.page.evaluate(() => {
      window.__quilletOverlay!.text.outline = { enabled: true, colorMode: 'fixed', color: '#00FF00', width: 4 };
    });
    await openBox(view, 200, 150, '');
    expect(await view.page.$('.text-box-outline')).toBeNull();
    await view.page.keyboard.type('Hey');
    const outline = await view.page.evaluate(() => {
      const el = document.querySelector<HTMLElement>('.text-box-outline')!;
      const s = getComputedStyle(el);
      return {
        text: el.textContent,
        stroke: [s.webkitTextStrokeWidth, s.webkitTextStrokeColor],
        color: s.color,
        behind: el.nextElementSibling?.className,
      };
    });
    expect(outline).toEqual({ text: 'Hey', stroke: ['4px', 'rgb(0, 255, 0)'], color: 'rgba(0, 0, 0, 0)', behind: 'text-box block-caret' });
  });

  it('double-clicking a text with the pen opens it in place in its colour and size; Escape puts it back on top', async () => {
    const view = await openOverlay();
    await openBox(view, 200, 150, 'Hello');
    await view.page.mouse.wheel(0, -100);
    await view.page.keyboard.press('Control+Enter');
    await waitForActions(view, 1);
    await setTool(view, 'pen');
    await mouseDrag(view, [
      [150, 150],
      [300, 160],
    ]);
    await waitForActions(view, 2);
    await view.page.mouse.dblclick(210, 150);
    await view.page.waitForSelector('.text-box');
    expect(await box(view)).toMatchObject({ left: 200, value: 'Hello', fontSize: '20px', color: 'rgb(255, 0, 0)' });
    expect(await view.page.evaluate(() => window.__quilletOverlay!.engine.currentTool)).toBe('text');
    await view.page.keyboard.type(' world');
    await view.page.keyboard.press('Escape');
    await view.page.waitForFunction(() => !document.querySelector('.text-box'));
    // The two presses of the double-click drew pen dots; the text comes back above everything.
    const after = await texts(view);
    expect(after.at(-1)).toBe('Hello');
    expect(after.filter((t) => t === 'Hello')).toHaveLength(1);
    expect(after.indexOf('Hello')).toBe(after.length - 1);
  });

  it('a double right-click commits the box without erasing anything', async () => {
    const view = await openOverlay();
    await setTool(view, 'pen');
    await mouseDrag(view, [
      [100, 300],
      [500, 300],
    ]);
    await waitForActions(view, 1);
    await openBox(view, 300, 150, 'note');
    await view.page.mouse.click(300, 300, { button: 'right' });
    await view.page.mouse.click(303, 304, { button: 'right' });
    await waitForActions(view, 2);
    expect(await texts(view)).toEqual(['pen', 'note']);
    const messages = (await view.calls())
      .filter((c) => c.command === 'append_diagnostic_event')
      .map((c) => c.args.event as { message: string; detail?: unknown });
    expect(messages).toContainEqual(expect.objectContaining({ message: 'text committed', detail: { reason: 'double-right-click' } }));
    expect(messages.some((m) => m.message === 'rmb erase start')).toBe(false);
  });

  it('re-editing a text tells the toolbar its outline, never the previous one', async () => {
    const view = await openOverlay();
    const green = { enabled: true, colorMode: 'fixed', color: '#34C759', width: 5 };
    await view.hostEvent('toolbar-action', { type: 'updateTextOutline', textOutline: green });
    await openBox(view, 200, 150, 'Hello');
    await view.page.keyboard.press('Control+Enter');
    await waitForActions(view, 1);
    await view.hostEvent('toolbar-action', { type: 'updateTextOutline', textOutline: { enabled: false } });
    const snapshots = async () =>
      (await view.emitted())
        .filter((e) => e.event === 'overlay-state-sync')
        .map((e) => (e.payload as { textOutline: unknown }).textOutline);
    await expect.poll(async () => (await snapshots()).at(-1)).toMatchObject({ enabled: false });
    const before = (await snapshots()).length;
    await view.page.mouse.dblclick(210, 150);
    await view.page.waitForSelector('.text-box');
    const after = (await snapshots()).slice(before);
    expect(after.length).toBeGreaterThan(0);
    for (const outline of after) expect(outline).toEqual(green);
  });

  it('a press elsewhere commits the box and does nothing else; a mode change discards it', async () => {
    const view = await openOverlay();
    await openBox(view, 200, 150, 'kept');
    await view.page.mouse.click(500, 400);
    await waitForActions(view, 1);
    await openBox(view, 200, 300, 'lost');
    await view.hostEvent('overlay-mode-changed', 'penetration');
    await view.page.waitForFunction(() => !document.querySelector('.text-box'));
    expect(await texts(view)).toEqual(['kept']);
  });
});

/** The overlay in drawing mode, with or without a block caret (Chromium 102, which the app ships with, draws none). */
async function openWithCaret(block: boolean): Promise<ViewUnderTest> {
  const view = await openOverlay();
  if (block) return view;
  await view.page.addInitScript(() => {
    const supports = CSS.supports.bind(CSS);
    CSS.supports = ((...args: [string, string?]) =>
      args[0] === 'caret-shape' ? false : supports(...(args as [string, string]))) as typeof CSS.supports;
  });
  await view.page.reload();
  await view.waitForListener('overlay-mode-changed');
  await view.hostEvent('overlay-mode-changed', 'drawing');
  await waitForLayout(view);
  return view;
}

describe('text box placeholder', () => {
  it.each([
    ['with', true],
    ['without', false],
  ])('an empty box %s a block caret shows a caret and its hint, focused or not', async (_name, block) => {
    const view = await openWithCaret(block);
    await openBox(view, 200, 150, '');
    // Without the keyboard focus the platform draws no caret at all.
    await view.page.evaluate(() => document.querySelector<HTMLElement>('.text-box')!.blur());
    // Text step 3: font size 18, line height 23, the line from 139 to 162.
    const line = { y: 139, height: 23 };
    const red = (r: number, g: number, b: number) => r > 180 && g < 90 && b < 90;
    const caret = countInk(await shownPixels(view, { x: 200, ...line, width: 6 }), red);
    expect(caret).toBeGreaterThanOrEqual(30);
    const hint = countInk(await shownPixels(view, { x: 215, ...line, width: 80 }), (r, g, b) => r + g + b < 600);
    expect(hint).toBeGreaterThan(40);
    await view.page.type('.text-box', 'x');
    await view.page.waitForFunction(() => !document.querySelector('.text-box-caret'));
  });

  it.each([
    ['with', true],
    ['without', false],
  ])('%s a block caret', async (_name, block) => {
    const view = await openWithCaret(block);
    await view.page.evaluate(() => {
      window.__quilletOverlay!.engine.currentColor = '#FFCC02';
    });
    await openBox(view, 200, 150, '');
    const shown = await view.page.evaluate(() => {
      const area = document.querySelector<HTMLTextAreaElement>('.text-box')!;
      const hint = document.querySelector<HTMLElement>('.text-box-hint');
      return {
        placeholder: area.placeholder,
        caret: area.classList.contains('block-caret'),
        hint: hint && { text: hint.textContent, color: getComputedStyle(hint).color, halo: getComputedStyle(hint).textShadow },
      };
    });
    expect(shown).toEqual(
      block
        ? {
            placeholder: '',
            caret: true,
            hint: {
              text: 'Type here...',
              color: 'rgba(255, 204, 2, 0.8)',
              halo: 'rgba(255, 255, 255, 0.9) 0px 0px 3px, rgba(255, 255, 255, 0.9) 0px 0px 1px',
            },
          }
        : { placeholder: 'Type here...', caret: false, hint: null },
    );
    await view.page.keyboard.type('x');
    expect(await view.page.$('.text-box-hint')).toBeNull();
  });
});
