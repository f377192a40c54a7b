// The XTest ink probe (`build/ink_probe`) the ink tests drive strokes with, and
// the drawing hotkey they press through it.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { REPO } from './app';
import type { HostBridge } from './host_bridge';

export const PROBE = join(REPO, 'build', 'ink_probe');

/** The default drawing hotkey, Ctrl+Shift+D, as the probe's key names. */
export const HOTKEY = ['d', 'Control_L', 'Shift_L'];

/** Runs the probe with these arguments on the test's display and returns what it printed. */
export function probe(...args: (string | number)[]): string {
  return execFileSync(PROBE, args.map(String), { env: process.env, timeout: 30_000 }).toString().trim();
}

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/**
 * Flicks `tries` times, each pressed 50 ms after the drawing hotkey on a row of
 * its own (ink kept from an earlier try cannot count), hiding the overlay again
 * after each: what the probe said of each flick ("inked 1" when it left ink).
 */
export async function flicksAfterHotkey(bridge: HostBridge, tries: number): Promise<string[]> {
  const results: string[] = [];
  const modes: string[] = [];
  for (let i = 0; i < tries; i++) {
    results.push(probe('flick', 50, 600, 300 + i * 100, ...HOTKEY));
    await bridge.waitForModes(modes.concat('drawing'));
    probe('hotkey', ...HOTKEY);
    await bridge.waitForModes(modes.concat('drawing', 'hidden'));
    modes.push('drawing', 'hidden');
    await sleep(700);
  }
  return results;
}
