// The toolbar as the overlay drives it: pinned (always shown) or a popup
// that Space opens at the pointer; where the popup goes, the pin toggle,
// and applying the configured visibility.
import type { ToolbarVisibility } from '../shared/config';
import { saveGeneralField } from '../shared/generalField';
import { invoke } from '../shared/host';
import { journal } from '../shared/journal';
import type { MonitorBounds, PointerPosition } from '../shared/protocol';
import { DEFAULT_PANEL_HEIGHT, PANEL_WIDTH } from '../shared/toolbarGeometry';

export interface PanelPlace {
  left: number;
  top: number;
}

/**
 * Where the panel of height `h` is asked to go for the pointer at (x, y) in
 * the overlay: centred on it, in screen coordinates when the monitor's
 * bounds are known, else in the overlay's own. The host keeps it on the
 * monitor.
 */
export function placePanel(x: number, y: number, h: number, bounds: MonitorBounds | null): PanelPlace {
  const left = x - PANEL_WIDTH / 2;
  const top = y - h / 2;
  return bounds ? { left: bounds.left + left, top: bounds.top + top } : { left, top };
}

function isBounds(v: unknown): v is MonitorBounds {
  const b = v as MonitorBounds | null;
  return !!b && [b.left, b.top, b.width, b.height].every((n) => typeof n === 'number' && Number.isFinite(n));
}

function isPointerPosition(v: unknown): v is PointerPosition {
  const p = v as PointerPosition | null;
  return !!p && [p.x, p.y, p.screenX, p.screenY].every((n) => typeof n === 'number' && Number.isFinite(n));
}

/** What the popup needs of the view. */
export interface PopupHost {
  /** Drawing or click-through mode. */
  overlayVisible(): boolean;
  /** The layers fit the window as it stands (nothing asked to settle since). */
  layoutReady(): boolean;
  /** Settles the layout to the window's size; resolves once it is ready. */
  settleLayout(): Promise<void>;
  /** The last pointer position the view knows, in overlay and screen coordinates. */
  lastPointer(): { client: { x: number; y: number }; screen: { x: number; y: number } };
  viewport(): { width: number; height: number };
  /** Clears the toolbar-dragging flag of the pointer. */
  clearDragging(): void;
}

export class ToolbarPopup {
  visibility: ToolbarVisibility = 'space';
  shown = false;
  panelHeight = DEFAULT_PANEL_HEIGHT;
  /** Whether a configured visibility has been applied (the first one always is). */
  private applied = false;

  constructor(private readonly host: PopupHost) {}

  get pinned(): boolean {
    return this.visibility === 'always';
  }

  /** "toolbar-panel-height": a positive height, rounded up, replaces the last one. */
  onPanelHeight(h: unknown): void {
    if (typeof h === 'number' && Number.isFinite(h) && h > 0) this.panelHeight = Math.ceil(h);
  }

  toggle(): void {
    if (this.pinned) return;
    if (this.shown) this.close();
    else void this.open();
  }

  close(): void {
    this.shown = false;
    invoke('set_toolbar_popup', { visible: false, x: null, y: null }).catch((err) => console.error('Failed to hide toolbar popup:', err));
  }

  /** Opens (or places again) the popup centred on the pointer. */
  async open(): Promise<void> {
    this.shown = true;
    // A ready layout is used as it is: settling afresh waits several frames.
    if (!this.host.layoutReady()) await this.host.settleLayout();
    let { client, screen } = this.host.lastPointer();
    // Both questions go out at once: each answer is a round trip to the host.
    const [pos, b] = await Promise.allSettled([invoke('get_overlay_pointer_position'), invoke('get_overlay_monitor_logical_bounds')]);
    if (pos.status === 'rejected') console.error('Failed to seed pointer position:', pos.reason);
    else if (isPointerPosition(pos.value)) {
      client = { x: pos.value.x, y: pos.value.y };
      screen = { x: pos.value.screenX, y: pos.value.screenY };
    }
    const bounds: MonitorBounds | null = b.status === 'fulfilled' && isBounds(b.value) ? b.value : null;
    if (!this.shown || this.pinned) return;
    const h = this.panelHeight;
    const viewport = this.host.viewport();
    const panel = placePanel(client.x, client.y, h, bounds);
    journal.action('toolbar popup opened', {
      pointerClient: client,
      pointerScreen: screen,
      anchorScreen: bounds ? { x: bounds.left + client.x, y: bounds.top + client.y } : null,
      panel: { ...panel, width: PANEL_WIDTH, height: h },
      overlayViewport: viewport,
      monitorBounds: bounds,
      devicePixelRatio: window.devicePixelRatio,
    });
    await invoke('set_toolbar_popup', { visible: true, x: panel.left, y: panel.top, height: h }).catch((err) =>
      console.error('Failed to show toolbar popup:', err),
    );
  }

  /** Places an open unpinned popup again (after drawing mode is entered). */
  placeAgain(): void {
    if (this.shown && !this.pinned) void this.open();
  }

  /**
   * The configured visibility, at start and on every configuration change
   * that changes it. Other saves (a width, a cursor style) leave an open
   * popup where it is.
   */
  apply(visibility: ToolbarVisibility): void {
    if (this.applied && visibility === this.visibility) return;
    this.applied = true;
    this.visibility = visibility;
    const visible = this.host.overlayVisible();
    if (!this.pinned && !visible) return;
    this.shown = false;
    this.host.clearDragging();
    if (!visible) return;
    invoke('set_toolbar_visible', { visible: this.pinned }).catch((err) => console.error('Failed to set toolbar visibility:', err));
  }

  /** The pin button: saves the other visibility; the host's configuration change applies it. */
  async togglePin(): Promise<void> {
    const visibility: ToolbarVisibility = this.pinned ? 'space' : 'always';
    try {
      await saveGeneralField('toolbarVisibility', visibility);
      journal.action('toolbar pin toggled', { reason: 'toolbar', visibility });
    } catch (err) {
      console.error('Failed to toggle toolbar pin:', err);
      journal.action('toolbar pin toggle failed', { reason: 'toolbar', error: err instanceof Error ? err.message : String(err) }, 'error');
    }
  }
}
