// Saving one general setting: the configuration is read afresh, the one key is
// set in its `general` record and the whole record goes back, so values
// changed elsewhere in the meantime survive.
import type { DragMode, GeneralConfig } from '../shared/config';
import { invoke } from '../shared/host';
import { general, showGeneral } from './state';

/** What the page shows of the two keys a record lacking `general` is rebuilt from. */
export interface ShownGeneral {
  dragMode: DragMode;
  angleSnapStep: number;
}

/**
 * The `general` record to send: the one read with `key` set, or, when the
 * configuration has no `general` record, the smallest record the host takes.
 */
export function generalRecordWith<K extends keyof GeneralConfig>(
  config: unknown,
  key: K,
  value: GeneralConfig[K],
  shown: ShownGeneral,
): GeneralConfig {
  const general = typeof config === 'object' && config !== null ? (config as { general?: unknown }).general : undefined;
  if (typeof general === 'object' && general !== null && !Array.isArray(general)) {
    return { ...(general as GeneralConfig), [key]: value };
  }
  const minimal = {
    dragMode: shown.dragMode,
    preserveDrawings: false,
    whiteboardPreserveDrawings: true,
    angleSnapStep: shown.angleSnapStep,
  };
  return { ...minimal, [key]: value } as GeneralConfig;
}

/** Saves one key; a failure goes to the console under `failureMessage`. */
export async function saveGeneralField<K extends keyof GeneralConfig>(
  key: K,
  value: GeneralConfig[K],
  shown: ShownGeneral,
  failureMessage: string,
): Promise<void> {
  try {
    const config = await invoke('get_config');
    await invoke('save_general', { general: generalRecordWith(config, key, value, shown) });
  } catch (err) {
    console.error(failureMessage, err);
  }
}

/** Shows and saves one general value; choosing the value already shown does nothing. */
export function changeGeneral<K extends keyof GeneralConfig>(key: K, value: GeneralConfig[K], failureMessage: string): void {
  const shown = general.value;
  if (shown[key] === value) return;
  showGeneral(key, value);
  void saveGeneralField(key, value, { dragMode: shown.dragMode, angleSnapStep: shown.angleSnapStep }, failureMessage);
}
