import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../src/shared/config';
import { openView, useChromium, type ViewOptions, type ViewUnderTest } from './harness';

useChromium();

async function openPage(page: string, options: ViewOptions = {}): Promise<ViewUnderTest> {
  const view = await openView(`#settings/${page}`, {
    ...options,
    answers: {
      save_shortcuts: { ok: true, failed: [] },
      suspend_global_shortcuts: null,
      resume_global_shortcuts: null,
      is_portable: false,
      ...(options.answers ?? {}),
    },
  });
  await view.page.waitForSelector(`.st-page[data-page="${page}"]`);
  await view.waitForListener('switch-tab');
  return view;
}

const shortcutSaves = async (view: ViewUnderTest) =>
  (await view.calls()).filter((c) => c.command === 'save_shortcuts').map((c) => c.args.shortcuts);

const card = (binding: string) => `.st-shortcut[data-binding="${binding}"]`;
const shown = (view: ViewUnderTest, binding: string) => view.page.textContent(`${card(binding)} .st-shortcut-value > :first-child`);

describe('Shortcuts page', () => {
  it.each([
    ['Control+Shift+Digit1', 'Ctrl+Shift+!'],
    ['F9', 'F9'],
    ['Alt+Space', 'Alt+Space'],
    ['Control+Escape', 'Ctrl+Escape'],
  ])('pressing %s records %s and saves all three bindings', async (keys, binding) => {
    const view = await openPage('shortcuts');
    await view.page.click(`${card('clearDrawing')} button`);
    await view.page.keyboard.press(keys);
    await expect.poll(() => shortcutSaves(view)).toEqual([{ ...DEFAULT_CONFIG.shortcuts, clearDrawing: binding }]);
    expect(await shown(view, 'clearDrawing')).toBe(binding);
    await expect.poll(() => view.page.textContent('.st-message')).toBe('Shortcuts saved');
  });

  it('A alone does nothing, Escape alone cancels, held modifiers preview', async () => {
    const view = await openPage('shortcuts');
    await view.page.click(`${card('toggleDrawing')} button`);
    await view.page.keyboard.press('a');
    expect(await shown(view, 'toggleDrawing')).toBe('Press key combo...');
    await view.page.keyboard.down('Control');
    await view.page.keyboard.down('Shift');
    expect(await shown(view, 'toggleDrawing')).toBe('Ctrl+Shift+...');
    await view.page.keyboard.up('Shift');
    await view.page.keyboard.up('Control');
    await view.page.keyboard.press('Escape');
    expect(await shown(view, 'toggleDrawing')).toBe('Ctrl+Shift+D');
    expect(await shortcutSaves(view)).toEqual([]);
  });

  it.each<[string, (view: ViewUnderTest) => Promise<unknown>]>([
    ['a binding is recorded', (view) => view.page.keyboard.press('Control+Shift+D')],
    ['the binding is cleared', (view) => view.page.keyboard.press('Backspace')],
    ['Escape', (view) => view.page.keyboard.press('Escape')],
    [
      'Cancel, after Edit moved to another card',
      async (view) => {
        await view.page.click(`${card('clearDrawing')} button`);
        await view.page.click(`${card('clearDrawing')} button`);
      },
    ],
    ['another page opens', (view) => view.page.click('[data-tab="help"]')],
    ['the window loses the keyboard', (view) => view.page.evaluate(() => window.dispatchEvent(new Event('blur')))],
  ])('recording holds the global shortcuts off until %s', async (_, end) => {
    const view = await openPage('shortcuts');
    const suspension = async () =>
      (await view.calls()).map((c) => c.command).filter((c) => c === 'suspend_global_shortcuts' || c === 'resume_global_shortcuts');
    await view.page.click(`${card('toggleDrawing')} button`);
    await expect.poll(suspension).toEqual(['suspend_global_shortcuts']);
    await end(view);
    await expect.poll(suspension).toEqual(['suspend_global_shortcuts', 'resume_global_shortcuts']);
    expect(await view.page.$('.st-shortcut.recording')).toBeNull();
  });

  it('Backspace alone clears the binding and saves it empty', async () => {
    const view = await openPage('shortcuts');
    await view.page.click(`${card('togglePenetration')} button`);
    await view.page.keyboard.press('Backspace');
    await expect.poll(() => shortcutSaves(view)).toEqual([{ ...DEFAULT_CONFIG.shortcuts, togglePenetration: '' }]);
    expect(await shown(view, 'togglePenetration')).toBe('Not set');
  });

  const duplicate = { kind: 'duplicate', shortcut: 'clearDrawing', binding: 'Ctrl+Shift+D', duplicateOf: 'toggleDrawing' };
  const invalid = { kind: 'invalid', shortcut: 'togglePenetration', binding: 'Ctrl+' };
  it.each([
    ['en', 'These shortcuts conflict or are invalid: Duplicate shortcut: Toggle drawing and Clear drawing, Toggle click-through: Ctrl+'],
    ['zh-CN', '以下快捷键冲突或无效：快捷键重复：开始 / 结束标注 与 清空画布, 切换穿透模式：Ctrl+'],
  ])('in %s a save answered ok false puts the stored bindings back and words each problem', async (locale, text) => {
    const view = await openPage('shortcuts', { locale, answers: { save_shortcuts: { ok: false, failed: [duplicate, invalid] } } });
    await view.page.click(`${card('clearDrawing')} button`);
    await view.page.keyboard.press('Control+Shift+KeyD');
    await expect.poll(() => view.page.textContent('.st-message.error')).toBe(text);
    await expect.poll(() => shown(view, 'clearDrawing')).toBe('Ctrl+Shift+C');
  });

  it.each([
    ['en', 'Saved, but could not register: Clear drawing: Ctrl+F1, Toggle drawing: F9'],
    ['zh-CN', '已保存，但未能注册：清空画布：Ctrl+F1, 开始 / 结束标注：F9'],
  ])('in %s bindings the system refused are worded in a success message', async (locale, text) => {
    const failed = [
      { kind: 'unregistered', shortcut: 'clearDrawing', binding: 'Ctrl+F1' },
      { kind: 'unregistered', shortcut: 'toggleDrawing', binding: 'F9' },
    ];
    const view = await openPage('shortcuts', { locale, answers: { save_shortcuts: { ok: true, failed } } });
    await view.page.click(`${card('clearDrawing')} button`);
    await view.page.keyboard.press('Control+F1');
    await expect.poll(() => view.page.textContent('.st-message.success')).toBe(text);
  });

  it('a failed call says so', async () => {
    const view = await openPage('shortcuts');
    await view.page.evaluate(
      () => delete (window as unknown as { __fakeHostAnswers: Record<string, unknown> }).__fakeHostAnswers.save_shortcuts,
    );
    await view.page.click(`${card('clearDrawing')} button`);
    await view.page.keyboard.press('Control+F2');
    await expect.poll(() => view.page.textContent('.st-message.error')).toBe('Save failed, please try again');
  });

  it('restore defaults saves the three defaults and shows them', async () => {
    const stored = { ...DEFAULT_CONFIG, shortcuts: { toggleDrawing: 'F9', clearDrawing: '', togglePenetration: 'Alt+X' } };
    const view = await openPage('shortcuts', { answers: { get_config: stored } });
    await expect.poll(() => shown(view, 'toggleDrawing')).toBe('F9');
    await view.page.click('.st-restore');
    await expect.poll(() => view.page.textContent('.st-message.success')).toBe('Default shortcuts restored');
    expect(await shortcutSaves(view)).toEqual([DEFAULT_CONFIG.shortcuts]);
    expect(await shown(view, 'clearDrawing')).toBe('Ctrl+Shift+C');
  });
});

describe('Diagnostics page', () => {
  it('a blank description is sent as null; an export without a path shows nothing and frees the buttons', async () => {
    const view = await openPage('diagnostics', { answers: { export_diagnostics: null } });
    await view.page.fill('textarea', '   \n ');
    await view.page.click('[data-action="export"]');
    await view.waitForCall('export_diagnostics');
    expect((await view.calls()).find((c) => c.command === 'export_diagnostics')?.args).toEqual({ description: null });
    await expect.poll(() => view.page.isEnabled('[data-action="report"]')).toBe(true);
    expect(await view.page.textContent('.st-message')).toBe('');
  });

  it('an export shows the saved path; both buttons wait while it runs', async () => {
    const view = await openPage('diagnostics', { answers: { export_diagnostics: '/tmp/quillet-diagnostics.json' } });
    await view.page.fill('textarea', '  it broke  ');
    await view.holdCommand('export_diagnostics');
    await view.page.click('[data-action="export"]');
    await expect.poll(() => view.page.textContent('[data-action="export"]')).toBe('Exporting...');
    expect(await view.page.isDisabled('[data-action="report"]')).toBe(true);
    await view.releaseCommand('export_diagnostics');
    await expect.poll(() => view.page.textContent('.st-message.success')).toBe('Saved to /tmp/quillet-diagnostics.json');
    expect((await view.calls()).filter((c) => c.command === 'export_diagnostics').map((c) => c.args)).toEqual([
      { description: 'it broke' },
    ]);
  });

  it.each([
    ['export', 'export_diagnostics', 'Export diagnostics failed: no disk', 'Export failed, please try again'],
    ['report', 'open_github_issue_report', 'Open GitHub issue failed: no disk', 'Could not open GitHub, please try again'],
  ] as const)('a failed %s is logged and shown', async (action, command, logged, shownText) => {
    const view = await openPage('diagnostics', { failures: { [command]: 'no disk' } });
    const errors: string[] = [];
    view.page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await view.page.click(`[data-action="${action}"]`);
    await expect.poll(() => view.page.textContent('.st-message.error')).toBe(shownText);
    expect(errors).toContain(logged);
  });

  it('the issue report is titled in the current language and says it opened', async () => {
    const view = await openPage('diagnostics', { answers: { open_github_issue_report: null } });
    await view.page.fill('textarea', 'crash');
    await view.page.click('[data-action="report"]');
    await expect.poll(() => view.page.textContent('.st-message.success')).toContain('GitHub issue page opened');
    expect((await view.calls()).find((c) => c.command === 'open_github_issue_report')?.args).toEqual({
      title: 'Problem report',
      description: 'crash',
      exportPath: { 'zh-CN': ['诊断', '导出日志'], en: ['Diagnostics', 'Export log'] },
    });
  });

  it('the description box stops at 500 characters', async () => {
    const view = await openPage('diagnostics');
    await view.page.fill('textarea', 'x'.repeat(500));
    await view.page.focus('textarea');
    await view.page.keyboard.type('y');
    expect((await view.page.inputValue('textarea')).length).toBe(500);
    expect(await view.page.textContent('.st-counter')).toBe('500/500');
  });
});

describe('About page', () => {
  it.each([
    [true, false, 'en', 'Portable build'],
    [false, false, 'en', 'Check for updates'],
    [false, true, 'en', "Installed by your system's package manager: updates come through it."],
    [false, true, 'zh-CN', '此版本由系统的软件包管理器安装，请通过软件包管理器更新。'],
  ] as const)('is_portable %s and is_package_managed %s show in %s %j in the update area', async (portable, managed, locale, text) => {
    const view = await openPage('about', { locale, answers: { is_portable: portable, is_package_managed: managed } });
    await expect.poll(() => view.page.textContent('.st-update-area')).toContain(text);
  });

  it.each(['is_portable', 'is_package_managed'] as const)('a failed %s leaves the update area empty', async (command) => {
    const view = await openPage('about', { failures: { [command]: 'gone' } });
    await view.page.waitForTimeout(100);
    expect(await view.page.textContent('.st-update-area')).toBe('');
  });

  it('a check that fails offers to try again', async () => {
    const view = await openPage('about');
    await view.page.click('[data-action="check-update"]');
    await expect.poll(() => view.page.textContent('[data-action="check-update"]')).toBe('Check failed, try again later');
  });

  it('the links open through open_url', async () => {
    const view = await openPage('about', { answers: { open_url: null } });
    for (const row of await view.page.$$('.st-about-row.st-link')) await row.click();
    const urls = (await view.calls()).filter((c) => c.command === 'open_url').map((c) => c.args.url as string);
    expect(urls).toHaveLength(3);
    expect(urls.every((u) => u.startsWith('https://github.com/') || u.startsWith('https://ko-fi.com/'))).toBe(true);
  });
});
