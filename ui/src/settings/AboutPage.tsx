// The About page: the product, the update area and the project's links.
import { ChevronRight, LoaderCircle, PenLine } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { askBuildKind, type BuildKind } from './buildKind';
import { t } from '../shared/i18n';
import { Card } from './controls';
import { APP_VERSION, DONATION, ISSUES_URL, REPOSITORY, REPOSITORY_URL, openLink } from './links';
import { updates, type UpdateStatus } from './updates';

/** Statuses that show a line in the update area; the page's gaps shrink around it. */
const SHOWS_STATUS: readonly UpdateStatus[] = ['checking', 'available', 'downloading', 'up-to-date'];

function UpdateControls() {
  const { status, newVersion, progress } = updates;
  switch (status.value) {
    case 'checking':
      return (
        <span class="st-update-status" data-update="checking">
          <LoaderCircle size={14} class="st-spinner" />
          {t('about.checking')}
        </span>
      );
    case 'available':
      return (
        <div class="st-update-line" data-update="available">
          <span class="st-update-status">{t('about.updateAvailable', { version: newVersion.value })}</span>
          <button type="button" class="st-button primary" data-action="install-update" onClick={() => void updates.downloadAndInstall()}>
            {t('about.installAndRestart')}
          </button>
        </div>
      );
    case 'downloading':
      return (
        <div class="st-update-line" data-update="downloading">
          <span class="st-update-status">{t('about.downloading', { progress: progress.value })}</span>
          <div class="st-progress">
            <div class="st-progress-fill" style={{ width: `${progress.value}%` }} />
          </div>
        </div>
      );
    case 'up-to-date':
      return (
        <span class="st-update-status st-up-to-date" data-update="up-to-date">
          {t('about.upToDate')}
        </span>
      );
    default:
      return (
        <button type="button" class="st-button outlined" data-action="check-update" onClick={() => void updates.checkForUpdate()}>
          {status.value === 'error' ? t('about.updateError') : t('about.checkUpdate')}
        </button>
      );
  }
}

export function AboutPage() {
  // The build kind as the host tells it; null while pending or after a failed call.
  const [kind, setKind] = useState<BuildKind | null>(null);
  useEffect(() => {
    let live = true;
    void askBuildKind().then((answer) => live && setKind(answer));
    return () => {
      live = false;
    };
  }, []);
  const compact = kind === 'self-updating' && SHOWS_STATUS.includes(updates.status.value);
  return (
    <div class={`st-page st-about${compact ? ' compact' : ''}`} data-page="about">
      <div class="st-about-tile">
        <PenLine size={34} />
      </div>
      <h2 class="st-about-name">Quillet</h2>
      <p class="st-body st-muted">{t('about.tagline')}</p>
      <div class="st-update-area">
        {kind === 'portable' && <p class="st-body st-muted st-portable-hint">{t('about.portableUpdateHint')}</p>}
        {kind === 'package-managed' && <p class="st-body st-muted st-package-hint">{t('about.packageManagerHint')}</p>}
        {kind === 'self-updating' && <UpdateControls />}
      </div>
      <Card>
        <div class="st-about-row">
          <span class="st-label">{t('about.license')}</span>
          <span class="st-body">MIT License</span>
        </div>
        <button type="button" class="st-about-row st-link" onClick={() => void openLink(REPOSITORY_URL)}>
          <span class="st-label">GitHub</span>
          <span class="st-body">
            {REPOSITORY.owner}/{REPOSITORY.name}
          </span>
        </button>
        <button type="button" class="st-about-row st-link" onClick={() => void openLink(DONATION.url)}>
          <span class="st-label">{t('about.sponsor')}</span>
          <span class="st-body">{DONATION.platform}</span>
        </button>
        <button type="button" class="st-about-row st-link" onClick={() => void openLink(ISSUES_URL)}>
          <span class="st-label">{t('about.feedback')}</span>
          <ChevronRight size={16} />
        </button>
      </Card>
      <p class="st-about-footer">Quillet v{APP_VERSION} · MIT</p>
    </div>
  );
}
