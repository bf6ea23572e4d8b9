// Word and spreadsheet files are zip archives inflated in memory by their readers. Before handing
// one over, every entry is inflated here and the bytes that actually come out are counted: the
// sizes the directory declares are written by whoever made the file, so a small crafted file can
// declare kilobytes and inflate to gigabytes. The count stops at the limit (or as soon as an entry
// passes the size it declares), and it runs in a worker
// (or, where there is none, in slices between which the page gets its turn), so a bomb neither
// exhausts the renderer nor holds the page while it is being measured.
import type { Inflate } from "fflate";
import { loadFflate } from "./format-libs";

const MIB = 1024 * 1024;
export const ZIP_INFLATE_LIMIT = 300 * MIB;
export const ZIP_ENTRY_LIMIT = 10_000;
/** Compressed bytes handed to the inflater at a time: each step produces a bounded amount. */
export const ZIP_SLICE = 16 * 1024;

/** Why an archive is not handed to a reader. */
export type ZipRefusal = "unreadable" | "damaged" | "entries" | "encrypted" | "expands";

export class ZipRefused extends Error {
  constructor(readonly reason: ZipRefusal) {
    super(`zip archive refused: ${reason}`);
  }
}

const EOCD = 0x06054b50;
const EOCD64 = 0x06064b50;
const EOCD64_LOCATOR = 0x07064b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;
const U32 = 0xffffffff;

export interface ZipEntry {
  name: string;
  flags: number;
  method: number;
  compressed: number;
  /** As declared by the directory: only a claim. */
  size: number;
  offset: number;
}

/** The central directory's entries; the end record may sit before a comment of up to 64 KiB. */
export function centralDirectory(bytes: Uint8Array, maxEntries: number, unreadable: () => never, damaged: () => never, tooMany: () => never): ZipEntry[] {
  const len = bytes.byteLength;
  if (len < 22) unreadable();
  const view = new DataView(bytes.buffer, bytes.byteOffset, len);
  let eocd = -1;
  for (let i = len - 22; i >= Math.max(0, len - 22 - 0xffff); i--) {
    if (view.getUint32(i, true) === EOCD) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) unreadable();
  let count = view.getUint16(eocd + 10, true);
  let offset = view.getUint32(eocd + 16, true);
  if ((count === 0xffff || offset === U32) && eocd >= 20 && view.getUint32(eocd - 20, true) === EOCD64_LOCATOR) {
    const at = Number(view.getBigUint64(eocd - 12, true));
    if (at + 56 > len || view.getUint32(at, true) !== EOCD64) damaged();
    count = Number(view.getBigUint64(at + 32, true));
    offset = Number(view.getBigUint64(at + 48, true));
  }
  if (count > maxEntries) tooMany();
  const entries: ZipEntry[] = [];
  const decoder = new TextDecoder();
  // Walked until the signatures end rather than trusting the count alone.
  while (offset + 46 <= len && view.getUint32(offset, true) === CENTRAL) {
    if (entries.length >= maxEntries) tooMany();
    const nameLen = view.getUint16(offset + 28, true);
    const extraLen = view.getUint16(offset + 30, true);
    const commentLen = view.getUint16(offset + 32, true);
    if (offset + 46 + nameLen + extraLen > len) damaged();
    const e: ZipEntry = {
      name: decoder.decode(bytes.subarray(offset + 46, offset + 46 + nameLen)),
      flags: view.getUint16(offset + 8, true),
      method: view.getUint16(offset + 10, true),
      compressed: view.getUint32(offset + 20, true),
      size: view.getUint32(offset + 24, true),
      offset: view.getUint32(offset + 42, true),
    };
    if (e.size === U32 || e.compressed === U32 || e.offset === U32) readZip64(view, offset + 46 + nameLen, extraLen, e, damaged);
    entries.push(e);
    offset += 46 + nameLen + extraLen + commentLen;
  }
  if (entries.length !== count) damaged();
  return entries;
}

/** Sizes and offset too large for the classic fields live in the zip64 extra field, in this order. */
function readZip64(view: DataView, at: number, extraLen: number, e: ZipEntry, damaged: () => never): void {
  const end = at + extraLen;
  while (at + 4 <= end) {
    const id = view.getUint16(at, true);
    const size = view.getUint16(at + 2, true);
    if (id === 1) {
      let p = at + 4;
      const next = () => {
        if (p + 8 > at + 4 + size) damaged();
        const v = Number(view.getBigUint64(p, true));
        p += 8;
        return v;
      };
      if (e.size === U32) e.size = next();
      if (e.compressed === U32) e.compressed = next();
      if (e.offset === U32) e.offset = next();
      return;
    }
    at += 4 + size;
  }
  damaged();
}

type InflateClass = new (ondata: (chunk: Uint8Array, final: boolean) => void) => Inflate;

/**
 * Inflates every entry and counts what comes out, one slice per step (the generator yields after
 * each), throwing ZipRefused as soon as the total passes `limit`. Returns the bytes inflated.
 * Nothing inflated is kept: each chunk is counted and dropped.
 */
export function* inflateCounted(Inflater: InflateClass, bytes: Uint8Array, limit = ZIP_INFLATE_LIMIT, slice = ZIP_SLICE): Generator<void, number> {
  const refuse = (reason: ZipRefusal): never => {
    throw new ZipRefused(reason);
  };
  const entries = centralDirectory(
    bytes,
    ZIP_ENTRY_LIMIT,
    () => refuse("unreadable"),
    () => refuse("damaged"),
    () => refuse("entries"),
  );
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let total = 0;
  const count = (n: number) => {
    total += n;
    if (total > limit) refuse("expands");
  };
  for (const e of entries) {
    // Bit 0 is the traditional cipher; method 99 is the AES extension.
    if (e.flags & 1 || e.method === 99) refuse("encrypted");
    if (e.offset + 30 > bytes.byteLength || view.getUint32(e.offset, true) !== LOCAL) refuse("damaged");
    const start = e.offset + 30 + view.getUint16(e.offset + 26, true) + view.getUint16(e.offset + 28, true);
    const end = start + e.compressed;
    if (end > bytes.byteLength) refuse("damaged");
    if (e.method === 0) {
      count(e.compressed);
    } else if (e.method === 8) {
      let produced = 0;
      const inflater = new Inflater((chunk) => {
        produced += chunk.length;
        // Past its declared size an entry's headers lie, and the readers would fail on it after
        // inflating all of it: refused here after one slice instead.
        if (produced > e.size) refuse("damaged");
        count(chunk.length);
      });
      try {
        if (start === end) inflater.push(new Uint8Array(0), true);
        for (let at = start; at < end; at += slice) {
          const stop = Math.min(end, at + slice);
          inflater.push(bytes.subarray(at, stop), stop === end);
          yield;
        }
      } catch (err) {
        if (err instanceof ZipRefused) throw err;
        refuse("damaged");
      }
    } else refuse("unreadable");
  }
  return total;
}

/** Runs the count on this thread, giving the page its turn whenever a run of steps took `budgetMs`. */
export async function inflateCountedInSteps(bytes: Uint8Array, limit = ZIP_INFLATE_LIMIT, signal?: AbortSignal, budgetMs = 8): Promise<number> {
  const { Inflate } = await loadFflate();
  const steps = inflateCounted(Inflate, bytes, limit);
  let since = performance.now();
  for (;;) {
    const r = steps.next();
    if (r.done) return r.value;
    if (performance.now() - since >= budgetMs) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (signal?.aborted) throw signal.reason;
      since = performance.now();
    }
  }
}

export type GuardAnswer = { ok: true; total: number } | { ok: false; reason: ZipRefusal | "failed" };

function inWorker(bytes: Uint8Array, limit: number, signal?: AbortSignal): Promise<GuardAnswer> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./zip-guard.worker.ts", import.meta.url), { type: "module", name: "zip-guard" });
    const done = () => {
      worker.terminate();
      signal?.removeEventListener("abort", onAbort);
    };
    const onAbort = () => {
      done();
      reject(signal?.reason);
    };
    signal?.addEventListener("abort", onAbort);
    worker.onmessage = (e: MessageEvent<GuardAnswer>) => {
      done();
      resolve(e.data);
    };
    worker.onerror = (e) => {
      done();
      reject(new Error(e.message || "zip guard worker failed"));
    };
    worker.postMessage({ bytes, limit });
  });
}

/**
 * Throws ZipRefused unless the archive is readable and inflates to at most `limit` bytes; answers
 * the bytes it inflates to. Counted in a worker; where none can start, in small steps here.
 */
export async function checkZip(bytes: Uint8Array, opts: { limit?: number; signal?: AbortSignal } = {}): Promise<number> {
  const limit = opts.limit ?? ZIP_INFLATE_LIMIT;
  let answer: GuardAnswer | null = null;
  if (typeof Worker !== "undefined") {
    try {
      answer = await inWorker(bytes, limit, opts.signal);
    } catch (err) {
      if (opts.signal?.aborted) throw err;
    }
  }
  if (answer?.ok) return answer.total;
  if (!answer || answer.reason === "failed") return inflateCountedInSteps(bytes, limit, opts.signal);
  throw new ZipRefused(answer.reason);
}
