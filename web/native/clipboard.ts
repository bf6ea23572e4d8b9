import { invoke, isNativeHost } from "./ipc";

/** Copies text: the host's clipboard first, the web clipboard when that fails or outside the host. */
export async function copyText(text: string): Promise<void> {
  if (isNativeHost()) {
    try {
      await invoke("plugin:clipboard-manager|write_text", { text });
      return;
    } catch {
      // fall back to the web clipboard
    }
  }
  await navigator.clipboard.writeText(text);
}
