// Text styling and layout: font sizes, line metrics, text bounds, the text
// box's size, and drawing a text action (with its outline) onto a 2D context.
import { contrastColor, resolveOutline, type TextOutline } from '../../shared/textOutline';
import type { Vec } from './geometry';
import type { Box } from './types';

/** Font size of text that carries none, and of any unreadable size. */
export const DEFAULT_FONT_SIZE = 24;
/** Smallest font size of text. */
const MIN_FONT_SIZE = 12;
/** Largest font size of text. */
const MAX_FONT_SIZE = 120;
/** One wheel notch over the text box changes the font size by this much. */
const WHEEL_FONT_STEP = 2;
/** New text and stamps never start smaller than this. */
const MIN_START_FONT_SIZE = 16;
/** New text and stamps start at this many times the text width step. */
const FONT_SIZE_PER_STEP = 6;

/** Line height as a multiple of the font size (rounded to whole pixels). */
const LINE_HEIGHT_FACTOR = 1.3;
/** Glyphs start this far right of the anchor. */
const TEXT_INSET_X = 2;
/** Font families of text, most preferred first. */
const TEXT_FONT_FAMILIES = '"Microsoft YaHei", "PingFang SC", system-ui, sans-serif';
/** Ascent (× font size) used when the platform measures none. */
const FALLBACK_ASCENT = 0.9;
/** Descent (× font size) used when the platform measures none. */
const FALLBACK_DESCENT = 0.3;
/** Miter limit of the outline stroke. */
const OUTLINE_MITER_LIMIT = 2;

/** Text bounds reach this far left of the anchor and above/below the lines, before the outline. */
const BOUNDS_PAD = 10;
/** Text bounds reach this far right of the widest line, before the outline. */
const BOUNDS_PAD_RIGHT = 20;
/** Width assumed for text measured at no time. */
const DEFAULT_TEXT_WIDTH = 200;

/** The text box is never narrower than this. */
const MIN_BOX_WIDTH = 4;
/** The text box is this much wider than its content (its padding). */
const BOX_EXTRA_WIDTH = 4;

/** Placeholder halo for box colours whose contrast colour is black. */
const LIGHT_HALO = 'rgba(255, 255, 255, 0.9)';
/** Placeholder halo for the other box colours. */
const DARK_HALO = 'rgba(0, 0, 0, 0.55)';

/** A font size from any source, clamped to 12 … 120; unreadable values give 24. */
export function clampFontSize(value: unknown): number {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof n !== 'number' || Number.isNaN(n)) return DEFAULT_FONT_SIZE;
  return Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, n));
}

/** The font size after a wheel turn over the text box: larger away from the user (negative delta). */
export function wheelFontSize(current: unknown, deltaY: number): number {
  return clampFontSize(clampFontSize(current) + (deltaY < 0 ? WHEEL_FONT_STEP : -WHEEL_FONT_STEP));
}

/** Font size of new text and stamps at a text width step: 16, 16, 18, 30, 48 for 1, 2, 3, 5, 8. */
export function startFontSize(textStep: number): number {
  return Math.max(MIN_START_FONT_SIZE, textStep * FONT_SIZE_PER_STEP);
}

export function lineHeight(fontSize: number): number {
  return Math.round(fontSize * LINE_HEIGHT_FACTOR);
}

/** Canvas font text of a text action. */
export function textFont(fontSize: number): string {
  return `${fontSize}px ${TEXT_FONT_FAMILIES}`;
}

export function splitLines(text: string): string[] {
  return text.split('\n');
}

/** Only spaces, tabs and line breaks (or nothing): such a box commits nothing. */
export function isBlankText(text: string): boolean {
  return !/[^ \t\r\n]/.test(text);
}

/** Width of the widest line, each measured by the given function (with the text font set). */
export function widestLine(lines: readonly string[], measure: (line: string) => number): number {
  let widest = 0;
  for (const line of lines) {
    const w = measure(line);
    if (w > widest) widest = w;
  }
  return widest;
}

/** Fields of a text action that its bounds and drawing read. */
export interface TextRecord {
  color: string;
  points: readonly Vec[];
  text?: string;
  fontSize?: number;
  textWidth?: number;
  textOutline?: TextOutline;
}

/** Bounds of a text action around its anchor (the first line's middle, left of the glyphs). */
export function textBounds(t: TextRecord): Box {
  const { x, y } = t.points[0];
  const lh = lineHeight(t.fontSize ?? DEFAULT_FONT_SIZE);
  const o = resolveOutline(t.textOutline, t.color)?.width ?? 0;
  const w = t.textWidth ?? DEFAULT_TEXT_WIDTH;
  const n = splitLines(t.text ?? '').length;
  return {
    x1: x - BOUNDS_PAD - o,
    y1: y - lh / 2 - BOUNDS_PAD - o,
    x2: x + w + BOUNDS_PAD_RIGHT + o,
    y2: y + n * lh + lh / 2 + BOUNDS_PAD + o,
  };
}

/** Offset from a line's middle to its alphabetic baseline, from the font's measured ascent and descent. */
function baselineOffset(ascent: number, descent: number, fontSize: number): number {
  const usable = Number.isFinite(ascent) && Number.isFinite(descent) && (ascent !== 0 || descent !== 0);
  const a = usable ? ascent : FALLBACK_ASCENT * fontSize;
  const d = usable ? descent : FALLBACK_DESCENT * fontSize;
  return (a - d) / 2;
}

export type TextContext = Pick<
  CanvasRenderingContext2D,
  | 'save'
  | 'restore'
  | 'measureText'
  | 'fillText'
  | 'strokeText'
  | 'font'
  | 'globalAlpha'
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
  | 'lineJoin'
  | 'miterLimit'
  | 'textAlign'
  | 'textBaseline'
>;

/** Draws every line of a text action, all outlines first so that none covers a glyph. */
export function drawText(ctx: TextContext, t: TextRecord): void {
  const f = t.fontSize ?? DEFAULT_FONT_SIZE;
  const lh = lineHeight(f);
  const outline = resolveOutline(t.textOutline, t.color);
  ctx.save();
  ctx.font = textFont(f);
  ctx.globalAlpha = 1;
  ctx.fillStyle = t.color;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  const m = ctx.measureText('Mg');
  const base = t.points[0].y + baselineOffset(m.actualBoundingBoxAscent, m.actualBoundingBoxDescent, f);
  const x = t.points[0].x + TEXT_INSET_X;
  const lines = splitLines(t.text ?? '');
  if (outline) {
    ctx.strokeStyle = outline.color;
    ctx.lineWidth = outline.width;
    ctx.lineJoin = 'round';
    ctx.miterLimit = OUTLINE_MITER_LIMIT;
    lines.forEach((line, i) => ctx.strokeText(line, x, base + i * lh));
  }
  lines.forEach((line, i) => ctx.fillText(line, x, base + i * lh));
  ctx.restore();
}

/** Where the text box sits for an anchor: left edge at the anchor, first line centred on it. */
export function textBoxOrigin(anchor: Vec, fontSize: number): Vec {
  return { x: anchor.x, y: anchor.y - lineHeight(fontSize) / 2 };
}

/** Width of the text box for its content, plus room for a block caret where there is one. */
export function textBoxWidth(contentWidth: number, fontSize: number, blockCaret: boolean): number {
  return Math.max(MIN_BOX_WIDTH, contentWidth + BOX_EXTRA_WIDTH) + (blockCaret ? Math.ceil(fontSize) : 0);
}

/** CSS text shadow of the placeholder hint: a halo of 3 px and 1 px blur chosen against the box colour. */
export function placeholderHalo(boxColor: string): string {
  const c = contrastColor(boxColor) === '#000000' ? LIGHT_HALO : DARK_HALO;
  return `0 0 3px ${c}, 0 0 1px ${c}`;
}
