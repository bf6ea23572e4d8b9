// Chat messages that could not be sent, kept in the local database (or, when that cannot be used,
// in local storage) until the realtime connection replays them.
import type { Database } from "@/native/db/sql";
import { SQL } from "@/native/db/statements";
import { isNativeHost } from "@/native/ipc";
import { selectedOrganisation } from "./app-core";

export interface QueuedMessagePayload {
  channelId: string;
  content: string;
  attachmentIds?: string[];
  parentMessageId?: string | null;
  replyToMessageId?: string | null;
}

export interface QueueRecord {
  id: string;
  type: "message";
  payload: QueuedMessagePayload;
  organisationId: string;
  createdAt: string;
}

export const FALLBACK_KEY = "corvanta:offlineQueue";

// One load per page life: a failed load sends every later operation to the fallback store.
let dbPromise: Promise<Database> | null = null;
function database(): Promise<Database> {
  if (!dbPromise) dbPromise = import("@/native/db/sql").then((m) => m.loadDatabase());
  return dbPromise;
}

function orgKey(): string {
  return selectedOrganisation() ?? "none";
}

export function readFallback(): QueueRecord[] {
  try {
    const raw = localStorage.getItem(FALLBACK_KEY);
    if (!raw) return [];
    const parsed = JSON.parse(raw);
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

function writeFallback(records: QueueRecord[]) {
  try {
    if (records.length === 0) localStorage.removeItem(FALLBACK_KEY);
    else localStorage.setItem(FALLBACK_KEY, JSON.stringify(records));
  } catch {
    // storage full or blocked: nothing more can be done here
  }
}

async function insertRow(db: Database, r: QueueRecord) {
  await db.execute(SQL.enqueue, [r.id, r.type, JSON.stringify(r.payload), r.organisationId, r.createdAt]);
}

// Records that fell back to local storage while inside the host would be lost at the next start
// (the page's origin changes with the port): move them into the database once it answers.
async function adoptFallback(db: Database) {
  const pending = readFallback();
  if (pending.length === 0) return;
  const left: QueueRecord[] = [];
  for (const r of pending) {
    try {
      await insertRow(db, r);
    } catch {
      left.push(r);
    }
  }
  writeFallback(left);
}

async function workingDatabase(): Promise<Database | null> {
  if (!isNativeHost()) return null;
  try {
    const db = await database();
    await adoptFallback(db);
    return db;
  } catch {
    return null;
  }
}

export async function enqueue(payload: QueuedMessagePayload): Promise<QueueRecord> {
  const record: QueueRecord = {
    id: crypto.randomUUID(),
    type: "message",
    payload,
    organisationId: orgKey(),
    createdAt: new Date().toISOString(),
  };
  const db = await workingDatabase();
  if (db) {
    try {
      await insertRow(db, record);
      return record;
    } catch {
      // fall through to local storage
    }
  }
  writeFallback([...readFallback(), record]);
  return record;
}

interface QueueRow {
  id: string;
  type: string;
  payload: string;
  organisation_id: string;
  created_at: string;
}

export async function list(): Promise<QueueRecord[]> {
  const org = orgKey();
  const db = await workingDatabase();
  if (db) {
    try {
      const rows = await db.select<QueueRow>(SQL.list, [org]);
      return rows.map((row) => ({
        id: row.id,
        type: "message" as const,
        payload: JSON.parse(row.payload) as QueuedMessagePayload,
        organisationId: row.organisation_id,
        createdAt: row.created_at,
      }));
    } catch {
      // unreadable rows: use the fallback store
    }
  }
  return readFallback().filter((r) => r.organisationId === org);
}

export async function remove(id: string): Promise<void> {
  const db = await workingDatabase();
  if (db) {
    try {
      await db.execute(SQL.remove, [id]);
      return;
    } catch {
      // fall through
    }
  }
  writeFallback(readFallback().filter((r) => r.id !== id));
}

export async function count(): Promise<number> {
  return (await list()).length;
}

/** Why a queued record was refused for good; such records stay queued but no longer block replay. */
const refused = new Map<string, string>();
const refusalListeners = new Set<() => void>();

export function refusedRecords(): ReadonlyMap<string, string> {
  return refused;
}

export function onRefusalsChanged(fn: () => void): () => void {
  refusalListeners.add(fn);
  return () => refusalListeners.delete(fn);
}

/** Drops a queued record the user gave up on. */
export async function discard(id: string): Promise<void> {
  await remove(id);
  if (refused.delete(id)) refusalListeners.forEach((fn) => fn());
}

export type SendQueued = (payload: QueuedMessagePayload) => Promise<unknown>;

// A refusal the service will repeat however often it is asked; network trouble, time-outs, rate
// limits and server errors are worth trying again later.
function isPermanentRefusal(e: unknown): boolean {
  const status = (e as { status?: unknown } | null)?.status;
  return typeof status === "number" && status >= 400 && status < 500 && status !== 408 && status !== 429;
}

function refusalText(e: unknown): string {
  const m = (e as { message?: unknown } | null)?.message;
  return typeof m === "string" && m ? m : "The message was refused.";
}

async function replayOnce(send: SendQueued): Promise<number> {
  let sent = 0;
  for (const record of await list()) {
    if (record.type !== "message") continue;
    if (refused.has(record.id)) continue;
    const p = record.payload;
    try {
      await send({
        channelId: p.channelId,
        content: p.content,
        attachmentIds: p.attachmentIds,
        parentMessageId: p.parentMessageId,
        replyToMessageId: p.replyToMessageId,
      });
    } catch (e) {
      if (!isPermanentRefusal(e)) break;
      refused.set(record.id, refusalText(e));
      refusalListeners.forEach((fn) => fn());
      continue;
    }
    await remove(record.id);
    sent++;
  }
  return sent;
}

// Replays run one after another: a connect that arrives while one is running waits for it, then
// sees only what is still queued, so no record is sent twice.
let replayChain: Promise<unknown> = Promise.resolve();

export function replay(send: SendQueued): Promise<number> {
  const run = replayChain.then(() => replayOnce(send));
  replayChain = run.catch(() => undefined);
  return run;
}

/** For tests: start over as a fresh page would. */
export function resetQueueForTests() {
  dbPromise = null;
  refused.clear();
  replayChain = Promise.resolve();
}
