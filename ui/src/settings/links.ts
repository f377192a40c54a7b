// The project's addresses the settings pages open in the user's browser
// (each under a prefix the host's open_url allows), and the version shown.
import { invoke } from '../shared/host';

export const REPOSITORY = { owner: 'quillet-app', name: 'quillet' };
export const REPOSITORY_URL = `https://github.com/${REPOSITORY.owner}/${REPOSITORY.name}`;
export const ISSUES_URL = `${REPOSITORY_URL}/issues`;
export const ONLINE_HELP_URL = 'https://quillet.app/help';
export const DONATION = { platform: 'Ko-fi', url: 'https://ko-fi.com/quillet' };
/** The CMake project's version, put in when the page is built. */
export const APP_VERSION = __QUILLET_VERSION__;

/** Opens an address in the browser; a failure goes to the console under `failureMessage`. */
export async function openLink(url: string, failureMessage = 'Failed to open URL:'): Promise<void> {
  try {
    await invoke('open_url', { url });
  } catch (err) {
    console.error(failureMessage, err);
  }
}
