import { invoke, isNativeHost } from "./ipc";

const OPENABLE = new Set(["http:", "https:", "mailto:", "tel:"]);

/** Whether a link may leave the app: only web, mail and phone addresses do. */
export function isOpenableUrl(url: string): boolean {
  try {
    return OPENABLE.has(new URL(url).protocol);
  } catch {
    return false;
  }
}

/** Opens a link in the system's handler (a browser window outside the host). */
export async function openExternal(url: string): Promise<void> {
  // Links come from messages, e-mails and the service: a file:, javascript: or custom-scheme
  // address must not reach the system's opener.
  if (!isOpenableUrl(url)) {
    console.warn("openExternal refused a link that is not http, https, mailto or tel");
    return;
  }
  if (isNativeHost()) {
    try {
      await invoke("plugin:opener|open_url", { url });
      return;
    } catch (e) {
      console.error("openUrl failed, falling back to browser window:", e);
    }
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
