import { describe, expect, it } from 'vitest';
import { createJournal, JOURNAL_LIMIT, type DiagnosticEvent } from '../../src/shared/journal';

describe('view journal', () => {
  it('keeps the newest records, forwards each and ignores forwarding failures', async () => {
    const sent: DiagnosticEvent[] = [];
    const j = createJournal(
      async (e) => {
        sent.push(e);
        throw new Error('host gone');
      },
      () => 42,
    );
    for (let i = 0; i < JOURNAL_LIMIT + 3; i++) j.record('pointer', `m${i}`);
    j.session('overlay mode changed', { from: 'hidden', to: 'drawing' });
    j.action('canvas cleared', undefined, 'warn');
    await Promise.resolve();
    expect(j.entries).toHaveLength(JOURNAL_LIMIT);
    expect(j.entries[0].message).toBe('m5');
    expect(j.entries.at(-2)).toEqual({
      ts: 42,
      level: 'info',
      category: 'session',
      message: 'overlay mode changed',
      detail: { from: 'hidden', to: 'drawing' },
    });
    expect(j.entries.at(-1)).toEqual({ ts: 42, level: 'warn', category: 'action', message: 'canvas cleared' });
    expect(sent).toHaveLength(JOURNAL_LIMIT + 5);
  });
});
