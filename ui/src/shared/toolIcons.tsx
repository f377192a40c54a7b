// The icon of each tool (Lucide, named in the tool table), shared by the toolbar and the overlay's tool toast.
import {
  ArrowUpRight,
  Circle,
  Crosshair,
  Eraser,
  Highlighter,
  ListOrdered,
  Minus,
  Pen,
  Square,
  SquareDashedMousePointer,
  Type,
  type LucideIcon,
} from 'lucide-preact';
import { toolEntry, type ToolIconName, type ToolId } from './tools';

const ICONS: Record<ToolIconName, LucideIcon> = {
  'square-dashed-mouse-pointer': SquareDashedMousePointer,
  pen: Pen,
  highlighter: Highlighter,
  'arrow-up-right': ArrowUpRight,
  square: Square,
  circle: Circle,
  minus: Minus,
  eraser: Eraser,
  crosshair: Crosshair,
  type: Type,
  'list-ordered': ListOrdered,
};

/** The tool's icon as a 24-unit stroke icon in the current text colour, drawn `size` pixels wide. */
export function ToolIcon({ tool, size }: { tool: ToolId; size: number }) {
  const Icon = ICONS[toolEntry(tool).icon];
  return <Icon size={size} strokeWidth={2} aria-hidden="true" />;
}
