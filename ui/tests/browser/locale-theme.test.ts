import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../src/shared/config';
import { openView, useChromium, type ViewOptions, type ViewUnderTest } from './harness';
import { configWith, openOverlay, setTool, waitForLayout } from './overlay-helpers';

useChromium();

/** The text box's hint, whether the input's own placeholder or the hint beside a block caret shows it. */
const placeholder = (view: ViewUnderTest) =>
  view.page.evaluate(() => {
    const area = document.querySelector<HTMLTextAreaElement>('.text-box');
    return area && (area.placeholder || document.querySelector('.text-box-hint')?.textContent);
  });

const setStored = (view: ViewUnderTest, value: string) => view.page.evaluate((v) => localStorage.setItem('quillet-locale', v), value);

describe('locale shared between windows', () => {
  it('a locale stored by one page switches the texts of another at once; other values are ignored', async () => {
    const writer = await openOverlay();
    const reader = await openOverlay({ context: writer.page.context() });
    await setTool(reader, 'text');
    await reader.page.mouse.dblclick(200, 150);
    await reader.page.waitForSelector('.text-box');
    expect(await placeholder(reader)).toBe('Type here...');

    await setStored(writer, 'zh-CN');
    await expect.poll(() => placeholder(reader)).toBe('输入文字...');
    await setStored(writer, '{"locale":');
    await setStored(writer, 'fr');
    await reader.page.waitForTimeout(100);
    expect(await placeholder(reader)).toBe('输入文字...');
  });

  it.each([
    ['zh-TW', null, 'Ctrl + wheel with the text tool names the size', '极大'],
    ['de-DE', null, 'Ctrl + wheel with the text tool names the size', 'XL'],
    ['de-DE', 'zh-CN', 'a stored choice wins over the browser language', '极大'],
    ['zh-CN', 'garbage', 'a corrupt stored value is ignored', '极大'],
  ])('browser %s, stored %j: %s', async (language, stored, _what, toast) => {
    const view = await openOverlay({ locale: language });
    if (stored !== null) {
      await setStored(view, stored);
      await view.page.reload();
      await view.waitForListener('overlay-mode-changed');
      await view.hostEvent('overlay-mode-changed', 'drawing');
      await waitForLayout(view);
    }
    await setTool(view, 'text');
    await view.page.mouse.move(300, 300);
    await view.page.keyboard.down('Control');
    for (let i = 0; i < 3; i++) await view.page.mouse.wheel(0, -100);
    await view.page.keyboard.up('Control');
    await expect.poll(() => view.page.textContent('.overlay-toast')).toBe(toast);
  });
});

/** Root attributes and the colour the settings window paints with its background token. */
const themeOf = (view: ViewUnderTest) =>
  view.page.evaluate(() => {
    const root = document.documentElement;
    return { theme: root.getAttribute('data-theme'), scheme: root.style.colorScheme, background: getComputedStyle(root).backgroundColor };
  });

function openSettings(theme: string, options: ViewOptions = {}): Promise<ViewUnderTest> {
  return openView('#settings', {
    ...options,
    answers: { reveal_settings_window: null, apply_app_theme: null, get_config: configWith({ theme }), ...options.answers },
  });
}

const DARK_BG = 'rgb(30, 30, 32)';
const LIGHT_BG = 'rgb(245, 245, 247)';

describe('theme', () => {
  it.each([
    ['light', 'dark', 'light', LIGHT_BG],
    ['dark', 'light', 'dark', DARK_BG],
    ['system', 'dark', 'dark', DARK_BG],
    ['system', 'light', 'light', LIGHT_BG],
    ['sepia', 'light', 'dark', DARK_BG],
  ] as const)('preference %s on a %s desktop paints the settings window %s', async (stored, desktop, theme, background) => {
    const pref = stored === 'sepia' ? 'dark' : stored;
    const view = await openSettings(stored, { colorScheme: desktop });
    await view.page.waitForSelector('.settings-view', { state: 'attached' });
    expect(await themeOf(view)).toEqual({ theme, scheme: theme, background });
    expect((await view.calls()).filter((c) => c.command === 'apply_app_theme').map((c) => c.args)).toEqual([{ preference: pref }]);
  });

  it('"system" follows the host reading of the desktop live, over the media query', async () => {
    const view = await openSettings('system', { colorScheme: 'light', answers: { get_system_theme: 'dark' } });
    await view.page.waitForSelector('.settings-view', { state: 'attached' });
    expect(await themeOf(view)).toEqual({ theme: 'dark', scheme: 'dark', background: DARK_BG });
    await view.hostEvent('system-theme-changed', 'light');
    expect(await themeOf(view)).toEqual({ theme: 'light', scheme: 'light', background: LIGHT_BG });
    const applied = (await view.calls()).filter((c) => c.command === 'apply_app_theme').map((c) => c.args);
    expect(applied).toEqual([{ preference: 'system' }, { preference: 'system' }]);
  });

  it('"system" follows the media query while the host has no reading', async () => {
    const view = await openSettings('system', { colorScheme: 'light' });
    await view.page.waitForSelector('.settings-view', { state: 'attached' });
    expect((await themeOf(view)).theme).toBe('light');
    await view.page.emulateMedia({ colorScheme: 'dark' });
    await expect.poll(async () => (await themeOf(view)).background).toBe(DARK_BG);
  });

  it.each(['', '#toolbar'])(
    'view %j takes the theme from the configuration, keeps the light colour scheme and stays transparent',
    async (fragment) => {
      const view = await openView(fragment, {
        colorScheme: 'dark',
        answers: { apply_app_theme: null, get_config: { ...DEFAULT_CONFIG, general: { ...DEFAULT_CONFIG.general, theme: 'system' } } },
      });
      await expect.poll(async () => (await themeOf(view)).theme).toBe('dark');
      expect(await themeOf(view)).toEqual({ theme: 'dark', scheme: 'light only', background: 'rgba(0, 0, 0, 0)' });
      expect(await view.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--ui-toast-bg').trim())).toBe(
        '#1c1c1ef0',
      );
      await view.hostEvent('config-changed', configWith({ theme: 'light' }));
      expect(await themeOf(view)).toEqual({ theme: 'light', scheme: 'light only', background: 'rgba(0, 0, 0, 0)' });
      expect(await view.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--ui-toast-bg').trim())).toBe(
        '#f5f5f7f5',
      );
    },
  );
});
