// The theme service of a view: turns the configuration's appearance
// preference into the `data-theme` the style sheets key off, tells the host
// (which styles its native parts to match) and follows the desktop's
// dark/light setting for the preference "system".
import { signal } from '@preact/signals';
import { readConfig, type ThemePreference } from './config';
import { invoke, listen, type Unlisten } from './host';

export { readThemePreference, type ThemePreference } from './config';
export type ResolvedTheme = 'dark' | 'light';

/** Host event carrying the desktop's dark/light setting ("dark" or "light") whenever it changes. */
export const SYSTEM_THEME_EVENT = 'system-theme-changed';
const DARK_QUERY = '(prefers-color-scheme: dark)';

/** The preference of a configuration record (`general.theme`). */
export function themePreferenceOf(config: unknown): ThemePreference {
  return readConfig(config).general.theme;
}

/** "system" gives the desktop's setting; "light" and "dark" give themselves. */
export function resolveTheme(pref: ThemePreference, systemDark: boolean): ResolvedTheme {
  if (pref === 'system') return systemDark ? 'dark' : 'light';
  return pref;
}

function readResolved(value: unknown): ResolvedTheme | null {
  return value === 'dark' || value === 'light' ? value : null;
}

/**
 * The desktop's setting as the host reads it, or null while it has not said
 * or does not know: the page's own dark-mode media query then decides. The
 * host's reading wins because the web engine's media query does not follow
 * the desktop on every platform.
 */
export const hostSystemTheme = signal<ResolvedTheme | null>(null);

/** Whether the desktop currently prefers a dark colour scheme. */
export function systemPrefersDark(): boolean {
  const host = hostSystemTheme.value;
  if (host !== null) return host === 'dark';
  return window.matchMedia(DARK_QUERY).matches;
}

/**
 * Starts following the host's reading of the desktop setting, for the life
 * of the page. Resolves once the host has answered (or failed to).
 */
export async function watchHostSystemTheme(): Promise<void> {
  let heard = false;
  listen(SYSTEM_THEME_EVENT, (payload) => {
    const theme = readResolved(payload);
    if (theme === null) return;
    heard = true;
    hostSystemTheme.value = theme;
  });
  try {
    const theme = readResolved(await invoke('get_system_theme'));
    // An announcement that came in meanwhile is newer than this answer.
    if (!heard && theme !== null) hostSystemTheme.value = theme;
  } catch (err) {
    console.error('Failed to get system theme:', err);
  }
}

/**
 * Applies a preference: `data-theme` and the colour scheme on the root (the
 * settings window's follows the theme; the transparent windows keep "only
 * light"), then hands the preference itself to the host. Returns the theme.
 */
export function applyTheme(pref: ThemePreference): ResolvedTheme {
  const theme = resolveTheme(pref, systemPrefersDark());
  const root = document.documentElement;
  root.setAttribute('data-theme', theme);
  root.style.colorScheme = root.classList.contains('settings') ? theme : 'only light';
  invoke('apply_app_theme', { preference: pref }).catch((err) => console.error('Failed to apply native theme:', err));
  return theme;
}

/** On each change of the desktop's setting, applies "system" again when that is the preference read then. */
export function followSystemTheme(readPreference: () => ThemePreference): Unlisten {
  const onChange = () => {
    if (readPreference() === 'system') applyTheme('system');
  };
  const query = window.matchMedia(DARK_QUERY);
  const onQuery = () => {
    if (hostSystemTheme.peek() === null) onChange();
  };
  query.addEventListener('change', onQuery);
  let first = true;
  const stopHost = hostSystemTheme.subscribe(() => {
    if (first) first = false;
    else onChange();
  });
  return () => {
    query.removeEventListener('change', onQuery);
    stopHost();
  };
}

/** A view's theme: the preference of each configuration handed in, kept applied while the desktop changes. */
export class ViewTheme {
  private preference: ThemePreference = 'dark';
  private readonly stopFollowing = followSystemTheme(() => this.preference);

  applyConfig(config: unknown): ResolvedTheme {
    this.preference = themePreferenceOf(config);
    return applyTheme(this.preference);
  }

  dispose(): void {
    this.stopFollowing();
  }
}
