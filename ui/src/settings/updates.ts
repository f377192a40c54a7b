// The update service of the settings window: a silent check when the window
// is shown (closing only hides it, so this view lives as long as Quillet; at
// most one such check an hour), and the About page's check, download, install
// and restart. The host fetches and verifies everything itself; the view only
// asks and shows.
import { signal, type Signal } from '@preact/signals';
import { invoke, listen, type Host } from '../shared/host';
import type { UpdateDownloadEvent, UpdateInfo } from '../shared/protocol';
import { askBuildKind, type BuildKind } from './buildKind';

export type UpdateStatus = 'idle' | 'checking' | 'available' | 'up-to-date' | 'downloading' | 'error';

/** How long a manual check's "up to date" stays before the check button returns. */
export const UP_TO_DATE_MS = 3000;
/** The least time from one check to the silent check of a later showing of the window. */
export const SHOWN_CHECK_INTERVAL_MS = 60 * 60 * 1000;

export interface UpdateService {
  status: Signal<UpdateStatus>;
  newVersion: Signal<string>;
  /** Download progress in whole percent. */
  progress: Signal<number>;
  /** The last failure's text; recorded, never shown. */
  errorMessage: Signal<string>;
  checkForUpdate(silent?: boolean): Promise<void>;
  /** A silent check, unless a check started less than an hour ago or one is under way (or a download). */
  checkWhenShown(): Promise<void>;
  downloadAndInstall(): Promise<void>;
}

export interface UpdateDeps {
  invoke: Host['invoke'];
  listen: Host['listen'];
  /** The build kind: only a build that updates itself checks and installs. */
  askBuildKind: () => Promise<BuildKind | null>;
  /** Milliseconds on the wall clock. */
  now: () => number;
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
  let lastCheckAt: number | null = null;

  const busy = () => starting || status.value === 'checking' || status.value === 'downloading';

  async function checkForUpdate(silent = false): Promise<void> {
    if (busy()) return;
    starting = true;
    try {
      if ((await deps.askBuildKind()) !== 'self-updating') return;
      clearTimeout(idleTimer);
      status.value = 'checking';
      errorMessage.value = '';
      lastCheckAt = deps.now();
    } finally {
      starting = false;
    }
    try {
      // A quiet check's failure to reach the release host is no error for the host's log either.
      const found = await deps.invoke('check_update', silent ? { quiet: true } : {});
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
      if (silent) {
        console.debug('Silent update check failed:', err);
        status.value = 'idle';
      } else {
        console.error('Failed to check for updates:', err);
        errorMessage.value = failureText(err);
        status.value = 'error';
      }
    }
  }

  function checkWhenShown(): Promise<void> {
    if (lastCheckAt !== null && deps.now() - lastCheckAt < SHOWN_CHECK_INTERVAL_MS) return Promise.resolve();
    return checkForUpdate(true);
  }

  async function downloadAndInstall(): Promise<void> {
    if (!pending || busy()) return;
    starting = true;
    try {
      if ((await deps.askBuildKind()) !== 'self-updating') return;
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

  return { status, newVersion, progress, errorMessage, checkForUpdate, checkWhenShown, downloadAndInstall };
}

/** The settings view's one update service. */
export const updates = createUpdateService({ invoke, listen, askBuildKind, now: () => Date.now() });

/**
 * Runs `checkWhenShown` now if the page is visible, and each time it becomes
 * visible again (the window shown after it was hidden); returns the stop.
 */
export function checkWhenWindowShown(service: UpdateService, doc: Document = document): () => void {
  const shown = () => {
    if (doc.visibilityState === 'visible') void service.checkWhenShown();
  };
  shown();
  doc.addEventListener('visibilitychange', shown);
  return () => doc.removeEventListener('visibilitychange', shown);
}
