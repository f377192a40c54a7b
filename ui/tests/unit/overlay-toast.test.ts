import { afterEach, describe, expect, it } from 'vitest';
import { locale } from '../../src/shared/i18n';
import { Toast } from '../../src/overlay/toast';

describe('width toast', () => {
  const toast = new Toast();
  afterEach(() => toast.dispose());

  it.each([
    ['en', 8, 'widths', 'XL', 9.6],
    ['en', 5, 'textSizes', 'L', 6],
    ['zh-CN', 1, 'widths', '极细', 1.5],
    ['zh-CN', 2, 'textSizes', '小', 2.4],
    // a step the catalogue has no name for shows its pixels
    ['en', 4, 'widths', '4px', 4.8],
    ['zh-CN', 13, 'textSizes', '13px', 15.6],
  ] as const)('%s step %i named from %s reads %j', (code, step, names, text, bar) => {
    locale.value = code;
    toast.showWidth(step, names);
    expect(toast.current.value?.text).toBe(text);
    expect(toast.current.value?.barHeight).toBeCloseTo(bar);
  });
});
