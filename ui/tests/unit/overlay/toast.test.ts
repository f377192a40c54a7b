import { afterEach, describe, expect, it, vi } from 'vitest';
import { locale } from '../../../src/shared/i18n';
import { Toast } from '../../../src/overlay/toast';

describe('toast', () => {
  const toast = new Toast();
  afterEach(() => {
    toast.dispose();
    vi.useRealTimers();
  });

  it.each([
    ['en', 8, 'widths', 'XL', 9.6],
    ['en', 5, 'textSizes', 'L', 6],
    ['zh-CN', 1, 'widths', '极细', 1.5],
    ['zh-CN', 2, 'textSizes', '小', 2.4],
    // a step the catalogue has no name for shows its pixels
    ['en', 4, 'widths', '4px', 4.8],
    ['zh-CN', 13, 'textSizes', '13px', 15.6],
  ] as const)('%s width step %i named from %s reads %j', (code, step, names, text, bar) => {
    locale.value = code;
    toast.showWidth(step, names);
    expect(toast.current.value).toEqual({ text, mark: { kind: 'width', barHeight: expect.closeTo(bar) } });
  });

  it.each([
    ['en', () => toast.showTool('arrow'), 'Arrow', { kind: 'tool', tool: 'arrow' }, 1200],
    ['zh-CN', () => toast.showTool('eraser'), '橡皮擦', { kind: 'tool', tool: 'eraser' }, 1200],
    // palette colours are named whatever their case; a custom colour shows its own text
    ['en', () => toast.showColor('#ff3b30'), 'Red', { kind: 'color', color: '#ff3b30' }, 1200],
    ['en', () => toast.showColor('#12ab9f'), '#12ab9f', { kind: 'color', color: '#12ab9f' }, 1200],
    ['en', () => toast.showWidth(3, 'widths', 'Custom'), 'Custom', { kind: 'width', barHeight: expect.closeTo(3.6) }, 1200],
    ['en', () => toast.showMessage('Copied to clipboard'), 'Copied to clipboard', null, 1500],
  ] as const)('%s: %s shows %j with its mark for its time', (code, show, text, mark, ms) => {
    vi.useFakeTimers();
    locale.value = code;
    show();
    expect(toast.current.value).toEqual({ text, mark });
    vi.advanceTimersByTime(ms - 1);
    expect(toast.current.value).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(toast.current.value).toBeNull();
  });

  it('a new toast replaces the shown one and restarts the timer; a stopped timer leaves it', () => {
    vi.useFakeTimers();
    toast.showMessage('first');
    vi.advanceTimersByTime(1000);
    toast.showTool('pen');
    vi.advanceTimersByTime(1000);
    expect(toast.current.value?.mark).toEqual({ kind: 'tool', tool: 'pen' });
    toast.stopTimer();
    vi.advanceTimersByTime(10_000);
    expect(toast.current.value?.mark).toEqual({ kind: 'tool', tool: 'pen' });
  });
});
