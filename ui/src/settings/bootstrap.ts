// Start-up of the settings window: theme from the configuration, ask the host
// to show the window, load the pages, then bring the window forward again.
import { readConfig } from '../shared/config';
import type { CommandName } from '../shared/protocol';
import { applyTheme } from '../shared/theme';

/** Waits between failed reveal attempts: after the first 40 ms, after the second 80 ms. */
export const REVEAL_RETRY_DELAYS_MS = [40, 80] as const;

export interface SettingsBootstrapDeps {
  invoke: (command: Extract<CommandName, 'get_config' | 'reveal_settings_window'>) => Promise<unknown>;
  /** Loads and renders the settings pages; resolves after the render and one frame. */
  loadPages: () => Promise<void>;
  sleep?: (ms: number) => Promise<void>;
}

const defaultSleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

export async function revealSettingsWindow(deps: SettingsBootstrapDeps): Promise<void> {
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

export async function bootstrapSettings(deps: SettingsBootstrapDeps): Promise<void> {
  try {
    applyTheme(readConfig(await deps.invoke('get_config')).general.theme);
  } catch {
    // The dark theme set by App stays.
  }
  await revealSettingsWindow(deps);
  try {
    await deps.loadPages();
  } catch (err) {
    console.error('Failed to load settings view:', err);
    return;
  }
  await revealSettingsWindow(deps);
}
