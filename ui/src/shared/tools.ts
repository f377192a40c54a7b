// The drawing tools with their keys, icons and names, the palette, the width
// steps and the default global shortcuts: the facts the overlay's key map, the
// toolbar, the settings and the Help page all show, written once. Pure data,
// so the overlay engine may import it too.

/** Tools the user can pick. */
export type ToolId = 'select' | 'pen' | 'highlighter' | 'arrow' | 'rect' | 'ellipse' | 'line' | 'eraser' | 'laser' | 'text' | 'stamp';

/** Lucide names of the tools' icons. */
export type ToolIconName =
  | 'square-dashed-mouse-pointer'
  | 'pen'
  | 'highlighter'
  | 'arrow-up-right'
  | 'square'
  | 'circle'
  | 'minus'
  | 'eraser'
  | 'crosshair'
  | 'type'
  | 'list-ordered';

export interface ToolEntry {
  readonly id: ToolId;
  /** The key that picks the tool in the overlay, as a key cap shows it. */
  readonly key: string;
  readonly icon: ToolIconName;
  /** Catalogue key of its name (its description is under `toolDesc`). */
  readonly label: string;
}

function tool(id: ToolId, key: string, icon: ToolIconName): ToolEntry {
  return { id, key, icon, label: `tools.${id}` };
}

/** Every tool, in the order of the toolbar's tool list and the Help page. */
export const TOOLS: readonly ToolEntry[] = [
  tool('select', 'V', 'square-dashed-mouse-pointer'),
  tool('pen', '1', 'pen'),
  tool('highlighter', '2', 'highlighter'),
  tool('arrow', '3', 'arrow-up-right'),
  tool('rect', '4', 'square'),
  tool('ellipse', '5', 'circle'),
  tool('line', '6', 'minus'),
  tool('eraser', '7', 'eraser'),
  tool('laser', '8', 'crosshair'),
  tool('text', 'T', 'type'),
  tool('stamp', 'N', 'list-ordered'),
];

/** Whether a value is a tool id. */
export function isToolId(value: unknown): value is ToolId {
  return TOOLS.some((t) => t.id === value);
}

/** The tool's row of the table. */
export function toolEntry(id: ToolId): ToolEntry {
  return TOOLS.find((t) => t.id === id) as ToolEntry;
}

/** The tool a key picks (letters in either case), or null. */
export function toolForKey(key: string): ToolId | null {
  const lower = key.toLowerCase();
  return TOOLS.find((t) => t.key.toLowerCase() === lower)?.id ?? null;
}

/** The colours of the palette, in cycling order. */
export const PALETTE = ['#FF3B30', '#FF6B35', '#FFCC02', '#34C759', '#007AFF', '#5856D6', '#FFFFFF', '#000000'] as const;

/** The allowed width steps, smallest first. */
export const WIDTH_STEPS = [1, 2, 3, 5, 8] as const;
/** Step used for any stored width that is not one of the steps. */
export const DEFAULT_WIDTH_STEP = 3;

/** The global shortcuts of a fresh configuration, as accelerator texts. */
export const DEFAULT_SHORTCUTS = {
  toggleDrawing: 'Ctrl+Shift+D',
  clearDrawing: 'Ctrl+Shift+C',
  togglePenetration: 'Ctrl+Shift+X',
} as const;
