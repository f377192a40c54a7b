// The Help page: a static quick reference of the keys, with a link to the online help.
// The tool keys and the default global shortcuts come from the shared tool table.
import { ExternalLink } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { t } from '../shared/i18n';
import { DEFAULT_SHORTCUTS, toolEntry, TOOLS, type ToolId } from '../shared/tools';
import { Card } from './controls';
import { ONLINE_HELP_URL, openLink } from './links';

/** Catalogue texts that carry their own markup (key caps, emphasis). */
function Rich({ html }: { html: string }) {
  return <span class="st-rich" dangerouslySetInnerHTML={{ __html: html }} />;
}

/** Key caps for "Ctrl+Shift+D"; the "/" and "–" between keys stay plain. */
function Keys({ keys }: { keys: string }) {
  const parts = keys.split(/(\+| \/ |–|\/)/);
  return (
    <span class="st-keys">
      {parts.map((p) =>
        p === '+' || p === ' / ' || p === '–' || p === '/' ? <span class="st-keys-sep">{p}</span> : <kbd class="st-keycap">{p}</kbd>,
      )}
    </span>
  );
}

function KeyRow({ label, children }: { label: ComponentChildren; children: ComponentChildren }) {
  return (
    <div class="st-help-row">
      <span class="st-help-label">{label}</span>
      {children}
    </div>
  );
}

/** The key cap of a tool. */
const keyOf = (tool: ToolId) => toolEntry(tool).key;

export function HelpPage() {
  const drag = (keys: string) => (
    <span class="st-keys">
      <Keys keys={keys} /> <span class="st-keys-sep">+ {t('help.dragAction')}</span>
    </span>
  );
  return (
    <div class="st-page" data-page="help">
      <div class="st-title-row">
        <h2 class="st-title">{t('help.basicUsage')}</h2>
        <button type="button" class="st-button" onClick={() => void openLink(ONLINE_HELP_URL, 'Failed to open online help:')}>
          <ExternalLink size={13} /> {t('help.openOnline')}
        </button>
      </div>
      <Card>
        <p class="st-body">
          <Rich html={t('help.basicDesc')} />
        </p>
      </Card>
      <Card header={t('help.globalShortcuts')}>
        <KeyRow label={t('help.toggleAnnotation')}>
          <Keys keys={DEFAULT_SHORTCUTS.toggleDrawing} />
        </KeyRow>
        <KeyRow label={t('help.clearAll')}>
          <Keys keys={DEFAULT_SHORTCUTS.clearDrawing} />
        </KeyRow>
        <KeyRow label={t('help.togglePenetration')}>
          <Keys keys={DEFAULT_SHORTCUTS.togglePenetration} />
        </KeyRow>
      </Card>
      <Card header={t('help.inSessionShortcuts')}>
        <KeyRow label={t('help.togglePenetrationLocal')}>
          <Keys keys="X" />
        </KeyRow>
        <KeyRow label={t('help.settingsPanel')}>
          <Keys keys="Space" />
        </KeyRow>
        <KeyRow label={t('help.exitDrawing')}>
          <Keys keys="Esc" />
        </KeyRow>
        <KeyRow label={t('help.undo')}>
          <Keys keys="Ctrl+Z" />
        </KeyRow>
        <KeyRow label={t('help.redo')}>
          <Keys keys="Ctrl+Shift+Z" />
        </KeyRow>
        <KeyRow label={t('help.strokeWidth')}>
          <span class="st-keys">
            <kbd class="st-keycap">Ctrl</kbd>
            <span class="st-keys-sep"> + Scroll</span>
          </span>
        </KeyRow>
        <KeyRow label={t('help.copyScreen')}>
          <Keys keys="Ctrl+C" />
        </KeyRow>
        <KeyRow label={t('help.eraserModeHint')}>
          <Keys keys={keyOf('eraser')} />
        </KeyRow>
        <KeyRow label={t('help.penCursorHint')}>
          <Keys keys={keyOf('pen')} />
        </KeyRow>
        <KeyRow label={t('help.crosshairCursorHint')}>
          <Keys keys={`${keyOf('arrow')}–${keyOf('line')}/${keyOf('laser')}`} />
        </KeyRow>
      </Card>
      <Card header={t('help.toolSwitch')}>
        {TOOLS.map((tool) => (
          <div class="st-help-row st-help-tool">
            <Keys keys={tool.key} />
            <span class="st-help-tool-name">{t(tool.label)}</span>
            <span class="st-help-desc">{t(`toolDesc.${tool.id}`)}</span>
          </div>
        ))}
      </Card>
      <Card header={t('help.modifierDraw')}>
        <KeyRow label={t('help.straightLine')}>{drag('Alt')}</KeyRow>
        <KeyRow label={t('tools.rect')}>{drag('Ctrl')}</KeyRow>
        <KeyRow label={t('help.square')}>{drag('Ctrl+Alt')}</KeyRow>
        <KeyRow label={t('tools.ellipse')}>{drag('Shift')}</KeyRow>
        <KeyRow label={t('help.circle')}>{drag('Shift+Alt')}</KeyRow>
        <KeyRow label={t('tools.arrow')}>{drag('Ctrl+Shift')}</KeyRow>
      </Card>
      <Card header={`${t('help.colorSwitch')} · ${t('help.whiteboardMode')}`}>
        <KeyRow label={t('help.prevColor')}>
          <Keys keys="Q / E" />
        </KeyRow>
        <KeyRow label={t('help.rightClickErase')}>
          <span class="st-help-desc">{t('help.mouseRightClickHold')}</span>
        </KeyRow>
        <KeyRow label={t('help.toggleWhiteboard')}>
          <Keys keys="W" />
        </KeyRow>
        <KeyRow label={t('help.copyWhiteboard')}>
          <Keys keys="Ctrl+C" />
        </KeyRow>
      </Card>
      <Card header={t('help.dragAndText')}>
        {(
          [
            ['help.dragElement', <span>{t('help.dragDesc')}</span>],
            ['help.selectBatch', <span>{t('help.selectToolHint')}</span>],
            ['help.editText', <Rich html={t('help.editTextDesc')} />],
            ['help.confirmText', <Rich html={t('help.confirmTextDesc')} />],
          ] as const
        ).map(([label, desc]) => (
          <div class="st-help-stack">
            <span class="st-help-label">{t(label)}</span>
            <span class="st-help-desc">{desc}</span>
          </div>
        ))}
      </Card>
    </div>
  );
}
