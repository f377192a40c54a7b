// The About page: the product, the update area and the project's links.
import { ChevronRight, PenLine } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { askPortable } from './buildKind';
import { t } from '../shared/i18n';
import { Card } from './controls';
import { APP_VERSION, DONATION, ISSUES_URL, REPOSITORY, REPOSITORY_URL, openLink } from './links';

/** This build carries no updater: a check ends as a failed check, offering to try again. */
async function checkForUpdate(): Promise<never> {
  throw new Error('No updater in this build');
}

type UpdateStatus = 'idle' | 'checking' | 'error';

function UpdateControls() {
  const [status, setStatus] = useState<UpdateStatus>('idle');
  const check = async () => {
    if (status === 'checking') return;
    setStatus('checking');
    try {
      await checkForUpdate();
    } catch (err) {
      console.error('Failed to check for updates:', err);
      setStatus('error');
    }
  };
  if (status === 'checking') return <span class="st-update-status">{t('about.checking')}</span>;
  return (
    <button type="button" class="st-button outlined" data-action="check-update" onClick={() => void check()}>
      {status === 'error' ? t('about.updateError') : t('about.checkUpdate')}
    </button>
  );
}

export function AboutPage() {
  // The host's answer to is_portable; null while pending or after a failed call.
  const [portable, setPortable] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    void askPortable().then((answer) => live && setPortable(answer));
    return () => {
      live = false;
    };
  }, []);
  return (
    <div class="st-page st-about" data-page="about">
      <div class="st-about-tile">
        <PenLine size={34} />
      </div>
      <h2 class="st-about-name">Quillet</h2>
      <p class="st-body st-muted">{t('about.tagline')}</p>
      <div class="st-update-area">
        {portable === true && <p class="st-body st-muted st-portable-hint">{t('about.portableUpdateHint')}</p>}
        {portable === false && <UpdateControls />}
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
