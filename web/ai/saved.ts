// Saved answers: kept in the host database (the page's own storage is lost when the port changes
// at the next start), per signed-in user across organisations; unreadable values read as empty.
import { usePersistedValue } from "@/native/db/persisted";
import { readSaved, toggleSaved } from "./rules";

export const SAVED_KEY = "corvanta:savedAiResponses";

export function useSavedResponses(userId: string | undefined): { saved: string[]; toggle(text: string): void } {
  const [value, set] = usePersistedValue<unknown>(SAVED_KEY, [], userId ? { userId } : undefined);
  const saved = readSaved(value);
  return { saved, toggle: (text) => set(toggleSaved(saved, text)) };
}
