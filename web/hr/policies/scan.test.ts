import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { awaitCleanScan, SCAN_TEXT, ScanStopped, uploadOnce, type FileStatus } from "./scan";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** Runs the wait with the file's answers in turn (the last repeats), counting the reads. */
async function run(answers: FileStatus[], signal = new AbortController().signal) {
  let reads = 0;
  const p = awaitCleanScan(async () => answers[Math.min(reads++, answers.length - 1)]!, signal);
  await vi.runAllTimersAsync();
  return { result: await p, reads: () => reads };
}

describe("the signature's scan", () => {
  const processing = { status: "processing", metadata: { scan: { status: "pending" } } };
  it.each<[string, FileStatus[], string | null, number]>([
    ["clean on the third read", [processing, processing, { status: "processed", metadata: { scan: { status: "clean" } } }], null, 3],
    ["quarantined", [{ status: "quarantined" }], SCAN_TEXT.rejected, 1],
    ["failed", [processing, { status: "failed" }], SCAN_TEXT.rejected, 2],
    ["processed but infected", [{ status: "processed", metadata: { scan: { status: "infected" } } }], SCAN_TEXT.unclean, 1],
    ["processed without a scan", [{ status: "processed" }], SCAN_TEXT.unclean, 1],
    ["never finishing: 30 reads", [processing], SCAN_TEXT.pending, 30],
  ])("%s", async (_n, answers, text, reads) => {
    const r = await run(answers);
    expect(r.result).toBe(text);
    expect(r.reads()).toBe(reads);
  });

  it("reads one second apart and stops when the detail closes", async () => {
    const ac = new AbortController();
    let reads = 0;
    const p = awaitCleanScan(async () => (reads++, { status: "processing" }), ac.signal);
    const caught = p.catch((e) => e);
    await vi.advanceTimersByTimeAsync(2500);
    expect(reads).toBe(3);
    ac.abort();
    await vi.advanceTimersByTimeAsync(5000);
    expect(await caught).toBeInstanceOf(ScanStopped);
    expect(reads).toBe(3);
  });

  it("uploads the same image once: a retry reuses its file id", async () => {
    const upload = vi.fn(async () => `f-${upload.mock.calls.length}`);
    const once = uploadOnce(upload);
    const drawn = new Blob(["png"]);
    expect(await once(drawn)).toBe("f-1");
    expect(await once(drawn)).toBe("f-1");
    expect(await once(new Blob(["other"]))).toBe("f-2");
    expect(upload).toHaveBeenCalledTimes(2);
  });
});
