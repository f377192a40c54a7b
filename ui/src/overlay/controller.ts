// The overlay view's state: the mode the host announces, the configuration it
// reads, the cursor it shows, and the wiring of host events to the engine.
import { signal } from '@preact/signals';
import { DEFAULT_CONFIG, readConfig } from '../shared/config';
import { emit, invoke, listen, type Unlisten } from '../shared/host';
import { journal } from '../shared/journal';
import { t } from '../shared/i18n';
import type { OverlayMode, PointerPosition } from '../shared/protocol';
import { ViewTheme } from '../shared/theme';
import { moveCursorApplies, spriteFor, spriteShown, systemCursor, type SpriteLook } from './cursor';
import { Engine } from './engine/engine';
import { StampCounters } from './engine/stamps';
import { toolLineWidth } from './engine/tools';
import { OverlayLayout, windowViewport } from './layout';
import { LiveCursorLink } from './liveCursor';
import { LiveInkLink, liveInkStyle } from './liveInk';
import { PointerInput } from './pointer';
import { TextTool } from './textTool';
import { Toast } from './toast';
import { WidthSaver } from './widthSave';

/** How long the notice that no compositing manager runs stays: it is longer than a confirmation and says something unexpected. */
const NO_COMPOSITOR_NOTICE_MS = 6000;

export interface OverlayElements {
  history: HTMLCanvasElement;
  preview: HTMLCanvasElement;
  sprite: HTMLElement;
}

/** What the component renders. */
export interface OverlayViewState {
  drawingMode: boolean;
  /** The view takes pointer input (outside click-through, where the host passes input on). */
  interactive: boolean;
  cursor: string;
  sprite: SpriteLook | null;
}

function isPointerPosition(v: unknown): v is PointerPosition {
  const p = v as PointerPosition | null;
  return !!p && [p.x, p.y, p.screenX, p.screenY].every((n) => typeof n === 'number' && Number.isFinite(n));
}

function sameView(a: OverlayViewState, b: OverlayViewState): boolean {
  const sa = a.sprite;
  const sb = b.sprite;
  const spriteSame = sa === sb || (!!sa && !!sb && sa.kind === sb.kind && sa.size === sb.size && sa.color === sb.color);
  return a.drawingMode === b.drawingMode && a.interactive === b.interactive && a.cursor === b.cursor && spriteSame;
}

export class OverlayController {
  readonly engine: Engine;
  readonly layout: OverlayLayout;
  readonly pointer: PointerInput;
  readonly toast = new Toast();
  readonly text: TextTool;
  /** Stamp counters: they run on across clears, undo and modes for the life of the view. */
  readonly stamps = new StampCounters();
  readonly liveInk = new LiveInkLink();
  readonly liveCursor = new LiveCursorLink(() => this.refreshCursor());
  readonly view = signal<OverlayViewState>({ drawingMode: false, interactive: true, cursor: 'default', sprite: null });

  private mode: OverlayMode = 'hidden';
  private modeWaiters: (() => void)[] = [];
  private cursorReady = true;
  /** Counts entries into drawing mode, so that the late answer of an earlier one is left alone. */
  private entries = 0;
  private dragMode = DEFAULT_CONFIG.general.dragMode;
  private penStyle = DEFAULT_CONFIG.general.penCursorStyle;
  private crosshairStyle = DEFAULT_CONFIG.general.crosshairCursorStyle;
  private preserveDrawings = DEFAULT_CONFIG.general.preserveDrawings;
  private readonly widthSaver: WidthSaver;
  private readonly theme = new ViewTheme();
  private unlisteners: Unlisten[] = [];
  private stopped = false;

  constructor(private readonly els: OverlayElements) {
    this.engine = new Engine(els.history, els.preview, {
      createSurface: (w, h) => {
        const c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        return c;
      },
      createPath: () => new Path2D(),
      clock: { requestFrame: (cb) => requestAnimationFrame(cb), cancelFrame: (id) => cancelAnimationFrame(id) },
      now: () => performance.now(),
      timers: { setTimeout: (cb, ms) => window.setTimeout(cb, ms), clearTimeout: (id) => window.clearTimeout(id) },
      viewport: windowViewport,
      onChange: () => this.refreshCursor(),
    });
    this.layout = new OverlayLayout(this.engine);
    this.text = new TextTool({
      engine: this.engine,
      interactive: () => this.mode === 'drawing',
      now: () => performance.now(),
      openChanged: () => {
        this.pointer.textBoxChanged();
        this.refreshCursor();
      },
    });
    this.widthSaver = new WidthSaver(
      () => this.engine.lineWidths,
      (lineWidths) => invoke('save_line_widths', { lineWidths }),
    );
    this.pointer = new PointerInput({
      engine: this.engine,
      layout: this.layout,
      preview: els.preview,
      history: els.history,
      drawingMode: () => this.mode === 'drawing',
      hidden: () => this.mode === 'hidden',
      nextModeChange: (timeoutMs) => this.nextModeChange(timeoutMs),
      penetration: () => this.mode === 'penetration',
      dragMode: () => this.dragMode,
      textBoxOpen: () => this.text.isOpen,
      commitTextBox: () => this.text.commit(),
      closeTextBox: () => this.text.close(),
      doubleClick: (x, y) => this.text.doubleClick(x, y),
      placeStamp: (x, y) => this.placeStamp(x, y),
      refreshCursor: () => this.refreshCursor(),
      moveSprite: (x, y) => this.moveSprite(x, y),
      widthChanged: (step) => {
        const tool = this.engine.currentTool;
        this.toast.showWidth(step, tool === 'text' || tool === 'stamp' ? 'textSizes' : 'widths');
        this.widthSaver.schedule();
        this.syncLiveInk();
      },
      gestureEnded: () => this.liveInk.gestureEnded(),
      liveInkArmed: () => this.liveInk.armed,
    });
  }

  async start(): Promise<void> {
    this.layout.start();
    this.pointer.attach();
    this.unlisteners.push(listen('overlay-geometry-changed', () => this.layout.onGeometryChanged()));
    try {
      this.applyConfig(await invoke('get_config'), true);
    } catch (err) {
      console.error('Failed to get initial config:', err);
    }
    if (this.stopped) return;
    this.unlisteners.push(
      listen('overlay-mode-changed', (m) => this.onModeChanged(m)),
      listen('clear-drawing', (b) => this.onClearDrawing(b)),
      listen('compositor-missing', () => this.toast.showMessage(t('overlay.noCompositor'), NO_COMPOSITOR_NOTICE_MS)),
      listen('config-changed', (c) => this.applyConfig(c, false)),
      listen('toolbar-panel-hover', (v) => this.pointer.toolbar.onPanelHover(v)),
      listen('toolbar-dragging', (v) => this.pointer.toolbar.onDragging(v)),
      listen('toolbar-pointer-up', () => this.pointer.onToolbarPointerUp()),
      listen('toolbar-window-closed', () => this.pointer.toolbar.onWindowClosed()),
    );
  }

  stop(): void {
    this.stopped = true;
    for (const u of this.unlisteners) u();
    this.unlisteners = [];
    this.layout.stop();
    this.pointer.detach();
    this.widthSaver.flush();
    this.toast.dispose();
    this.theme.dispose();
    this.liveInk.dispose();
    this.engine.destroy();
  }

  /** Applies the configuration; widths only at start, later changes keep the user's widths. */
  applyConfig(config: unknown, withWidths: boolean): void {
    const g = readConfig(config).general;
    this.dragMode = g.dragMode;
    this.penStyle = g.penCursorStyle;
    this.crosshairStyle = g.crosshairCursorStyle;
    this.preserveDrawings = g.preserveDrawings;
    this.engine.smoothing = g.strokeSmoothing;
    this.engine.setEraserMode(g.eraserMode);
    this.engine.setAngleSnapStep(g.angleSnapStep);
    if (withWidths) this.engine.setLineWidths(g.lineWidths);
    this.theme.applyConfig(config);
    this.refreshCursor();
  }

  /** Resolves after the next mode announcement has been handled, or after the timeout. */
  nextModeChange(timeoutMs: number): Promise<void> {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.modeWaiters = this.modeWaiters.filter((w) => w !== done);
        resolve();
      };
      const timer = setTimeout(done, timeoutMs);
      this.modeWaiters.push(done);
    });
  }

  onModeChanged(payload: unknown): void {
    if (payload !== 'hidden' && payload !== 'drawing' && payload !== 'penetration') return;
    try {
      this.applyMode(payload);
    } finally {
      for (const wake of [...this.modeWaiters]) wake();
    }
  }

  private applyMode(payload: OverlayMode): void {
    const prev = this.mode;
    const m: OverlayMode = payload;
    this.mode = m;
    journal.session('overlay mode changed', { from: prev, to: m });
    this.text.close();
    if (m === 'drawing') {
      this.cursorReady = false;
      this.layout.settler.invalidate();
    } else if (m === 'hidden') {
      this.cursorReady = true;
    }
    this.pointer.listenWindow(m !== 'hidden');

    if (m === 'hidden') {
      this.pointer.finish('cancel');
      this.widthSaver.flush();
      this.pointer.toolbar.clear();
      if (this.preserveDrawings) {
        this.engine.clearSelection();
      } else {
        this.engine.hardReset();
        journal.session('canvas hard reset', { reason: 'exit-drawing' });
      }
      this.engine.releaseGestureSurfaces();
    } else if (m === 'drawing') {
      this.pointer.toolbar.clear();
      if (prev === 'hidden') this.engine.currentTool = 'pen';
      void this.finishDrawingEntry();
    } else {
      this.pointer.finish('cancel');
      this.engine.clearSelection();
    }
    this.refreshCursor();
  }

  /**
   * The part of entering drawing mode that waits. The layout settles on its
   * own (presses wait for it); the sprite does not need it, as it is placed
   * in window coordinates. With a pointer position already known the cursor
   * is shown there at once; the host's answer then moves it, unless an event
   * of the view has reported a newer position meanwhile.
   */
  private async finishDrawingEntry(): Promise<void> {
    const entry = ++this.entries;
    void this.layout.settle();
    const seq = this.pointer.positionSeq;
    if (this.pointer.positionKnown) this.showCursor();
    let pos: unknown = null;
    try {
      pos = await invoke('get_overlay_pointer_position');
    } catch (err) {
      console.error('Failed to seed pointer position:', err);
    }
    if (this.stopped || entry !== this.entries) return;
    if (isPointerPosition(pos) && this.pointer.positionSeq === seq) {
      this.pointer.seed({ x: pos.x, y: pos.y }, { x: pos.screenX, y: pos.screenY });
    }
    this.showCursor();
    emit('overlay-pointer-screen', { ...this.pointer.lastScreen });
  }

  private showCursor(): void {
    this.cursorReady = true;
    this.refreshCursor();
    this.placeSprite();
  }

  onClearDrawing(payload: unknown): void {
    if (payload === true) {
      if (this.pointer.gestureInProgress()) this.pointer.finish('end');
      this.engine.clearAll();
      journal.action('canvas cleared', { reason: 'clear-drawing-event' });
    } else {
      if (this.pointer.gestureInProgress()) this.pointer.finish('cancel');
      this.engine.hardReset();
      journal.session('canvas hard reset', { reason: 'clear-drawing-event' });
    }
  }

  /** Recomputes the system cursor and the sprite from the current state. */
  refreshCursor(): void {
    if (this.stopped) return;
    const tool = this.engine.currentTool;
    const drawingMode = this.mode === 'drawing';
    const penetration = this.mode === 'penetration';
    const move = moveCursorApplies({
      tool,
      dragging: this.engine.isDragging,
      marquee: this.engine.marqueeOpen,
      drawing: this.engine.isDrawing,
      hovered: this.pointer.hover.hovered,
      hoversSelected: this.pointer.hover.hoversSelected,
      dragMode: this.dragMode,
      modifierHeld: this.pointer.modifierHeld,
    });
    const visibility = {
      drawingMode,
      cursorReady: this.cursorReady,
      penetration,
      textBoxOpen: this.text.isOpen,
      copying: false,
      overToolbarPanel: this.pointer.toolbar.overPanel,
      toolbarDragging: this.pointer.toolbar.dragging,
      moveCursor: move,
      tool,
    };
    const shown = spriteShown(visibility);
    const eraserWidth = toolLineWidth('eraser', this.engine.lineWidths.eraser);
    const styles = { pen: this.penStyle, crosshair: this.crosshairStyle };
    const look = spriteFor(tool, styles, this.engine.currentColor, eraserWidth);
    // The host shows the cursor at the pointer itself, from the moment the
    // overlay is shown: it needs no pointer position from here. While hidden
    // it holds the look the next entry starts with (entering picks the pen).
    const hostLook =
      this.mode === 'hidden'
        ? spriteFor('pen', styles, this.engine.currentColor, eraserWidth)
        : spriteShown({ ...visibility, cursorReady: true })
          ? look
          : null;
    this.liveCursor.sync(hostLook);
    const hostShows = shown && this.liveCursor.shows(look);
    // While the host's wet ink traces a stroke its tip is the cursor: a drawn
    // cursor would only trail behind it and redraw the whole view at every move.
    const traced = this.engine.isTracedStroke;
    const sprite = shown && !traced && !hostShows ? look : null;
    const next: OverlayViewState = {
      drawingMode,
      // Hidden as far as the view knows, yet a press can arrive: the host shows
      // the window for drawing before its announcement reaches the view.
      interactive: !penetration,
      cursor: traced || hostShows ? 'none' : systemCursor({ penetration, moveCursor: move, tool, spriteShown: !!sprite }),
      sprite,
    };
    if (!sameView(this.view.value, next)) this.view.value = next;
    this.syncLiveInk();
  }

  private syncLiveInk(): void {
    this.liveInk.sync(
      liveInkStyle({
        drawingMode: this.mode === 'drawing',
        penetration: this.mode === 'penetration',
        tool: this.engine.currentTool,
        color: this.engine.currentColor,
        step: this.engine.lineWidths.stroke,
        textBoxOpen: this.text.isOpen,
        dragMode: this.dragMode,
        smoothing: this.engine.smoothing,
        minDistSq: this.engine.getStrokeSamplingStats().minDistSq,
      }),
    );
  }

  /** A stamp with the next label of the current kind at the point. */
  placeStamp(x: number, y: number): void {
    const kind = this.stamps.kind;
    const label = this.stamps.takeLabel();
    this.engine.addStampAction(label, { x, y });
    journal.action('stamp placed', { kind, label });
  }

  /** Puts the sprite's hotspot on the last pointer position. */
  placeSprite(): void {
    this.moveSprite(this.pointer.lastClient.x, this.pointer.lastClient.y);
  }

  private moveSprite(x: number, y: number): void {
    const s = this.view.value.sprite;
    if (!s) return;
    this.els.sprite.style.transform = `translate3d(${x - s.hotX}px, ${y - s.hotY}px, 0)`;
  }
}
