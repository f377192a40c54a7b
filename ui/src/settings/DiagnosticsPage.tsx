// The Diagnostics page: the user's description of a problem, handed to the
// host's diagnostics export or to a prefilled issue report.
import { useEffect, useRef, useState } from 'preact/hooks';
import { invoke } from '../shared/host';
import { lookup, t, type Locale } from '../shared/i18n';

/** Longest description the box takes. */
export const DESCRIPTION_LIMIT = 500;
/** How long a result message stays on the page. */
export const DIAGNOSTICS_MESSAGE_MS = 4000;

/** The description as sent: trimmed, null when nothing remains. */
export function descriptionToSend(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === '' ? null : trimmed;
}

/** The labels on the way to the export (this page, then its button) in the two languages the issue body is written in. */
export function exportPath(): Record<'zh-CN' | 'en', string[]> {
  const labels = (code: Locale) => [lookup(code, 'settings.tabs.diagnostics'), lookup(code, 'diagnostics.export')];
  return { 'zh-CN': labels('zh-CN'), en: labels('en') };
}

type Running = 'export' | 'report' | null;

interface Message {
  kind: 'success' | 'error';
  text: string;
}

export function DiagnosticsPage() {
  const [description, setDescription] = useState('');
  const [running, setRunning] = useState<Running>(null);
  const [message, setMessage] = useState<Message | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);

  const show = (next: Message | null) => {
    clearTimeout(timer.current);
    setMessage(next);
    if (next) timer.current = setTimeout(() => setMessage(null), DIAGNOSTICS_MESSAGE_MS);
  };

  const run = async (which: Exclude<Running, null>, action: () => Promise<Message | null>) => {
    if (running !== null) return;
    setRunning(which);
    show(null);
    try {
      show(await action());
    } finally {
      setRunning(null);
    }
  };

  const exportDiagnostics = () =>
    run('export', async () => {
      try {
        const path = await invoke('export_diagnostics', { description: descriptionToSend(description) });
        return typeof path === 'string' && path !== '' ? { kind: 'success', text: t('diagnostics.exportSuccess', { path }) } : null;
      } catch (err) {
        console.error('Export diagnostics failed:', err);
        return { kind: 'error', text: t('diagnostics.exportFailed') };
      }
    });

  const report = () =>
    run('report', async () => {
      try {
        await invoke('open_github_issue_report', {
          title: t('diagnostics.defaultIssueTitle'),
          description: descriptionToSend(description),
          exportPath: exportPath(),
        });
        return { kind: 'success', text: t('diagnostics.issueOpened') };
      } catch (err) {
        console.error('Open GitHub issue failed:', err);
        return { kind: 'error', text: t('diagnostics.issueFailed') };
      }
    });

  return (
    <div class="st-page" data-page="diagnostics">
      <h2 class="st-title">{t('diagnostics.title')}</h2>
      <p class="st-body">{t('diagnostics.intro')}</p>
      <p class="st-body st-muted">{t('diagnostics.privacyNotice')}</p>
      <label class="st-description">
        <span class="st-label">{t('diagnostics.descriptionTitle')}</span>
        <span class="st-description-box">
          <textarea
            rows={4}
            maxLength={DESCRIPTION_LIMIT}
            placeholder={t('diagnostics.descriptionPlaceholder')}
            value={description}
            onInput={(e) => setDescription(e.currentTarget.value.slice(0, DESCRIPTION_LIMIT))}
          />
          <span class="st-counter">
            {description.length}/{DESCRIPTION_LIMIT}
          </span>
        </span>
      </label>
      <div class="st-actions">
        <button type="button" class="st-button primary" data-action="report" disabled={running !== null} onClick={() => void report()}>
          {running === 'report' ? t('diagnostics.reporting') : t('diagnostics.reportGithub')}
        </button>
        <button
          type="button"
          class="st-button outlined"
          data-action="export"
          disabled={running !== null}
          onClick={() => void exportDiagnostics()}
        >
          {running === 'export' ? t('diagnostics.exporting') : t('diagnostics.export')}
        </button>
      </div>
      <p class={`st-message${message ? ` ${message.kind}` : ''}`} role="status">
        {message?.text ?? ''}
      </p>
    </div>
  );
}
