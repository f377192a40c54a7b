// Saving one general setting: the host sets that one field on its live
// record, so a view never sends back values it read earlier.
import type { GeneralConfig } from './config';
import { invoke } from './host';
import type { FieldRefusalCode } from './protocol';

/** The host refused the field; `code` and `key` say why and which. */
export class FieldRefused extends Error {
  constructor(
    readonly code: FieldRefusalCode,
    readonly key: string,
  ) {
    super(`field ${key} refused: ${code}`);
    this.name = 'FieldRefused';
  }
}

/** Saves one field; rejects with the host's error text, or with `FieldRefused`. */
export async function saveGeneralField<K extends keyof GeneralConfig>(key: K, value: GeneralConfig[K]): Promise<void> {
  const answer = await invoke('save_general_field', { key, value });
  if (!answer.ok) throw new FieldRefused(answer.code, answer.key);
}
