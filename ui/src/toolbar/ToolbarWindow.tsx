// The floating toolbar window's view: mirrors the overlay's state in the
// panel, turns clicks into toolbar actions, and keeps its window placed.
import { useEffect, useRef, useState } from 'preact/hooks';
import { readConfig, type ToolbarVisibility } from '../shared/config';
import { emit, invoke, listen, type Unlisten } from '../shared/host';
import { sameSnapshot, type OverlayMode, type ToolbarAction } from '../shared/protocol';
import { ViewTheme } from '../shared/theme';
import { clampInto, DEFAULT_PANEL_HEIGHT } from '../shared/toolbarGeometry';
import { nextRender, storage } from './frames';
import { DEFAULT_STATE, readSnapshot } from './model';
import { readStoredPosition, storePosition } from './placement';
import { ToolToolbar } from './ToolToolbar';
import { logFailure, monitorBounds, moveWindow, readWindowGeometry } from './windowHost';
import './toolbar.css';

/** Penetration suppression for any press in the window, and for a drag start. */
const PRESS_SUPPRESSION_MS = 1200;
const DRAG_SUPPRESSION_MS = 1600;

const suppress = (durationMs: number) => void invoke('suppress_penetration', { durationMs }).catch(() => {});

/** Input types that take typed text; a colour input, a checkbox or a slider does not. */
const TEXT_INPUT_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number']);

/** Focus in a control that takes typing: the toolbar's keys stay out of its way. */
function typingTarget(target: EventTarget | null): boolean {
  if (target instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(target.type);
  return target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement;
}

/** Moves the window to the remembered position of a pinned toolbar, kept on the monitor. */
async function restorePosition(panelHeight: number): Promise<void> {
  const geometry = await readWindowGeometry().catch(() => null);
  const stored = readStoredPosition(storage(), geometry?.scale ?? 1);
  if (!stored) return;
  const bounds = await monitorBounds();
  const to = bounds ? clampInto(stored.point, panelHeight, bounds) : stored.point;
  await moveWindow(to);
  if (stored.converted || to.x !== stored.point.x || to.y !== stored.point.y) storePosition(storage(), to);
}

/** Pulls a pinned toolbar back onto the monitor when drawing starts. */
async function clampOntoMonitor(panelHeight: number): Promise<void> {
  const geometry = await readWindowGeometry().catch(() => null);
  const bounds = geometry && (await monitorBounds());
  if (!geometry || !bounds) return;
  const to = clampInto({ x: geometry.x, y: geometry.y }, panelHeight, bounds);
  if (to.x === geometry.x && to.y === geometry.y) return;
  await moveWindow(to);
  storePosition(storage(), to);
}

export function ToolbarWindow() {
  const [state, setState] = useState(DEFAULT_STATE);
  const [visibility, setVisibility] = useState<ToolbarVisibility>('space');
  // Unknown until the host says: the window may be created after drawing started.
  const [mode, setMode] = useState<OverlayMode | null>(null);
  // The last known panel height: the panel's fitting updates it.
  const [panelHeight, setPanelHeight] = useState(DEFAULT_PANEL_HEIGHT);
  const pinned = visibility === 'always';
  const live = useRef({ pinned, mode, panelHeight });
  live.current = { pinned, mode, panelHeight };

  const close = async () => {
    emit('toolbar-dragging', false);
    try {
      await invoke('set_toolbar_popup', { visible: false, x: null, y: null });
    } catch (err) {
      console.error('Failed to close toolbar popup:', err);
    }
    emit('toolbar-window-closed');
  };

  useEffect(() => {
    const theme = new ViewTheme();
    let stopped = false;

    const onPointerDown = () => suppress(PRESS_SUPPRESSION_MS);
    const onPointerUp = () => {
      emit('toolbar-dragging', false);
      emit('toolbar-pointer-up');
    };
    const onKeyDown = (e: KeyboardEvent) => {
      if (typingTarget(e.target)) return;
      if (e.ctrlKey && !e.shiftKey && (e.key === 'c' || e.key === 'C')) {
        e.preventDefault();
        emit('toolbar-action', { type: 'copy' });
      } else if (e.key === ' ' && !live.current.pinned) {
        e.preventDefault();
        void close();
      }
    };
    window.addEventListener('pointerdown', onPointerDown, true);
    window.addEventListener('pointerup', onPointerUp, true);
    window.addEventListener('pointercancel', onPointerUp, true);
    window.addEventListener('keydown', onKeyDown);

    const applyConfig = (config: unknown) => {
      theme.applyConfig(config);
      const next = readConfig(config).general.toolbarVisibility;
      setVisibility(next);
      return next;
    };
    invoke('get_config')
      .then(async (config) => {
        if (stopped) return;
        if (applyConfig(config) === 'always') await restorePosition(live.current.panelHeight);
      })
      .catch((err) => console.error('Failed to load toolbar config:', err));

    const stops: Unlisten[] = [
      listen('overlay-state-sync', (payload) => {
        const snapshot = readSnapshot(payload);
        if (typeof snapshot === 'string') console.warn(`Ignored overlay state: ${snapshot}`);
        // The overlay repeats its state after each action: an unchanged one is not drawn again.
        else setState((shown) => (sameSnapshot(shown, snapshot) ? shown : snapshot));
      }),
      listen('config-changed', applyConfig),
      listen('overlay-mode-changed', (m) => {
        const previous = live.current.mode;
        setMode(m);
        setState((s) => ({ ...s, penetrationMode: m === 'penetration' }));
        if (m === 'drawing' && previous === 'hidden' && live.current.pinned) {
          void nextRender()
            .then(() => clampOntoMonitor(live.current.panelHeight))
            .catch(logFailure('Failed to keep toolbar on the monitor'));
        }
      }),
    ];
    emit('overlay-state-request');

    return () => {
      stopped = true;
      window.removeEventListener('pointerdown', onPointerDown, true);
      window.removeEventListener('pointerup', onPointerUp, true);
      window.removeEventListener('pointercancel', onPointerUp, true);
      window.removeEventListener('keydown', onKeyDown);
      for (const stop of stops) stop();
      theme.dispose();
    };
  }, []);

  const send = (action: ToolbarAction) => emit('toolbar-action', action);

  return (
    <div class="toolbar-window" style={{ visibility: mode === 'hidden' ? 'hidden' : 'visible' }}>
      <ToolToolbar
        // A change of pinned starts the panel afresh: collapsed, laid out again.
        key={pinned ? 'pinned' : 'popup'}
        state={state}
        pinned={pinned}
        panelHeight={panelHeight}
        onAction={send}
        onTogglePenetration={() => {
          if (!state.whiteboardMode) invoke('toggle_penetration_mode').catch(logFailure('Failed to toggle click-through mode'));
        }}
        onPanelHover={(over) => emit('toolbar-panel-hover', over)}
        onPanelDrag={(dragging) => {
          if (dragging) suppress(DRAG_SUPPRESSION_MS);
          emit('toolbar-dragging', dragging);
        }}
        onPanelHeight={(height) => {
          setPanelHeight(height);
          emit('toolbar-panel-height', height);
        }}
      />
    </div>
  );
}
