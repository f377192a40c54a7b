// The General page: every general setting, each saved the moment it changes.
import { t } from '../shared/i18n';
import { applyTheme } from '../shared/theme';
import { AngleSnapInput } from './AngleSnapInput';
import { autostartAvailable, autostartBusy, autostartError, toggleAutostart } from './autostart';
import { Card, Row, Segments, Switch } from './controls';
import { changeGeneral, refusal, refusalText } from './generalSave';
import { LanguagePicker } from './LanguagePicker';
import { general } from './state';

/** The modifier key named by the drag-mode texts. */
const MOD_KEY = 'Ctrl';

function options<const V extends string>(prefix: string, values: readonly { value: V; key: string }[], params?: Record<string, string>) {
  return values.map((v) => ({ value: v.value, label: t(`${prefix}${v.key}`, params) }));
}

export function GeneralPage() {
  const g = general.value;
  return (
    <div class="st-page" data-page="general">
      <h2 class="st-title">{t('settings.generalTitle')}</h2>
      {refusal.value && (
        <p class="st-error-line st-refusal" role="alert">
          {refusalText(refusal.value)}
        </p>
      )}
      <Card>
        <Row label={t('settings.language')}>
          <LanguagePicker />
        </Row>
        <Row label={t('settings.theme')}>
          <Segments
            name="theme"
            value={g.theme}
            options={options('settings.theme', [
              { value: 'dark', key: 'Dark' },
              { value: 'light', key: 'Light' },
              { value: 'system', key: 'System' },
            ])}
            onChoose={(theme) => {
              if (theme === g.theme) return;
              applyTheme(theme);
              changeGeneral('theme', theme, 'Failed to save theme:');
            }}
          />
        </Row>
        {autostartAvailable.value && (
          <Row label={t('settings.autoStart')} line={autostartError.value && <span class="st-error-line">{t(autostartError.value)}</span>}>
            <Switch
              name="autoStart"
              label={t('settings.autoStart')}
              on={g.autoStart}
              disabled={autostartBusy.value}
              onFlip={() => void toggleAutostart()}
            />
          </Row>
        )}
        <Row
          label={t('settings.dragMode')}
          line={t(`settings.dragModeDesc${g.dragMode === 'off' ? 'Off' : g.dragMode === 'hover' ? 'Hover' : 'Modifier'}`, {
            modKey: MOD_KEY,
          })}
        >
          <Segments
            name="dragMode"
            value={g.dragMode}
            options={options(
              'settings.dragMode',
              [
                { value: 'off', key: 'Off' },
                { value: 'hover', key: 'Hover' },
                { value: 'modifier', key: 'Modifier' },
              ],
              { modKey: MOD_KEY },
            )}
            onChoose={(mode) => changeGeneral('dragMode', mode, 'Failed to save drag mode:')}
          />
        </Row>
        <Row label={t('settings.angleSnapStep')} line={t('settings.angleSnapStepDesc')}>
          <AngleSnapInput />
        </Row>
        <Row label={t('settings.eraserMode')}>
          <Segments
            name="eraserMode"
            value={g.eraserMode}
            options={options('settings.eraserMode', [
              { value: 'stroke', key: 'Stroke' },
              { value: 'object', key: 'Object' },
            ])}
            onChoose={(mode) => changeGeneral('eraserMode', mode, 'Failed to save eraser mode:')}
          />
        </Row>
        <Row label={t('settings.strokeSmoothing')} line={t('settings.strokeSmoothingDesc')}>
          <Segments
            name="strokeSmoothing"
            value={g.strokeSmoothing}
            options={options('settings.strokeSmoothing', [
              { value: 'off', key: 'Off' },
              { value: 'standard', key: 'Standard' },
              { value: 'strong', key: 'Strong' },
            ])}
            onChoose={(mode) => changeGeneral('strokeSmoothing', mode, 'Failed to save stroke smoothing:')}
          />
        </Row>
      </Card>
      <Card header={t('settings.whiteboardSection')}>
        <Row label={t('settings.defaultEntryMode')}>
          <Segments
            name="defaultEntryMode"
            value={g.defaultEntryMode}
            options={options('settings.defaultEntryMode', [
              { value: 'screen', key: 'Screen' },
              { value: 'whiteboard', key: 'Whiteboard' },
            ])}
            onChoose={(mode) => changeGeneral('defaultEntryMode', mode, 'Failed to save default entry mode:')}
          />
        </Row>
        <Row label={t('settings.preserveDrawings')}>
          <Switch
            name="preserveDrawings"
            label={t('settings.preserveDrawings')}
            on={g.preserveDrawings}
            onFlip={() => changeGeneral('preserveDrawings', !g.preserveDrawings, 'Failed to save preserve drawings setting:')}
          />
        </Row>
        <Row label={t('settings.whiteboardPreserveDrawings')}>
          <Switch
            name="whiteboardPreserveDrawings"
            label={t('settings.whiteboardPreserveDrawings')}
            on={g.whiteboardPreserveDrawings}
            onFlip={() =>
              changeGeneral(
                'whiteboardPreserveDrawings',
                !g.whiteboardPreserveDrawings,
                'Failed to save whiteboard preserve drawings setting:',
              )
            }
          />
        </Row>
      </Card>
    </div>
  );
}
