// Key-value rows of the local database's `cache` table. Failures reach the caller. The handle is
// kept only after a successful load, so a failed load is tried again next time.
import type { Database } from "./sql";
import { SQL } from "./statements";

let handle: Database | null = null;

async function db(): Promise<Database> {
  if (!handle) handle = await (await import("./sql")).loadDatabase();
  return handle;
}

export async function cachePut(key: string, organisationId: string, value: unknown): Promise<void> {
  const d = await db();
  await d.execute(SQL.cachePut, [key, organisationId, JSON.stringify(value), new Date().toISOString()]);
}

export async function cacheGet(key: string, organisationId: string): Promise<unknown> {
  const d = await db();
  const rows = await d.select<{ value: unknown }>(SQL.cacheGet, [key, organisationId]);
  if (rows.length === 0) return null;
  const raw = rows[0].value;
  if (typeof raw !== "string") return raw ?? null;
  try {
    return JSON.parse(raw);
  } catch {
    return raw;
  }
}

export async function cacheDelete(key: string, organisationId: string): Promise<void> {
  const d = await db();
  await d.execute(SQL.cacheDelete, [key, organisationId]);
}

/** For tests: forget the loaded handle. */
export function resetCacheHandle() {
  handle = null;
}
