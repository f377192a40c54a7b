// Theme preference as stored in the configuration, and the attribute the
// style sheets key off.
export type ThemePreference = 'dark' | 'light' | 'system';

/** Reading rule: "light", "system" or "dark" when it is one of them, else "dark". */
export function readThemePreference(value: unknown): ThemePreference {
  return value === 'light' || value === 'system' || value === 'dark' ? value : 'dark';
}

/** Resolves "system" through the dark-mode media query. */
export function resolveTheme(pref: ThemePreference, prefersDark: () => boolean): 'dark' | 'light' {
  if (pref === 'system') return prefersDark() ? 'dark' : 'light';
  return pref;
}

export function applyTheme(pref: ThemePreference): void {
  const theme = resolveTheme(pref, () => window.matchMedia('(prefers-color-scheme: dark)').matches);
  document.documentElement.setAttribute('data-theme', theme);
}
