// Start-up of the settings window: theme and locale from the configuration,
// the window's title in that language, ask the host to show the window, load
// the pages, then bring the window forward again. The theme, locale and title
// then follow every change.
import { effect } from '@preact/signals';
import { readConfig } from '../shared/config';
import { applyConfigLocale, t } from '../shared/i18n';
import type { CommandName, EventName } from '../shared/protocol';
import { ViewTheme } from '../shared/theme';

/** Waits between failed reveal attempts: after the first 40 ms, after the second 80 ms. */
export const REVEAL_RETRY_DELAYS_MS = [40, 80] as const;

export interface SettingsBootstrapDeps {
  invoke: (command: Extract<CommandName, 'get_config' | 'reveal_settings_window'>) => Promise<unknown>;
  listen: (event: Extract<EventName, 'config-changed'>, handler: (payload: unknown) => void) => () => void;
  /** Settles once the host has told the desktop's dark/light setting (or failed to). */
  systemTheme: Promise<void>;
  /** Loads and renders the settings pages; resolves after the render and one frame. */
  loadPages: () => Promise<void>;
  sleep?: (ms: number) => Promise<void>;
}

const defaultSleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

export async function revealSettingsWindow(deps: Pick<SettingsBootstrapDeps, 'invoke' | 'sleep'>): Promise<void> {
  const sleep = deps.sleep ?? defaultSleep;
  for (let attempt = 0; ; attempt++) {
    try {
      await deps.invoke('reveal_settings_window');
      return;
    } catch (err) {
      if (attempt >= REVEAL_RETRY_DELAYS_MS.length) {
        console.error('Failed to reveal settings window:', err);
        return;
      }
      await sleep(REVEAL_RETRY_DELAYS_MS[attempt]);
    }
  }
}

function applyConfig(theme: ViewTheme, config: unknown): void {
  theme.applyConfig(config);
  applyConfigLocale(readConfig(config).general.locale);
}

export async function bootstrapSettings(deps: SettingsBootstrapDeps): Promise<void> {
  const theme = new ViewTheme();
  await deps.systemTheme;
  try {
    applyConfig(theme, await deps.invoke('get_config'));
  } catch {
    // The dark theme set by App stays.
  }
  deps.listen('config-changed', (config) => applyConfig(theme, config));
  // The host's window takes the page's title.
  effect(() => {
    document.title = t('settings.windowTitle');
  });
  await revealSettingsWindow(deps);
  try {
    await deps.loadPages();
  } catch (err) {
    console.error('Failed to load settings view:', err);
    return;
  }
  await revealSettingsWindow(deps);
}
