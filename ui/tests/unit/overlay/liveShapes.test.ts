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

const picture = (x: number, stroke = '#00000080') => ({ shapes: [{ points: [x, 0], stroke }] });

/** Animation frames asked for and not run yet. */
let frames: (() => void)[] = [];
const runFrame = () => {
  const due = frames;
  frames = [];
  for (const f of due) f();
};
/** Answers the oldest call and lets the link go on. */
async function answer(ok = true) {
  pending.shift()!.answer(ok);
  await new Promise((r) => setTimeout(r));
}

beforeEach(() => {
  pending.length = 0;
  sent.length = 0;
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (f: () => void) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', (id: number) => void (frames[id - 1] = () => {}));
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

  it.each([
    ['an opaque picture goes once the committed one has been on screen for a frame', '#000000', 2],
    ['a translucent picture is let go at once, to go with the very frame that shows the committed one', '#00000080', 0],
  ])('%s', async (_name, stroke, framesBefore) => {
    const link = new LiveShapesLink();
    link.show(picture(1, stroke));
    await answer();
    link.clear();
    for (let i = 0; i < framesBefore; i++) {
      expect(sent).toEqual(['set 1']);
      runFrame();
    }
    expect(sent).toEqual(['set 1', 'clear']);
  });

  it('a new picture before an opaque one went replaces it: no clear follows', async () => {
    const link = new LiveShapesLink();
    link.show(picture(1, '#000000'));
    await answer();
    link.clear();
    runFrame();
    link.show(picture(2, '#000000'));
    runFrame();
    runFrame();
    await answer();
    expect(sent).toEqual(['set 1', 'set 2']);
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
