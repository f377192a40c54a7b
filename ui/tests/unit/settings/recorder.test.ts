import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { readKeyPress, type KeyPress, type Reading } from '../../../src/settings/recorder';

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
