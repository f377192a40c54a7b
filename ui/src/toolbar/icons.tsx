// The Lucide icons the toolbar draws, by their Lucide names.
import {
  ArrowUpRight,
  ChevronUp,
  Circle,
  Copy,
  Crosshair,
  Ellipsis,
  Eraser,
  Highlighter,
  ListOrdered,
  Minus,
  MousePointer2,
  PanelsTopLeft,
  Pen,
  Pin,
  Redo2,
  Square,
  SquareDashedMousePointer,
  Trash2,
  Type,
  Undo2,
  X,
  type LucideIcon,
} from 'lucide-preact';

const ICONS: Record<string, LucideIcon> = {
  'arrow-up-right': ArrowUpRight,
  'chevron-up': ChevronUp,
  circle: Circle,
  copy: Copy,
  crosshair: Crosshair,
  ellipsis: Ellipsis,
  eraser: Eraser,
  highlighter: Highlighter,
  'list-ordered': ListOrdered,
  minus: Minus,
  'mouse-pointer-2': MousePointer2,
  'panels-top-left': PanelsTopLeft,
  pen: Pen,
  pin: Pin,
  'redo-2': Redo2,
  square: Square,
  'square-dashed-mouse-pointer': SquareDashedMousePointer,
  'trash-2': Trash2,
  type: Type,
  'undo-2': Undo2,
  x: X,
};

/** Icons of the ten tools of the tool row. */
export const TOOL_ICONS: Record<string, string> = {
  pen: 'pen',
  highlighter: 'highlighter',
  arrow: 'arrow-up-right',
  rect: 'square',
  ellipse: 'circle',
  line: 'minus',
  eraser: 'eraser',
  laser: 'crosshair',
  text: 'type',
  stamp: 'list-ordered',
};

/** A stroke icon in the current text colour (stroke width 2, round caps and joins). */
export function Icon({ name, size }: { name: string; size: number }) {
  const C = ICONS[name];
  return <C size={size} strokeWidth={2} aria-hidden="true" />;
}
