import { describe, expect, it } from 'vitest';
import { openView, useChromium, type ViewOptions, type ViewUnderTest } from './harness';

useChromium();

const RELEASE = { version: '2.11.0', notes: 'Faster ink', pubDate: '2026-12-01T09:00:00Z' };

async function openAbout(options: ViewOptions = {}): Promise<ViewUnderTest> {
  const view = await openView('#settings/about', { ...options, answers: { is_portable: false, ...(options.answers ?? {}) } });
  await view.page.waitForSelector('.st-page[data-page="about"]');
  return view;
}

const checks = async (view: ViewUnderTest) => (await view.calls()).filter((c) => c.command === 'check_update').length;
const area = (view: ViewUnderTest) => view.page.textContent('.st-update-area');

describe('About page update controls', () => {
  it('after a silent check finds nothing, says up to date in the success colour and offers no check', async () => {
    const view = await openAbout({ answers: { check_update: null } });
    await expect.poll(() => area(view)).toBe('Already up to date');
    await view.page.waitForTimeout(3500);
    expect(await area(view)).toBe('Already up to date');
    expect(await view.page.$('[data-action="check-update"]')).toBeNull();
    const [shownColour, successColour] = await view.page.$eval('.st-up-to-date', (el) => {
      const probe = document.createElement('span');
      probe.style.color = 'var(--ui-msg-success-text)';
      el.parentElement!.append(probe);
      return [getComputedStyle(el).color, getComputedStyle(probe).color];
    });
    expect(shownColour).toBe(successColour);
    expect(await view.page.$eval('.st-page', (el) => el.classList.contains('compact'))).toBe(true);
  });

  it('a manual check shows the spinner, then the release with its install button', async () => {
    // The silent check at open fails (the host answers no release yet) and leaves no trace.
    const view = await openAbout();
    await expect.poll(() => checks(view)).toBe(1);
    await view.page.waitForSelector('[data-action="check-update"]');
    expect(await view.page.$eval('.st-page', (el) => el.classList.contains('compact'))).toBe(false);

    await view.page.evaluate(() => {
      (window as unknown as { __fakeHostAnswers: Record<string, unknown> }).__fakeHostAnswers.check_update = {
        version: '2.11.0',
        notes: '',
        pubDate: '',
      };
    });
    await view.holdCommand('check_update');
    await view.page.click('[data-action="check-update"]');
    await view.page.waitForSelector('[data-update="checking"] .st-spinner');
    expect(await area(view)).toBe('Checking...');
    await view.releaseCommand('check_update');
    await expect.poll(() => view.page.textContent('[data-update="available"] .st-update-status')).toBe('New version v2.11.0 available');
    expect(await view.page.textContent('[data-action="install-update"]')).toBe('Install & Restart');
  });

  it('installs with a progress bar, then restarts', async () => {
    const view = await openAbout({ answers: { check_update: RELEASE, download_and_install_update: null, restart_app: null } });
    await view.holdCommand('download_and_install_update');
    await view.page.click('[data-action="install-update"]');
    await view.waitForCall('download_and_install_update');
    await view.page.waitForSelector('[data-update="downloading"]');
    expect(await area(view)).toBe('Downloading... 0%');

    await view.hostEvent('update-download', { event: 'Started', contentLength: 300 });
    await view.hostEvent('update-download', { event: 'Progress', chunkLength: 100 });
    await expect.poll(() => area(view)).toBe('Downloading... 33%');
    const bar = await view.page.$eval('.st-progress', (el) => ({
      height: el.getBoundingClientRect().height,
      width: el.getBoundingClientRect().width,
    }));
    expect(bar.height).toBe(6);
    await expect
      .poll(() => view.page.$eval('.st-progress-fill', (el) => Math.round(el.getBoundingClientRect().width)))
      .toBe(Math.round(bar.width * 0.33));
    expect(await view.page.$eval('.st-progress-fill', (el) => getComputedStyle(el).transitionDuration)).toBe('0.3s');

    expect((await view.calls()).some((c) => c.command === 'restart_app')).toBe(false);
    await view.releaseCommand('download_and_install_update');
    await view.waitForCall('restart_app');
  });

  it('a failed install shows the error button, which checks again', async () => {
    const view = await openAbout({
      answers: { check_update: RELEASE },
      failures: { download_and_install_update: "the update's signature does not verify: the signature does not match the file" },
    });
    await view.page.click('[data-action="install-update"]');
    await expect.poll(() => view.page.textContent('[data-action="check-update"]')).toBe('Check failed, try again later');
    expect((await view.calls()).some((c) => c.command === 'restart_app')).toBe(false);
    await view.page.click('[data-action="check-update"]');
    await expect.poll(() => checks(view)).toBe(2);
    await expect.poll(() => view.page.textContent('[data-update="available"] .st-update-status')).toBe('New version v2.11.0 available');
  });

  it.each([
    ['a portable build', { is_portable: true }],
    ["a copy the system's package manager owns", { is_package_managed: true }],
  ])('%s never checks nor offers a download, not even from the About page', async (_, kind) => {
    const view = await openAbout({ answers: { ...kind, check_update: RELEASE } });
    await expect.poll(() => area(view)).not.toBe('');
    await view.page.waitForTimeout(300);
    expect(await checks(view)).toBe(0);
    expect(await view.page.$('.st-update-area button')).toBeNull();
  });
});
