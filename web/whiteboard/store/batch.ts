// Batches of board changes: cascading deletes, inverses for undo, the pending set that autosave
// sends, and applying a batch to the object map. Records are immutable: an object a batch does not
// touch keeps its identity, so the view does not draw it again.
import { isConnector, type BoardObject } from "../geometry/types";

export type Partial1 = Partial<BoardObject> & { id: string };
export interface Batch {
  create: BoardObject[];
  update: Partial1[];
  delete: string[];
}
export interface Pending {
  create: Map<string, BoardObject>;
  update: Map<string, Partial1>;
  delete: Set<string>;
}
export type Objects = ReadonlyMap<string, BoardObject>;

export const emptyBatch = (): Batch => ({ create: [], update: [], delete: [] });
export const emptyPending = (): Pending => ({ create: new Map(), update: new Map(), delete: new Set() });
export const isEmptyBatch = (b: Batch) => !b.create.length && !b.update.length && !b.delete.length;

/** The fields ever sent to the server. */
export const SENT_FIELDS = ["id", "type", "x", "y", "width", "height", "rotation", "zIndex", "parentId", "style", "metadata", "locked", "hidden"] as const;

export function forWire(o: Partial<BoardObject>): Partial<BoardObject> {
  const out: Record<string, unknown> = {};
  for (const k of SENT_FIELDS) if (k in o) out[k] = (o as Record<string, unknown>)[k];
  return out as Partial<BoardObject>;
}

/** The ids plus every line attached to one of them, repeated until nothing more is added. */
export function cascadeDeletes(objects: Objects, ids: Iterable<string>): Set<string> {
  const out = new Set(ids);
  let grew = true;
  while (grew) {
    grew = false;
    for (const o of objects.values()) {
      if (out.has(o.id) || !isConnector(o)) continue;
      const m = o.metadata ?? {};
      if (out.has(m.startObjectId as string) || out.has(m.endObjectId as string)) {
        out.add(o.id);
        grew = true;
      }
    }
  }
  return out;
}

const SKIP_INVERSE = new Set(["id", "version", "updatedAt"]);

/** The batch that undoes `b` against the objects as they are now. */
export function inverseOf(objects: Objects, b: Batch): Batch {
  const inv = emptyBatch();
  for (const o of b.create) inv.delete.push(o.id);
  for (const id of b.delete) {
    const cur = objects.get(id);
    if (cur) inv.create.push(cur);
  }
  for (const u of b.update) {
    const cur = objects.get(u.id);
    if (!cur) continue;
    const back: Record<string, unknown> = { id: u.id };
    for (const k of Object.keys(u)) if (!SKIP_INVERSE.has(k)) back[k] = (cur as unknown as Record<string, unknown>)[k];
    inv.update.push(back as Partial1);
  }
  return inv;
}

/** Merges a batch into the pending set (mutating it). */
export function mergePending(p: Pending, b: Batch): void {
  for (const o of b.create) {
    p.delete.delete(o.id);
    p.update.delete(o.id);
    p.create.set(o.id, o);
  }
  for (const u of b.update) {
    const created = p.create.get(u.id);
    if (created) p.create.set(u.id, { ...created, ...u });
    else if (!p.delete.has(u.id)) p.update.set(u.id, { ...(p.update.get(u.id) ?? { id: u.id }), ...u });
  }
  for (const id of b.delete) {
    p.update.delete(id);
    if (p.create.has(id)) p.create.delete(id);
    else p.delete.add(id);
  }
}

/** Takes everything pending as one batch (null when nothing is) and empties the set. */
export function takePending(p: Pending): Batch | null {
  const b: Batch = { create: [...p.create.values()], update: [...p.update.values()].map((u) => ({ ...u })), delete: [...p.delete] };
  p.create.clear();
  p.update.clear();
  p.delete.clear();
  return isEmptyBatch(b) ? null : b;
}

/** Puts a batch that failed to send back under what has been changed since. */
export function mergeBack(p: Pending, sent: Batch, objects: Objects): void {
  for (const o of sent.create) {
    if (p.delete.has(o.id) || !objects.has(o.id)) continue;
    const newer = p.update.get(o.id);
    p.update.delete(o.id);
    p.create.set(o.id, { ...o, ...(p.create.get(o.id) ?? {}), ...(newer ?? {}) });
  }
  for (const u of sent.update) {
    if (p.delete.has(u.id)) continue;
    const created = p.create.get(u.id);
    if (created) p.create.set(u.id, { ...u, ...created });
    else p.update.set(u.id, { ...u, ...(p.update.get(u.id) ?? {}) });
  }
  for (const id of sent.delete) {
    if (p.create.has(id)) p.create.delete(id);
    p.update.delete(id);
    p.delete.add(id);
  }
}

/**
 * Applies deletes, then creates, then updates. Updates are shallow merges (style and metadata
 * replace the old ones whole). An update for an id the map does not hold is dropped: it would make
 * an object without a kind.
 */
export function applyToObjects(objects: Objects, b: Batch): Map<string, BoardObject> {
  const next = new Map(objects);
  for (const id of b.delete) next.delete(id);
  for (const o of b.create) next.set(o.id, o);
  for (const u of b.update) {
    const cur = next.get(u.id);
    if (cur) next.set(u.id, { ...cur, ...u });
  }
  return next;
}

/** Drops from a batch the updates of ids neither held nor created by it. */
export function withoutUnknownUpdates(objects: Objects, b: Batch): Batch {
  const created = new Set(b.create.map((o) => o.id));
  return { ...b, update: b.update.filter((u) => objects.has(u.id) || created.has(u.id)) };
}
