// The text outline record as the toolbar sends it and the overlay draws it,
// and the colour rules both views apply to it: the contrast colour of a
// colour and its translucent form.

/** Outline drawn around text. */
export interface TextOutline {
  enabled: boolean;
  colorMode: 'auto' | 'fixed';
  color: string;
  width: number;
}

/** Outline of new text until the toolbar sends another. */
export const DEFAULT_TEXT_OUTLINE: Readonly<TextOutline> = { enabled: false, colorMode: 'auto', color: '#FFFFFF', width: 3 };
/** Thinnest outline width (fractions above it stay). */
const MIN_OUTLINE_WIDTH = 1;
/** Widest outline width. */
const MAX_OUTLINE_WIDTH = 12;

/** Channels used for a colour that cannot be parsed, in the translucent form. */
const UNPARSABLE_CHANNEL = 128;
/** Luminance above which the contrast colour is black. */
const CONTRAST_LUMINANCE = 0.45;

export type ContrastColor = '#000000' | '#FFFFFF';

/** An outline record built from anything: every missing or wrong field takes its default. */
export function normalizeTextOutline(raw: unknown): TextOutline {
  const present = typeof raw === 'object' && raw !== null && !Array.isArray(raw);
  const r = (present ? raw : {}) as Record<string, unknown>;
  const mode = r.colorMode === 'auto' || r.colorMode === 'fixed' ? r.colorMode : present ? 'fixed' : 'auto';
  const width = typeof r.width === 'number' && Number.isFinite(r.width) ? r.width : DEFAULT_TEXT_OUTLINE.width;
  return {
    enabled: typeof r.enabled === 'boolean' ? r.enabled : false,
    colorMode: mode,
    color: typeof r.color === 'string' && r.color.trim() !== '' ? r.color : DEFAULT_TEXT_OUTLINE.color,
    width: Math.min(MAX_OUTLINE_WIDTH, Math.max(MIN_OUTLINE_WIDTH, width)),
  };
}

/** Channels of "#rgb" or "#rrggbb" (blanks around allowed), or null. */
function parseHexColor(color: unknown): [number, number, number] | null {
  if (typeof color !== 'string') return null;
  const m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(color.trim());
  if (!m) return null;
  const hex = m[1].length === 3 ? [...m[1]].map((d) => d + d).join('') : m[1];
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
}

/** An sRGB channel (0 … 255) in linear light. */
function linear(c: number): number {
  const s = c / 255;
  return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
}

/** Black on light colours, white on dark ones; black for anything unparsable. */
export function contrastColor(color: unknown): ContrastColor {
  const rgb = parseHexColor(color);
  if (!rgb) return '#000000';
  const luminance = 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
  return luminance > CONTRAST_LUMINANCE ? '#000000' : '#FFFFFF';
}

/** The colour as "rgba(r, g, b, alpha)"; grey channels when it cannot be parsed. */
export function translucentColor(color: unknown, alpha: number): string {
  const [r, g, b] = parseHexColor(color) ?? [UNPARSABLE_CHANNEL, UNPARSABLE_CHANNEL, UNPARSABLE_CHANNEL];
  return `rgba(${r}, ${g}, ${b}, ${alpha})`;
}

export interface ResolvedOutline {
  color: string;
  width: number;
}

/** What is drawn around text of the given colour: null when the outline is off (its width is always at least 1). */
export function resolveOutline(outline: unknown, textColor: string): ResolvedOutline | null {
  const o = normalizeTextOutline(outline);
  if (!o.enabled) return null;
  return { color: o.colorMode === 'fixed' ? o.color : contrastColor(textColor), width: o.width };
}
