// Saving generated files and downloading stored ones through the host's Save dialog, or as a
// download of the window outside the host.
import { invoke, invokeRaw, isNativeHost } from "@/native/ipc";
import { apiRequest, downloadBinary, showErrorToast, showSuccessToast } from "./app-core";

function browserSave(blob: Blob, fileName: string): string {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = fileName;
  document.body.appendChild(a);
  a.click();
  a.remove();
  URL.revokeObjectURL(url);
  return fileName;
}

/** Runs a host save: "Saved to" + path on success, null when cancelled, the error toast on failure. */
async function hostSave(save: () => Promise<string | null>, failure = "Couldn't save file"): Promise<string | null> {
  try {
    const path = await save();
    if (path == null) return null;
    showSuccessToast("Saved to " + path);
    return path;
  } catch (e) {
    showErrorToast(e, failure);
    return null;
  }
}

/** Saves a blob: the saved path inside the host, the name in a browser, null when cancelled or failed. */
export async function saveFile(blob: Blob, fileName: string): Promise<string | null> {
  if (!isNativeHost()) return browserSave(blob, fileName);
  return hostSave(async () => {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    return invokeRaw<string | null>("save_blob", bytes, { "x-file-name": encodeURIComponent(fileName) });
  });
}

/** Downloads a stored file by its id into a place the user picks; `failure` words a failure. */
export async function downloadStoredFile(fileId: string, fileName: string, failure = "Couldn't save file"): Promise<string | null> {
  if (!isNativeHost()) {
    try {
      const blob = await downloadBinary(`/files/${encodeURIComponent(fileId)}/download?stream=true`, "Download");
      return browserSave(blob, fileName);
    } catch (e) {
      showErrorToast(e, failure);
      return null;
    }
  }
  return hostSave(async () => {
    const file = await apiRequest<{ downloadUrl?: string | null }>(`/files/${encodeURIComponent(fileId)}`);
    const url = file?.downloadUrl;
    if (!url) throw new Error("Download link unavailable");
    return invoke<string | null>("download_file", { url, fileName });
  }, failure);
}
