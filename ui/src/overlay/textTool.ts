// The text tool's view state: the open text box, the text being edited in
// place, the outline for new text, and the double right-click that commits.
import { signal } from '@preact/signals';
import { journal } from '../shared/journal';
import { DoubleRightClick } from './doubleRightClick';
import type { Engine } from './engine/engine';
import type { Vec } from './engine/geometry';
import { DEFAULT_TEXT_OUTLINE, normalizeTextOutline } from '../shared/textOutline';
import { DEFAULT_FONT_SIZE, isBlankText, startFontSize, wheelFontSize } from './engine/text-style';
import type { TextAction, TextOutline } from './engine/types';

/** An open text box. */
export interface TextBoxState {
  /** Middle of the first line, 2 px left of the glyphs. */
  anchor: Vec;
  color: string;
  fontSize: number;
  text: string;
  outline: TextOutline;
}

/** What the text tool needs from the rest of the view. */
export interface TextToolHost {
  engine: Engine;
  /** Drawing mode is on and click-through is off. */
  interactive(): boolean;
  /** Monotonic milliseconds. */
  now(): number;
  /** The box opened or closed (and with it, perhaps, the outline for new text). */
  openChanged(): void;
  /** Closes an open, unpinned toolbar popup. */
  closePopup(): void;
}

export class TextTool {
  /** The open box, or null while closed. */
  readonly box = signal<TextBoxState | null>(null);
  /** Outline given to new text. */
  outline: TextOutline = { ...DEFAULT_TEXT_OUTLINE };
  /** The existing text taken out of the scene while it is edited. */
  private edited: TextAction | null = null;
  private readonly doubleRight = new DoubleRightClick();

  constructor(private readonly host: TextToolHost) {}

  get isOpen(): boolean {
    return this.box.value !== null;
  }

  /**
   * A double-click at (x, y): the topmost text there opens for editing with
   * any tool (taken out of the scene undoably), even under the dots the
   * double-click's own presses drew with a drawing tool; otherwise the text
   * tool opens a new box.
   */
  doubleClick(x: number, y: number): void {
    const { engine } = this.host;
    const hit = engine.findTextAt(x, y);
    if (hit) {
      const a = hit.action;
      this.host.closePopup();
      this.commit();
      // The edited text's outline becomes the one for new text before the
      // removal below tells the toolbar: it must never see the previous one.
      const outline = normalizeTextOutline(a.textOutline);
      this.outline = outline;
      engine.removeAction(engine.actions.indexOf(a));
      this.edited = a;
      engine.currentTool = 'text';
      this.open({ anchor: { ...a.points[0] }, color: a.color, fontSize: a.fontSize ?? DEFAULT_FONT_SIZE, text: a.text, outline });
    } else if (engine.currentTool === 'text') {
      this.host.closePopup();
      this.commit();
      this.open({
        anchor: { x, y },
        color: engine.currentColor,
        fontSize: startFontSize(engine.lineWidths.text),
        text: '',
        outline: { ...this.outline },
      });
    }
  }

  /** The box's content changed. */
  input(text: string): void {
    const b = this.box.value;
    if (b) this.box.value = { ...b, text };
  }

  /** A wheel turn over the box: the font size moves by 2 within 12 … 120. */
  wheel(deltaY: number): void {
    const b = this.box.value;
    if (b) this.box.value = { ...b, fontSize: wheelFontSize(b.fontSize, deltaY) };
  }

  /** Turns a box with anything but white space into a text action, then closes it. */
  commit(): void {
    const b = this.box.value;
    if (b && !isBlankText(b.text)) this.host.engine.addTextAction(b.text, b.anchor, b.fontSize, b.color, b.outline);
    this.close();
  }

  /** Closes the box discarding its content; an edited text goes back, on top. */
  cancel(): void {
    const a = this.edited;
    if (a && this.box.value) this.host.engine.addTextAction(a.text, a.points[0], a.fontSize ?? DEFAULT_FONT_SIZE, a.color, a.textOutline);
    this.close();
  }

  /** Escape in the box. */
  cancelByKey(): void {
    journal.action('text box cancelled', { reason: 'keyboard' });
    this.cancel();
  }

  /** Closes the box without committing (its content is lost). */
  close(): void {
    const wasOpen = this.isOpen;
    this.box.value = null;
    this.edited = null;
    this.doubleRight.reset();
    if (wasOpen) this.host.openChanged();
  }

  /** A context-menu request: a double right-click commits an open box. */
  contextMenu(x: number, y: number): void {
    if (!this.host.interactive() || !this.isOpen) return;
    if (!this.doubleRight.request(x, y, this.host.now())) return;
    this.commit();
    journal.action('text committed', { reason: 'double-right-click' });
  }

  private open(state: TextBoxState): void {
    this.doubleRight.reset();
    this.box.value = state;
    this.host.openChanged();
  }
}
