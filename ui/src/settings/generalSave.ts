// Saving one general setting from the page: shown at once, then saved as
// that one field. A field the host refuses is worded on the page from the
// catalogue for a while.
import { signal } from '@preact/signals';
import type { GeneralConfig } from '../shared/config';
import { FieldRefused, saveGeneralField } from '../shared/generalField';
import { t } from '../shared/i18n';
import type { FieldRefusalCode } from '../shared/protocol';
import { general, showGeneral } from './state';

/** How long the line naming a refused field stays. */
export const FIELD_ERROR_MS = 5000;

export interface Refusal {
  code: FieldRefusalCode;
  key: string;
}

/** The last field the host refused, while its line shows; null otherwise. */
export const refusal = signal<Refusal | null>(null);
let refusalTimer: ReturnType<typeof setTimeout> | undefined;

const REFUSAL_TEXTS: Record<FieldRefusalCode, string> = {
  'unknown-key': 'settings.fieldErrors.unknownKey',
  'not-writable': 'settings.fieldErrors.notWritable',
  'invalid-value': 'settings.fieldErrors.invalidValue',
};

/** The catalogue label of each setting the page shows; other keys are named as they are. */
const FIELD_LABELS: Partial<Record<string, string>> = {
  locale: 'settings.language',
  theme: 'settings.theme',
  autoStart: 'settings.autoStart',
  dragMode: 'settings.dragMode',
  angleSnapStep: 'settings.angleSnapStep',
  eraserMode: 'settings.eraserMode',
  strokeSmoothing: 'settings.strokeSmoothing',
  defaultEntryMode: 'settings.defaultEntryMode',
  preserveDrawings: 'settings.preserveDrawings',
  whiteboardPreserveDrawings: 'settings.whiteboardPreserveDrawings',
};

/** A refusal in the current language, naming the setting by its label. */
export function refusalText(r: Refusal): string {
  const label = FIELD_LABELS[r.key];
  return t(REFUSAL_TEXTS[r.code], { field: label ? t(label) : r.key });
}

/** Shows the line for a refused field, restarting its time. */
export function showRefusal(refused: FieldRefused): void {
  clearTimeout(refusalTimer);
  refusal.value = { code: refused.code, key: refused.key };
  refusalTimer = setTimeout(() => (refusal.value = null), FIELD_ERROR_MS);
}

/** Saves one field the page shows already; a failure goes to the console under `failureMessage`. */
export async function saveShownField<K extends keyof GeneralConfig>(
  key: K,
  value: GeneralConfig[K],
  failureMessage: string,
): Promise<void> {
  try {
    await saveGeneralField(key, value);
  } catch (err) {
    console.error(failureMessage, err);
    if (err instanceof FieldRefused) showRefusal(err);
  }
}

/** Shows and saves one general value; choosing the value already shown does nothing. */
export function changeGeneral<K extends keyof GeneralConfig>(key: K, value: GeneralConfig[K], failureMessage: string): void {
  if (general.value[key] === value) return;
  showGeneral(key, value);
  void saveShownField(key, value, failureMessage);
}
