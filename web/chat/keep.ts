// Drafts and saved messages that survive a restart. Inside the host they live in the local
// database (drafts as rows of `drafts`, saved messages as one `cache` row), keyed by user and
// organisation so another account on this machine never sees them; a browser keeps them in local
// storage. The page's origin changes with the host's port at every start, so local storage alone
// would lose them.
import { useSyncExternalStore } from "react";
import { isNativeHost } from "@/native/ipc";
import { cacheGet, cachePut } from "@/native/db/cache";
import type { Database } from "@/native/db/sql";
import { readDrafts, type Draft } from "./drafts";

export interface SavedEntry {
  id: string;
  channelId: string;
  content: string;
  senderId: string;
  createdAt: string;
  savedAt: string;
}

interface Scope {
  userId: string;
  organisationId: string | null;
}

const lsKey = (org: string | null, name: string) => "corvanta:" + (org ?? "none") + ":" + name;

function lsRead(key: string): unknown {
  try {
    const raw = localStorage.getItem(key);
    return raw ? JSON.parse(raw) : null;
  } catch {
    return null;
  }
}
function lsWrite(key: string, v: unknown) {
  try {
    localStorage.setItem(key, JSON.stringify(v));
  } catch {
    // storage full or blocked: kept for this run only
  }
}

let dbHandle: Promise<Database> | null = null;
function db(): Promise<Database> {
  dbHandle ??= import("@/native/db/sql").then((m) => m.loadDatabase());
  dbHandle.catch(() => (dbHandle = null));
  return dbHandle;
}

const SQL = {
  list: "SELECT id, content, updated_at FROM drafts WHERE organisation_id = ? AND substr(id, 1, ?) = ?",
  put: "INSERT INTO drafts (id, organisation_id, workspace_id, type, content, created_at, updated_at) VALUES (?, ?, NULL, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET content = excluded.content, updated_at = excluded.updated_at",
  remove: "DELETE FROM drafts WHERE id = ? AND organisation_id = ?",
} as const;

const rowId = (s: Scope, key: string) => s.userId + "|" + key;
const orgOf = (s: Scope) => s.organisationId ?? "none";

// ---- drafts ---------------------------------------------------------------------------------

type Listener = () => void;

class DraftStore {
  private drafts: Record<string, Draft> = {};
  private scopeKey = "";
  private scope: Scope | null = null;
  private loaded: Promise<void> = Promise.resolve();
  private dirty = new Map<string, Draft | null>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private listeners = new Set<Listener>();
  private snapshot: Record<string, Draft> = {};

  /** Switches to a user and organisation (loads their drafts once). */
  use(scope: Scope): Promise<void> {
    const key = scope.userId + "|" + orgOf(scope);
    if (key === this.scopeKey) return this.loaded;
    void this.flush();
    this.scopeKey = key;
    this.scope = scope;
    this.drafts = {};
    this.emit();
    this.loaded = this.load(scope).then((d) => {
      if (this.scopeKey !== key) return;
      // Edits made while loading win over what was stored.
      this.drafts = { ...d, ...this.drafts };
      this.emit();
    });
    return this.loaded;
  }

  private async load(s: Scope): Promise<Record<string, Draft>> {
    if (isNativeHost()) {
      try {
        const prefix = s.userId + "|";
        const rows = await (await db()).select<{ id: string; content: string; updated_at: string }>(SQL.list, [orgOf(s), prefix.length, prefix]);
        const out: Record<string, Draft> = {};
        for (const r of rows) out[r.id.slice(prefix.length)] = { value: r.content, updatedAt: r.updated_at };
        return out;
      } catch {
        // fall back to local storage
      }
    }
    return readDrafts(lsRead(lsKey(s.organisationId, "drafts")));
  }

  get(key: string): string {
    return this.drafts[key]?.value ?? "";
  }

  all(): Record<string, Draft> {
    return this.snapshot;
  }

  /** Records the newest text; the write happens behind the typing, coalesced per key. */
  set(key: string, value: string) {
    if (!value.trim()) {
      if (!(key in this.drafts)) return;
      const { [key]: _gone, ...rest } = this.drafts;
      this.drafts = rest;
      this.dirty.set(key, null);
    } else {
      const d = { value, updatedAt: new Date().toISOString() };
      this.drafts = { ...this.drafts, [key]: d };
      this.dirty.set(key, d);
    }
    this.emit();
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.flush(), 400);
  }

  remove(key: string) {
    this.set(key, "");
    void this.flush();
  }

  /** Writes whatever is waiting now (key change, send, page hide). */
  async flush(): Promise<void> {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    const s = this.scope;
    if (!s || this.dirty.size === 0) return;
    const batch = [...this.dirty];
    this.dirty.clear();
    if (isNativeHost()) {
      try {
        const d = await db();
        for (const [key, draft] of batch) {
          if (draft)
            await d.execute(SQL.put, [
              rowId(s, key),
              orgOf(s),
              key.startsWith("thread:") ? "thread" : "channel",
              draft.value,
              draft.updatedAt,
              draft.updatedAt,
            ]);
          else await d.execute(SQL.remove, [rowId(s, key), orgOf(s)]);
        }
        return;
      } catch {
        // fall back to local storage
      }
    }
    const stored = readDrafts(lsRead(lsKey(s.organisationId, "drafts")));
    for (const [key, draft] of batch) {
      if (draft) stored[key] = draft;
      else delete stored[key];
    }
    lsWrite(lsKey(s.organisationId, "drafts"), stored);
  }

  subscribe = (fn: Listener) => {
    this.listeners.add(fn);
    return () => {
      this.listeners.delete(fn);
    };
  };

  private emit() {
    this.snapshot = this.drafts;
    this.listeners.forEach((fn) => fn());
  }
}

export const drafts = new DraftStore();

if (typeof window !== "undefined") {
  window.addEventListener("pagehide", () => void drafts.flush());
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") void drafts.flush();
  });
}

export function useDrafts(): Record<string, Draft> {
  return useSyncExternalStore(drafts.subscribe, () => drafts.all());
}

// ---- saved messages -------------------------------------------------------------------------

const savedKey = (s: Scope) => "savedMessages:" + s.userId + ":" + orgOf(s);

class SavedStore {
  private list: SavedEntry[] = [];
  private scopeKey = "";
  private scope: Scope | null = null;
  private listeners = new Set<Listener>();

  use(scope: Scope): void {
    const key = savedKey(scope);
    if (key === this.scopeKey) return;
    this.scopeKey = key;
    this.scope = scope;
    this.list = [];
    this.emit();
    void this.load(scope).then((l) => {
      if (this.scopeKey !== key) return;
      this.list = l;
      this.emit();
    });
  }

  private async load(s: Scope): Promise<SavedEntry[]> {
    if (isNativeHost()) {
      try {
        const v = await cacheGet(savedKey(s), orgOf(s));
        return Array.isArray(v) ? (v as SavedEntry[]) : [];
      } catch {
        // fall back to local storage
      }
    }
    const v = lsRead(lsKey(s.organisationId, "savedMessages"));
    return Array.isArray(v) ? (v as SavedEntry[]) : [];
  }

  private async store() {
    const s = this.scope;
    if (!s) return;
    if (isNativeHost()) {
      try {
        await cachePut(savedKey(s), orgOf(s), this.list);
        return;
      } catch {
        // fall back to local storage
      }
    }
    lsWrite(lsKey(s.organisationId, "savedMessages"), this.list);
  }

  all(): SavedEntry[] {
    return this.list;
  }

  has(id: string): boolean {
    return this.list.some((e) => e.id === id);
  }

  toggle(entry: Omit<SavedEntry, "savedAt">): void {
    this.list = this.has(entry.id) ? this.list.filter((e) => e.id !== entry.id) : [...this.list, { ...entry, savedAt: new Date().toISOString() }];
    this.emit();
    void this.store();
  }

  remove(id: string): void {
    this.list = this.list.filter((e) => e.id !== id);
    this.emit();
    void this.store();
  }

  subscribe = (fn: Listener) => {
    this.listeners.add(fn);
    return () => {
      this.listeners.delete(fn);
    };
  };

  private emit() {
    this.listeners.forEach((fn) => fn());
  }
}

export const saved = new SavedStore();

export function useSaved(): SavedEntry[] {
  return useSyncExternalStore(saved.subscribe, () => saved.all());
}
