// The update service of the settings window: a silent check when the window
// opens, and the About page's check, download, install and restart. The host
// fetches and verifies everything itself; the view only asks and shows.
import { signal, type Signal } from '@preact/signals';
import { invoke, listen, type Host } from '../shared/host';
import type { UpdateDownloadEvent, UpdateInfo } from '../shared/protocol';
import { askPortable } from './buildKind';

export type UpdateStatus = 'idle' | 'checking' | 'available' | 'up-to-date' | 'downloading' | 'error';

/** How long a manual check's "up to date" stays before the check button returns. */
export const UP_TO_DATE_MS = 3000;

export interface UpdateService {
  status: Signal<UpdateStatus>;
  newVersion: Signal<string>;
  /** Download progress in whole percent. */
  progress: Signal<number>;
  /** The last failure's text; recorded, never shown. */
  errorMessage: Signal<string>;
  checkForUpdate(silent?: boolean): Promise<void>;
  downloadAndInstall(): Promise<void>;
}

export interface UpdateDeps {
  invoke: Host['invoke'];
  listen: Host['listen'];
  /** The build kind: only false (an installed build) allows checking and installing. */
  askPortable: () => Promise<boolean | null>;
}

function failureText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

export function createUpdateService(deps: UpdateDeps): UpdateService {
  const status = signal<UpdateStatus>('idle');
  const newVersion = signal('');
  const progress = signal(0);
  const errorMessage = signal('');
  let pending: UpdateInfo | null = null;
  // Set from the first moment of a check, before the build kind is known, so that a second click waits for nothing.
  let starting = false;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;

  const busy = () => starting || status.value === 'checking' || status.value === 'downloading';

  async function checkForUpdate(silent = false): Promise<void> {
    if (busy()) return;
    starting = true;
    try {
      if ((await deps.askPortable()) !== false) return;
      clearTimeout(idleTimer);
      status.value = 'checking';
      errorMessage.value = '';
    } finally {
      starting = false;
    }
    try {
      const found = await deps.invoke('check_update');
      if (found) {
        pending = found;
        newVersion.value = found.version;
        status.value = 'available';
        return;
      }
      pending = null;
      status.value = 'up-to-date';
      if (!silent) {
        idleTimer = setTimeout(() => {
          if (status.value === 'up-to-date') status.value = 'idle';
        }, UP_TO_DATE_MS);
      }
    } catch (err) {
      console.error('Failed to check for updates:', err);
      if (silent) {
        status.value = 'idle';
      } else {
        errorMessage.value = failureText(err);
        status.value = 'error';
      }
    }
  }

  async function downloadAndInstall(): Promise<void> {
    if (!pending || busy()) return;
    starting = true;
    try {
      if ((await deps.askPortable()) !== false) return;
      status.value = 'downloading';
      progress.value = 0;
    } finally {
      starting = false;
    }
    let total: number | null = null;
    let downloaded = 0;
    const stop = deps.listen('update-download', (e: UpdateDownloadEvent) => {
      if (e.event === 'Started') {
        total = typeof e.contentLength === 'number' && e.contentLength > 0 ? e.contentLength : null;
      } else if (e.event === 'Progress') {
        downloaded += e.chunkLength;
        if (total !== null) progress.value = Math.round((downloaded / total) * 100);
      }
    });
    try {
      await deps.invoke('download_and_install_update');
      await deps.invoke('restart_app');
    } catch (err) {
      console.error('Failed to install the update:', err);
      errorMessage.value = failureText(err);
      status.value = 'error';
    } finally {
      stop();
    }
  }

  return { status, newVersion, progress, errorMessage, checkForUpdate, downloadAndInstall };
}

/** The settings view's one update service. */
export const updates = createUpdateService({ invoke, listen, askPortable });
