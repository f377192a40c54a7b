// The settings pages in sidebar order, and the page a fragment names.
export const PAGE_IDS = ['general', 'shortcuts', 'help', 'diagnostics', 'about'] as const;
export type PageId = (typeof PAGE_IDS)[number];

export function isPageId(value: unknown): value is PageId {
  return typeof value === 'string' && (PAGE_IDS as readonly string[]).includes(value);
}

/** The first page: the one the fragment names, else General. */
export function initialPage(named: string | null): PageId {
  const id = named?.split('/')[0];
  return isPageId(id) ? id : 'general';
}
