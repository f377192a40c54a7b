// Numbered and lettered stamps: their labels, the counters that hand them
// out, the disc geometry with its shadow, and drawing one onto a 2D context.
import type { Vec } from './geometry';
import { contrastColor } from '../../shared/textOutline';
import { DEFAULT_FONT_SIZE } from './text-style';
import type { Box } from './types';

export type StampKind = 'number' | 'letter';

/** Letters of the alphabet used by letter labels. */
const LETTER_COUNT = 26;
/** Character code of "A". */
const FIRST_LETTER = 65;

/** Disc radius (× font size) with a one-character label. */
const SHORT_RADIUS = 0.82;
/** Disc radius (× font size) with a longer label. */
const LONG_RADIUS = 0.96;
/** Label font size (× font size) of a one-character label. */
const SHORT_LABEL_SIZE = 0.8;
/** Label font size (× font size) of a longer label. */
const LONG_LABEL_SIZE = 0.74;
/** Ring width as a share of the radius. */
const RING_FACTOR = 0.1;
/** The ring is never thinner than this. */
const MIN_RING = 1.75;
/** The ring is never wider than this. */
const MAX_RING = 3;
/** The inner disc never gets smaller than this radius. */
const MIN_INNER_RADIUS = 1;
/** Shadow blur as a share of the radius. */
const SHADOW_BLUR_FACTOR = 0.28;
/** The shadow blur is never less than this. */
const MIN_SHADOW_BLUR = 3.5;
/** Shadow offset to the right as a share of the radius. */
const SHADOW_X_FACTOR = 0.1;
/** The rightward shadow offset is never less than this. */
const MIN_SHADOW_X = 1.25;
/** Shadow offset downwards as a share of the radius. */
const SHADOW_Y_FACTOR = 0.14;
/** The downward shadow offset is never less than this. */
const MIN_SHADOW_Y = 1.75;
/** Extra room around the shadow in the bounds. */
const SHADOW_MARGIN = 2;
/** A soft black shadow. */
const SHADOW_COLOR = 'rgba(0, 0, 0, 0.4)';
/** The label sits this share of its font size below the centre, which centres capitals optically. */
const LABEL_DROP = 0.04;
/** Label fonts, most preferred first. */
const LABEL_FONT_FAMILIES = 'Arial, Helvetica, sans-serif';

/** max(1, floor(n)); a count that is not a finite number reads as 1. */
function labelIndex(n: number): number {
  return Number.isFinite(n) ? Math.max(1, Math.floor(n)) : 1;
}

function numberLabel(n: number): string {
  return String(labelIndex(n));
}

/** Bijective base 26: 1 → A, 26 → Z, 27 → AA, 702 → ZZ, 703 → AAA. */
function letterLabel(n: number): string {
  let k = labelIndex(n);
  let label = '';
  while (k > 0) {
    k -= 1;
    label = String.fromCharCode(FIRST_LETTER + (k % LETTER_COUNT)) + label;
    k = Math.floor(k / LETTER_COUNT);
  }
  return label;
}

function stampLabel(kind: StampKind, n: number): string {
  return kind === 'letter' ? letterLabel(n) : numberLabel(n);
}

/** The two counters of a view and the kind in use; only the view's end forgets them. */
export class StampCounters {
  kind: StampKind = 'number';
  nextNumber = 1;
  nextLetter = 1;

  /** Switches between numbers and letters, leaving both counters as they are. */
  toggleKind(): StampKind {
    this.kind = this.kind === 'number' ? 'letter' : 'number';
    return this.kind;
  }

  /** The label the next stamp will get. */
  nextLabel(): string {
    return stampLabel(this.kind, this.kind === 'number' ? this.nextNumber : this.nextLetter);
  }

  /** The next label, advancing the current kind's counter. */
  takeLabel(): string {
    const label = this.nextLabel();
    if (this.kind === 'number') this.nextNumber += 1;
    else this.nextLetter += 1;
    return label;
  }

  /** Restarts the current kind's counter and returns its first label. */
  reset(): string {
    if (this.kind === 'number') this.nextNumber = 1;
    else this.nextLetter = 1;
    return this.nextLabel();
  }
}

export interface StampGeometry {
  radius: number;
  labelFontSize: number;
  ringWidth: number;
  innerRadius: number;
  shadowBlur: number;
  shadowOffsetX: number;
  shadowOffsetY: number;
  /** How far the shadow reaches beyond the disc. */
  shadowExtent: number;
}

/** Disc, ring and shadow of a stamp of font size F; an empty label counts as one character. */
export function stampGeometry(fontSize: number, label: string): StampGeometry {
  const short = [...label].length <= 1;
  const radius = (short ? SHORT_RADIUS : LONG_RADIUS) * fontSize;
  const ringWidth = Math.max(MIN_RING, Math.min(MAX_RING, RING_FACTOR * radius));
  const shadowBlur = Math.max(MIN_SHADOW_BLUR, SHADOW_BLUR_FACTOR * radius);
  const shadowOffsetX = Math.max(MIN_SHADOW_X, SHADOW_X_FACTOR * radius);
  const shadowOffsetY = Math.max(MIN_SHADOW_Y, SHADOW_Y_FACTOR * radius);
  return {
    radius,
    labelFontSize: (short ? SHORT_LABEL_SIZE : LONG_LABEL_SIZE) * fontSize,
    ringWidth,
    innerRadius: Math.max(MIN_INNER_RADIUS, radius - ringWidth),
    shadowBlur,
    shadowOffsetX,
    shadowOffsetY,
    shadowExtent: shadowBlur + Math.max(shadowOffsetX, shadowOffsetY) + SHADOW_MARGIN,
  };
}

/** Fields of a stamp action that its bounds and drawing read. */
export interface StampRecord {
  color: string;
  points: readonly Vec[];
  text?: string;
  fontSize?: number;
}

/** The centre ± (radius + shadow extent) on both axes. */
export function stampBounds(s: StampRecord): Box {
  const g = stampGeometry(s.fontSize ?? DEFAULT_FONT_SIZE, s.text ?? '');
  const { x, y } = s.points[0];
  const r = g.radius + g.shadowExtent;
  return { x1: x - r, y1: y - r, x2: x + r, y2: y + r };
}

export type StampContext = Pick<
  CanvasRenderingContext2D,
  | 'save'
  | 'restore'
  | 'beginPath'
  | 'arc'
  | 'fill'
  | 'fillText'
  | 'font'
  | 'globalAlpha'
  | 'fillStyle'
  | 'textAlign'
  | 'textBaseline'
  | 'shadowColor'
  | 'shadowBlur'
  | 'shadowOffsetX'
  | 'shadowOffsetY'
>;

function disc(ctx: StampContext, c: Vec, r: number): void {
  ctx.beginPath();
  ctx.arc(c.x, c.y, r, 0, Math.PI * 2);
  ctx.fill();
}

/**
 * Draws a stamp: a shadowed disc in the contrast colour, the same disc again
 * without shadow (a crisp edge over the shadow), the inner disc in the stamp
 * colour, and the label. Shadows ignore the transform, so `scale` (the layer
 * scale) turns their logical sizes into device pixels.
 */
export function drawStamp(ctx: StampContext, s: StampRecord, scale = 1): void {
  const label = s.text ?? '';
  const g = stampGeometry(s.fontSize ?? DEFAULT_FONT_SIZE, label);
  const c = s.points[0];
  const contrast = contrastColor(s.color);
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.fillStyle = contrast;
  ctx.shadowColor = SHADOW_COLOR;
  ctx.shadowBlur = g.shadowBlur * scale;
  ctx.shadowOffsetX = g.shadowOffsetX * scale;
  ctx.shadowOffsetY = g.shadowOffsetY * scale;
  disc(ctx, c, g.radius);
  ctx.shadowColor = 'transparent';
  ctx.shadowBlur = 0;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = 0;
  disc(ctx, c, g.radius);
  ctx.fillStyle = s.color;
  disc(ctx, c, g.innerRadius);
  ctx.fillStyle = contrast;
  ctx.font = `bold ${g.labelFontSize}px ${LABEL_FONT_FAMILIES}`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(label, c.x, c.y + LABEL_DROP * g.labelFontSize);
  ctx.restore();
}
