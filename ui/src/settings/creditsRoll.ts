// The credits roll hidden behind the sidebar's version: three presses within
// three seconds start it; the supporters scroll past inside an unrolled panel.

/** Presses that count towards a start are at most this old. */
export const PRESS_WINDOW_MS = 3000;
/** Presses needed to start the roll. */
export const PRESSES_TO_START = 3;
/** Stage lengths. */
export const SHAKE_MS = 480;
export const UNROLL_MS = 650;
export const HOLD_AFTER_SCROLL_MS = 2000;
export const CLOSE_MS = 500;
/** The list scrolls at 38 ms per pixel of overflow, never faster than 5.2 s nor slower than 11 s in all. */
const SCROLL_MS_PER_PX = 38;
const MIN_SCROLL_MS = 5200;
const MAX_SCROLL_MS = 11000;

export type RollState = 'idle' | 'shake' | 'unroll' | 'scroll' | 'close';

/** The stamps after a press at `now`, and whether the roll starts (the stamps are then cleared). */
export function registerPress(stamps: readonly number[], now: number): { stamps: number[]; start: boolean } {
  const recent = [...stamps.filter((s) => now - s <= PRESS_WINDOW_MS), now];
  if (recent.length >= PRESSES_TO_START) return { stamps: [], start: true };
  return { stamps: recent, start: false };
}

export function scrollDurationMs(overflowPx: number): number {
  return Math.min(MAX_SCROLL_MS, Math.max(MIN_SCROLL_MS, overflowPx * SCROLL_MS_PER_PX));
}

export interface Supporter {
  name: string;
  amount: string;
  plan: string;
  remark: string;
}

const text = (v: unknown) => (typeof v === 'string' ? v : '');

/** Supporters from the built-in list: `sponsors` records, or the older `names` list; blank names dropped. */
export function readSupporters(data: unknown): Supporter[] {
  if (typeof data !== 'object' || data === null) return [];
  const { sponsors, names } = data as { sponsors?: unknown; names?: unknown };
  if (Array.isArray(sponsors)) {
    return sponsors
      .filter((s): s is Record<string, unknown> => typeof s === 'object' && s !== null && !Array.isArray(s))
      .map((s) => ({ name: text(s.name).trim(), amount: text(s.amount), plan: text(s.plan), remark: text(s.remark) }))
      .filter((s) => s.name !== '');
  }
  if (Array.isArray(names)) {
    return names
      .filter((n): n is string => typeof n === 'string' && n.trim() !== '')
      .map((n) => ({ name: n.trim(), amount: '', plan: '', remark: '' }));
  }
  return [];
}

/** A supporter's plan as shown: a leading star, blanks removed; empty when there is none. */
export function planLabel(plan: string): string {
  const compact = plan.replace(/\s+/g, '');
  return compact === '' ? '' : `★${compact}`;
}

/** The supporters this build thanks. */
export const SUPPORTERS_DATA = { syncedAt: null, sponsors: [] };
