// The Lucide icons of the toolbar's action row and footer, by their Lucide names
// (the tools' icons are shared with the overlay's toast: shared/toolIcons.tsx).
import {
  ChevronUp,
  Copy,
  Ellipsis,
  MousePointer2,
  PanelsTopLeft,
  Pen,
  Pin,
  Redo2,
  SquareDashedMousePointer,
  Trash2,
  Undo2,
  X,
  type LucideIcon,
} from 'lucide-preact';

const ICONS: Record<string, LucideIcon> = {
  'chevron-up': ChevronUp,
  copy: Copy,
  ellipsis: Ellipsis,
  'mouse-pointer-2': MousePointer2,
  'panels-top-left': PanelsTopLeft,
  pen: Pen,
  pin: Pin,
  'redo-2': Redo2,
  'square-dashed-mouse-pointer': SquareDashedMousePointer,
  'trash-2': Trash2,
  'undo-2': Undo2,
  x: X,
};

/** A stroke icon in the current text colour (stroke width 2, round caps and joins). */
export function Icon({ name, size }: { name: string; size: number }) {
  const C = ICONS[name];
  return <C size={size} strokeWidth={2} aria-hidden="true" />;
}
