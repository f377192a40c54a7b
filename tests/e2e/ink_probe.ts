// The XTest ink probe (`build/ink_probe`) the ink tests drive strokes with, and
// the drawing hotkey they press through it.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { REPO } from './app';

export const PROBE = join(REPO, 'build', 'ink_probe');

/** The default drawing hotkey, Ctrl+Shift+D, as the probe's key names. */
export const HOTKEY = ['d', 'Control_L', 'Shift_L'];

/** Runs the probe with these arguments on the test's display and returns what it printed. */
export function probe(...args: (string | number)[]): string {
  return execFileSync(PROBE, args.map(String), { env: process.env, timeout: 30_000 }).toString().trim();
}

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
