// The Shortcuts page by how the global shortcuts reach Quillet: the triggers
// the desktop portal bound, GNOME's switch, and the advice for other desktops.
import { describe, expect, it } from 'vitest';
import type { ShortcutRoute } from '../../src/shared/protocol';
import { openView, useChromium, type ViewUnderTest } from './harness';

useChromium();

async function openShortcuts(route: ShortcutRoute, locale = 'en'): Promise<ViewUnderTest> {
  const view = await openView('#settings/shortcuts', {
    locale,
    answers: { get_shortcut_route: route, save_general_field: { ok: true }, is_portable: false },
  });
  await view.page.waitForSelector('.st-page[data-page="shortcuts"]');
  await view.waitForListener('shortcut-route-changed');
  return view;
}

const triggers = (view: ViewUnderTest) =>
  view.page.$$eval('.st-shortcut', (cards) => cards.map((c) => c.querySelector('.st-trigger')?.textContent ?? null));

describe('Shortcuts page and the shortcut route', () => {
  it('shows the trigger the portal bound under each card, and follows a change', async () => {
    const view = await openShortcuts({
      route: 'portal',
      triggers: { toggleDrawing: 'Ctrl+Shift+D', togglePenetration: 'Super+X' },
      gnome: false,
    });
    await expect
      .poll(() => triggers(view))
      .toEqual(['The desktop bound: Ctrl+Shift+D', 'Not bound by the desktop', 'The desktop bound: Super+X']);
    expect(await view.page.$('.st-route')).toBeNull();

    await view.hostEvent('shortcut-route-changed', { route: 'portal', triggers: { toggleDrawing: 'Alt+T' }, gnome: false });
    await expect.poll(() => triggers(view)).toEqual(['The desktop bound: Alt+T', 'Not bound by the desktop', 'Not bound by the desktop']);
  });

  it('with the system grabs shows no route notes', async () => {
    const view = await openShortcuts({ route: 'grab', triggers: {}, gnome: true });
    await expect.poll(() => view.calls().then((c) => c.some((call) => call.command === 'get_shortcut_route'))).toBe(true);
    expect(await triggers(view)).toEqual([null, null, null]);
    expect(await view.page.$('.st-route')).toBeNull();
  });

  it('on GNOME without the portal offers the switch, off until turned on, and saves it as a general field', async () => {
    const view = await openShortcuts({ route: 'none', triggers: {}, gnome: true });
    const toggle = '.st-route[data-route="gnome"] [data-setting="gnomeShortcuts"]';
    await view.page.waitForSelector(toggle);
    expect(await view.page.getAttribute(toggle, 'aria-checked')).toBe('false');
    await view.page.click(toggle);
    await expect
      .poll(async () => (await view.calls()).filter((c) => c.command === 'save_general_field').map((c) => c.args))
      .toEqual([{ key: 'gnomeShortcuts', value: true }]);
    expect(await view.page.getAttribute(toggle, 'aria-checked')).toBe('true');
  });

  it.each([
    ['en', "Bind the command “quillet --toggle” to a key in the desktop's own keyboard settings"],
    ['zh-CN', '请在桌面自带的键盘设置中把命令“quillet --toggle”绑定到一个按键'],
  ])('elsewhere without the portal says in %s how to bind the verb, with the sway line', async (locale, advice) => {
    const view = await openShortcuts({ route: 'none', triggers: {}, gnome: false }, locale);
    await view.page.waitForSelector('.st-route[data-route="manual"]');
    expect(await view.page.textContent('.st-route .st-route-hint')).toContain(advice);
    expect(await view.page.textContent('.st-route-example')).toBe('bindsym Ctrl+Shift+d exec quillet --toggle');
    expect(await view.page.$('[data-setting="gnomeShortcuts"]')).toBeNull();
  });
});
