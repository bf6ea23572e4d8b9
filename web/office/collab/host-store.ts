// The document's updates in the host database, so offline edits survive a restart (the page's origin,
// and with it IndexedDB, changes at every start). Rows of the `cache` table keyed "office-doc:{id}:…"
// under the organisation: one compacted state row and appended batches of updates.
import * as Y from "yjs";
import { loadDatabase, type Database } from "@/native/db/sql";

const SELECT = "SELECT key, value FROM cache WHERE organisation_id = ? AND substr(key, 1, ?) = ? ORDER BY key";
const PUT =
  "INSERT INTO cache (key, organisation_id, value, cached_at) VALUES (?, ?, ?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value, cached_at = excluded.cached_at";
const DELETE = "DELETE FROM cache WHERE key = ? AND organisation_id = ?";
const BATCH_MS = 250;
const COMPACT_AFTER = 50;

let shared: Promise<Database> | null = null;
const database = () =>
  (shared ??= loadDatabase().catch((e) => {
    shared = null;
    throw e;
  }));

export function toBase64(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
export function fromBase64(text: string): Uint8Array {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

export const docPrefix = (documentId: string) => `office-doc:${documentId}:`;
const unpack = (value: unknown) => fromBase64(JSON.parse(String(value)) as string);

/** Small helpers over the rows, also used to read the stored state without opening a session. */
export async function readStoredUpdates(documentId: string, organisationId: string): Promise<Array<{ key: string; update: Uint8Array }>> {
  const db = await database();
  const prefix = docPrefix(documentId);
  const rows = await db.select<{ key: string; value: unknown }>(SELECT, [organisationId, prefix.length, prefix]);
  return rows.map((r) => ({ key: r.key, update: unpack(r.value) }));
}

export interface HostDocStore {
  /** Resolves once the stored updates are in the document. */
  whenSynced: Promise<void>;
  flush(): Promise<void>;
  destroy(): Promise<void>;
}

export function hostDocStore(documentId: string, organisationId: string, doc: Y.Doc): HostDocStore {
  const prefix = docPrefix(documentId);
  const stateKey = prefix + "state";
  let pending: Uint8Array[] = [];
  let timer: ReturnType<typeof setTimeout> | null = null;
  let batches = 0;
  let seq = 0;
  let chain: Promise<void> = Promise.resolve();
  let loaded = false;
  const LOCAL = {};
  const run = (fn: () => Promise<void>) => (chain = chain.then(fn, fn).catch(() => {}));
  const stamp = () => new Date().toISOString();

  const compact = () =>
    run(async () => {
      const db = await database();
      const old = await db.select<{ key: string }>(SELECT, [organisationId, prefix.length, prefix]);
      await db.execute(PUT, [stateKey, organisationId, JSON.stringify(toBase64(Y.encodeStateAsUpdate(doc))), stamp()]);
      for (const r of old) if (r.key !== stateKey) await db.execute(DELETE, [r.key, organisationId]);
      batches = 0;
    });

  const flush = () => {
    if (timer) clearTimeout(timer);
    timer = null;
    if (!pending.length || !loaded) return chain;
    const update = Y.mergeUpdates(pending);
    pending = [];
    // Keys sort by time, then by a counter within one page's life.
    const key = `${prefix}u:${Date.now().toString(36).padStart(10, "0")}:${(seq++).toString(36).padStart(6, "0")}`;
    run(async () => {
      const db = await database();
      await db.execute(PUT, [key, organisationId, JSON.stringify(toBase64(update)), stamp()]);
    });
    if (++batches >= COMPACT_AFTER) void compact();
    return chain;
  };

  const onUpdate = (update: Uint8Array, origin: unknown) => {
    if (origin === LOCAL) return;
    pending.push(update);
    if (!timer) timer = setTimeout(() => void flush(), BATCH_MS);
  };
  const onHide = () => void flush();
  doc.on("update", onUpdate);
  window.addEventListener("pagehide", onHide);

  const store: HostDocStore = {
    whenSynced: (async () => {
      try {
        const rows = await readStoredUpdates(documentId, organisationId);
        if (rows.length) Y.applyUpdate(doc, Y.mergeUpdates(rows.map((r) => r.update)), LOCAL);
        loaded = true;
        if (rows.length > 1) await compact();
      } finally {
        loaded = true;
        if (pending.length) void flush();
      }
    })(),
    flush,
    async destroy() {
      doc.off("update", onUpdate);
      window.removeEventListener("pagehide", onHide);
      await flush();
    },
  };
  return store;
}
