// Values that must outlive a restart of the app. Inside the host each value is one row of the
// local database's `cache` table: the web view's own storage belongs to the page's origin, which
// changes whenever the host serves on another port, so it cannot be relied on. In a plain browser
// (no host), or when the database fails, local storage stands in.
//
// Writes are coalesced: a change after a quiet spell is written at once, and the changes that follow
// it within a short moment wait and are then written once, each key's newest value; leaving the page
// (hide, unload, close) writes whatever is still waiting. Reads see the newest
// value at once, written or not.
import { useCallback, useEffect, useRef, useState } from "react";
import { isNativeHost } from "../ipc";
import { cacheDelete, cacheGet, cachePut } from "./cache";

/** Whose value it is: personal values carry the user, per-organisation ones the organisation. */
export interface PersistedScope {
  userId?: string;
  organisationId?: string;
}

/** How long a changed value waits so that a burst of changes is written once. */
export const FLUSH_DELAY_MS = 300;
/** A database read that takes longer than this gives way to local storage (the boot waits on it). */
export const READ_TIMEOUT_MS = 3000;
/** The `organisation_id` of rows that belong to no organisation. */
const NO_ORGANISATION = "none";

type Write = { kind: "set"; value: unknown } | { kind: "delete" };
interface Slot {
  key: string;
  organisationId: string;
}

const ABSENT = Symbol("absent");
// The newest value of every key this page has read or written: the page is the only writer.
const known = new Map<string, unknown>();
let pending = new Map<string, Slot & Write>();
let timer: ReturnType<typeof setTimeout> | undefined;
let writing: Promise<void> = Promise.resolve();
// When the last batch went out: the delay runs from there.
let lastFlush = -Infinity;
const listeners = new Map<string, Set<(value: unknown) => void>>();

/** The row (and local-storage) key: the key, then the user and the organisation it belongs to. */
export function persistedRowKey(key: string, scope?: PersistedScope): string {
  let k = key;
  if (scope?.userId) k += "|user:" + scope.userId;
  if (scope?.organisationId) k += "|org:" + scope.organisationId;
  return k;
}

function slot(key: string, scope?: PersistedScope): Slot {
  return { key: persistedRowKey(key, scope), organisationId: scope?.organisationId || NO_ORGANISATION };
}

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function readLocal(k: string): unknown {
  const raw = storage()?.getItem(k);
  if (raw == null) return ABSENT;
  try {
    return JSON.parse(raw);
  } catch {
    return raw;
  }
}

function writeLocal(k: string, w: Write): void {
  try {
    if (w.kind === "set") storage()?.setItem(k, JSON.stringify(w.value));
    else storage()?.removeItem(k);
  } catch {
    // storage full or unavailable: the value lives in memory for this run
  }
}

function withTimeout<T>(p: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const t = setTimeout(() => reject(new Error("Local storage read timed out")), ms);
    p.then(
      (v) => (clearTimeout(t), resolve(v)),
      (e) => (clearTimeout(t), reject(e)),
    );
  });
}

async function readStored(s: Slot): Promise<unknown> {
  if (!isNativeHost()) return readLocal(s.key);
  try {
    const v = await withTimeout(cacheGet(s.key, s.organisationId), READ_TIMEOUT_MS);
    if (v !== null) return v;
  } catch {
    return readLocal(s.key);
  }
  // Nothing in the database: a value left in local storage (written while the database failed,
  // on an origin that came back) moves into the database.
  const local = readLocal(s.key);
  if (local !== ABSENT) {
    queue(s, { kind: "set", value: local });
    writeLocal(s.key, { kind: "delete" });
  }
  return local;
}

function notify(k: string, value: unknown): void {
  for (const fn of listeners.get(k) ?? []) fn(value);
}

function queue(s: Slot, w: Write): void {
  pending.set(s.key, { ...s, ...w });
  if (timer !== undefined) return;
  // A change after a quiet spell is written at once (the changes of the same turn with it), so a
  // quit right after it keeps it; changes that follow within the delay wait and go out together.
  const quiet = performance.now() - lastFlush >= FLUSH_DELAY_MS;
  timer = setTimeout(() => void flushPersisted(), quiet ? 0 : FLUSH_DELAY_MS);
}

async function writeOne(w: Slot & Write): Promise<void> {
  if (isNativeHost()) {
    try {
      if (w.kind === "set") await cachePut(w.key, w.organisationId, w.value);
      else await cacheDelete(w.key, w.organisationId);
      return;
    } catch {
      // the database failed: keep the value where this run (and a same-origin start) finds it
    }
  }
  writeLocal(w.key, w);
}

/** The stored value, or undefined when there is none. */
export async function persistedGet<T>(key: string, scope?: PersistedScope): Promise<T | undefined> {
  const s = slot(key, scope);
  if (!known.has(s.key)) {
    const v = await readStored(s);
    // A write that came in while reading is newer than what was read.
    if (!known.has(s.key)) known.set(s.key, v);
  }
  const v = known.get(s.key);
  return v === ABSENT ? undefined : (v as T);
}

/** Keeps `value` (written shortly; null and undefined delete). */
export function persistedSet(key: string, value: unknown, scope?: PersistedScope): void {
  if (value === undefined || value === null) return persistedDelete(key, scope);
  const s = slot(key, scope);
  known.set(s.key, value);
  queue(s, { kind: "set", value });
  notify(s.key, value);
}

export function persistedDelete(key: string, scope?: PersistedScope): void {
  const s = slot(key, scope);
  known.set(s.key, ABSENT);
  queue(s, { kind: "delete" });
  notify(s.key, undefined);
}

/** Writes every waiting value now; resolves when they are stored. */
export function flushPersisted(): Promise<void> {
  if (timer !== undefined) clearTimeout(timer);
  timer = undefined;
  const batch = [...pending.values()];
  pending = new Map();
  if (batch.length) lastFlush = performance.now();
  if (batch.length) writing = writing.then(() => Promise.all(batch.map(writeOne))).then(() => undefined);
  return writing;
}

/**
 * A persisted value as React state: [value, set, loaded]. `value` is `initial` until the stored
 * value has been read (then `loaded` turns true); a value set before that wins over the stored one.
 */
export function usePersistedValue<T>(key: string, initial: T, scope?: PersistedScope): [T, (v: T) => void, boolean] {
  const rowKey = persistedRowKey(key, scope);
  const [state, setState] = useState<{ rowKey: string; value: T; loaded: boolean }>({ rowKey, value: initial, loaded: false });
  const initialRef = useRef(initial);
  initialRef.current = initial;
  const scopeRef = useRef(scope);
  scopeRef.current = scope;

  useEffect(() => {
    let live = true;
    setState((s) => (s.rowKey === rowKey ? s : { rowKey, value: initialRef.current, loaded: false }));
    persistedGet<T>(key, scopeRef.current).then(
      (v) => live && setState((s) => (s.rowKey === rowKey && s.loaded ? s : { rowKey, value: v === undefined ? initialRef.current : v, loaded: true })),
      () => live && setState((s) => ({ ...s, rowKey, loaded: true })),
    );
    let set = listeners.get(rowKey);
    if (!set) listeners.set(rowKey, (set = new Set()));
    const onChange = (v: unknown) => setState({ rowKey, value: v === undefined ? initialRef.current : (v as T), loaded: true });
    set.add(onChange);
    return () => {
      live = false;
      set!.delete(onChange);
      if (!set!.size) listeners.delete(rowKey);
    };
  }, [key, rowKey]);

  const setValue = useCallback((v: T) => persistedSet(key, v, scopeRef.current), [key]);
  const current = state.rowKey === rowKey ? state : { value: initial, loaded: false };
  return [current.value, setValue, current.loaded];
}

/** For tests: forget everything in memory and anything waiting to be written. */
export function resetPersistedForTests(): void {
  if (timer !== undefined) clearTimeout(timer);
  timer = undefined;
  pending = new Map();
  known.clear();
  listeners.clear();
  writing = Promise.resolve();
  lastFlush = -Infinity;
}

if (typeof window !== "undefined") {
  // Leaving the page writes what is still waiting; the host's database answers even while the
  // window closes, local storage at once.
  const leave = () => void flushPersisted();
  window.addEventListener("pagehide", leave);
  window.addEventListener("beforeunload", leave);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") leave();
  });
}
