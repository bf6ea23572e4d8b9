// Uploads in the real app: a 100 MB file goes to storage in parts, its progress stays below 100
// until the service has the whole file, and a cancelled upload is abandoned on the service.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { RunningApp } from "../lib/app.js";
import { double, DOUBLE_URL, useServiceDouble } from "../lib/double.js";
import { useSignedInApp } from "../lib/shared.js";

const SIZE = 100 * 1024 * 1024;

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

interface StoredFile {
  id: string;
  originalName: string;
  size: number;
  status: string;
  sha256: string;
}
// The part of the page's test hooks (window.__corvantaTest) used here.
type Hooks = {
  __corvantaTest: {
    uploadFile(file: File, resource: undefined, placement: undefined, onProgress: (p: number) => void, signal: AbortSignal): Promise<StoredFile>;
  };
};

const storedFiles = async (): Promise<StoredFile[]> => (await fetch(DOUBLE_URL + "/__control/files")).json();

// Builds the file inside the page (random bytes, so the service's digest check means something)
// and uploads it; `cancelAt` aborts once progress reaches that percentage.
function uploadInPage(a: RunningApp, name: string, cancelAt: number | null) {
  return a.page.evaluate(
    async ({ size, name, cancelAt }) => {
      const bytes = new Uint8Array(size);
      for (let i = 0; i < size; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
      const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)), (b) => b.toString(16).padStart(2, "0")).join("");
      const file = new File([bytes], name, { type: "application/octet-stream" });
      const progress: number[] = [];
      const abort = new AbortController();
      const hooks = (window as unknown as Hooks).__corvantaTest;
      try {
        const record = await hooks.uploadFile(
          file,
          undefined,
          undefined,
          (p) => {
            progress.push(p);
            if (cancelAt !== null && p >= cancelAt) abort.abort();
          },
          abort.signal,
        );
        return { record, progress, digest, error: null as string | null };
      } catch (e) {
        const err = e as { status?: number; rawMessage?: string };
        return { record: null, progress, digest, error: `${err.status} ${err.rawMessage}` };
      }
    },
    { size: SIZE, name, cancelAt },
  );
}

test("a 100 MB file is uploaded in parts with progress below 100 until it is complete", async () => {
  const a = await signedIn();
  const { record, progress, digest, error } = await uploadInPage(a, "big.bin", null);
  assert.equal(error, null);
  assert.equal(record!.size, SIZE);

  const parts = (await double.requests("/__storage/*")).filter((r) => r.method === "PUT" && r.path.startsWith("/__storage/part-"));
  assert.equal(parts.length, Math.ceil(SIZE / (16 * 1024 * 1024)));
  assert.ok(parts.every((r) => r.status === 200));
  assert.equal((await double.requests("/files/presign-upload")).length, 0, "a large file must not take the single-transfer road");

  assert.ok(progress.length > 10, "progress was reported along the way");
  assert.ok(
    progress.every((p) => p <= 99),
    "progress stays below 100 until the service has the file",
  );
  assert.ok(progress.some((p) => p > 0 && p < 50) && progress.some((p) => p >= 90));
  assert.deepEqual(
    progress,
    [...progress].sort((x, y) => x - y),
    "progress never goes back",
  );

  const stored = (await storedFiles()).find((f) => f.id === record!.id)!;
  assert.equal(stored.status, "ready");
  assert.equal(stored.sha256, digest);
});

test("a cancelled upload stops sending parts and is abandoned on the service", async () => {
  const a = await signedIn();
  const { record, error } = await uploadInPage(a, "cancelled.bin", 20);
  assert.equal(record, null);
  assert.equal(error, "0 Upload cancelled");

  const aborts = (await double.requests("/files/multipart/*")).filter((r) => r.path.endsWith("/abort"));
  assert.equal(aborts.length, 1);
  assert.equal(aborts[0].status, 204);
  assert.equal((await double.requests("/files/multipart/*")).filter((r) => r.path.endsWith("/complete")).length, 0);
  const parts = (await double.requests("/__storage/*")).filter((r) => r.method === "PUT");
  assert.ok(parts.length < Math.ceil(SIZE / (16 * 1024 * 1024)), "no part is sent after the cancel");
  assert.equal((await storedFiles()).filter((f) => f.originalName === "cancelled.bin" && f.status === "ready").length, 0);
  // Nothing else took over: neither the single transfer nor the form upload.
  assert.equal((await double.requests("/files/presign-upload")).length + (await double.requests("/files/upload")).length, 0);
});
