// Waiting for the malware scan of an uploaded signature image: the file's status is read up to 30
// times, one second apart, and the outcome is one of the four the signer can act on.

export const SCAN_READS = 30;
export const SCAN_GAP_MS = 1000;

export const SCAN_TEXT = {
  rejected: "The signature image did not pass security checks. Please choose another image.",
  unclean: "A clean malware scan is required for image signatures. You can use a typed signature instead.",
  pending: "The signature is still being scanned. Please wait and try Sign & Submit again.",
} as const;

export interface FileStatus {
  status?: string;
  metadata?: { scan?: { status?: string } } | null;
}

export class ScanStopped extends Error {}

/** null once the scan is clean, else the text to show; throws `ScanStopped` when `signal` aborts. */
export async function awaitCleanScan(
  read: () => Promise<FileStatus>,
  signal: AbortSignal,
  sleep: (ms: number) => Promise<void> = (ms) => new Promise((r) => setTimeout(r, ms)),
): Promise<string | null> {
  for (let i = 0; i < SCAN_READS; i++) {
    if (i > 0) await sleep(SCAN_GAP_MS);
    if (signal.aborted) throw new ScanStopped();
    const f = await read();
    if (signal.aborted) throw new ScanStopped();
    if (f.status === "quarantined" || f.status === "failed") return SCAN_TEXT.rejected;
    if (f.status === "processed") return f.metadata?.scan?.status === "clean" ? null : SCAN_TEXT.unclean;
  }
  return SCAN_TEXT.pending;
}

/** Uploads an image once per dialog: the same blob gives back the file id it got before. */
export function uploadOnce(upload: (image: Blob) => Promise<string>) {
  let last: { image: Blob; id: string } | null = null;
  return async (image: Blob): Promise<string> => {
    if (last?.image === image) return last.id;
    const id = await upload(image);
    last = { image, id };
    return id;
  };
}
