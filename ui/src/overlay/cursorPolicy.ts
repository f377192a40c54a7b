// The cursor the overlay shows (a system cursor, the drawn sprite, or the
// host's cursor at the pointer), recomputed from the view's state, and the
// view state the component renders with it.
import { signal } from '@preact/signals';
import { DEFAULT_CONFIG, type CrosshairCursorStyle, type DragMode, type PenCursorStyle } from '../shared/config';
import type { OverlayMode } from '../shared/protocol';
import { moveCursorApplies, spriteFor, spriteShown, systemCursor, type SpriteLook } from './cursor';
import type { Engine } from './engine/engine';
import { toolLineWidth } from './engine/tools';
import type { Hover } from './hover';
import type { LiveCursorLink } from './liveCursor';
import type { ToolbarPresence } from './toolbarPresence';

/** What the component renders. */
export interface OverlayViewState {
  drawingMode: boolean;
  /** The view takes pointer input (outside click-through, where the host passes input on). */
  interactive: boolean;
  cursor: string;
  sprite: SpriteLook | null;
  /** The white board lies under the drawings. */
  whiteboard: boolean;
  /** A screen capture runs: the text box, the toast and the cursor are hidden. */
  copying: boolean;
}

/** The configured looks of the pen's and the crosshair group's sprites. */
export interface CursorStyles {
  pen: PenCursorStyle;
  crosshair: CrosshairCursorStyle;
}

/** What the cursor depends on besides its own flags. */
export interface CursorHost {
  readonly engine: Engine;
  readonly liveCursor: LiveCursorLink;
  readonly hover: Hover;
  readonly toolbar: ToolbarPresence;
  /** The sprite layer, moved by translation only. */
  readonly sprite: HTMLElement;
  mode(): OverlayMode;
  whiteboard(): boolean;
  textBoxOpen(): boolean;
  dragMode(): DragMode;
  /** The primary modifier is held. */
  modifierHeld(): boolean;
}

function sameView(a: OverlayViewState, b: OverlayViewState): boolean {
  const sa = a.sprite;
  const sb = b.sprite;
  const spriteSame = sa === sb || (!!sa && !!sb && sa.kind === sb.kind && sa.size === sb.size && sa.color === sb.color);
  return (
    a.drawingMode === b.drawingMode &&
    a.interactive === b.interactive &&
    a.cursor === b.cursor &&
    a.whiteboard === b.whiteboard &&
    a.copying === b.copying &&
    spriteSame
  );
}

export class CursorPolicy {
  readonly view = signal<OverlayViewState>({
    drawingMode: false,
    interactive: true,
    cursor: 'default',
    sprite: null,
    whiteboard: false,
    copying: false,
  });
  readonly styles: CursorStyles = { pen: DEFAULT_CONFIG.general.penCursorStyle, crosshair: DEFAULT_CONFIG.general.crosshairCursorStyle };
  /** Cleared when drawing mode is entered, set once the entry has placed the cursor (and while hidden). */
  ready = true;
  /** A screen capture runs. */
  copying = false;

  constructor(private readonly host: CursorHost) {}

  /** Recomputes the system cursor, the sprite and the host's cursor. */
  refresh(): void {
    const { engine, hover, toolbar } = this.host;
    const tool = engine.currentTool;
    const mode = this.host.mode();
    const drawingMode = mode === 'drawing';
    const penetration = mode === 'penetration';
    const move = moveCursorApplies({
      tool,
      dragging: engine.isDragging,
      marquee: engine.marqueeOpen,
      drawing: engine.isDrawing,
      hovered: hover.hovered,
      hoversSelected: hover.hoversSelected,
      dragMode: this.host.dragMode(),
      modifierHeld: this.host.modifierHeld(),
    });
    const visibility = {
      drawingMode,
      cursorReady: this.ready,
      penetration,
      textBoxOpen: this.host.textBoxOpen(),
      copying: this.copying,
      overToolbarPanel: toolbar.overPanel,
      toolbarDragging: toolbar.dragging,
      moveCursor: move,
      tool,
    };
    const shown = spriteShown(visibility);
    const eraserWidth = toolLineWidth('eraser', engine.lineWidths.eraser);
    const look = spriteFor(tool, this.styles, engine.currentColor, eraserWidth);
    // The host shows the cursor at the pointer itself, from the moment the
    // overlay is shown: it needs no pointer position from here. While hidden
    // it holds the look the next entry starts with (entering picks the pen).
    const hostLook =
      mode === 'hidden'
        ? spriteFor('pen', this.styles, engine.currentColor, eraserWidth)
        : spriteShown({ ...visibility, cursorReady: true })
          ? look
          : null;
    this.host.liveCursor.sync(hostLook);
    const hostShows = shown && this.host.liveCursor.shows(look);
    // While the host's live ink traces a stroke its tip is the cursor: a drawn
    // cursor would only trail behind it and redraw the whole view at every move.
    const traced = engine.isTracedStroke;
    const sprite = shown && !traced && !hostShows ? look : null;
    const next: OverlayViewState = {
      drawingMode,
      // Hidden as far as the view knows, yet a press can arrive: the host shows
      // the window for drawing before its announcement reaches the view.
      interactive: !penetration,
      cursor: traced || hostShows ? 'none' : systemCursor({ penetration, moveCursor: move, tool, spriteShown: !!sprite }),
      sprite,
      whiteboard: this.host.whiteboard(),
      copying: this.copying,
    };
    if (!sameView(this.view.value, next)) this.view.value = next;
  }

  /** Puts the sprite's hotspot on (x, y) in window coordinates. */
  moveSprite(x: number, y: number): void {
    const s = this.view.value.sprite;
    if (!s) return;
    this.host.sprite.style.transform = `translate3d(${x - s.hotX}px, ${y - s.hotY}px, 0)`;
  }
}
