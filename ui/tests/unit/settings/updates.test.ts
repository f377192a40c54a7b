import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BuildKind } from '../../../src/settings/buildKind';
import type { UpdateDownloadEvent } from '../../../src/shared/protocol';
import {
  checkWhenWindowShown,
  createUpdateService,
  SHOWN_CHECK_INTERVAL_MS,
  UP_TO_DATE_MS,
  type UpdateDeps,
} from '../../../src/settings/updates';

/** A host whose commands answer from a table, and whose download runs a script of events. */
class FakeHost {
  calls: string[] = [];
  /** The arguments of each check_update. */
  checkArgs: unknown[] = [];
  kind: BuildKind | null = 'self-updating';
  checkAnswer: () => Promise<unknown> = async () => ({ version: '2.11.0', notes: '', pubDate: '' });
  downloadEvents: UpdateDownloadEvent[] = [];
  downloadFailure: string | null = null;
  listeners = new Set<(e: UpdateDownloadEvent) => void>();
  /** Seen by the download's events as they arrive: the progress after each one. */
  progressSeen: number[] = [];
  seeProgress: () => number = () => 0;

  deps(): UpdateDeps {
    return {
      askBuildKind: async () => this.kind,
      now: () => Date.now(),
      listen: ((event: string, handler: (e: UpdateDownloadEvent) => void) => {
        expect(event).toBe('update-download');
        this.listeners.add(handler);
        return () => this.listeners.delete(handler);
      }) as UpdateDeps['listen'],
      invoke: (async (command: string, args?: unknown) => {
        this.calls.push(command);
        if (command === 'check_update') {
          this.checkArgs.push(args);
          return this.checkAnswer();
        }
        if (command === 'download_and_install_update') {
          for (const e of this.downloadEvents) {
            for (const l of [...this.listeners]) l(e);
            this.progressSeen.push(this.seeProgress());
          }
          if (this.downloadFailure) throw this.downloadFailure;
          return null;
        }
        if (command === 'restart_app') return null;
        throw `Command ${command} not found`;
      }) as UpdateDeps['invoke'],
    };
  }
}

let host: FakeHost;
beforeEach(() => {
  host = new FakeHost();
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'debug').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function service() {
  const s = createUpdateService(host.deps());
  host.seeProgress = () => s.progress.value;
  return s;
}

describe('checkForUpdate', () => {
  it.each([
    ['portable', 'portable'],
    ["owned by the system's package manager", 'package-managed'],
    ['unknown (the host could not say)', null],
  ] as const)('does nothing in a build that is %s', async (_, kind) => {
    host.kind = kind;
    const s = service();
    await s.checkForUpdate();
    await s.checkForUpdate(true);
    expect(host.calls).toEqual([]);
    expect(s.status.value).toBe('idle');
  });

  it('holds a release it finds and shows its version', async () => {
    const s = service();
    await s.checkForUpdate();
    expect(s.status.value).toBe('available');
    expect(s.newVersion.value).toBe('2.11.0');
    expect(s.errorMessage.value).toBe('');
  });

  it('shows up to date for 3 s after a manual check, for good after a silent one', async () => {
    host.checkAnswer = async () => null;
    const manual = service();
    await manual.checkForUpdate();
    expect(manual.status.value).toBe('up-to-date');
    await vi.advanceTimersByTimeAsync(UP_TO_DATE_MS - 1);
    expect(manual.status.value).toBe('up-to-date');
    await vi.advanceTimersByTimeAsync(1);
    expect(manual.status.value).toBe('idle');

    const silent = service();
    await silent.checkForUpdate(true);
    await vi.advanceTimersByTimeAsync(UP_TO_DATE_MS * 10);
    expect(silent.status.value).toBe('up-to-date');
  });

  it('leaves a status that changed before the 3 s are up', async () => {
    const s = service();
    host.checkAnswer = async () => null;
    await s.checkForUpdate();
    await vi.advanceTimersByTimeAsync(1000);
    host.checkAnswer = async () => ({ version: '2.12.0', notes: '', pubDate: '' });
    await s.checkForUpdate();
    await vi.advanceTimersByTimeAsync(UP_TO_DATE_MS);
    expect(s.status.value).toBe('available');
  });

  it('reports a failed manual check, and hides a failed silent one', async () => {
    host.checkAnswer = async () => {
      throw 'the update manifest is not JSON';
    };
    const s = service();
    await s.checkForUpdate(true);
    expect(s.status.value).toBe('idle');
    expect(s.errorMessage.value).toBe('');
    // A silent failure (the release host offline, say) is a debug line, not an error.
    expect(console.error).not.toHaveBeenCalled();
    expect(console.debug).toHaveBeenCalledWith('Silent update check failed:', 'the update manifest is not JSON');
    await s.checkForUpdate();
    expect(s.status.value).toBe('error');
    expect(s.errorMessage.value).toBe('the update manifest is not JSON');
    expect(console.error).toHaveBeenCalledWith('Failed to check for updates:', 'the update manifest is not JSON');
    expect(host.checkArgs).toEqual([{ quiet: true }, {}]);
    // The error button retries; a new check clears the recorded text.
    host.checkAnswer = async () => null;
    await s.checkForUpdate();
    expect(s.errorMessage.value).toBe('');
    expect(s.status.value).toBe('up-to-date');
  });

  it('starts one check for two quick clicks', async () => {
    let answer!: (v: unknown) => void;
    host.checkAnswer = () => new Promise((r) => (answer = r));
    const s = service();
    const first = s.checkForUpdate();
    const second = s.checkForUpdate();
    await vi.advanceTimersByTimeAsync(0);
    expect(s.status.value).toBe('checking');
    await s.checkForUpdate();
    answer(null);
    await Promise.all([first, second]);
    expect(host.calls).toEqual(['check_update']);
  });
});

// The settings window is hidden, not closed: its view lives on, and each
// showing of the window checks again, at most once an hour.
describe('checkWhenShown', () => {
  it('checks quietly when shown an hour after the last check, not sooner', async () => {
    host.checkAnswer = async () => null;
    const s = service();
    await s.checkWhenShown();
    expect(s.status.value).toBe('up-to-date');
    await vi.advanceTimersByTimeAsync(SHOWN_CHECK_INTERVAL_MS - 1);
    await s.checkWhenShown();
    expect(host.calls).toEqual(['check_update']);
    await vi.advanceTimersByTimeAsync(1);
    host.checkAnswer = async () => ({ version: '2.12.0', notes: '', pubDate: '' });
    await s.checkWhenShown();
    expect(s.status.value).toBe('available');
    expect(s.newVersion.value).toBe('2.12.0');
    expect(host.checkArgs).toEqual([{ quiet: true }, { quiet: true }]);
  });

  it('counts the hour from a manual check too', async () => {
    host.checkAnswer = async () => null;
    const s = service();
    await s.checkForUpdate();
    await vi.advanceTimersByTimeAsync(SHOWN_CHECK_INTERVAL_MS / 2);
    await s.checkWhenShown();
    expect(host.calls).toEqual(['check_update']);
  });

  it('leaves a download alone: no check while it runs', async () => {
    const s = service();
    await s.checkForUpdate();
    await vi.advanceTimersByTimeAsync(SHOWN_CHECK_INTERVAL_MS);
    host.downloadEvents = [{ event: 'Started', contentLength: 1 }];
    host.seeProgress = () => {
      void s.checkWhenShown();
      return 0;
    };
    await s.downloadAndInstall();
    expect(host.calls).toEqual(['check_update', 'download_and_install_update', 'restart_app']);
  });

  it('runs on each change of the page to visible, until stopped', async () => {
    let visibility: DocumentVisibilityState = 'hidden';
    const doc = Object.defineProperty(new EventTarget(), 'visibilityState', { get: () => visibility }) as unknown as Document;
    let shown = 0;
    const counting = { checkWhenShown: async () => void shown++ } as Parameters<typeof checkWhenWindowShown>[0];
    const stop = checkWhenWindowShown(counting, doc);
    expect(shown).toBe(0);
    visibility = 'visible';
    doc.dispatchEvent(new Event('visibilitychange'));
    visibility = 'hidden';
    doc.dispatchEvent(new Event('visibilitychange'));
    visibility = 'visible';
    doc.dispatchEvent(new Event('visibilitychange'));
    expect(shown).toBe(2);
    stop();
    doc.dispatchEvent(new Event('visibilitychange'));
    expect(shown).toBe(2);
    expect(checkWhenWindowShown(counting, doc)).toBeTypeOf('function');
    expect(shown).toBe(3);
  });
});

describe('downloadAndInstall', () => {
  it('does nothing without a held release', async () => {
    const s = service();
    await s.downloadAndInstall();
    host.checkAnswer = async () => null;
    await s.checkForUpdate();
    await s.downloadAndInstall();
    expect(host.calls).toEqual(['check_update']);
  });

  it.each<[string, UpdateDownloadEvent[], number[]]>([
    [
      'counts chunks against the announced length, rounding to whole percent',
      [
        { event: 'Started', contentLength: 200 },
        { event: 'Progress', chunkLength: 50 },
        { event: 'Progress', chunkLength: 1 },
        { event: 'Progress', chunkLength: 2 },
        { event: 'Progress', chunkLength: 147 },
        { event: 'Finished' },
      ],
      [0, 25, 26, 27, 100, 100],
    ],
    [
      'rounds a third down and two thirds up',
      [
        { event: 'Started', contentLength: 3 },
        { event: 'Progress', chunkLength: 1 },
        { event: 'Progress', chunkLength: 1 },
      ],
      [0, 33, 67],
    ],
    [
      'stays at 0 without a length',
      [{ event: 'Started', contentLength: null }, { event: 'Progress', chunkLength: 5000 }, { event: 'Finished' }],
      [0, 0, 0],
    ],
  ])('%s, then restarts', async (_, events, seen) => {
    const s = service();
    await s.checkForUpdate();
    host.downloadEvents = events;
    await s.downloadAndInstall();
    expect(host.progressSeen).toEqual(seen);
    expect(host.calls).toEqual(['check_update', 'download_and_install_update', 'restart_app']);
    expect(host.listeners.size).toBe(0);
  });

  it('shows the error and keeps the release when the install fails; the button then checks again', async () => {
    const s = service();
    await s.checkForUpdate();
    host.downloadEvents = [
      { event: 'Started', contentLength: 100 },
      { event: 'Progress', chunkLength: 40 },
    ];
    host.downloadFailure = "the update's signature does not verify: the signature does not match the file";
    await s.downloadAndInstall();
    expect(s.status.value).toBe('error');
    expect(s.errorMessage.value).toBe(host.downloadFailure);
    expect(host.calls).not.toContain('restart_app');
    expect(host.listeners.size).toBe(0);
    // The held release stays: installing again is still possible.
    host.downloadFailure = null;
    host.downloadEvents = [];
    await s.downloadAndInstall();
    expect(host.calls.at(-1)).toBe('restart_app');
  });

  it('ignores checks while downloading', async () => {
    const s = service();
    await s.checkForUpdate();
    let seenStatus = '';
    host.downloadEvents = [{ event: 'Started', contentLength: 1 }];
    host.seeProgress = () => {
      void s.checkForUpdate();
      void s.downloadAndInstall();
      seenStatus = s.status.value;
      return 0;
    };
    await s.downloadAndInstall();
    await vi.advanceTimersByTimeAsync(0);
    expect(seenStatus).toBe('downloading');
    expect(host.calls).toEqual(['check_update', 'download_and_install_update', 'restart_app']);
  });
});
