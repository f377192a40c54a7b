import { readFileSync } from 'node:fs';
import { describe, expect, it, vi } from 'vitest';
import { readKeyPress, ShortcutSuspension, type KeyPress, type Reading } from '../../../src/settings/recorder';

interface Fixture {
  recorded: { name: string; press: KeyPress; binding: string }[];
  other: { name: string; press: KeyPress; reading: Reading }[];
}

// The same table the host's parser test reads: every binding recorded here must parse there.
const fixture: Fixture = JSON.parse(readFileSync(new URL('../../../../tests/fixtures/recorded-hotkeys.json', import.meta.url), 'utf8'));

describe('shortcut recorder', () => {
  it.each(fixture.recorded.map((r) => [r.name, r.press, r.binding] as const))('%s records %j', (_name, press, binding) => {
    expect(readKeyPress(press)).toEqual({ kind: 'record', binding });
  });

  it.each(fixture.other.map((r) => [r.name, r.press, r.reading] as const))('%s', (_name, press, reading) => {
    expect(readKeyPress(press)).toEqual(reading);
  });
});

describe('suspending the global shortcuts while recording', () => {
  it('sends each change once and in order: a resume waits for the suspend before it, a failure does not stop the next', async () => {
    const sent: string[] = [];
    const answers: (() => void)[] = [];
    const suspension = new ShortcutSuspension(
      (command) =>
        new Promise((resolve, reject) => {
          sent.push(command);
          answers.push(sent.length === 1 ? () => reject(new Error('host busy')) : () => resolve(null));
        }),
    );
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    suspension.hold();
    suspension.hold();
    suspension.release();
    suspension.release();
    await vi.waitFor(() => expect(sent).toEqual(['suspend_global_shortcuts']));
    await Promise.resolve();
    expect(sent).toEqual(['suspend_global_shortcuts']);
    answers[0]();
    await vi.waitFor(() => expect(sent).toEqual(['suspend_global_shortcuts', 'resume_global_shortcuts']));
    expect(error).toHaveBeenCalledWith('Failed to suspend global shortcuts:', expect.any(Error));
    error.mockRestore();
  });
});
