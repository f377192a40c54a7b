// The icon of each tool (Lucide), shared by the toolbar and the overlay's tool toast.
import { ArrowUpRight, Circle, Crosshair, Eraser, Highlighter, ListOrdered, Minus, Pen, Square, SquareDashedMousePointer, Type } from 'lucide-preact';
import type { ToolId } from '../overlay/engine/types';

const TOOL_ICONS: Record<ToolId, typeof Pen> = {
  select: SquareDashedMousePointer,
  pen: Pen,
  highlighter: Highlighter,
  arrow: ArrowUpRight,
  rect: Square,
  ellipse: Circle,
  line: Minus,
  eraser: Eraser,
  laser: Crosshair,
  text: Type,
  stamp: ListOrdered,
};

/** The tool's icon as a 24-unit stroke icon in the current text colour, drawn `size` pixels wide. */
export function ToolIcon({ tool, size }: { tool: ToolId; size: number }) {
  const Icon = TOOL_ICONS[tool];
  return <Icon size={size} strokeWidth={2} aria-hidden="true" />;
}
