// Which view a window shows, from its URL fragment (read once at start).
export type ViewName = 'settings' | 'toolbar' | 'overlay';

export function viewForFragment(hash: string): ViewName {
  if (hash.startsWith('#settings')) return 'settings';
  if (hash.startsWith('#toolbar')) return 'toolbar';
  return 'overlay';
}

/** The settings page named after "#settings/", or null for the default page. */
export function settingsPageForFragment(hash: string): string | null {
  const prefix = '#settings/';
  if (!hash.startsWith(prefix)) return null;
  const page = hash.slice(prefix.length);
  return page === '' ? null : page;
}
