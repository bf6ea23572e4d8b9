// Whether the welcome card of My Drive was dismissed. It must survive a restart, and web storage
// does not (the page's origin follows the port), so it lives in the host's database.
import { usePersistedValue } from "@/native/db/persisted";

export const WELCOME_KEY = "corvanta-drive-welcome-dismissed";

/** [hidden, dismiss]: the card stays hidden until the stored flag is read, so it never flashes. */
export function useWelcomeDismissed(): [boolean, () => void] {
  const [dismissed, setDismissed, loaded] = usePersistedValue<boolean>(WELCOME_KEY, false);
  return [!loaded || dismissed, () => setDismissed(true)];
}
