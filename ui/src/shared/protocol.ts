// Every command the views may call on the host, with its arguments and result,
// and every event they may hear or send, with its payload. `invoke`, `listen`
// and `emit` in host.ts take their names and shapes from here.
import type { AppConfig, LineWidthsConfig, Shortcuts, ThemePreference } from './config';
import type { DiagnosticEvent } from './journal';
import type { TextOutline } from './textOutline';
import type { ToolId } from './tools';

/** A command without arguments (it is sent an empty object). */
type NoArgs = Record<string, never>;

export type OverlayMode = 'hidden' | 'drawing' | 'penetration';

/** The overlay's monitor, in logical pixels. */
export interface MonitorBounds {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The pointer in the overlay window's logical pixels, and on the screen. */
export interface PointerPosition {
  x: number;
  y: number;
  screenX: number;
  screenY: number;
}

/** What the host needs to trace a pen or highlighter stroke's centre line and outline as the view will commit them. */
export interface LiveInkStyle {
  color: string;
  width: number;
  /** The ink's opacity, above 0 and at most 1; the outline is filled once at it. */
  opacity: number;
  inputStreamline: number;
  strokeStreamline: number;
  minDistSq: number;
  /** The outline's least edge point spacing, as a share of the width. */
  smoothing: number;
}

/**
 * One primitive of a live picture the host paints above the view, in the
 * window's logical pixels: a polyline or polygon through `points` (x0, y0,
 * x1, y1, ...) or an ellipse. Colours are "#RRGGBB" or "#RRGGBBAA"; the
 * stroke has round caps and joins; `alpha` applies once to the whole shape.
 */
export type LiveShape = LiveShapePaint & ({ points: number[]; closed?: boolean } | { ellipse: [number, number, number, number] });

export interface LiveShapePaint {
  fill?: string;
  stroke?: string;
  width?: number;
  alpha?: number;
}

/** What the host shows now, what it shows after each `frame_ms` (the last frame stays), and the laser's head it joins to its pointer. */
export interface LiveShapesPicture {
  shapes: LiveShape[];
  frames?: LiveShape[][];
  frame_ms?: number;
  head?: { x: number; y: number; radius: number; color: string };
}

/** The drawn cursor as a PNG at the device pixel ratio, with its hotspot in logical pixels. */
export interface CursorPicture {
  dataUrl: string;
  hotX: number;
  hotY: number;
  scale: number;
}

/** A user command from the toolbar. */
export type ToolbarAction =
  | { type: 'selectTool'; tool: ToolId }
  | { type: 'selectColor'; color: string }
  | { type: 'updateLineWidth'; width: number }
  | { type: 'updateTextOutline'; textOutline: TextOutline }
  | { type: 'undo' | 'redo' | 'clearAll' | 'toggleWhiteboard' | 'copy' | 'togglePin' | 'exitDrawing' | 'togglePenetration' };

/** The complete state the toolbar shows, always sent whole. */
export interface OverlayToolbarState {
  currentTool: ToolId;
  currentColor: string;
  lineWidth: number;
  textOutline: TextOutline;
  whiteboardMode: boolean;
  penetrationMode: boolean;
  canUndo: boolean;
  canRedo: boolean;
  canClear: boolean;
}

/** A colour as the views exchange it: "#" and six hexadecimal digits, in either case. */
export function isHexColor(value: unknown): value is string {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value);
}

/** Two snapshots show the same: every field equal, the outline field by field. */
export function sameSnapshot(a: OverlayToolbarState, b: OverlayToolbarState): boolean {
  return (Object.keys(a) as (keyof OverlayToolbarState)[]).every((k) =>
    k === 'textOutline'
      ? (Object.keys(a.textOutline) as (keyof TextOutline)[]).every((f) => a.textOutline[f] === b.textOutline[f])
      : a[k] === b[k],
  );
}

/** Why the host refused to save one general field; the settings view words it from the catalogue. */
export type FieldRefusalCode = 'unknown-key' | 'not-writable' | 'invalid-value';

/** The answer to `save_general_field`: saved, or refused with the reason and the key. */
export type FieldSaveAnswer = { ok: true } | { ok: false; code: FieldRefusalCode; key: string };

/** The global shortcuts' keys in the configuration. */
export type ShortcutKey = 'toggleDrawing' | 'clearDrawing' | 'togglePenetration';

/**
 * One binding the host would not take: invalid syntax, a repeat of an earlier
 * binding (`duplicateOf`), or refused by the system when registered (the save still happened).
 */
export interface ShortcutProblem {
  kind: 'invalid' | 'duplicate' | 'unregistered';
  shortcut: ShortcutKey;
  binding: string;
  duplicateOf?: ShortcutKey;
}

/**
 * How the global shortcuts reach Quillet: the system's own key grabs, the
 * desktop portal (the desktop may bind other keys than asked: `triggers` says
 * which, as the desktop words them, for each shortcut it bound), or no route
 * that sees the keys typed into every window (a Wayland session without the portal).
 */
export interface ShortcutRoute {
  route: 'grab' | 'portal' | 'none';
  triggers: Partial<Record<ShortcutKey, string>>;
  /** The desktop is GNOME, whose own custom shortcuts can carry Quillet's verbs (`gnomeShortcuts`). */
  gnome: boolean;
}

/** A newer release, as the host's update check found it. */
export interface UpdateInfo {
  version: string;
  notes: string;
  pubDate: string;
}

/** Progress of an update download: the length when it starts, each chunk as it arrives, then the end. */
export type UpdateDownloadEvent =
  { event: 'Started'; contentLength: number | null } | { event: 'Progress'; chunkLength: number } | { event: 'Finished' };

interface CommandEntry<A, R> {
  /** Types only; never set. */
  readonly shape?: { args: A; result: R };
}

function command<A extends object = NoArgs, R = null>(): CommandEntry<A, R> {
  return {};
}

export const COMMANDS = {
  get_config: command<NoArgs, AppConfig>(),
  /**
   * Sets one field of `general` on the host's live record, so that views saving
   * different fields at once never undo each other. Keys only the file sets,
   * legacy inputs and `locale` (see `save_locale`) are refused.
   */
  save_general_field: command<{ key: string; value: unknown }, FieldSaveAnswer>(),
  save_line_widths: command<{ lineWidths: LineWidthsConfig }>(),
  save_locale: command<{ locale: string }>(),
  save_shortcuts: command<{ shortcuts: Shortcuts }, { ok: boolean; failed: ShortcutProblem[] }>(),
  /** Releases every global hotkey while the calling view records a binding, until it resumes them, closes or restarts. */
  suspend_global_shortcuts: command(),
  resume_global_shortcuts: command(),
  get_shortcut_route: command<NoArgs, ShortcutRoute>(),
  apply_app_theme: command<{ preference: ThemePreference }>(),
  /** The desktop's dark/light setting as the host reads it, or null when it cannot tell. */
  get_system_theme: command<NoArgs, 'dark' | 'light' | null>(),
  is_portable: command<NoArgs, boolean>(),
  /** True when the system's package manager owns this copy: it brings the updates, Quillet never downloads one. */
  is_package_managed: command<NoArgs, boolean>(),
  open_url: command<{ url: string }>(),
  exit_drawing: command(),
  enter_penetration_mode: command(),
  exit_penetration_mode: command(),
  toggle_penetration_mode: command(),
  suppress_penetration: command<{ durationMs?: number | null }>(),
  set_whiteboard_mode: command<{ active: boolean }>(),
  set_overlay_ignore_cursor_events: command<{ ignore: boolean }>(),
  get_overlay_monitor_logical_bounds: command<NoArgs, MonitorBounds | null>(),
  get_overlay_pointer_position: command<NoArgs, PointerPosition | null>(),
  set_toolbar_visible: command<{ visible: boolean }>(),
  set_toolbar_popup: command<{ visible: boolean; x?: number | null; y?: number | null; height?: number | null }>(),
  raise_toolbar: command(),
  /** The toolbar window's outer position and size in physical pixels, with its scale factor. */
  get_toolbar_window_geometry: command<NoArgs, { x: number; y: number; width: number; height: number; scale: number } | null>(),
  /** Moves (x with y) or sizes (width with height) the toolbar window, in logical pixels. */
  set_toolbar_window_geometry: command<{ x?: number; y?: number; width?: number; height?: number }>(),
  copy_screen: command(),
  copy_whiteboard: command<{ dataUrl: string }>(),
  /** No style: the host stops tracing. */
  set_live_ink: command<LiveInkStyle | NoArgs>(),
  /** No picture: the host hands the cursor back to the view. */
  set_live_cursor: command<CursorPicture | NoArgs>(),
  clear_live_ink: command(),
  /** The picture replaces what the host showed, and its schedule. */
  set_live_shapes: command<LiveShapesPicture>(),
  /** The picture goes with the view's next rendered frame. */
  clear_live_shapes: command(),

  append_diagnostic_event: command<{ event: DiagnosticEvent }>(),
  export_diagnostics: command<{ description?: string | null }, string | null>(),
  /** `exportPath`: the settings labels on the way to the export, per language of the issue body; the host puts its tray's "Settings" first. */
  open_github_issue_report: command<{
    title: string;
    description?: string | null;
    exportPath?: Partial<Record<'zh-CN' | 'en', string[]>>;
  }>(),
  reveal_settings_window: command(),
  supports_autostart: command<NoArgs, boolean>(),
  /** Whether the system starts Quillet at login; null when it cannot tell. */
  is_autostart_enabled: command<NoArgs, boolean | null>(),
  set_autostart_enabled: command<{ enabled: boolean }>(),
  /**
   * The newer release the host's own manifest names, or null when this build is the newest. A quiet
   * check (the one made when the settings window is shown) logs an unreachable release host at debug level.
   */
  check_update: command<{ quiet?: boolean }, UpdateInfo | null>(),
  /** Downloads, verifies and installs the release the last check found ("update-download" reports progress). */
  download_and_install_update: command(),
  /** Ends Quillet and starts the executable again (the installed build after an update). */
  restart_app: command(),
};

export type CommandName = keyof typeof COMMANDS;
type ShapeOf<C extends CommandName> = NonNullable<(typeof COMMANDS)[C]['shape']>;
export type CommandArgs<C extends CommandName> = ShapeOf<C>['args'];
export type CommandResult<C extends CommandName> = ShapeOf<C>['result'];

interface EventEntry<P> {
  /** Types only; never set. */
  readonly payload?: P;
}

function event<P = null>(): EventEntry<P> {
  return {};
}

/** Events the host sends. */
export const HOST_EVENTS = {
  'overlay-mode-changed': event<OverlayMode>(),
  /** True unless the new mode is "hidden"; sent right after every mode change. */
  'overlay-geometry-changed': event(),
  /** True: clear with undo (the clear hotkey); null: reset (drawing starts without preserved drawings). */
  'clear-drawing': event<true | null>(),
  /** A launch asked for the whiteboard: "toggle" it as the toolbar does, or "enter" it once drawing has started for it. */
  'whiteboard-requested': event<'toggle' | 'enter'>(),
  /** A launch asked to undo the last change. */
  'undo-requested': event(),
  'toolbar-window-positioned': event(),
  'config-changed': event<AppConfig>(),
  /** No compositing manager: the overlay shows a still picture of the screen. */
  'compositor-missing': event(),
  /** The desktop's dark/light setting changed. */
  'system-theme-changed': event<'dark' | 'light'>(),
  /** The settings page to show; sent to the settings window only. */
  'switch-tab': event<string>(),
  'update-download': event<UpdateDownloadEvent>(),
  /** The global shortcuts' route or the triggers the desktop bound changed. */
  'shortcut-route-changed': event<ShortcutRoute>(),
};

/** Events the overlay and toolbar views send each other; the host relays these and no others. */
export const VIEW_EVENTS = {
  'toolbar-action': event<ToolbarAction>(),
  'overlay-state-sync': event<OverlayToolbarState>(),
  'overlay-state-request': event(),
  'toolbar-panel-hover': event<boolean>(),
  'toolbar-dragging': event<boolean>(),
  'toolbar-pointer-up': event(),
  'toolbar-window-closed': event(),
  /** The panel's height in logical pixels, rounded up. */
  'toolbar-panel-height': event<number>(),
  /** The pointer's screen position in logical pixels, from the overlay in drawing mode. */
  'overlay-pointer-screen': event<{ x: number; y: number }>(),
};

export type HostEventName = keyof typeof HOST_EVENTS;
export type ViewEventName = keyof typeof VIEW_EVENTS;
export type EventName = HostEventName | ViewEventName;
type EventEntries = typeof HOST_EVENTS & typeof VIEW_EVENTS;
export type EventPayload<E extends EventName> = Exclude<EventEntries[E]['payload'], undefined>;
