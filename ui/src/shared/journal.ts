// The view's diagnostics journal: the newest records kept in memory, each
// also handed to the host for its own journal (failures are ignored).
import { invoke } from './host';

export type DiagnosticLevel = 'info' | 'warn' | 'error';

export interface DiagnosticEvent {
  ts: number;
  level: DiagnosticLevel;
  category: string;
  message: string;
  detail?: unknown;
}

/** Records a view keeps; older ones are dropped first. */
export const JOURNAL_LIMIT = 500;

export interface Journal {
  readonly entries: readonly DiagnosticEvent[];
  record(category: string, message: string, detail?: unknown, level?: DiagnosticLevel): void;
  session(message: string, detail?: unknown, level?: DiagnosticLevel): void;
  action(message: string, detail?: unknown, level?: DiagnosticLevel): void;
}

export function createJournal(send: (event: DiagnosticEvent) => Promise<unknown>, now: () => number = Date.now): Journal {
  const entries: DiagnosticEvent[] = [];
  const record = (category: string, message: string, detail?: unknown, level: DiagnosticLevel = 'info') => {
    const event: DiagnosticEvent = { ts: now(), level, category, message };
    if (detail !== undefined) event.detail = detail;
    entries.push(event);
    if (entries.length > JOURNAL_LIMIT) entries.splice(0, entries.length - JOURNAL_LIMIT);
    send(event).catch(() => {});
  };
  return {
    entries,
    record,
    session: (message, detail, level) => record('session', message, detail, level),
    action: (message, detail, level) => record('action', message, detail, level),
  };
}

/** The journal of this view. */
export const journal = createJournal((event) => invoke('append_diagnostic_event', { event }));
