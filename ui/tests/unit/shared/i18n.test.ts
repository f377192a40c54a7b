import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn<(command: string, args?: Record<string, unknown>) => Promise<unknown>>();
vi.mock('../../../src/shared/host', () => ({ invoke: (c: string, a?: Record<string, unknown>) => invoke(c, a) }));

const {
  CATALOGUE,
  LOCALE_STORAGE_KEY,
  applyConfigLocale,
  availableLocales,
  chooseLocale,
  initialLocale,
  interpolate,
  locale,
  lookup,
  onStorageChanged,
  setLocale,
  storedLocale,
} = await import('../../../src/shared/i18n');
const { WIDTH_STEPS } = await import('../../../src/shared/tools');

/** Every leaf of a locale's record as "dotted.key" → value. */
function leaves(node: unknown, prefix = ''): Map<string, unknown> {
  const out = new Map<string, unknown>();
  for (const [k, v] of Object.entries(node as Record<string, unknown>)) {
    const key = prefix ? `${prefix}.${k}` : k;
    if (typeof v === 'object' && v !== null) for (const [kk, vv] of leaves(v, key)) out.set(kk, vv);
    else out.set(key, v);
  }
  return out;
}

const SRC = fileURLToPath(new URL('../../../src', import.meta.url));
function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

describe('catalogue', () => {
  it('lists "zh-CN" then "en"', () => {
    expect(availableLocales).toEqual(['zh-CN', 'en']);
  });

  it('has the same keys in both locales, each a non-empty text', () => {
    const zh = leaves(CATALOGUE['zh-CN']);
    const en = leaves(CATALOGUE.en);
    expect([...zh.keys()].filter((k) => !en.has(k))).toEqual([]);
    expect([...en.keys()].filter((k) => !zh.has(k))).toEqual([]);
    for (const [key, value] of [...zh, ...en]) expect(typeof value === 'string' && value !== '', key).toBe(true);
  });

  it('has every key the views look up by a literal key', () => {
    const used = new Set<string>();
    for (const file of sourceFiles(SRC)) {
      for (const m of readFileSync(file, 'utf8').matchAll(/\bt\(\s*(['"`])([^'"`$]+)\1/g)) used.add(m[2]);
    }
    expect(used.size).toBeGreaterThan(0);
    for (const key of used) {
      for (const code of availableLocales) expect(lookup(code, key), `${code} ${key}`).not.toBe(key);
    }
  });

  it('names every width step as a width and as a text size', () => {
    for (const code of availableLocales) {
      for (const step of WIDTH_STEPS) {
        expect(lookup(code, `widths.${step}`)).not.toBe(`widths.${step}`);
        expect(lookup(code, `textSizes.${step}`)).not.toBe(`textSizes.${step}`);
      }
    }
  });
});

describe('lookup', () => {
  it.each([
    ['en', 'tools.pen', 'Pen'],
    ['zh-CN', 'tools.pen', '画笔'],
    ['en', 'colors.#FF3B30', 'Red'],
    ['zh-CN', 'widths.5', '粗'],
    ['zh-CN', 'settings.tabs.general', '常规'],
    // a locale the catalogue lacks reads the English record
    ['fr', 'tools.pen', 'Pen'],
    ['', 'toolbar.undo', 'Undo'],
    // a group, a path through a text, a missing key and prototype names give the key itself
    ['en', 'settings.tabs', 'settings.tabs'],
    ['en', 'tools.pen.tip', 'tools.pen.tip'],
    ['zh-CN', 'tools.brush', 'tools.brush'],
    ['en', 'constructor', 'constructor'],
    ['en', 'tools.toString', 'tools.toString'],
    ['en', '', ''],
  ])('%s %j → %j', (code, key, text) => {
    expect(lookup(code, key)).toBe(text);
  });

  it('fills placeholders in the current text, with no fallback to English for single keys', () => {
    expect(lookup('zh-CN', 'about.downloading', { progress: 42 })).toBe('正在下载... 42%');
    expect(lookup('en', 'settings.dragModeDescModifier', { modKey: 'Ctrl' })).toBe(
      'Hold Ctrl and drag to move. Draw freely over elements without the modifier.',
    );
  });
});

describe('interpolate', () => {
  it.each([
    ['{a} and {a}', { a: 'x' }, 'x and x'],
    ['{a} of {b}', { a: 1 }, '1 of {b}'],
    ['v{version}', { version: '$&2' }, 'v$&2'],
    ['{path}', { path: '{path}' }, '{path}'],
    ['no placeholders', { a: 'x' }, 'no placeholders'],
    ['{a}', {}, '{a}'],
  ])('%j with %j → %j', (text, params, out) => {
    expect(interpolate(text, params)).toBe(out);
  });
});

describe('initial locale', () => {
  it.each([
    [null, 'zh-TW', 'zh-CN'],
    [null, 'zh', 'zh-CN'],
    [null, 'en-GB', 'en'],
    [null, 'de-DE', 'en'],
    [null, '', 'en'],
    ['fr', 'zh-CN', 'zh-CN'],
    ['zh-cn', 'de-DE', 'en'],
    ['en', 'zh-CN', 'en'],
    ['zh-CN', 'de-DE', 'zh-CN'],
  ])('stored %j on %j → %s', (stored, language, expected) => {
    expect(initialLocale(stored, language)).toBe(expected);
  });
});

class MemoryStorage {
  readonly items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

describe('the view locale', () => {
  let storage: MemoryStorage;
  beforeEach(() => {
    storage = new MemoryStorage();
    vi.stubGlobal('localStorage', storage);
    locale.value = 'en';
    invoke.mockReset();
  });
  afterEach(() => vi.unstubAllGlobals());

  it('setLocale makes a catalogue locale current and stores it; other codes change nothing', () => {
    setLocale('zh-CN');
    expect(locale.value).toBe('zh-CN');
    expect(storage.getItem(LOCALE_STORAGE_KEY)).toBe('zh-CN');
    setLocale('fr');
    setLocale('zh');
    expect(locale.value).toBe('zh-CN');
    expect(storage.getItem(LOCALE_STORAGE_KEY)).toBe('zh-CN');
  });

  it('follows a catalogue locale stored by another window and ignores other entries and values', () => {
    onStorageChanged({ key: 'quillet-toolbar-window-position-v2', newValue: 'zh-CN' });
    onStorageChanged({ key: LOCALE_STORAGE_KEY, newValue: '{"corrupt' });
    onStorageChanged({ key: LOCALE_STORAGE_KEY, newValue: null });
    onStorageChanged({ key: null, newValue: null });
    expect(locale.value).toBe('en');
    onStorageChanged({ key: LOCALE_STORAGE_KEY, newValue: 'zh-CN' });
    expect(locale.value).toBe('zh-CN');
  });

  it('applies the configuration locale only while no choice is stored here', () => {
    storage.setItem(LOCALE_STORAGE_KEY, 'garbage');
    applyConfigLocale('zh-CN');
    expect(locale.value).toBe('zh-CN');
    expect(storage.getItem(LOCALE_STORAGE_KEY)).toBe('garbage');
    applyConfigLocale('klingon');
    applyConfigLocale(undefined);
    expect(locale.value).toBe('zh-CN');
    storage.setItem(LOCALE_STORAGE_KEY, 'en');
    locale.value = 'en';
    applyConfigLocale('zh-CN');
    expect(locale.value).toBe('en');
  });

  it('reads a storage that throws as no stored choice', () => {
    vi.stubGlobal('localStorage', {
      getItem() {
        throw new Error('SecurityError');
      },
    });
    expect(storedLocale()).toBeNull();
  });

  it('chooseLocale switches, stores and hands the choice to the host; a host failure is only logged', async () => {
    invoke.mockRejectedValueOnce('disk full');
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    await chooseLocale('zh-CN');
    expect(locale.value).toBe('zh-CN');
    expect(storage.getItem(LOCALE_STORAGE_KEY)).toBe('zh-CN');
    expect(invoke).toHaveBeenCalledWith('save_locale', { locale: 'zh-CN' });
    expect(err).toHaveBeenCalledWith('Failed to save locale:', 'disk full');
    await chooseLocale('tlh');
    expect(invoke).toHaveBeenCalledTimes(1);
    err.mockRestore();
  });
});
