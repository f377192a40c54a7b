import { describe, expect, it } from 'vitest';
import { openView, useChromium } from './harness';

useChromium();

describe('view routing by fragment', () => {
  it.each([
    ['', '.drawing-overlay', false],
    ['#elsewhere', '.drawing-overlay', false],
    ['#toolbar', '.toolbar-window', false],
    ['#settings', '.settings-view', true],
  ])('fragment %j shows %s', async (fragment, selector, settingsClass) => {
    const view = await openView(fragment);
    await view.page.waitForSelector(selector, { state: 'attached' });
    expect(await view.page.evaluate(() => document.documentElement.classList.contains('settings'))).toBe(settingsClass);
    const bg = await view.page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(bg).toBe('rgba(0, 0, 0, 0)');
  });

  it('opens the settings page named after "#settings/"', async () => {
    const view = await openView('#settings/help');
    const page = await view.page.waitForSelector('.settings-view', { state: 'attached' });
    expect(await page.getAttribute('data-page')).toBe('help');
  });

  it('overlay reads the configuration at start', async () => {
    const view = await openView('');
    await view.waitForCall('get_config');
  });
});

describe('settings bootstrap', () => {
  it('reveals before and after loading the pages, and applies the stored theme', async () => {
    const view = await openView('#settings', {
      answers: { get_config: { shortcuts: {}, general: { theme: 'light' } } },
    });
    await view.page.waitForSelector('.settings-view', { state: 'attached' });
    await expect.poll(async () => (await view.calls()).filter((c) => c.command === 'reveal_settings_window').length).toBe(2);
    expect(await view.page.evaluate(() => document.documentElement.getAttribute('data-theme'))).toBe('light');
  });

  it('a host without autostart support is asked once: no error, no retry, no autostart row', async () => {
    // An installed build whose update check finds nothing.
    const view = await openView('#settings', { answers: { supports_autostart: false, is_portable: false, check_update: null } });
    const messages: string[] = [];
    view.page.on('console', (m) => messages.push(`${m.type()} ${m.text()}`));
    await view.page.reload();
    await view.page.waitForSelector('.settings-view', { state: 'attached' });
    await expect.poll(async () => (await view.calls()).filter((c) => c.command === 'supports_autostart').length).toBe(1);
    await view.page.waitForTimeout(200);
    expect((await view.calls()).filter((c) => c.command === 'supports_autostart')).toHaveLength(1);
    expect(messages.filter((m) => !m.startsWith('debug '))).toEqual([]);
    expect(await view.page.locator('[data-setting="autoStart"]').count()).toBe(0);
  });

  it('the inline class script runs under the page policy', async () => {
    const view = await openView('#settings');
    const errors: string[] = [];
    view.page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await view.page.reload();
    await view.page.waitForSelector('.settings-view', { state: 'attached' });
    expect(errors.filter((e) => e.includes('Content Security Policy'))).toEqual([]);
  });
});
