// Text and stamp actions as the text box and the stamp tool create them.
import type { Vec } from './geometry';
import { stampBounds } from './stamps';
import { normalizeTextOutline } from '../../shared/textOutline';
import { clampFontSize, splitLines, textBounds, textFont, widestLine } from './text-style';
import type { StampAction, TextAction } from './types';

export interface TextFields {
  text: string;
  anchor: Vec;
  fontSize: unknown;
  color: string;
  /** Any outline record; it is normalised and kept only when enabled. */
  outline: unknown;
  /** The `text` width step. */
  lineWidth: number;
}

/** A text line's width with a given canvas font. */
export type MeasureText = (font: string, line: string) => number;

/** A committed text action: every line measured for `textWidth`, bounds from it. */
export function buildTextAction(fields: TextFields, measure: MeasureText): TextAction {
  const fontSize = clampFontSize(fields.fontSize);
  const outline = normalizeTextOutline(fields.outline);
  const font = textFont(fontSize);
  const a: TextAction = {
    tool: 'text',
    color: fields.color,
    lineWidth: fields.lineWidth,
    opacity: 1,
    points: [{ x: fields.anchor.x, y: fields.anchor.y }],
    text: fields.text,
    fontSize,
    textWidth: widestLine(splitLines(fields.text), (line) => measure(font, line)),
  };
  if (outline.enabled) a.textOutline = outline;
  a.bbox = textBounds(a);
  return a;
}

/** A committed stamp action with its label, centre and bounds. */
export function buildStampAction(label: string, centre: Vec, fontSize: number, color: string, lineWidth: number): StampAction {
  const a: StampAction = {
    tool: 'stamp',
    color,
    lineWidth,
    opacity: 1,
    points: [{ x: centre.x, y: centre.y }],
    text: label,
    fontSize,
  };
  a.bbox = stampBounds(a);
  return a;
}
