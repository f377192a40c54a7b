import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../src/shared/config';
import { openView, useChromium, type HostCall, type ViewOptions, type ViewUnderTest } from './harness';
import { projectVersion } from '../../projectVersion';

useChromium();

/** A stored configuration that differs from the defaults in keys the page does not show. */
const STORED = {
  shortcuts: { toggleDrawing: 'Ctrl+Shift+D', clearDrawing: 'Ctrl+Shift+C', togglePenetration: 'Ctrl+Shift+X' },
  general: {
    ...DEFAULT_CONFIG.general,
    toolbarVisibility: 'always',
    penCursorStyle: 'dot',
    lineWidths: { stroke: 5, highlighter: 2, eraser: 8, text: 1 },
  },
};

async function openSettings(fragment = '#settings', options: ViewOptions = {}): Promise<ViewUnderTest> {
  const view = await openView(fragment, {
    ...options,
    answers: {
      get_config: STORED,
      save_general_field: { ok: true },
      save_shortcuts: { ok: true, failed: [] },
      is_portable: false,
      open_url: null,
      ...(options.answers ?? {}),
    },
  });
  await view.page.waitForSelector('.settings-view');
  await view.waitForListener('config-changed');
  await view.waitForListener('switch-tab');
  return view;
}

const saves = async (view: ViewUnderTest, command = 'save_general_field'): Promise<HostCall[]> =>
  (await view.calls()).filter((c) => c.command === command);

const consoleErrors = (view: ViewUnderTest) => {
  const errors: string[] = [];
  view.page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  return errors;
};

describe('settings frame', () => {
  it('shows the five pages in order and opens the page the fragment names', async () => {
    const view = await openSettings('#settings/diagnostics/extra');
    expect(await view.page.$$eval('.st-tab', (tabs) => tabs.map((b) => b.getAttribute('data-tab')))).toEqual([
      'general',
      'shortcuts',
      'help',
      'diagnostics',
      'about',
    ]);
    expect(await view.page.getAttribute('.st-tab[aria-selected="true"]', 'data-tab')).toBe('diagnostics');
    expect(await view.page.isVisible('[data-page="diagnostics"] textarea')).toBe(true);
    // The CMake project's version, the one the host, the package and the update check give.
    expect(await view.page.textContent('.st-sidebar-footer')).toBe(` v${projectVersion()}Open source·MIT`);
  });

  it('three presses on the version roll the credits; with no supporters the roll thanks every supporter', async () => {
    const view = await openSettings();
    for (let i = 0; i < 3; i++) await view.page.click('.st-version');
    await view.page.waitForSelector('.st-credits');
    expect(await view.page.textContent('.st-credits')).toContain('Every supporter on');
    await expect.poll(() => view.page.getAttribute('.st-sidebar-footer', 'class')).toContain('hidden');
  });

  it.each([
    ['en-US', 'Quillet Settings', 'zh-CN', 'Quillet 设置'],
    ['zh-CN', 'Quillet 设置', 'en', 'Quillet Settings'],
  ])('in %s the page titles its window %j, and a language switch retitles it', async (locale, title, other, retitled) => {
    const view = await openSettings('#settings', { locale, answers: { save_locale: null } });
    expect(await view.page.title()).toBe(title);
    await view.page.click('.st-dropdown-button');
    await view.page.click(`.st-dropdown-list li[data-value="${other}"]`);
    await expect.poll(() => view.page.title()).toBe(retitled);
  });

  it('an unknown page in the fragment opens General', async () => {
    const view = await openSettings('#settings/nowhere');
    expect(await view.page.getAttribute('.settings-view', 'data-page')).toBe('general');
  });

  it('"switch-tab" switches the page without reloading', async () => {
    const view = await openSettings();
    await view.page.evaluate(() => ((window as unknown as { marker: number }).marker = 42));
    await view.hostEvent('switch-tab', 'about');
    await view.page.waitForSelector('[data-page="about"].st-page');
    expect(await view.page.evaluate(() => (window as unknown as { marker?: number }).marker)).toBe(42);
    expect(await view.page.getAttribute('.st-tab[aria-selected="true"]', 'data-tab')).toBe('about');
    await view.hostEvent('switch-tab', 'shortcuts');
    await view.page.waitForSelector('[data-page="shortcuts"].st-page');
  });

  it('a configuration that cannot be read leaves the defaults and no subscriptions', async () => {
    const view = await openView('#settings', { failures: { get_config: 'disk on fire' } });
    await view.page.waitForSelector('.settings-view');
    await view.page.waitForTimeout(200);
    expect(await view.page.getAttribute('[data-setting="theme"] [aria-checked="true"]', 'data-value')).toBe('dark');
    expect(
      await view.page.evaluate(() => (window as unknown as { __fakeHostListening: Set<string> }).__fakeHostListening.has('switch-tab')),
    ).toBe(false);
  });
});

describe('settings layout', () => {
  it('buttons use the face of the labels beside them', async () => {
    const view = await openSettings();
    const faces = (selectors: string[]) =>
      view.page.evaluate((all) => all.map((s) => [s, getComputedStyle(document.querySelector(s)!).fontFamily]), selectors);
    const label = await view.page.$eval('.st-label', (e) => getComputedStyle(e).fontFamily);
    const general = await faces(['.st-tab', '.st-segment', '.st-dropdown-button']);
    await view.page.click('[data-tab="shortcuts"]');
    await view.page.waitForSelector('.st-button');
    const shortcuts = await faces(['.st-button']);
    expect([...general, ...shortcuts]).toEqual([
      ['.st-tab', label],
      ['.st-segment', label],
      ['.st-dropdown-button', label],
      ['.st-button', label],
    ]);
  });

  it('the sidebar footer fits inside the sidebar', async () => {
    const view = await openSettings();
    const overflow = await view.page.evaluate(() => {
      const sidebar = document.querySelector('.st-sidebar')!;
      const right = sidebar.getBoundingClientRect().right - parseFloat(getComputedStyle(sidebar).paddingRight);
      const parts = [...document.querySelectorAll('.st-sidebar-footer > *')];
      return parts.map((p) => Math.max(0, Math.ceil(p.getBoundingClientRect().right - right)));
    });
    expect(overflow).toEqual([0, 0]);
  });

  it('each page opens at its top, whichever way it is chosen', async () => {
    const view = await openSettings('#settings/help');
    await view.page.waitForSelector('[data-page="help"]');
    const scrollTop = () => view.page.$eval('.st-content', (e) => e.scrollTop);
    const scrollToBottom = () => view.page.$eval('.st-content', (e) => (e.scrollTop = e.scrollHeight));
    await scrollToBottom();
    expect(await scrollTop()).toBeGreaterThan(0);
    await view.page.click('[data-tab="general"]');
    await view.page.waitForSelector('[data-page="general"]');
    expect(await scrollTop()).toBe(0);
    await scrollToBottom();
    expect(await scrollTop()).toBeGreaterThan(0);
    await view.hostEvent('switch-tab', 'help');
    await view.page.waitForSelector('[data-page="help"]');
    expect(await scrollTop()).toBe(0);
  });
});

describe('General page', () => {
  it.each([
    ['theme', 'light'],
    ['dragMode', 'modifier'],
    ['eraserMode', 'object'],
    ['strokeSmoothing', 'strong'],
    ['defaultEntryMode', 'whiteboard'],
  ])('choosing %s %s saves that one field and nothing else', async (key, value) => {
    const view = await openSettings();
    const reads = async () => (await saves(view, 'get_config')).length;
    const readsAtOpen = await reads();
    await view.page.click(`[data-setting="${key}"] [data-value="${value}"]`);
    await expect.poll(async () => (await saves(view)).length).toBe(1);
    expect((await saves(view))[0].args).toEqual({ key, value });
    expect(await view.page.getAttribute(`[data-setting="${key}"] [aria-checked="true"]`, 'data-value')).toBe(value);
    expect(await reads()).toBe(readsAtOpen);
  });

  it.each([
    ['preserveDrawings', true],
    ['whiteboardPreserveDrawings', false],
  ])('flipping %s saves it as %s', async (key, value) => {
    const view = await openSettings();
    await view.page.click(`[data-setting="${key}"]`);
    await expect.poll(async () => (await saves(view)).length).toBe(1);
    expect((await saves(view))[0].args).toEqual({ key, value });
    expect(await view.page.getAttribute(`[data-setting="${key}"]`, 'aria-checked')).toBe(String(value));
  });

  it.each([
    ['en', 'not-writable', 'theme', 'Could not save "Appearance": it can only be changed in the configuration file'],
    ['en', 'invalid-value', 'eraserMode', 'Could not save "Eraser mode": the value is not valid'],
    ['en', 'unknown-key', 'laserTail', 'Could not save "laserTail": this version has no such setting'],
    ['zh-CN', 'not-writable', 'theme', '无法保存「外观」：该项只能在配置文件中修改'],
    ['zh-CN', 'invalid-value', 'eraserMode', '无法保存「橡皮擦模式」：取值无效'],
    ['zh-CN', 'unknown-key', 'laserTail', '无法保存「laserTail」：此版本没有该设置项'],
  ])('in %s a field refused as %s is worded from the catalogue', async (locale, code, key, text) => {
    const view = await openSettings('#settings', { locale, answers: { save_general_field: { ok: false, code, key } } });
    const errors = consoleErrors(view);
    await view.page.click('[data-setting="eraserMode"] [data-value="object"]');
    await expect.poll(() => view.page.textContent('.st-refusal')).toBe(text);
    expect(errors.join('\n')).toContain('Failed to save eraser mode:');
  });

  it('choosing the theme shown saves nothing; choosing "system" recolours the page at once', async () => {
    const view = await openSettings('#settings', { colorScheme: 'light' });
    await view.page.click('[data-setting="theme"] [data-value="dark"]');
    await view.page.waitForTimeout(100);
    expect(await saves(view)).toEqual([]);
    const background = () => view.page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
    const dark = await background();
    await view.page.click('[data-setting="theme"] [data-value="system"]');
    expect(await view.page.evaluate(() => document.documentElement.getAttribute('data-theme'))).toBe('light');
    expect(await background()).not.toBe(dark);
    await expect.poll(async () => (await saves(view)).length).toBe(1);
  });

  it('a failed save is logged with its message and the page keeps the new value until the stored one comes back', async () => {
    const view = await openSettings('#settings', { failures: { save_general_field: 'read-only' } });
    const errors = consoleErrors(view);
    await view.page.click('[data-setting="strokeSmoothing"] [data-value="off"]');
    await expect.poll(() => errors).toContain('Failed to save stroke smoothing: read-only');
    expect(await view.page.getAttribute('[data-setting="strokeSmoothing"] [aria-checked="true"]', 'data-value')).toBe('off');
    await view.hostEvent('config-changed', STORED);
    await expect
      .poll(() => view.page.getAttribute('[data-setting="strokeSmoothing"] [aria-checked="true"]', 'data-value'))
      .toBe('standard');
  });

  it('angle snap box: 120 is rewritten to 90 and saved; an emptied box gives the saved value back', async () => {
    const view = await openSettings();
    const box = '.st-snap-number';
    await view.page.fill(box, '120');
    await view.page.click('.st-title');
    await expect.poll(async () => (await saves(view)).map((c) => c.args)).toEqual([{ key: 'angleSnapStep', value: 90 }]);
    expect(await view.page.inputValue(box)).toBe('90');
    expect(await view.page.inputValue('.st-snap-slider')).toBe('90');
    await view.page.fill(box, '');
    await view.page.press(box, 'Enter');
    expect(await view.page.inputValue(box)).toBe('90');
    await view.page.fill(box, 'abc');
    await view.page.press(box, 'Enter');
    expect(await view.page.inputValue(box)).toBe('90');
    expect(await saves(view)).toHaveLength(1);
  });

  it('the language list switches the texts and saves the locale', async () => {
    const view = await openSettings('#settings', { answers: { save_locale: null } });
    await view.page.click('.st-dropdown-button');
    expect(await view.page.$$eval('.st-dropdown-list li', (items) => items.map((i) => i.textContent))).toEqual(['简体中文', 'English']);
    await view.page.click('.st-dropdown-list li[data-value="zh-CN"]');
    await view.waitForCall('save_locale');
    expect((await view.calls()).find((c) => c.command === 'save_locale')?.args).toEqual({ locale: 'zh-CN' });
    expect(await view.page.textContent('.st-tab[data-tab="general"]')).toBe('常规');
    expect(await view.page.isVisible('.st-dropdown-list')).toBe(false);
  });

  it.each([
    ['a host without autostart', {}],
    ['a portable build', { supports_autostart: true, is_portable: true }],
  ])('%s shows no launch-at-startup row', async (_what, answers) => {
    const view = await openSettings('#settings', { answers });
    expect(await view.page.textContent('[data-page="general"]')).not.toContain('Launch at startup');
  });

  it("the system's autostart setting wins over the configured one and is written back", async () => {
    const view = await openSettings('#settings', { answers: { supports_autostart: true, is_autostart_enabled: false } });
    await expect.poll(() => view.page.getAttribute('[data-setting="autoStart"]', 'aria-checked')).toBe('false');
    await expect.poll(async () => (await saves(view)).map((c) => c.args)).toEqual([{ key: 'autoStart', value: false }]);
  });

  it('flipping launch at startup tells the system, then saves; a refusal shows the error line', async () => {
    const answers = { supports_autostart: true, is_autostart_enabled: true, set_autostart_enabled: null };
    const view = await openSettings('#settings', { answers });
    await view.page.click('[data-setting="autoStart"]');
    await expect.poll(async () => (await saves(view)).map((c) => c.args)).toEqual([{ key: 'autoStart', value: false }]);
    expect((await view.calls()).find((c) => c.command === 'set_autostart_enabled')?.args).toEqual({ enabled: false });
    expect(await view.page.getAttribute('[data-setting="autoStart"]', 'aria-checked')).toBe('false');

    const refused = await openSettings('#settings', { answers, failures: { set_autostart_enabled: 'denied' } });
    const errors = consoleErrors(refused);
    await refused.page.click('[data-setting="autoStart"]');
    await expect.poll(() => refused.page.textContent('.st-error-line')).toContain('Could not disable launch at startup');
    expect(errors).toContain('Failed to toggle auto start: denied');
    expect(await refused.page.getAttribute('[data-setting="autoStart"]', 'aria-checked')).toBe('true');
    expect(await refused.page.isEnabled('[data-setting="autoStart"]')).toBe(true);
    expect(await saves(refused)).toEqual([]);
  });
});
