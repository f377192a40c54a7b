// Whether this is a portable build, as the host answers `is_portable`. The
// first answer is kept for the life of the view; a failed call gives no
// answer and is asked again the next time.
import { invoke } from '../shared/host';

let answer: Promise<boolean> | null = null;

/** The build kind, or null when the host could not say. */
export async function askPortable(): Promise<boolean | null> {
  answer ??= invoke('is_portable').then((v) => v === true);
  try {
    return await answer;
  } catch (err) {
    answer = null;
    console.error('Failed to check portable mode:', err);
    return null;
  }
}
