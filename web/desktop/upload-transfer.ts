// Transfers made by the web view itself (signed storage URLs), with upload progress and cancel.
import { makeApiError } from "./app-core";

export interface TransferResult {
  ok: boolean;
  status: number;
  headers: Record<string, string>;
  text: string;
}

export const UPLOAD_CANCELLED = "Upload cancelled";
export const UPLOAD_NETWORK_FAILED = "Upload failed — check your connection and try again.";

function parseHeaders(raw: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const line of raw.split(/\r?\n/)) {
    const i = line.indexOf(":");
    if (i > 0) out[line.slice(0, i).trim().toLowerCase()] = line.slice(i + 1).trim();
  }
  return out;
}

export function storageTransfer(
  url: string,
  body: Blob,
  headers: Record<string, string>,
  onProgress?: (percent: number) => void,
  signal?: AbortSignal,
): Promise<TransferResult> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) {
      reject(makeApiError(0, UPLOAD_CANCELLED));
      return;
    }
    const xhr = new XMLHttpRequest();
    const onAbort = () => xhr.abort();
    const cleanup = () => signal?.removeEventListener("abort", onAbort);
    xhr.open("PUT", url, true);
    for (const [k, v] of Object.entries(headers)) xhr.setRequestHeader(k, v);
    xhr.upload.onprogress = (e) => {
      if (e.lengthComputable && e.total > 0) onProgress?.(Math.round((100 * e.loaded) / e.total));
    };
    xhr.onload = () => {
      cleanup();
      resolve({
        ok: xhr.status >= 200 && xhr.status <= 299,
        status: xhr.status,
        headers: parseHeaders(xhr.getAllResponseHeaders()),
        text: typeof xhr.responseText === "string" ? xhr.responseText : "",
      });
    };
    xhr.onerror = () => {
      cleanup();
      reject(makeApiError(0, UPLOAD_NETWORK_FAILED));
    };
    xhr.onabort = () => {
      cleanup();
      reject(makeApiError(0, UPLOAD_CANCELLED));
    };
    signal?.addEventListener("abort", onAbort);
    xhr.send(body);
  });
}
