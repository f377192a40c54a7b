// The borderless text box of the text tool: sized to its content, with a
// block caret where the platform has one, a placeholder hint and a preview of
// the text outline behind the glyphs. An empty box also shows a caret mark of
// its own: the platform's caret blinks, and shows only while the window has
// the keyboard focus, so on its own an empty box can be invisible.
import { useEffect, useRef } from 'preact/hooks';
import { resolveOutline, translucentColor } from '../shared/textOutline';
import { lineHeight, placeholderHalo, splitLines, textBoxOrigin, textBoxWidth, textFont, widestLine } from './engine/text-style';
import { t } from '../shared/i18n';
import type { TextBoxState } from './textTool';
import { primaryModifierHeld } from './keys';

/** Opacity of the placeholder hint drawn beside a block caret. */
const HINT_ALPHA = 0.8;
/** Horizontal padding of the box, matching the 2 px the glyphs sit right of the anchor. */
const PADDING_X = 2;
/** The box never grows wider than this share of the window. */
const MAX_WIDTH = '80vw';
/** Width of the caret mark of an empty box. */
const CARET_MARK_WIDTH = 2;
/** Height of the caret mark as a share of the font size. */
const CARET_MARK_HEIGHT = 1.1;

/** Whether the platform draws a block-shaped caret. */
const BLOCK_CARET = typeof CSS !== 'undefined' && CSS.supports('caret-shape', 'block');

let measureCtx: CanvasRenderingContext2D | null = null;

/** Width of the widest line in the box's font. */
function contentWidth(text: string, fontSize: number): number {
  measureCtx ??= document.createElement('canvas').getContext('2d');
  const ctx = measureCtx;
  if (!ctx) return 0;
  ctx.font = textFont(fontSize);
  return widestLine(splitLines(text), (line) => ctx.measureText(line).width);
}

export interface TextBoxProps {
  state: TextBoxState;
  onInput(text: string): void;
  onWheel(deltaY: number): void;
  onCommit(): void;
  onCancel(): void;
  onContextMenu(x: number, y: number): void;
}

export function TextBox({ state, onInput, onWheel, onCommit, onCancel, onContextMenu }: TextBoxProps) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const { anchor, color, fontSize, text, outline } = state;
  const lh = lineHeight(fontSize);
  const origin = textBoxOrigin(anchor, fontSize);
  const lines = splitLines(text).length;
  const placeholder = t('textBox.placeholder');
  // Empty, the box is as wide as its own placeholder (beside a block caret the hint is a layer of its own).
  const measured = text === '' && !BLOCK_CARET ? placeholder : text;
  const width = textBoxWidth(contentWidth(measured, fontSize), fontSize, BLOCK_CARET);
  const resolved = text !== '' ? resolveOutline(outline, color) : null;
  const halo = placeholderHalo(color);
  const caretHeight = Math.round(fontSize * CARET_MARK_HEIGHT);

  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.focus();
    const frame = requestAnimationFrame(() => el.focus());
    return () => cancelAnimationFrame(frame);
  }, []);

  const layer = {
    left: `${origin.x}px`,
    top: `${origin.y}px`,
    width: `${width}px`,
    height: `${lines * lh}px`,
    maxWidth: MAX_WIDTH,
    font: textFont(fontSize),
    lineHeight: `${lh}px`,
    padding: `0 ${PADDING_X}px`,
  };

  return (
    <>
      {resolved && (
        <div class="text-box-outline" aria-hidden="true" style={{ ...layer, WebkitTextStroke: `${resolved.width}px ${resolved.color}` }}>
          {text}
        </div>
      )}
      <textarea
        ref={ref}
        class={`text-box${BLOCK_CARET ? ' block-caret' : ''}`}
        style={{ ...layer, color, caretColor: color }}
        value={text}
        placeholder={BLOCK_CARET ? undefined : placeholder}
        wrap="off"
        spellcheck={false}
        onInput={(e) => onInput(e.currentTarget.value)}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === 'Escape') {
            e.preventDefault();
            onCancel();
          } else if (e.key === 'Enter' && primaryModifierHeld(e)) {
            e.preventDefault();
            onCommit();
          }
        }}
        onWheel={(e) => {
          e.preventDefault();
          e.stopPropagation();
          onWheel(e.deltaY);
        }}
        onContextMenu={(e) => {
          e.preventDefault();
          e.stopPropagation();
          onContextMenu(e.clientX, e.clientY);
        }}
        onPointerDown={(e) => e.stopPropagation()}
      />
      {text === '' && (
        <div
          class="text-box-caret"
          aria-hidden="true"
          style={{
            left: `${origin.x + PADDING_X}px`,
            top: `${origin.y + (lh - caretHeight) / 2}px`,
            width: `${CARET_MARK_WIDTH}px`,
            height: `${caretHeight}px`,
            background: color,
            boxShadow: halo,
          }}
        />
      )}
      {BLOCK_CARET && text === '' && (
        <div
          class="text-box-hint"
          aria-hidden="true"
          style={{
            ...layer,
            width: 'auto',
            paddingLeft: `calc(${PADDING_X}px + 1ch + 0.25em)`,
            color: translucentColor(color, HINT_ALPHA),
            textShadow: halo,
          }}
        >
          {placeholder}
        </div>
      )}
    </>
  );
}
