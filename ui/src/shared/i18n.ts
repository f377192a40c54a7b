// The localisation service of a view: the catalogue of both locales, the
// lookup by dotted key, and the current locale shared by everything the view
// shows. A locale picked in one window is kept in the web storage all views
// share, so the other windows follow it as soon as the entry changes.
import { signal } from '@preact/signals';
import { invoke } from './host';
import { en } from './locales/en';
import { zhCN } from './locales/zh-CN';

/** The catalogue, in catalogue order: "zh-CN", then "en". */
export const CATALOGUE = { 'zh-CN': zhCN, en } as const;
export type Locale = keyof typeof CATALOGUE;
export type Params = Record<string, string | number>;

export const availableLocales = Object.keys(CATALOGUE) as Locale[];
/** Web storage entry holding the locale the user picked in the settings view. */
export const LOCALE_STORAGE_KEY = 'quillet-locale';

export function isLocale(value: unknown): value is Locale {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(CATALOGUE, value);
}

/** Fills every `{name}` with its parameter; placeholders without a parameter stay as written. */
export function interpolate(text: string, params: Params = {}): string {
  let out = text;
  for (const [name, value] of Object.entries(params)) out = out.split(`{${name}}`).join(String(value));
  return out;
}

/**
 * The text of a dotted key in a locale (the "en" record for a locale the
 * catalogue lacks), placeholders filled. A key that does not end at a text,
 * a group key included, gives the key itself.
 */
export function lookup(locale: string, key: string, params?: Params): string {
  let node: unknown = isLocale(locale) ? CATALOGUE[locale] : CATALOGUE.en;
  for (const part of key.split('.')) {
    if (typeof node !== 'object' || node === null || !Object.prototype.hasOwnProperty.call(node, part)) return key;
    node = (node as Record<string, unknown>)[part];
  }
  return typeof node === 'string' ? interpolate(node, params) : key;
}

/** The locale a view starts in: the stored choice when it is a catalogue locale, else by the display language. */
export function initialLocale(stored: string | null, language: string): Locale {
  if (isLocale(stored)) return stored;
  return language.toLowerCase().startsWith('zh') ? 'zh-CN' : 'en';
}

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    // A page refused its storage: the locale then lives only in this view.
    return null;
  }
}

/** The stored choice when it is a catalogue locale; anything else counts as none. */
export function storedLocale(): Locale | null {
  try {
    const value = storage()?.getItem(LOCALE_STORAGE_KEY) ?? null;
    return isLocale(value) ? value : null;
  } catch {
    return null;
  }
}

const systemLanguage = typeof navigator === 'undefined' ? '' : (navigator.language ?? '');

/** The view's current locale; reading it in a render re-renders on change. */
export const locale = signal<Locale>(initialLocale(storedLocale(), systemLanguage));

/** The text of a key in the current locale. */
export function t(key: string, params?: Params): string {
  return lookup(locale.value, key, params);
}

/** Makes a catalogue locale current and stores it for the other windows; other codes are ignored. */
export function setLocale(code: string): void {
  if (!isLocale(code)) return;
  locale.value = code;
  try {
    storage()?.setItem(LOCALE_STORAGE_KEY, code);
  } catch (err) {
    console.error('Failed to store locale:', err);
  }
}

/** The user's choice in the settings view: current in every window, and kept by the host. */
export async function chooseLocale(code: string): Promise<void> {
  if (!isLocale(code)) return;
  setLocale(code);
  try {
    await invoke('save_locale', { locale: code });
  } catch (err) {
    console.error('Failed to save locale:', err);
  }
}

/** The configuration's locale: made current, unstored, only while the user has picked none here. */
export function applyConfigLocale(code: unknown): void {
  if (!isLocale(code) || storedLocale() !== null) return;
  locale.value = code;
}

/** Follows the choice made in another window; other entries and values are ignored. */
export function onStorageChanged(event: Pick<StorageEvent, 'key' | 'newValue'>): void {
  if (event.key === LOCALE_STORAGE_KEY && isLocale(event.newValue)) locale.value = event.newValue;
}

if (typeof window !== 'undefined') window.addEventListener('storage', onStorageChanged);
