export function bundleForPage(entry: string): Promise<string>;
