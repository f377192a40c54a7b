// The settings window's view: a sidebar of pages and the page shown. The
// configuration is read when the view opens and followed through
// "config-changed"; the host can ask for a page with "switch-tab".
import { CircleHelp, FileText, Info, Keyboard, PenLine, Settings, type LucideIcon } from 'lucide-preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { invoke, listen } from '../shared/host';
import { t } from '../shared/i18n';
import { AboutPage } from './AboutPage';
import { checkAutostartSupport, reconcileAutostart } from './autostart';
import { DiagnosticsPage } from './DiagnosticsPage';
import { GeneralPage } from './GeneralPage';
import { HelpPage } from './HelpPage';
import { initialPage, PAGE_IDS, type PageId } from './pages';
import { ShortcutsPage } from './ShortcutsPage';
import { SettingsSidebarFooter } from './SidebarFooter';
import { takeBindings, takeGeneral } from './state';
import { checkWhenWindowShown, updates } from './updates';
import './settings.css';

const PAGE_ICONS: Record<PageId, LucideIcon> = {
  general: Settings,
  shortcuts: Keyboard,
  help: CircleHelp,
  diagnostics: FileText,
  about: Info,
};

export interface SettingsViewProps {
  initialPage: string | null;
}

export function SettingsView({ initialPage: named }: SettingsViewProps) {
  const [page, setPage] = useState<string>(() => initialPage(named));
  const content = useRef<HTMLDivElement>(null);

  // The pages share one scrolling area: each opens at its top, not where the previous one was left.
  useLayoutEffect(() => {
    if (content.current) content.current.scrollTop = 0;
  }, [page]);

  useEffect(() => checkWhenWindowShown(updates), []);

  useEffect(() => {
    let live = true;
    const stops: (() => void)[] = [];
    void (async () => {
      let config: unknown;
      try {
        config = await invoke('get_config');
      } catch (err) {
        console.error('Failed to load config:', err);
        return;
      }
      if (!live) return;
      takeBindings(config);
      takeGeneral(config);
      if (await checkAutostartSupport()) await reconcileAutostart();
      if (!live) return;
      stops.push(
        listen('switch-tab', (id) => setPage(String(id))),
        listen('config-changed', (next) => takeGeneral(next)),
      );
    })();
    return () => {
      live = false;
      for (const stop of stops) stop();
    };
  }, []);

  return (
    <main class="settings-view" data-page={page}>
      <nav class="st-sidebar">
        <div class="st-brand">
          <span class="st-mark">
            <PenLine size={16} />
          </span>
          <span class="st-brand-name">Quillet</span>
        </div>
        <div class="st-tabs" role="tablist" aria-orientation="vertical">
          {PAGE_IDS.map((id) => {
            const Icon = PAGE_ICONS[id];
            return (
              <button
                type="button"
                role="tab"
                aria-selected={page === id}
                class={`st-tab${page === id ? ' active' : ''}`}
                data-tab={id}
                onClick={() => setPage(id)}
              >
                <Icon size={16} />
                <span>{t(`settings.tabs.${id}`)}</span>
              </button>
            );
          })}
        </div>
        <SettingsSidebarFooter />
      </nav>
      <div class="st-content" ref={content}>
        {page === 'general' && <GeneralPage />}
        {page === 'shortcuts' && <ShortcutsPage />}
        {page === 'help' && <HelpPage />}
        {page === 'diagnostics' && <DiagnosticsPage />}
        {page === 'about' && <AboutPage />}
      </div>
    </main>
  );
}
