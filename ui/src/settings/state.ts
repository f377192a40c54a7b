// What the settings pages show of the configuration: the values read when the
// view opened, replaced by each "config-changed", and set at once by the
// page's own controls.
import { signal } from '@preact/signals';
import { DEFAULT_CONFIG, readConfig, type GeneralConfig, type Shortcuts } from '../shared/config';

/** Not set until the configuration is read: the page shows empty bindings. */
const UNSET_BINDINGS: Shortcuts = { toggleDrawing: '', clearDrawing: '', togglePenetration: '' };

export const general = signal<GeneralConfig>({ ...DEFAULT_CONFIG.general, lineWidths: { ...DEFAULT_CONFIG.general.lineWidths } });
export const bindings = signal<Shortcuts>(UNSET_BINDINGS);

/** Takes the general values of a configuration record (anything; unusable values read as defaults). */
export function takeGeneral(config: unknown): void {
  general.value = readConfig(config).general;
}

/** Takes the bindings the configuration has; missing ones keep what is shown. */
export function takeBindings(config: unknown): void {
  const raw = typeof config === 'object' && config !== null ? (config as { shortcuts?: unknown }).shortcuts : undefined;
  const stored = typeof raw === 'object' && raw !== null ? (raw as Record<string, unknown>) : {};
  const next = { ...bindings.value };
  for (const key of Object.keys(next) as (keyof Shortcuts)[]) {
    if (typeof stored[key] === 'string') next[key] = stored[key] as string;
  }
  bindings.value = next;
}

/** Shows a new value of one general key. */
export function showGeneral<K extends keyof GeneralConfig>(key: K, value: GeneralConfig[K]): void {
  general.value = { ...general.value, [key]: value };
}
