// Which cursor the overlay shows: a system cursor, or a drawn sprite that
// follows the pointer.
import type { CrosshairCursorStyle, DragMode, PenCursorStyle } from '../shared/config';
import { toolTraits } from './engine/tools';
import type { ToolId } from './engine/types';

/** The eraser sprite is at most this many pixels across. */
const MAX_ERASER_SPRITE = 80;

export type SpriteKind = 'pen' | 'dot' | 'marker' | 'eraser' | 'crosshair';

export interface SpriteLook {
  kind: SpriteKind;
  /** Edge length of the square sprite. */
  size: number;
  /** Offset of the pointer position from the sprite's top-left corner. */
  hotX: number;
  hotY: number;
  color: string;
}

export interface MoveCursorState {
  tool: ToolId;
  dragging: boolean;
  marquee: boolean;
  drawing: boolean;
  hovered: boolean;
  hoversSelected: boolean;
  dragMode: DragMode;
  modifierHeld: boolean;
}

export function moveCursorApplies(s: MoveCursorState): boolean {
  if (toolTraits(s.tool).press === 'select' && (s.dragging || s.hoversSelected || (s.hovered && !s.drawing && !s.marquee))) return true;
  if (s.dragMode === 'off') return false;
  return s.dragging || (s.hovered && !s.drawing && s.dragMode === 'modifier' && s.modifierHeld);
}

export interface SpriteVisibility {
  drawingMode: boolean;
  cursorReady: boolean;
  penetration: boolean;
  textBoxOpen: boolean;
  copying: boolean;
  overToolbarPanel: boolean;
  toolbarDragging: boolean;
  moveCursor: boolean;
  tool: ToolId;
}

export function spriteShown(v: SpriteVisibility): boolean {
  return (
    v.drawingMode &&
    v.cursorReady &&
    !v.penetration &&
    !v.textBoxOpen &&
    !v.copying &&
    !v.overToolbarPanel &&
    !v.toolbarDragging &&
    !v.moveCursor &&
    toolTraits(v.tool).sprite !== null
  );
}

/** The system cursor over the overlay; 'none' while the sprite is shown. */
export function systemCursor(s: { penetration: boolean; moveCursor: boolean; tool: ToolId; spriteShown: boolean }): string {
  if (s.penetration) return 'default';
  if (s.moveCursor) return 'move';
  if (s.spriteShown) return 'none';
  return toolTraits(s.tool).cursor;
}

/** The sprite for a tool and cursor styles; none for tools that use a system cursor. */
export function spriteFor(
  tool: ToolId,
  styles: { pen: PenCursorStyle; crosshair: CrosshairCursorStyle },
  color: string,
  eraserWidth: number,
): SpriteLook | null {
  switch (toolTraits(tool).sprite) {
    case 'pen':
      return styles.pen === 'dot'
        ? { kind: 'dot', size: 16, hotX: 8, hotY: 8, color }
        : { kind: 'pen', size: 32, hotX: 12, hotY: 26, color };
    case 'marker':
      return { kind: 'marker', size: 32, hotX: 5, hotY: 27, color };
    case 'eraser': {
      const d = Math.min(MAX_ERASER_SPRITE, eraserWidth);
      return { kind: 'eraser', size: d, hotX: d / 2, hotY: d / 2, color };
    }
    case 'crosshair':
      return styles.crosshair === 'dot'
        ? { kind: 'dot', size: 16, hotX: 8, hotY: 8, color }
        : { kind: 'crosshair', size: 28, hotX: 14, hotY: 14, color };
    default:
      return null;
  }
}

/** Outline colour that stays visible on a sprite of the given colour. */
export function contrastBand(color: string): string {
  return color.toUpperCase() === '#FFFFFF' ? '#333333' : '#FFFFFF';
}
