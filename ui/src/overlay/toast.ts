// The overlay's toast: one short confirmation at a time, emptied by a timer.
// Four kinds: a tool (with its icon), a colour (with a disc), a width step
// (with a bar) and a plain message.
import { signal } from '@preact/signals';
import { t } from '../shared/i18n';
import { toolEntry, type ToolId } from '../shared/tools';

/** How long a tool, colour or width toast stays. */
const SHORT_TOAST_MS = 1200;
/** How long a message toast stays unless its caller asks for longer. */
const MESSAGE_TOAST_MS = 1500;
/** Bar height per width step in the width toast's leading mark. */
const WIDTH_BAR_PER_STEP = 1.2;
/** Smallest bar height of the width toast's leading mark. */
const MIN_WIDTH_BAR = 1.5;

/** What stands before the text: the tool's icon, a disc in the colour, or a bar as high as the width. */
export type ToastMark = { kind: 'tool'; tool: ToolId } | { kind: 'color'; color: string } | { kind: 'width'; barHeight: number };

export interface ToastContent {
  text: string;
  /** None for a message. */
  mark: ToastMark | null;
}

/** The catalogue text of `key`, or `fallback` when the catalogue has none. */
function named(key: string, fallback: string): string {
  const name = t(key);
  return name === key ? fallback : name;
}

export class Toast {
  /** The toast being shown, or null. */
  readonly current = signal<ToastContent | null>(null);
  private timer: ReturnType<typeof setTimeout> | null = null;

  /** The tool by its catalogue name (its id when the catalogue has none), with its icon. */
  showTool(tool: ToolId): void {
    this.show({ text: named(toolEntry(tool).label, tool), mark: { kind: 'tool', tool } }, SHORT_TOAST_MS);
  }

  /** The colour by its catalogue name, looked up in upper case; the colour text itself when unnamed. */
  showColor(color: string): void {
    this.show({ text: named(`colors.${color.toUpperCase()}`, color), mark: { kind: 'color', color } }, SHORT_TOAST_MS);
  }

  /**
   * A width step by the given label, else its catalogue name (`names` is the
   * group: text sizes for the text and stamp tools), else its pixels.
   */
  showWidth(step: number, names: 'widths' | 'textSizes' = 'widths', label?: string): void {
    const text = label ?? named(`${names}.${step}`, `${step}px`);
    this.show({ text, mark: { kind: 'width', barHeight: Math.max(MIN_WIDTH_BAR, step * WIDTH_BAR_PER_STEP) } }, SHORT_TOAST_MS);
  }

  /** Shows a message, replacing any toast and restarting the timer. */
  showMessage(text: string, ms = MESSAGE_TOAST_MS): void {
    this.show({ text, mark: null }, ms);
  }

  /** Stops the timer, leaving the toast as it is (a copy hides it meanwhile). */
  stopTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  dispose(): void {
    this.stopTimer();
    this.current.value = null;
  }

  private show(content: ToastContent, ms: number): void {
    this.stopTimer();
    this.current.value = content;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.current.value = null;
    }, ms);
  }
}
