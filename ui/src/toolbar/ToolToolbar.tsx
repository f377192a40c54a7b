// The toolbar panel: action row, tools, palette, widths and, for text, the
// outline controls. It shows what the root hands it and reports every click;
// its window's fitting, dragging and hover reporting are hooks of their own.
import { useEffect, useRef, useState } from 'preact/hooks';
import { t } from '../shared/i18n';
import type { OverlayToolbarState, ToolbarAction } from '../shared/protocol';
import { contrastColor, resolveOutline, translucentColor, type TextOutline } from '../shared/textOutline';
import type { ToolId } from '../shared/tools';
import { ToolIcon } from '../shared/toolIcons';
import { Icon } from './icons';
import { ACTION_BUTTONS, changeOutline, PALETTES, TOOLS, WIDTHS, type ControlEffect } from './model';
import { nextRender } from './frames';
import { usePanelHover } from './usePanelHover';
import { useWindowDrag } from './useWindowDrag';
import { useWindowFit } from './useWindowFit';

export interface ToolToolbarProps {
  state: OverlayToolbarState;
  pinned: boolean;
  /** The last known panel height (logical pixels). */
  panelHeight: number;
  onAction(action: ToolbarAction): void;
  onTogglePenetration(): void;
  onPanelHover(over: boolean): void;
  onPanelDrag(dragging: boolean): void;
  /** The window was fitted to this panel height. */
  onPanelHeight(height: number): void;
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

export function ToolToolbar(props: ToolToolbarProps) {
  const { state, pinned, onAction, onTogglePenetration } = props;
  const [expanded, setExpanded] = useState(false);
  const panelRef = useRef<HTMLDivElement>(null);
  const hover = usePanelHover(panelRef, props.onPanelHover);
  const fit = useWindowFit(panelRef, {
    pinned,
    panelHeight: props.panelHeight,
    onPanelHeight: props.onPanelHeight,
    onFitted: hover.sync,
  });
  const drag = useWindowDrag({
    panelHeight: () => panelRef.current?.getBoundingClientRect().height ?? props.panelHeight,
    onDrag: (dragging) => {
      if (dragging) hover.report(true);
      props.onPanelDrag(dragging);
    },
    onSettled: hover.sync,
  });

  // Laid out after the first render, and again after every change of pinned
  // (the root remounts the panel then).
  useEffect(() => {
    let stopped = false;
    void nextRender().then(() => {
      if (stopped) return;
      hover.laidOut();
      fit();
    });
    return () => {
      stopped = true;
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
    hover.report(true);
    fit();
  };

  const outline = state.textOutline;
  const outlineColor = resolveOutline({ ...outline, enabled: true }, state.currentColor)!.color;
  const titled = (key: string) => ({ title: t(key), 'aria-label': t(key) });

  return (
    <div
      ref={panelRef}
      class={`toolbar-panel overlay-panel${expanded ? ' expanded' : ''}`}
      onPointerEnter={() => hover.report(true)}
      onPointerLeave={() => {
        if (!drag.dragging()) hover.report(false);
      }}
    >
      <div class="tb-drag-strip" onPointerDown={drag.start} />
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
          <div class="tb-header tb-drag-header" onPointerDown={drag.start}>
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
