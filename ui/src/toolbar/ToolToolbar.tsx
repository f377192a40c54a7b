// The toolbar panel: action row, tools, palette, widths and, for text, the
// outline controls. It shows what the root hands it and reports every click;
// it also fits its window to itself, drags the window and reports hover.
import { useEffect, useRef, useState } from 'preact/hooks';
import { invoke } from '../shared/host';
import { t } from '../shared/i18n';
import type { MonitorBounds, OverlayToolbarState, ToolbarAction } from '../shared/protocol';
import { contrastColor, resolveOutline, translucentColor, type TextOutline } from '../shared/textOutline';
import type { ToolId } from '../shared/tools';
import { ToolIcon } from '../shared/toolIcons';
import { Icon } from './icons';
import { ACTION_BUTTONS, changeOutline, PALETTES, TOOLS, WIDTHS, type ControlEffect } from './model';
import { adjustForHeight, clampInto, EDGE_MARGIN, MIN_WINDOW_HEIGHT, PANEL_WIDTH, storePosition, type Point } from './placement';
import { monitorBounds, moveWindow, readWindowGeometry, resizeWindow } from './windowHost';
import { nextRender, storage } from './frames';

/** What the root exposes to the panel and the panel to the root. */
export interface PanelLink {
  /** The last pointer position in the window (client pixels). */
  pointer: Point;
  /** The last known panel height, shared with the root's restore and clamp. */
  panelHeight: { current: number };
  /** Set by the panel: recomputes the hover state from the last pointer position. */
  syncPanelHover?: () => void;
  /** Set by the panel: fits the window to the panel. */
  syncStandaloneWindowSize?: () => void;
}

export interface ToolToolbarProps {
  state: OverlayToolbarState;
  pinned: boolean;
  link: PanelLink;
  onAction(action: ToolbarAction): void;
  onTogglePenetration(): void;
  onPanelHover(over: boolean): void;
  onPanelDrag(dragging: boolean): void;
  /** The window was fitted to this panel height. */
  onPanelHeight(height: number): void;
}

interface Drag {
  pointerId: number;
  grab: Point;
  screen: Point;
  bounds: MonitorBounds | null;
  target: Element;
  frame: number | null;
  moved: Promise<unknown>;
}

/** The current swatch's check mark: the swatch's contrast colour, with a halo of the other one. */
function checkStyle(color: string) {
  const mark = contrastColor(color);
  const halo = mark === '#FFFFFF' ? '#000000' : '#FFFFFF';
  return { color: mark, textShadow: `0 0 2px ${translucentColor(halo, 0.75)}` };
}

/** One tool: a cell with its name and key in the expanded grid, an icon button in the row. */
function ToolButton(props: { tool: (typeof TOOLS)[number]; current: ToolId; expanded: boolean; onSelect: (tool: ToolId) => void }) {
  const { tool, current, expanded } = props;
  const name = t(`tools.${tool.id}`);
  return (
    <button
      type="button"
      class={`${expanded ? 'tb-cell' : 'tb-button'}${current === tool.id ? ' active' : ''}`}
      data-tool={tool.id}
      title={`${name} (${tool.key})`}
      aria-label={`${name} (${tool.key})`}
      aria-pressed={current === tool.id}
      onClick={() => props.onSelect(tool.id)}
    >
      <ToolIcon tool={tool.id} size={expanded ? 18 : 15} />
      {expanded && <span class="tb-cell-label">{name}</span>}
      {expanded && <span class="tb-cell-key">{tool.key}</span>}
    </button>
  );
}

const logFailure = (what: string) => (err: unknown) => console.error(`${what}:`, err);

export function ToolToolbar(props: ToolToolbarProps) {
  const { state, pinned, link, onAction, onTogglePenetration } = props;
  const [expanded, setExpanded] = useState(false);
  const panelRef = useRef<HTMLDivElement>(null);
  const laidOut = useRef(false);
  const lastHover = useRef<boolean | null>(null);
  const layoutGen = useRef(0);
  const drag = useRef<Drag | null>(null);
  const fitFrame = useRef<number | null>(null);
  // Handlers read the newest props through this.
  const live = useRef(props);
  live.current = props;

  const reportHover = (over: boolean) => {
    if (lastHover.current === over) return;
    lastHover.current = over;
    live.current.onPanelHover(over);
  };

  const syncPanelHover = () => {
    const panel = panelRef.current;
    if (!laidOut.current || !panel) {
      reportHover(false);
      return;
    }
    const r = panel.getBoundingClientRect();
    const { x, y } = link.pointer;
    reportHover(x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
  };

  const syncStandaloneWindowSize = async () => {
    const gen = ++layoutGen.current;
    await nextRender();
    const panel = panelRef.current;
    if (gen !== layoutGen.current || !panel) return;
    const geometry = await readWindowGeometry().catch(() => null);
    const oldHeight = geometry && geometry.height >= MIN_WINDOW_HEIGHT ? geometry.height : link.panelHeight.current;
    const newHeight = Math.ceil(panel.getBoundingClientRect().height);
    if (newHeight > 0) {
      link.panelHeight.current = newHeight;
      live.current.onPanelHeight(newHeight);
      await resizeWindow(PANEL_WIDTH, newHeight).catch(logFailure('Failed to size toolbar window'));
    }
    if (geometry) {
      const bounds = await monitorBounds();
      const to = bounds && adjustForHeight({ x: geometry.x, y: geometry.y }, oldHeight, newHeight, bounds);
      if (to) {
        await moveWindow(to).catch(logFailure('Failed to move toolbar window'));
        if (live.current.pinned) storePosition(storage(), to);
      }
    }
    syncPanelHover();
  };

  link.syncPanelHover = syncPanelHover;
  link.syncStandaloneWindowSize = () => void syncStandaloneWindowSize();

  // Laid out after the first render, and again after every change of pinned
  // (the root remounts the panel then).
  useEffect(() => {
    let stopped = false;
    void nextRender().then(() => {
      if (stopped) return;
      laidOut.current = true;
      syncPanelHover();
      void syncStandaloneWindowSize();
    });
    // Refit one frame after the panel's size changes; changes within a frame count once.
    let observedHeight: number | null = null;
    const observer = new ResizeObserver(([entry]) => {
      // The first report is the mounted size, which the layout above fits already.
      const height = entry.contentRect.height;
      const first = observedHeight === null;
      observedHeight = height;
      if (first || fitFrame.current !== null) return;
      fitFrame.current = requestAnimationFrame(() => {
        fitFrame.current = null;
        void syncStandaloneWindowSize();
      });
    });
    if (panelRef.current) observer.observe(panelRef.current);
    return () => {
      stopped = true;
      layoutGen.current++;
      if (fitFrame.current !== null) cancelAnimationFrame(fitFrame.current);
      observer.disconnect();
      endDrag();
      reportHover(false);
    };
  }, []);

  const endDrag = () => {
    const d = drag.current;
    if (!d) return;
    drag.current = null;
    if (d.frame !== null) cancelAnimationFrame(d.frame);
    try {
      if (d.target.hasPointerCapture(d.pointerId)) d.target.releasePointerCapture(d.pointerId);
    } catch {
      // The pointer is gone already.
    }
    live.current.onPanelDrag(false);
    void (async () => {
      await d.moved;
      const geometry = await readWindowGeometry().catch(() => null);
      if (geometry) storePosition(storage(), { x: geometry.x, y: geometry.y });
      await invoke('raise_toolbar').catch(logFailure('Failed to raise toolbar'));
      syncPanelHover();
    })();
  };

  const startDrag = (e: PointerEvent) => {
    if (e.button !== 0 || drag.current) return;
    const target = e.currentTarget as Element;
    const d: Drag = {
      pointerId: e.pointerId,
      grab: { x: e.clientX, y: e.clientY },
      screen: { x: e.screenX, y: e.screenY },
      bounds: null,
      target,
      frame: null,
      moved: Promise.resolve(),
    };
    drag.current = d;
    reportHover(true);
    live.current.onPanelDrag(true);
    try {
      target.setPointerCapture(e.pointerId);
    } catch {
      // Capture is a convenience: moves still reach the window's listener.
    }
    e.preventDefault();
    void monitorBounds().then((b) => {
      if (drag.current === d) d.bounds = b;
    });
  };

  // Window-wide drag moves and ends, and losing the focus ends a drag.
  useEffect(() => {
    const onMove = (e: PointerEvent) => {
      const d = drag.current;
      if (!d || e.pointerId !== d.pointerId) return;
      d.screen = { x: e.screenX, y: e.screenY };
      if (d.frame !== null) return;
      d.frame = requestAnimationFrame(() => {
        d.frame = null;
        if (drag.current !== d) return;
        const height = panelRef.current?.getBoundingClientRect().height ?? link.panelHeight.current;
        let to = { x: d.screen.x - d.grab.x, y: d.screen.y - d.grab.y };
        if (d.bounds) to = clampInto(to, PANEL_WIDTH, height, d.bounds, EDGE_MARGIN);
        d.moved = moveWindow(to).catch(logFailure('Failed to move toolbar window'));
      });
    };
    const onEnd = (e: PointerEvent) => {
      if (drag.current && e.pointerId === drag.current.pointerId) endDrag();
    };
    window.addEventListener('pointermove', onMove, { passive: true });
    window.addEventListener('pointerup', onEnd);
    window.addEventListener('pointercancel', onEnd);
    window.addEventListener('blur', endDrag);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onEnd);
      window.removeEventListener('pointercancel', onEnd);
      window.removeEventListener('blur', endDrag);
    };
  }, []);

  const apply = (effect: ControlEffect) => {
    if (!effect) return;
    if ('action' in effect) onAction(effect.action);
    else onTogglePenetration();
  };
  const selectTool = (tool: ToolId) => onAction({ type: 'selectTool', tool });
  const setOutline = (change: Partial<TextOutline>) =>
    onAction({ type: 'updateTextOutline', textOutline: changeOutline(state.textOutline, change) });
  const toggleExpanded = () => {
    setExpanded((v) => !v);
    reportHover(true);
    link.syncStandaloneWindowSize?.();
  };

  const outline = state.textOutline;
  const outlineColor = resolveOutline({ ...outline, enabled: true }, state.currentColor)!.color;
  const titled = (key: string) => ({ title: t(key), 'aria-label': t(key) });

  return (
    <div
      ref={panelRef}
      class={`toolbar-panel overlay-panel${expanded ? ' expanded' : ''}`}
      onPointerEnter={() => reportHover(true)}
      onPointerLeave={() => {
        if (!drag.current) reportHover(false);
      }}
    >
      <div class="tb-drag-strip" onPointerDown={startDrag} />
      <div class="tb-actions">
        {ACTION_BUTTONS.map((b) => {
          const title = b.title(state, pinned);
          const text = t(title.key) + (title.suffix ?? '');
          const active = b.active(state, pinned);
          return (
            <button
              key={b.id}
              type="button"
              class={`tb-button${active ? ' active' : ''}`}
              data-control={b.id}
              title={text}
              aria-label={text}
              aria-pressed={b.pressable ? active : undefined}
              disabled={b.disabled(state)}
              onClick={() => apply(b.click(state))}
            >
              <Icon name={b.icon} size={15} />
            </button>
          );
        })}
      </div>

      {expanded ? (
        <section class="tb-section tb-tools-grid">
          <div class="tb-header tb-drag-header" onPointerDown={startDrag}>
            <span class="tb-header-label">{t('panel.tools')}</span>
            <span class="tb-header-hint">{t('panel.toolsHint')}</span>
          </div>
          <div class="tb-grid">
            {TOOLS.map((tool) => (
              <ToolButton key={tool.id} tool={tool} current={state.currentTool} expanded onSelect={selectTool} />
            ))}
          </div>
        </section>
      ) : (
        <div class="tb-tools">
          {TOOLS.map((tool) => (
            <ToolButton key={tool.id} tool={tool} current={state.currentTool} expanded={false} onSelect={selectTool} />
          ))}
        </div>
      )}

      <section class="tb-section tb-colors">
        {expanded && <div class="tb-header">{t('panel.colors')}</div>}
        <div class="tb-swatches">
          {PALETTES[0].map((color) => {
            const current = state.currentColor === color;
            return (
              <button
                key={color}
                type="button"
                class={`tb-swatch${current ? ' active' : ''}`}
                data-color={color}
                {...titled(`colors.${color}`)}
                onClick={() => onAction({ type: 'selectColor', color })}
              >
                <span class="tb-dot" style={{ background: color }}>
                  {expanded && current && (
                    <span class="tb-check" style={checkStyle(color)}>
                      ✓
                    </span>
                  )}
                </span>
              </button>
            );
          })}
          <label class="tb-custom-color" {...titled('panel.customColor')}>
            <input
              type="color"
              value={state.currentColor.toLowerCase()}
              onInput={(e) => onAction({ type: 'selectColor', color: (e.currentTarget as HTMLInputElement).value })}
            />
            <span class="tb-plus">+</span>
          </label>
        </div>
      </section>

      <section class="tb-section tb-widths">
        {expanded && <div class="tb-header">{t('panel.strokeWidth')}</div>}
        <div class="tb-width-row">
          {WIDTHS.map((w) => (
            <button
              key={w}
              type="button"
              class={`tb-width${state.lineWidth === w ? ' active' : ''}`}
              data-width={w}
              {...titled(`widths.${w}`)}
              onClick={() => onAction({ type: 'updateLineWidth', width: w })}
            >
              <span class="tb-bar" style={{ height: `${Math.max(1.5, w * 1.2)}px` }} />
            </button>
          ))}
        </div>
      </section>

      {expanded && state.currentTool === 'text' && (
        <section class="tb-section tb-outline">
          <div class="tb-header">{t('panel.textOutline')}</div>
          <div class="tb-outline-row">
            <button
              type="button"
              class={`tb-toggle${outline.enabled ? ' on' : ''}`}
              data-outline="toggle"
              aria-pressed={outline.enabled}
              onClick={() => setOutline({ enabled: !outline.enabled })}
            >
              {t(outline.enabled ? 'panel.textOutlineOn' : 'panel.textOutlineOff')}
            </button>
            <button
              type="button"
              class={`tb-segment${outline.enabled && outline.colorMode === 'auto' ? ' active' : ''}`}
              data-outline="auto"
              onClick={() => setOutline({ enabled: true, colorMode: 'auto' })}
            >
              {t('panel.textOutlineAuto')}
            </button>
            <label class={`tb-segment${outline.enabled && outline.colorMode === 'fixed' ? ' active' : ''}`} data-outline="custom">
              <span class="tb-outline-swatch" style={{ background: outline.color }} />
              {t('panel.textOutlineCustom')}
              <input
                type="color"
                class="tb-hidden-input"
                value={/^#[0-9a-f]{6}$/i.test(outline.color) ? outline.color.toLowerCase() : '#ffffff'}
                onInput={(e) => setOutline({ enabled: true, colorMode: 'fixed', color: (e.currentTarget as HTMLInputElement).value })}
              />
            </label>
          </div>
          <div class="tb-width-row">
            {WIDTHS.map((w) => (
              <button
                key={w}
                type="button"
                class={`tb-width${outline.enabled && outline.width === w ? ' active' : ''}`}
                data-outline-width={w}
                {...titled(`widths.${w}`)}
                onClick={() => setOutline({ enabled: true, width: w })}
              >
                <span
                  class="tb-bar"
                  style={{ height: `${Math.max(1.5, w * 1.1)}px`, ...(outline.enabled ? { background: outlineColor } : {}) }}
                />
              </button>
            ))}
          </div>
        </section>
      )}

      <button type="button" class="tb-footer" data-control="more" onClick={toggleExpanded}>
        <Icon name={expanded ? 'chevron-up' : 'ellipsis'} size={14} />
        <span>{t(expanded ? 'toolbar.less' : 'toolbar.more')}</span>
      </button>
    </div>
  );
}
