import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn<(command: string, args?: Record<string, unknown>) => Promise<unknown>>();
const handlers = new Map<string, (payload: unknown) => void>();
vi.mock('../../../src/shared/host', () => ({
  invoke: (c: string, a?: Record<string, unknown>) => invoke(c, a),
  listen: (event: string, handler: (payload: unknown) => void) => {
    handlers.set(event, handler);
    return () => handlers.delete(event);
  },
}));

const { SYSTEM_THEME_EVENT, applyTheme, followSystemTheme, hostSystemTheme, readThemePreference, resolveTheme, watchHostSystemTheme } =
  await import('../../../src/shared/theme');

/** The few parts of the page the theme service touches: the root element and the dark-mode media query. */
class FakePage {
  readonly attributes = new Map<string, string>();
  readonly classes = new Set<string>();
  readonly style = { colorScheme: '' };
  mediaDark = false;
  private mediaListeners = new Set<() => void>();

  install() {
    const root = {
      setAttribute: (k: string, v: string) => this.attributes.set(k, v),
      classList: { contains: (c: string) => this.classes.has(c) },
      style: this.style,
    };
    vi.stubGlobal('document', { documentElement: root });
    vi.stubGlobal('window', {
      matchMedia: () => ({
        get matches() {
          return page.mediaDark;
        },
        addEventListener: (_: string, l: () => void) => this.mediaListeners.add(l),
        removeEventListener: (_: string, l: () => void) => this.mediaListeners.delete(l),
      }),
    });
    const page = this;
  }

  setMediaDark(dark: boolean) {
    this.mediaDark = dark;
    for (const l of [...this.mediaListeners]) l();
  }
}

let page: FakePage;
beforeEach(() => {
  page = new FakePage();
  page.install();
  hostSystemTheme.value = null;
  invoke.mockReset();
  invoke.mockResolvedValue(null);
  handlers.clear();
});
afterEach(() => vi.unstubAllGlobals());

describe('theme resolution', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['blue', 'dark'],
    ['Light', 'dark'],
    [undefined, 'dark'],
    [null, 'dark'],
    [1, 'dark'],
  ])('preference %j reads as %s', (value, pref) => {
    expect(readThemePreference(value)).toBe(pref);
  });

  it.each([
    ['light', false, 'light'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['dark', true, 'dark'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
  ] as const)('%s with a dark system %s → %s', (pref, systemDark, theme) => {
    expect(resolveTheme(pref, systemDark)).toBe(theme);
  });
});

describe('applyTheme', () => {
  it.each([
    [false, null, false, 'light', 'only light'],
    [false, null, true, 'dark', 'only light'],
    [true, null, true, 'dark', 'dark'],
    [true, 'light', true, 'light', 'light'],
    [false, 'dark', false, 'dark', 'only light'],
  ] as const)('settings window %s, host %j, media dark %s: "system" → %s, colour scheme %j', (settings, host, media, theme, scheme) => {
    if (settings) page.classes.add('settings');
    hostSystemTheme.value = host;
    page.mediaDark = media;
    expect(applyTheme('system')).toBe(theme);
    expect(page.attributes.get('data-theme')).toBe(theme);
    expect(page.style.colorScheme).toBe(scheme);
    expect(invoke).toHaveBeenCalledWith('apply_app_theme', { preference: 'system' });
  });

  it('logs a failure of the host and keeps the view themed', async () => {
    invoke.mockRejectedValueOnce('no window');
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(applyTheme('light')).toBe('light');
    await vi.waitFor(() => expect(err).toHaveBeenCalledWith('Failed to apply native theme:', 'no window'));
    expect(page.attributes.get('data-theme')).toBe('light');
    err.mockRestore();
  });
});

describe('following the system', () => {
  it('re-applies "system" on each change of the host reading, and only for that preference', () => {
    let pref: 'system' | 'dark' = 'system';
    const stop = followSystemTheme(() => pref);
    hostSystemTheme.value = 'dark';
    expect(page.attributes.get('data-theme')).toBe('dark');
    hostSystemTheme.value = 'light';
    expect(page.attributes.get('data-theme')).toBe('light');
    expect(invoke.mock.calls.filter(([c]) => c === 'apply_app_theme')).toEqual([
      ['apply_app_theme', { preference: 'system' }],
      ['apply_app_theme', { preference: 'system' }],
    ]);
    pref = 'dark';
    hostSystemTheme.value = 'dark';
    expect(page.attributes.get('data-theme')).toBe('light');
    stop();
    pref = 'system';
    hostSystemTheme.value = 'light';
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it('follows the media query only while the host has no reading', () => {
    const stop = followSystemTheme(() => 'system');
    page.setMediaDark(true);
    expect(page.attributes.get('data-theme')).toBe('dark');
    hostSystemTheme.value = 'light';
    page.setMediaDark(false);
    page.setMediaDark(true);
    expect(page.attributes.get('data-theme')).toBe('light');
    expect(invoke).toHaveBeenCalledTimes(2);
    stop();
  });

  it('takes the host answer, unless an announcement came first; bad values are ignored', async () => {
    let answer!: (v: unknown) => void;
    invoke.mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const ready = watchHostSystemTheme();
    handlers.get(SYSTEM_THEME_EVENT)!('sepia');
    expect(hostSystemTheme.value).toBeNull();
    handlers.get(SYSTEM_THEME_EVENT)!('dark');
    answer('light');
    await ready;
    expect(hostSystemTheme.value).toBe('dark');

    hostSystemTheme.value = null;
    invoke.mockResolvedValueOnce('light');
    await watchHostSystemTheme();
    expect(hostSystemTheme.value).toBe('light');
  });

  it('leaves the media query in charge when the host cannot tell', async () => {
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    invoke.mockRejectedValueOnce('Command get_system_theme not found');
    await watchHostSystemTheme();
    invoke.mockResolvedValueOnce(null);
    await watchHostSystemTheme();
    expect(hostSystemTheme.value).toBeNull();
    expect(err).toHaveBeenCalledWith('Failed to get system theme:', 'Command get_system_theme not found');
    err.mockRestore();
  });
});
