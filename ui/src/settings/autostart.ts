// Launch at startup: the system's registration is the truth, the
// configuration's `autoStart` follows it. Only an installed build (not
// portable) on a host that supports autostart offers the switch.
import { signal } from '@preact/signals';
import { saveGeneralField } from '../shared/generalField';
import { invoke } from '../shared/host';
import { askPortable } from './buildKind';
import { general, showGeneral } from './state';

/** How long the error line stays after a failed toggle. */
export const AUTOSTART_ERROR_MS = 5000;

/** Whether the switch is offered: an installed build on a host with autostart. */
export const autostartAvailable = signal(false);
export const autostartBusy = signal(false);
/** The error line's catalogue key, or null. */
export const autostartError = signal<string | null>(null);
let errorTimer: ReturnType<typeof setTimeout> | undefined;

/** Asks the host whether the switch can be offered; a failed question counts as no. */
export async function checkAutostartSupport(): Promise<boolean> {
  let supported = false;
  try {
    supported = (await invoke('supports_autostart')) === true;
  } catch (err) {
    console.error('Failed to check autostart support:', err);
  }
  autostartAvailable.value = supported && (await askPortable()) === false;
  return autostartAvailable.value;
}

/** Shows the system's setting and saves it as the configuration's when the two differ. */
export async function reconcileAutostart(): Promise<void> {
  try {
    const enabled = await invoke('is_autostart_enabled');
    if (enabled === null || enabled === undefined) return;
    const configured = general.value.autoStart;
    showGeneral('autoStart', enabled);
    if (enabled === configured) return;
    await saveGeneralField('autoStart', enabled);
  } catch (err) {
    console.error('Failed to reconcile autostart with OS:', err);
  }
}

/** Flips launch at startup: the system first, then the configuration; a failure shows the error line. */
export async function toggleAutostart(): Promise<void> {
  if (autostartBusy.value || !autostartAvailable.value) return;
  const enabled = !general.value.autoStart;
  autostartBusy.value = true;
  clearTimeout(errorTimer);
  autostartError.value = null;
  try {
    await invoke('set_autostart_enabled', { enabled });
    await saveGeneralField('autoStart', enabled);
    showGeneral('autoStart', enabled);
  } catch (err) {
    console.error('Failed to toggle auto start:', err);
    autostartError.value = enabled ? 'settings.autoStartFailedEnable' : 'settings.autoStartFailedDisable';
    errorTimer = setTimeout(() => (autostartError.value = null), AUTOSTART_ERROR_MS);
  } finally {
    autostartBusy.value = false;
  }
}
