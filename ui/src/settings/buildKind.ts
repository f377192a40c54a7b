// What kind of build this is, as the host answers `is_portable` and
// `is_package_managed`: a portable copy, an installed copy that the system's
// package manager owns (and updates), or one that updates itself. Each first
// answer is kept for the life of the view; a failed call gives no answer and
// is asked again the next time.
import { invoke } from '../shared/host';

export type BuildKind = 'portable' | 'package-managed' | 'self-updating';

let portableAnswer: Promise<boolean> | null = null;
let managedAnswer: Promise<boolean> | null = null;

/** Whether this is a portable build, or null when the host could not say. */
export async function askPortable(): Promise<boolean | null> {
  portableAnswer ??= invoke('is_portable').then((v) => v === true);
  try {
    return await portableAnswer;
  } catch (err) {
    portableAnswer = null;
    console.error('Failed to check portable mode:', err);
    return null;
  }
}

/** The build kind, or null when the host could not say. */
export async function askBuildKind(): Promise<BuildKind | null> {
  const portable = await askPortable();
  if (portable === null) return null;
  if (portable) return 'portable';
  managedAnswer ??= invoke('is_package_managed').then((v) => v === true);
  try {
    return (await managedAnswer) ? 'package-managed' : 'self-updating';
  } catch (err) {
    managedAnswer = null;
    console.error('Failed to check whether a package manager owns this copy:', err);
    return null;
  }
}
