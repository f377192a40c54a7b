import { beforeEach, describe, expect, it, vi } from 'vitest';

/** Calls the fake host has received and not answered yet, in order. */
const pending: { command: string; args: unknown; answer: (ok: boolean) => void }[] = [];
const sent: string[] = [];
vi.mock('../../../src/shared/host', () => ({
  invoke: (command: string, args?: unknown) =>
    new Promise((resolve, reject) => {
      sent.push(command === 'set_live_shapes' ? `set ${(args as { shapes: { points: number[] }[] }).shapes[0].points[0]}` : 'clear');
      pending.push({ command, args, answer: (ok) => (ok ? resolve(null) : reject(new Error('refused'))) });
    }),
}));

const { LiveShapesLink } = await import('../../../src/overlay/liveShapes');

const picture = (x: number) => ({ shapes: [{ points: [x, 0], stroke: '#000000' }] });
/** Answers the oldest call and lets the link go on. */
async function answer(ok = true) {
  pending.shift()!.answer(ok);
  await new Promise((r) => setTimeout(r));
}

beforeEach(() => {
  pending.length = 0;
  sent.length = 0;
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('live shapes link', () => {
  it('sends one call at a time, the newest waiting call only, a clear never before the picture it takes away', async () => {
    const link = new LiveShapesLink();
    link.show(picture(1));
    link.show(picture(2));
    link.show(picture(3));
    expect(sent).toEqual(['set 1']);
    expect(link.available).toBe(false);
    await answer();
    expect(link.available).toBe(true);
    expect(sent).toEqual(['set 1', 'set 3']);
    link.clear();
    link.clear();
    await answer();
    await answer();
    expect(sent).toEqual(['set 1', 'set 3', 'clear']);
    expect(pending).toEqual([]);
  });

  it('a clear replaces a picture not sent yet, and is sent only after something was shown', async () => {
    const link = new LiveShapesLink();
    link.clear();
    expect(sent).toEqual([]);
    link.show(picture(1));
    link.show(picture(2));
    link.clear();
    await answer();
    await answer();
    expect(sent).toEqual(['set 1', 'clear']);
  });

  it('is not available while the host refuses, and goes on sending', async () => {
    const link = new LiveShapesLink();
    link.show(picture(1));
    link.show(picture(2));
    await answer(false);
    expect(link.available).toBe(false);
    expect(sent).toEqual(['set 1', 'set 2']);
    await answer();
    expect(link.available).toBe(true);
  });
});
