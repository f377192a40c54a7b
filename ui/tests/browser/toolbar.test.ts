import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../src/shared/config';
import type { OverlayToolbarState } from '../../src/shared/protocol';
import { openView, useChromium, type ViewOptions, type ViewUnderTest } from './harness';

useChromium();

const MONITOR = { left: 0, top: 0, width: 1920, height: 1080 };

/** Answers for every command the toolbar uses. */
const TOOLBAR_ANSWERS: ViewOptions['answers'] = {
  get_toolbar_window_geometry: { x: 600, y: 300, width: 320, height: 234, scale: 1 },
  set_toolbar_window_geometry: null,
  get_overlay_monitor_logical_bounds: MONITOR,
  suppress_penetration: null,
  raise_toolbar: null,
  set_toolbar_popup: null,
  toggle_penetration_mode: null,
};

const pinnedConfig = { ...DEFAULT_CONFIG, general: { ...DEFAULT_CONFIG.general, toolbarVisibility: 'always' } };

const SNAPSHOT: OverlayToolbarState = {
  currentTool: 'rect',
  currentColor: '#007AFF',
  lineWidth: 8,
  textOutline: { enabled: false, colorMode: 'auto', color: '#FFFFFF', width: 3 },
  whiteboardMode: false,
  penetrationMode: false,
  canUndo: true,
  canRedo: false,
  canClear: true,
};

async function openToolbar(options: ViewOptions = {}): Promise<ViewUnderTest> {
  const view = await openView('#toolbar', { ...options, answers: { ...TOOLBAR_ANSWERS, ...(options.answers ?? {}) } });
  await view.waitForListener('overlay-mode-changed');
  await view.page.waitForSelector('.toolbar-panel');
  return view;
}

const emittedOf = async (view: ViewUnderTest, event: string) =>
  (await view.emitted()).filter((e) => e.event === event).map((e) => e.payload);

const callsOf = async (view: ViewUnderTest, command: string) =>
  (await view.calls()).filter((c) => c.command === command).map((c) => c.args);

/** What the panel highlights: current tool, colour and width, and the disabled action buttons. */
const shown = (view: ViewUnderTest) =>
  view.page.evaluate(() => ({
    tool: document.querySelector('.tb-tools .active')?.getAttribute('data-tool'),
    color: document.querySelector('.tb-swatch.active')?.getAttribute('data-color'),
    width: document.querySelector('.tb-widths .tb-width.active')?.getAttribute('data-width'),
    disabled: [...document.querySelectorAll('.tb-actions button:disabled')].map((b) => b.getAttribute('data-control')),
  }));

describe('state mirrored from the overlay', () => {
  it('asks for the state, shows the defaults until a snapshot, then the snapshot; malformed snapshots are ignored', async () => {
    const view = await openToolbar();
    expect(await emittedOf(view, 'overlay-state-request')).toEqual([null]);
    expect(await shown(view)).toEqual({ tool: 'pen', color: '#FFCC02', width: '3', disabled: ['undo', 'redo', 'clear'] });

    await view.hostEvent('overlay-state-sync', SNAPSHOT);
    await expect.poll(() => shown(view)).toEqual({ tool: 'rect', color: '#007AFF', width: '8', disabled: ['redo'] });

    for (const bad of [
      null,
      'pen',
      { ...SNAPSHOT, currentTool: 'brush' },
      { ...SNAPSHOT, currentColor: 'red' },
      { ...SNAPSHOT, lineWidth: 4 },
    ])
      await view.hostEvent('overlay-state-sync', bad);
    expect(await shown(view)).toEqual({ tool: 'rect', color: '#007AFF', width: '8', disabled: ['redo'] });

    await view.hostEvent('overlay-state-sync', { ...SNAPSHOT, whiteboardMode: true });
    await expect.poll(async () => (await shown(view)).disabled).toEqual(['drawing', 'penetration', 'redo']);
  });

  it('a click changes nothing shown by itself; the mode event sets click-through and hides the page while hidden', async () => {
    const view = await openToolbar();
    await view.page.click('[data-tool="eraser"]');
    await view.page.click('[data-color="#000000"]');
    expect(await shown(view)).toMatchObject({ tool: 'pen', color: '#FFCC02' });

    const pressed = (id: string) => view.page.getAttribute(`[data-control="${id}"]`, 'aria-pressed');
    await view.hostEvent('overlay-mode-changed', 'penetration');
    await expect.poll(() => pressed('penetration')).toBe('true');
    expect(await pressed('drawing')).toBe('false');
    await view.hostEvent('overlay-mode-changed', 'hidden');
    await expect.poll(() => view.page.$eval('.toolbar-window', (e) => getComputedStyle(e).visibility)).toBe('hidden');
    await view.hostEvent('overlay-mode-changed', 'drawing');
    await expect.poll(() => view.page.$eval('.toolbar-window', (e) => getComputedStyle(e).visibility)).toBe('visible');
  });
});

describe('clicks', () => {
  it('every control sends its action', async () => {
    const view = await openToolbar();
    await view.hostEvent('overlay-state-sync', { ...SNAPSHOT, canRedo: true });
    await expect.poll(async () => (await shown(view)).disabled).toEqual([]);
    for (const sel of [
      '[data-control="select"]',
      '[data-control="undo"]',
      '[data-control="redo"]',
      '[data-control="clear"]',
      '[data-control="whiteboard"]',
      '[data-control="copy"]',
      '[data-control="pin"]',
      '[data-control="exit"]',
      '[data-tool="pen"]',
      '[data-tool="stamp"]',
      '[data-color="#FF3B30"]',
      '[data-width="1"]',
    ])
      await view.page.click(sel);
    await view.page.$eval('.tb-custom-color input', (input: HTMLInputElement) => {
      input.value = '#12ab9f';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(await emittedOf(view, 'toolbar-action')).toEqual([
      { type: 'selectTool', tool: 'select' },
      { type: 'undo' },
      { type: 'redo' },
      { type: 'clearAll' },
      { type: 'toggleWhiteboard' },
      { type: 'copy' },
      { type: 'togglePin' },
      { type: 'exitDrawing' },
      { type: 'selectTool', tool: 'pen' },
      { type: 'selectTool', tool: 'stamp' },
      { type: 'selectColor', color: '#FF3B30' },
      { type: 'updateLineWidth', width: 1 },
      { type: 'selectColor', color: '#12ab9f' },
    ]);
  });

  it('the mode buttons call the host only when the click changes the mode, and never on the whiteboard', async () => {
    const view = await openToolbar();
    await view.page.click('[data-control="drawing"]');
    expect(await callsOf(view, 'toggle_penetration_mode')).toEqual([]);
    await view.page.click('[data-control="penetration"]');
    await view.waitForCall('toggle_penetration_mode');
    await view.hostEvent('overlay-state-sync', { ...SNAPSHOT, penetrationMode: true });
    await expect.poll(() => view.page.getAttribute('[data-control="penetration"]', 'aria-pressed')).toBe('true');
    await view.page.click('[data-control="penetration"]');
    await view.page.click('[data-control="drawing"]');
    expect(await callsOf(view, 'toggle_penetration_mode')).toHaveLength(2);
    expect(await emittedOf(view, 'toolbar-action')).toEqual([]);
  });

  it('the text outline controls send the whole normalised record; the section shows only expanded with the text tool', async () => {
    const view = await openToolbar();
    await view.hostEvent('overlay-state-sync', { ...SNAPSHOT, currentTool: 'text', textOutline: { color: '#34C759' } });
    expect(await view.page.$('.tb-outline')).toBeNull();
    await view.page.click('[data-control="more"]');
    await view.page.waitForSelector('.tb-outline');
    await view.page.click('[data-outline="toggle"]');
    await view.page.click('[data-outline="auto"]');
    await view.page.click('[data-outline-width="8"]');
    await view.page.$eval('[data-outline="custom"] input', (input: HTMLInputElement) => {
      input.value = '#ff0000';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const base = { enabled: false, colorMode: 'fixed', color: '#34C759', width: 3 };
    expect(await emittedOf(view, 'toolbar-action')).toEqual([
      { type: 'updateTextOutline', textOutline: { ...base, enabled: true } },
      { type: 'updateTextOutline', textOutline: { ...base, enabled: true, colorMode: 'auto' } },
      { type: 'updateTextOutline', textOutline: { ...base, enabled: true, width: 8 } },
      { type: 'updateTextOutline', textOutline: { ...base, enabled: true, colorMode: 'fixed', color: '#ff0000' } },
    ]);
    await view.hostEvent('overlay-state-sync', SNAPSHOT);
    await expect.poll(() => view.page.$('.tb-outline')).toBeNull();
  });

  it('Ctrl+C copies and Space closes the popup; Ctrl+Shift+C, and Space while pinned, do nothing', async () => {
    const view = await openToolbar();
    await view.page.keyboard.press('Control+Shift+C');
    await view.page.keyboard.press('Control+c');
    expect(await emittedOf(view, 'toolbar-action')).toEqual([{ type: 'copy' }]);
    await view.page.keyboard.press('Space');
    await expect.poll(() => emittedOf(view, 'toolbar-window-closed')).toEqual([null]);
    expect(await callsOf(view, 'set_toolbar_popup')).toEqual([{ visible: false, x: null, y: null }]);
    const events = (await view.emitted()).map((e) => e.event);
    expect(events.slice(events.lastIndexOf('toolbar-dragging'))).toEqual(['toolbar-dragging', 'toolbar-window-closed']);

    const pinned = await openToolbar({ answers: { get_config: pinnedConfig } });
    await pinned.waitForCall('get_toolbar_window_geometry');
    await pinned.page.keyboard.press('Space');
    await pinned.page.waitForTimeout(100);
    expect(await callsOf(pinned, 'set_toolbar_popup')).toEqual([]);
  });
});

describe('the custom colour input', () => {
  it('does not keep Ctrl+C and Space from the toolbar while it has the focus', async () => {
    const view = await openToolbar();
    await view.page.focus('.tb-custom-color input');
    await view.page.keyboard.press('Control+c');
    expect(await emittedOf(view, 'toolbar-action')).toEqual([{ type: 'copy' }]);
    await view.page.keyboard.press('Space');
    await expect.poll(() => emittedOf(view, 'toolbar-window-closed')).toEqual([null]);
  });
});

describe('looks', () => {
  const fontOf = (view: ViewUnderTest, selector: string) => view.page.$eval(selector, (e) => getComputedStyle(e).fontFamily);

  it("every button uses the face of the panel's text, and each tool name keeps clear of its cell", async () => {
    const view = await openToolbar();
    await view.page.click('.tb-footer');
    await view.page.waitForSelector('.tb-cell');
    const face = await fontOf(view, '.tb-header');
    for (const selector of ['.tb-button', '.tb-cell', '.tb-footer', '.tb-width']) expect(await fontOf(view, selector), selector).toBe(face);
    const labels = await view.page.$$eval('.tb-cell', (cells) =>
      cells.map((cell) => {
        const label = cell.querySelector('.tb-cell-label') as HTMLElement;
        const c = cell.getBoundingClientRect();
        const l = label.getBoundingClientRect();
        return { name: label.textContent, inset: Math.min(l.left - c.left, c.right - l.right), cut: label.scrollWidth > label.clientWidth };
      }),
    );
    for (const { name, inset, cut } of labels) {
      expect(inset, `${name} inset`).toBeGreaterThanOrEqual(2);
      expect(cut, `${name} cut`).toBe(false);
    }
  });

  it('the pointer over the active button leaves its highlight on', async () => {
    const view = await openToolbar();
    const active = '.tb-tools .tb-button.active';
    const background = () => view.page.$eval(active, (e) => getComputedStyle(e).backgroundColor);
    const resting = await background();
    await view.page.hover(active);
    expect(await background()).toBe(resting);
    await view.page.hover('.tb-tools .tb-button:not(.active)');
    expect(await view.page.$eval('.tb-tools .tb-button:not(.active):hover', (e) => getComputedStyle(e).backgroundColor)).not.toBe(resting);
  });
});

describe('reports to the overlay', () => {
  it('fits the window to the panel and reports its height; hover and presses are reported', async () => {
    const view = await openToolbar();
    await expect.poll(() => emittedOf(view, 'toolbar-panel-height')).toHaveLength(1);
    const [height] = (await emittedOf(view, 'toolbar-panel-height')) as number[];
    const box = (await view.page.$eval('.toolbar-panel', (e) => e.getBoundingClientRect().toJSON())) as DOMRect;
    expect(height).toBe(Math.ceil(box.height));
    expect(await callsOf(view, 'set_toolbar_window_geometry')).toContainEqual({ width: 320, height });
    // Laid out at the window's corner, the panel is not hovered by a pointer that has never been in the window.
    expect(box.x + box.y).toBe(0);
    expect(await emittedOf(view, 'toolbar-panel-hover')).toEqual([false]);

    await view.page.mouse.move(box.x + 100, box.y + 40);
    await expect.poll(() => emittedOf(view, 'toolbar-panel-hover')).toEqual([false, true]);
    await view.page.mouse.move(box.x + 100, box.y + box.height + 50);
    await expect.poll(() => emittedOf(view, 'toolbar-panel-hover')).toEqual([false, true, false]);

    await view.page.mouse.move(box.x + 100, box.y + 40);
    await view.page.mouse.down();
    await view.page.mouse.up();
    expect(await callsOf(view, 'suppress_penetration')).toEqual([{ durationMs: 1200 }]);
    const events = (await view.emitted()).map((e) => e.event).filter((e) => e === 'toolbar-dragging' || e === 'toolbar-pointer-up');
    expect(events).toEqual(['toolbar-dragging', 'toolbar-pointer-up']);

    const before = (await emittedOf(view, 'toolbar-panel-height')).length;
    await view.page.click('[data-control="more"]');
    await expect.poll(async () => (await emittedOf(view, 'toolbar-panel-height')).length).toBeGreaterThan(before);
    const grown = (await emittedOf(view, 'toolbar-panel-height')).at(-1) as number;
    expect(grown).toBeGreaterThan(height);
  });
});

describe('window fitting', () => {
  it('expanding near the bottom of the monitor grows the window upwards; the host placing the window refits it', async () => {
    const view = await openToolbar({ answers: { get_config: pinnedConfig } });
    await expect.poll(() => emittedOf(view, 'toolbar-panel-height')).toHaveLength(1);
    const [collapsed] = (await emittedOf(view, 'toolbar-panel-height')) as number[];
    // The window now sits with its bottom edge at the monitor's bottom limit (1080 - 12).
    await view.page.evaluate((h) => {
      (window as unknown as { __fakeHostAnswers: Record<string, unknown> }).__fakeHostAnswers.get_toolbar_window_geometry = {
        x: 600,
        y: 1068 - h,
        width: 320,
        height: h,
        scale: 1,
      };
    }, collapsed);
    await view.page.click('[data-control="more"]');
    const moves = async () => (await callsOf(view, 'set_toolbar_window_geometry')).filter((a) => 'x' in a);
    await expect.poll(async () => (await moves()).length).toBeGreaterThan(0);
    const expanded = (await emittedOf(view, 'toolbar-panel-height')).at(-1) as number;
    expect(expanded - collapsed).toBeGreaterThanOrEqual(48);
    // The fake host keeps answering the old geometry, so a second fit may move the window again, to the same place.
    expect(new Set((await moves()).map((m) => JSON.stringify(m)))).toEqual(new Set([JSON.stringify({ x: 600, y: 1068 - expanded })]));
    expect(await view.page.evaluate(() => localStorage.getItem('quillet-toolbar-window-position-v2'))).toBe(
      JSON.stringify({ left: 600, top: 1068 - expanded, coordSpace: 'logical' }),
    );

    const sized = async () => (await callsOf(view, 'set_toolbar_window_geometry')).filter((a) => 'width' in a).length;
    const before = await sized();
    await view.hostEvent('toolbar-window-positioned', null);
    await expect.poll(sized).toBe(before + 1);
  });
});

describe('window position', () => {
  const stored = (view: ViewUnderTest) =>
    view.page.evaluate(() => [
      localStorage.getItem('quillet-toolbar-window-position-v2'),
      localStorage.getItem('quillet-toolbar-window-position'),
    ]);

  it('a drag moves the window with the pointer, clamped to the monitor, and stores where it ended', async () => {
    const view = await openToolbar();
    await expect.poll(() => emittedOf(view, 'toolbar-panel-height')).toHaveLength(1);
    // Where the page's client area sits on the screen, as pointer events report it.
    await view.page.evaluate(() =>
      window.addEventListener('pointermove', (e) => {
        (window as unknown as { __offset: number[] }).__offset = [e.screenX - e.clientX, e.screenY - e.clientY];
      }),
    );
    await view.page.mouse.move(100, 5);
    const [ox, oy] = await view.page.evaluate(() => (window as unknown as { __offset: number[] }).__offset);
    await view.page.mouse.down();
    await view.waitForCall('get_overlay_monitor_logical_bounds');
    await view.page.mouse.move(150, 25, { steps: 4 });
    await expect
      .poll(async () => (await callsOf(view, 'set_toolbar_window_geometry')).filter((a) => 'x' in a).at(-1))
      .toEqual({ x: 50 + ox, y: 20 + oy });
    await view.page.mouse.move(-500, -500, { steps: 2 });
    await expect
      .poll(async () => (await callsOf(view, 'set_toolbar_window_geometry')).filter((a) => 'x' in a).at(-1))
      .toEqual({ x: 8, y: 8 });
    // Where the host says the window is now.
    await view.page.evaluate(() => {
      (window as unknown as { __fakeHostAnswers: Record<string, unknown> }).__fakeHostAnswers.get_toolbar_window_geometry = {
        x: 300,
        y: 150,
        width: 480,
        height: 351,
        scale: 1.5,
      };
    });
    await view.page.mouse.up();
    await view.waitForCall('raise_toolbar');
    expect(await stored(view)).toEqual(['{"left":200,"top":100,"coordSpace":"logical"}', null]);
    expect((await emittedOf(view, 'toolbar-dragging')).slice(0, 1)).toEqual([true]);
    expect(await callsOf(view, 'suppress_penetration')).toContainEqual({ durationMs: 1600 });
  });

  it('a drag before the monitor bounds arrive moves unclamped, later moves are clamped; losing the focus ends it', async () => {
    const view = await openToolbar();
    await expect.poll(() => emittedOf(view, 'toolbar-panel-height')).toHaveLength(1);
    await view.waitForCall('get_overlay_monitor_logical_bounds');
    await view.page.evaluate(() =>
      window.addEventListener('pointermove', (e) => {
        (window as unknown as { __offset: number[] }).__offset = [e.screenX - e.clientX, e.screenY - e.clientY];
      }),
    );
    await view.page.mouse.move(100, 5);
    const [ox, oy] = await view.page.evaluate(() => (window as unknown as { __offset: number[] }).__offset);
    const lastMove = async () => (await callsOf(view, 'set_toolbar_window_geometry')).filter((a) => 'x' in a).at(-1);
    await view.holdCommand('get_overlay_monitor_logical_bounds');
    await view.page.mouse.down();
    await view.page.mouse.move(-400, -300, { steps: 2 });
    await expect.poll(lastMove).toEqual({ x: -500 + ox, y: -305 + oy });
    await view.releaseCommand('get_overlay_monitor_logical_bounds');
    await view.page.mouse.move(-500, -400, { steps: 2 });
    await expect.poll(lastMove).toEqual({ x: 8, y: 8 });

    await view.page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await view.waitForCall('raise_toolbar');
    expect(await emittedOf(view, 'toolbar-dragging')).toEqual([true, false]);
    expect(await view.page.evaluate(() => localStorage.getItem('quillet-toolbar-window-position-v2'))).toBe(
      '{"left":600,"top":300,"coordSpace":"logical"}',
    );
  });

  it.each([
    ['a logical record is restored as it is', '{"left":400,"top":200}', null, { x: 400, y: 200 }, null],
    [
      'an off-monitor record is clamped and stored again',
      '{"left":5000,"top":100}',
      null,
      { x: 1592, y: 100 },
      '{"left":1592,"top":100,"coordSpace":"logical"}',
    ],
    [
      'the older key holds physical pixels',
      null,
      '{"left":300,"top":150}',
      { x: 200, y: 100 },
      '{"left":200,"top":100,"coordSpace":"logical"}',
    ],
    ['a corrupt record is ignored', '{"left":"300","top":150}', null, null, null],
    ['a record that is not JSON is ignored', '{left: 3', null, null, null],
  ])('a pinned toolbar restores its position: %s', async (_what, current, legacy, moved, rewritten) => {
    // A first page of the context leaves the stored records for the toolbar opened next.
    const first = await openView('#nothing-here', { answers: TOOLBAR_ANSWERS });
    await first.page.evaluate(
      ([c, l]) => {
        if (c !== null) localStorage.setItem('quillet-toolbar-window-position-v2', c);
        if (l !== null) localStorage.setItem('quillet-toolbar-window-position', l);
      },
      [current, legacy] as const,
    );
    const view = await openToolbar({
      context: first.page.context(),
      answers: { get_config: pinnedConfig, get_toolbar_window_geometry: { x: 900, y: 450, width: 480, height: 351, scale: 1.5 } },
    });
    await expect.poll(() => emittedOf(view, 'toolbar-panel-height')).toHaveLength(1);
    const moves = (await callsOf(view, 'set_toolbar_window_geometry')).filter((a) => 'x' in a);
    expect(moves).toEqual(moved ? [moved] : []);
    if (rewritten) expect((await stored(view))[0]).toBe(rewritten);
    if (rewritten && legacy) expect((await stored(view))[1]).toBeNull();
  });

  it('the next drawing after hidden pulls a pinned toolbar back onto the monitor', async () => {
    const view = await openToolbar({
      answers: { get_config: pinnedConfig, get_toolbar_window_geometry: { x: 2500, y: 300, width: 320, height: 234, scale: 1 } },
    });
    await view.hostEvent('overlay-mode-changed', 'hidden');
    await view.hostEvent('overlay-mode-changed', 'drawing');
    await expect
      .poll(async () => (await callsOf(view, 'set_toolbar_window_geometry')).filter((a) => 'x' in a))
      .toContainEqual({ x: 1592, y: 300 });
  });
});

describe('texts', () => {
  it('follow the locale picked in another window', async () => {
    const view = await openToolbar();
    const undoTitle = () => view.page.getAttribute('[data-control="undo"]', 'title');
    expect(await undoTitle()).toBe('Undo');
    expect(await view.page.getAttribute('[data-tool="pen"]', 'title')).toBe('Pen (1)');
    // What the page hears when another window stores a locale.
    await view.page.evaluate(() => window.dispatchEvent(new StorageEvent('storage', { key: 'quillet-locale', newValue: 'zh-CN' })));
    await expect.poll(undoTitle).toBe('撤销');
    expect(await view.page.textContent('.tb-footer')).toBe('展开');
  });
});
