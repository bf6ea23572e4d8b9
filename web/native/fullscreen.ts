import { invoke } from "./ipc";

/** Flips the window's full-screen state; the document's full screen when there is no host. */
export async function toggleFullscreen(): Promise<void> {
  try {
    const current = await invoke<boolean>("plugin:window|is_fullscreen", { label: "main" });
    await invoke("plugin:window|set_fullscreen", { label: "main", value: !current });
    return;
  } catch {
    // no host: use the document's own full screen
  }
  try {
    if (document.fullscreenElement) await document.exitFullscreen();
    else await document.documentElement.requestFullscreen();
  } catch {
    // ignored
  }
}
