// The line under the page buttons: version, open source, licence.
import { t } from '../shared/i18n';
import { APP_VERSION } from './links';

export function SettingsSidebarFooter() {
  return (
    <footer class="st-sidebar-footer">
      <span class="st-version"> v{APP_VERSION}</span>
      <span class="st-dot">·</span>
      <span>{t('settings.sidebarOpenSource')}</span>
      <span class="st-dot">·</span>
      <span>MIT</span>
    </footer>
  );
}
