// The engine's trace in the local database (host only): numbered steps with a short JSON detail.
// A trace never fails the call: every error is swallowed.
import { isNativeHost } from "../native/ipc";
import { TRACE_DETAIL_MAX } from "./constants";

export const TRACE_CREATE = "CREATE TABLE IF NOT EXISTS sfu_debug (id INTEGER PRIMARY KEY AUTOINCREMENT, ts TEXT, event TEXT, detail TEXT)";
export const TRACE_INSERT = "INSERT INTO sfu_debug (ts, event, detail) VALUES (?, ?, ?)";

let sequence = 0;

/** The row values of one trace step (sequence taken by the caller). */
export function traceRow(seq: number, event: string, detail: unknown, now: Date): [string, string, string | null] {
  const text = detail === undefined || detail === null ? null : JSON.stringify(detail).slice(0, TRACE_DETAIL_MAX);
  return [now.toISOString(), `${String(seq).padStart(4, "0")} ${event}`, text];
}

type Db = { execute(q: string, v: Array<string | number | null>): Promise<unknown> };
let db: Promise<Db> | null = null;
let chain: Promise<void> = Promise.resolve();

export function trace(event: string, detail?: unknown, opts: { native?: boolean; open?: () => Promise<Db> } = {}): void {
  if (!(opts.native ?? isNativeHost())) return;
  const row = traceRow(++sequence, event, detail, new Date());
  // Rows go in order, one after another.
  chain = chain.then(async () => {
    try {
      db ??= (opts.open ?? (async () => (await import("../native/db/sql")).loadDatabase()))();
      const d = await db;
      await d.execute(TRACE_CREATE, []);
      await d.execute(TRACE_INSERT, row);
    } catch {
      db = null;
    }
  });
}

/** For tests. */
export function resetTraceForTests(): Promise<void> {
  sequence = 0;
  db = null;
  const c = chain;
  chain = Promise.resolve();
  return c;
}
