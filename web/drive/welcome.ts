// Whether the welcome card of My Drive was dismissed. Local storage alone is lost at every start
// (the interface's origin changes with the port), so the flag belongs in the host's database
// through the persisted-value helper; until that helper is in this tree the flag is kept here for
// the running session and mirrored to local storage as the browser fallback.
import { useState } from "react";

export const WELCOME_KEY = "corvanta-drive-welcome-dismissed";

let dismissed: boolean | null = null;

function read(): boolean {
  if (dismissed !== null) return dismissed;
  try {
    dismissed = localStorage.getItem(WELCOME_KEY) === "1";
  } catch {
    dismissed = false;
  }
  return dismissed;
}

export function useWelcomeDismissed(): [boolean, () => void] {
  const [value, setValue] = useState(read);
  const dismiss = () => {
    dismissed = true;
    setValue(true);
    try {
      localStorage.setItem(WELCOME_KEY, "1");
    } catch {
      // the session keeps it
    }
  };
  return [value, dismiss];
}
