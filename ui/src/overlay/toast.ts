// The overlay's toast: one short confirmation at a time, emptied by a timer.
import { signal } from '@preact/signals';
import { t } from '../shared/i18n';

/** How long a width toast stays. */
const WIDTH_TOAST_MS = 1200;
/** How long a message toast stays unless its caller asks for longer. */
const MESSAGE_TOAST_MS = 1500;
/** Bar height per width step in the width toast's leading mark. */
const WIDTH_BAR_PER_STEP = 1.2;
/** Smallest bar height of the width toast's leading mark. */
const MIN_WIDTH_BAR = 1.5;

export interface ToastContent {
  text: string;
  /** Height of the width bar shown before the text; null for a message, which has no leading mark. */
  barHeight: number | null;
}

export class Toast {
  /** The toast being shown, or null. */
  readonly current = signal<ToastContent | null>(null);
  private timer: ReturnType<typeof setTimeout> | null = null;

  /**
   * Shows a width step by its catalogue name (`names` is the group: text sizes
   * for the text and stamp tools), the step in pixels when the catalogue has
   * none; replaces any toast and restarts the timer.
   */
  showWidth(step: number, names: 'widths' | 'textSizes' = 'widths'): void {
    const key = `${names}.${step}`;
    const name = t(key);
    const text = name === key ? `${step}px` : name;
    this.show({ text, barHeight: Math.max(MIN_WIDTH_BAR, step * WIDTH_BAR_PER_STEP) }, WIDTH_TOAST_MS);
  }

  /** Shows a message, replacing any toast and restarting the timer. */
  showMessage(text: string, ms = MESSAGE_TOAST_MS): void {
    this.show({ text, barHeight: null }, ms);
  }

  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.current.value = null;
  }

  private show(content: ToastContent, ms: number): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.current.value = content;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.current.value = null;
    }, ms);
  }
}
