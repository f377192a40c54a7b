// What the toolbar shows and what its controls send: the tools, palette and
// widths in panel order (from the shared table), the action row, the state
// mirrored from the overlay and the text outline record the outline controls
// build.
import { isHexColor, type OverlayToolbarState, type ToolbarAction } from '../shared/protocol';
import { normalizeTextOutline, type TextOutline } from '../shared/textOutline';
import { DEFAULT_WIDTH_STEP, isToolId, PALETTE, toolEntry, TOOLS as ALL_TOOLS, WIDTH_STEPS } from '../shared/tools';

/** The ten tools of the tool row, in panel order (`select` sits in the action row). */
export const TOOLS = ALL_TOOLS.filter((t) => t.id !== 'select');

/** Palettes of eight colours; only the first is shown. */
export const PALETTES: readonly (readonly string[])[] = [PALETTE];

/** Stroke widths, and the outline widths offered for text. */
export const WIDTHS = WIDTH_STEPS;

/** Outline of new text until the overlay says otherwise. */
export const DEFAULT_TEXT_OUTLINE: TextOutline = normalizeTextOutline(undefined);

/** Shown until the overlay's first snapshot. */
export const DEFAULT_STATE: OverlayToolbarState = {
  currentTool: 'pen',
  currentColor: '#FFCC02',
  lineWidth: DEFAULT_WIDTH_STEP,
  textOutline: DEFAULT_TEXT_OUTLINE,
  whiteboardMode: false,
  penetrationMode: false,
  canUndo: false,
  canRedo: false,
  canClear: false,
};

const FLAGS = ['whiteboardMode', 'penetrationMode', 'canUndo', 'canRedo', 'canClear'] as const;

/**
 * A snapshot from the overlay with its outline normalised, or the reason it
 * cannot be shown (not a record, an unknown tool, a colour that is not hex, a
 * width off the steps, a flag that is not a boolean).
 */
export function readSnapshot(payload: unknown): OverlayToolbarState | string {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return 'not a record';
  const p = payload as Record<string, unknown>;
  if (!isToolId(p.currentTool)) return `unknown tool ${JSON.stringify(p.currentTool)}`;
  if (!isHexColor(p.currentColor)) return `colour ${JSON.stringify(p.currentColor)} is not hex`;
  if (!(WIDTHS as readonly unknown[]).includes(p.lineWidth)) return `width ${JSON.stringify(p.lineWidth)} is not a step`;
  const bad = FLAGS.find((f) => typeof p[f] !== 'boolean');
  if (bad) return `${bad} is not a boolean`;
  return {
    currentTool: p.currentTool,
    currentColor: p.currentColor,
    lineWidth: p.lineWidth as number,
    textOutline: normalizeTextOutline(p.textOutline),
    whiteboardMode: p.whiteboardMode as boolean,
    penetrationMode: p.penetrationMode as boolean,
    canUndo: p.canUndo as boolean,
    canRedo: p.canRedo as boolean,
    canClear: p.canClear as boolean,
  };
}

/** The outline after a control changed some of its fields: merged, then normalised. */
export function changeOutline(current: TextOutline, change: Partial<TextOutline>): TextOutline {
  return normalizeTextOutline({ ...current, ...change });
}

/** What a click on a control does: an action for the overlay, the host's click-through toggle, or nothing. */
export type ControlEffect = { action: ToolbarAction } | { togglePenetration: true } | null;

export interface ActionButton {
  id: string;
  /** Lucide icon name. */
  icon: string;
  /** Catalogue key of its title, and a suffix shown after it. */
  title(s: OverlayToolbarState, pinned: boolean): { key: string; suffix?: string };
  active(s: OverlayToolbarState, pinned: boolean): boolean;
  disabled(s: OverlayToolbarState): boolean;
  /** Whether it reports a pressed state to accessibility tools. */
  pressable: boolean;
  click(s: OverlayToolbarState): ControlEffect;
}

const simple = (type: 'undo' | 'redo' | 'clearAll' | 'toggleWhiteboard' | 'copy' | 'togglePin' | 'exitDrawing'): ControlEffect => ({
  action: { type },
});

/** The action row, left to right. */
export const ACTION_BUTTONS: readonly ActionButton[] = [
  {
    id: 'drawing',
    icon: 'pen',
    title: () => ({ key: 'toolbar.drawingMode' }),
    active: (s) => !s.penetrationMode,
    disabled: (s) => s.whiteboardMode,
    pressable: true,
    click: (s) => (s.penetrationMode && !s.whiteboardMode ? { togglePenetration: true } : null),
  },
  {
    id: 'penetration',
    icon: 'mouse-pointer-2',
    title: () => ({ key: 'toolbar.penetrationMode' }),
    active: (s) => s.penetrationMode,
    disabled: (s) => s.whiteboardMode,
    pressable: true,
    click: (s) => (!s.penetrationMode && !s.whiteboardMode ? { togglePenetration: true } : null),
  },
  {
    id: 'select',
    icon: 'square-dashed-mouse-pointer',
    title: () => ({ key: toolEntry('select').label, suffix: ` (${toolEntry('select').key})` }),
    active: (s) => s.currentTool === 'select',
    disabled: () => false,
    pressable: true,
    click: () => ({ action: { type: 'selectTool', tool: 'select' } }),
  },
  {
    id: 'undo',
    icon: 'undo-2',
    title: () => ({ key: 'toolbar.undo' }),
    active: () => false,
    disabled: (s) => !s.canUndo,
    pressable: false,
    click: () => simple('undo'),
  },
  {
    id: 'redo',
    icon: 'redo-2',
    title: () => ({ key: 'toolbar.redo' }),
    active: () => false,
    disabled: (s) => !s.canRedo,
    pressable: false,
    click: () => simple('redo'),
  },
  {
    id: 'clear',
    icon: 'trash-2',
    title: () => ({ key: 'toolbar.clear' }),
    active: () => false,
    disabled: (s) => !s.canClear,
    pressable: false,
    click: () => simple('clearAll'),
  },
  {
    id: 'whiteboard',
    icon: 'panels-top-left',
    title: (s) => ({ key: s.whiteboardMode ? 'toolbar.exitWhiteboard' : 'toolbar.whiteboard' }),
    active: (s) => s.whiteboardMode,
    disabled: () => false,
    pressable: false,
    click: () => simple('toggleWhiteboard'),
  },
  {
    id: 'copy',
    icon: 'copy',
    title: () => ({ key: 'toolbar.copy' }),
    active: () => false,
    disabled: () => false,
    pressable: false,
    click: () => simple('copy'),
  },
  {
    id: 'pin',
    icon: 'pin',
    title: (_s, pinned) => ({ key: pinned ? 'toolbar.unpin' : 'toolbar.pin' }),
    active: (_s, pinned) => pinned,
    disabled: () => false,
    pressable: true,
    click: () => simple('togglePin'),
  },
  {
    id: 'exit',
    icon: 'x',
    title: () => ({ key: 'toolbar.exit' }),
    active: () => false,
    disabled: () => false,
    pressable: false,
    click: () => simple('exitDrawing'),
  },
];
