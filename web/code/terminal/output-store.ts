// Output of the workspace's runs, one buffer per execution: the first look reads the logs, realtime
// chunks join by sequence number, and a gap that stays is filled by reading the logs after the
// last chunk drawn in order.
import { ChunkBuffer } from "./chunks";
import { LineDisplay } from "./ansi";

type Read = (xid: string, afterSeq: number) => Promise<Array<{ seq: number; chunk: string }>>;
interface Entry {
  chunks: ChunkBuffer;
  display: LineDisplay;
  version: number;
  reading: boolean;
  gapTimer: ReturnType<typeof setTimeout> | null;
}

/** How long a gap may stay before the logs are read again. */
export const GAP_MS = 400;

export class OutputStore {
  private entries = new Map<string, Entry>();
  private listeners = new Set<() => void>();
  constructor(private read: Read) {}

  subscribe(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }
  private frame = 0;
  private changed(e: Entry) {
    e.version++;
    // Fast output brings many chunks per frame: the views hear of them once a frame.
    if (!this.frame) {
      this.frame = requestAnimationFrame(() => {
        this.frame = 0;
        this.listeners.forEach((fn) => fn());
      });
    }
  }
  private entry(xid: string): Entry {
    let e = this.entries.get(xid);
    if (!e) {
      e = { chunks: new ChunkBuffer(), display: new LineDisplay(), version: 0, reading: false, gapTimer: null };
      this.entries.set(xid, e);
      void this.fetch(xid, e);
    }
    return e;
  }
  /** The run's lines (its logs are read at the first look). */
  display(xid: string): { display: LineDisplay; version: number } {
    const e = this.entry(xid);
    return { display: e.display, version: e.version };
  }
  /** Chunks from the logs or from realtime, in any order. */
  add(xid: string, chunks: Array<{ seq: number; chunk: string }>): void {
    const e = this.entry(xid);
    const text = e.chunks.add(chunks);
    if (text) {
      e.display.push(text);
      this.changed(e);
    }
    if (e.chunks.hasGap && !e.gapTimer) {
      e.gapTimer = setTimeout(() => {
        e.gapTimer = null;
        if (e.chunks.hasGap) void this.fetch(xid, e);
      }, GAP_MS);
    }
  }
  /** Text typed into a run, shown in its output (it is not one of the run's chunks). */
  echo(xid: string, text: string): void {
    const e = this.entry(xid);
    e.display.push(text);
    this.changed(e);
  }
  private async fetch(xid: string, e: Entry) {
    if (e.reading) return;
    e.reading = true;
    try {
      this.add(xid, await this.read(xid, e.chunks.contiguous));
    } catch {
      // The next realtime chunk or look tries again.
    } finally {
      e.reading = false;
    }
  }
  /** Reads what a finished run wrote after the last chunk seen (a chunk lost on the way). */
  refresh(xid: string): void {
    const e = this.entries.get(xid);
    if (e) void this.fetch(xid, e);
  }
  dispose(): void {
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    for (const e of this.entries.values()) if (e.gapTimer) clearTimeout(e.gapTimer);
    this.entries.clear();
    this.listeners.clear();
  }
}
