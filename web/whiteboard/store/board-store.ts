// The board store: one per window, reset when another board opens. Local edits go through
// applyBatch (undoable, pending for autosave); drags change objects live and commit once; remote
// changes go through applyRemote and touch neither pending nor the undo stacks.
import { createStore, type StoreApi } from "zustand/vanilla";
import { boxMoved, lineBox } from "../geometry/connector";
import { frameMembers, frameOf } from "../geometry/placement";
import { isConnector, isLine, type BoardObject, type Point } from "../geometry/types";
import type { Viewport } from "../geometry/viewport";
import {
  applyToObjects,
  cascadeDeletes,
  emptyBatch,
  emptyPending,
  inverseOf,
  isEmptyBatch,
  mergeBack,
  mergePending,
  takePending,
  withoutUnknownUpdates,
  type Batch,
  type Partial1,
  type Pending,
} from "./batch";

export type Role = "owner" | "editor" | "commenter" | "viewer";
export const canEdit = (r: Role) => r === "owner" || r === "editor";
export const canComment = (r: Role) => r !== "viewer";

export interface UndoEntry {
  undo: Batch;
  redo: Batch;
  label: string;
}
export interface Cursor {
  userId: string;
  x: number;
  y: number;
  name: string;
  color: string;
  selection?: string[];
  at: number;
}
/** A comment's extras: its pin (colour, pinned) and its user lists and reactions, read where they are used. */
export interface CommentMetadata {
  [key: string]: unknown;
  pinned?: boolean;
  color?: string;
}
export interface Comment {
  id: string;
  authorId: string;
  body: string;
  status: "open" | "resolved";
  parentId: string | null;
  objectId: string | null;
  x: number | null;
  y: number | null;
  mentions: string[];
  createdAt: string;
  metadata: CommentMetadata;
}
export interface ToolOptions {
  stickyColor: string;
  stickyType: string;
  shape: string;
  connectorRouting: string;
  fill: string;
  stroke: string;
}

export const UNDO_LIMIT = 100;

export interface BoardState {
  canvasId: string | null;
  /** The signed-in user, for votes and reactions. */
  meId: string | null;
  role: Role;
  seq: number;
  objects: Map<string, BoardObject>;
  comments: Comment[];
  collaborators: Array<{ id: string; userId: string; role: Role }>;
  selection: string[];
  tool: string;
  toolOptions: ToolOptions;
  viewport: Viewport;
  editingId: string | null;
  clipboard: BoardObject[];
  undoStack: UndoEntry[];
  redoStack: UndoEntry[];
  pending: Pending;
  dirtySince: number | null;
  cursors: Record<string, Cursor>;
  activeUsers: Record<string, { name: string; color: string }>;
  rightPanelTab: string;
  rightPanelOpen: boolean;
  presenting: { frameIndex: number } | null;
  /** The comment thread whose card is open on the board. */
  openThreadId: string | null;
  /** Objects as they were when the running drag began. */
  drag: Map<string, BoardObject> | null;

  reset(canvasId: string | null): void;
  hydrate(d: { objects: BoardObject[]; comments?: Comment[]; collaborators?: BoardState["collaborators"]; role: Role; seq: number }): void;
  applyBatch(b: Partial<Batch>, label?: string, undoable?: boolean): void;
  applyRemote(d: { created?: BoardObject[]; updated?: Partial1[]; deletedIds?: string[]; seq?: number }): void;
  undo(): void;
  redo(): void;
  /** Takes everything pending as one batch to send, or null. */
  flushPending(): Batch | null;
  /** A batch that could not be sent goes back under newer changes. */
  restorePending(b: Batch): void;
  raiseSeq(seq: number): void;
  beginDrag(ids: Iterable<string>): void;
  dragTo(changes: Partial1[]): void;
  commitDrag(label: string): void;
  setSelection(ids: string[]): void;
  toggleSelect(id: string): void;
  setViewport(v: Viewport): void;
  setTool(tool: string): void;
  setToolOption<K extends keyof ToolOptions>(k: K, v: ToolOptions[K]): void;
  copySelection(): void;
  pasteClipboard(at?: Point): void;
  duplicateSelection(): void;
  deleteSelection(): void;
  setEditing(id: string | null): void;
  setCursor(c: Cursor): void;
  addActiveUser(id: string, u: { name?: string; color?: string }): void;
  removeActiveUser(id: string): void;
  upsertComment(c: Comment): void;
  removeComment(ids: string[]): void;
  loadRestored(objects: BoardObject[], seq?: number): void;
  set(p: Partial<BoardState>): void;
}

export const newObjectId = (): string =>
  typeof crypto !== "undefined" && typeof crypto.randomUUID === "function"
    ? crypto.randomUUID()
    : `obj-${Date.now()}-${Math.random().toString(36).slice(2, 10).padEnd(8, "0")}`;

const initial = () => ({
  canvasId: null as string | null,
  role: "viewer" as Role,
  seq: 0,
  objects: new Map<string, BoardObject>(),
  comments: [] as Comment[],
  collaborators: [] as BoardState["collaborators"],
  selection: [] as string[],
  tool: "select",
  toolOptions: { stickyColor: "yellow", stickyType: "IDEA", shape: "rounded", connectorRouting: "elbow", fill: "#eef4ff", stroke: "#1769e8" },
  viewport: { x: 0, y: 0, zoom: 1 },
  editingId: null as string | null,
  undoStack: [] as UndoEntry[],
  redoStack: [] as UndoEntry[],
  pending: emptyPending(),
  dirtySince: null as number | null,
  cursors: {} as Record<string, Cursor>,
  activeUsers: {} as Record<string, { name: string; color: string }>,
  rightPanelTab: "ai",
  rightPanelOpen: true,
  presenting: null as { frameIndex: number } | null,
  openThreadId: null as string | null,
  drag: null as Map<string, BoardObject> | null,
});

const full = (b: Partial<Batch>): Batch => ({ create: b.create ?? [], update: b.update ?? [], delete: b.delete ?? [] });

/** The updates that give lines attached to the changed objects their new boxes. */
export function attachedLineBoxes(objects: ReadonlyMap<string, BoardObject>, changed: Set<string>): Partial1[] {
  const out: Partial1[] = [];
  const lookup = (id: unknown) => (typeof id === "string" ? objects.get(id) : undefined);
  for (const o of objects.values()) {
    if (!isConnector(o)) continue;
    const m = o.metadata ?? {};
    if (!changed.has(m.startObjectId as string) && !changed.has(m.endObjectId as string)) continue;
    const box = lineBox(o, lookup);
    if (boxMoved(o, box)) out.push({ id: o.id, ...box });
  }
  return out;
}

/** Copies of objects with new ids, line ends re-pointed inside the set (or detached). */
function cloneSet(objs: BoardObject[], offset: Point, topZ: number, repoint: boolean): BoardObject[] {
  const ids = new Map(objs.map((o) => [o.id, newObjectId()]));
  return objs.map((o, i) => {
    const metadata = { ...(o.metadata ?? {}) };
    if (isConnector(o)) {
      for (const k of ["startObjectId", "endObjectId"] as const) {
        const mapped = ids.get(metadata[k] as string);
        if (repoint && mapped) metadata[k] = mapped;
        else if (metadata[k]) {
          // A detached end keeps its place as a free point.
          delete metadata[k];
        }
      }
      for (const k of ["startPoint", "endPoint"] as const) if (metadata[k]) metadata[k] = { x: metadata[k].x + offset.x, y: metadata[k].y + offset.y };
    }
    if (o.type === "PEN" && Array.isArray(metadata.points)) metadata.points = metadata.points.map((p: Point) => ({ x: p.x + offset.x, y: p.y + offset.y }));
    return { ...o, id: ids.get(o.id)!, x: o.x + offset.x, y: o.y + offset.y, zIndex: topZ + 1 + i, version: 1, metadata, parentId: null };
  });
}

export function createBoardStore(): StoreApi<BoardState> {
  return createStore<BoardState>()((set, get) => {
    const apply = (raw: Partial<Batch>, label = "edit", undoable = true) => {
      const s = get();
      const b0 = full(raw);
      const del = [...cascadeDeletes(s.objects, b0.delete)];
      const b = withoutUnknownUpdates(s.objects, { ...b0, delete: del });
      if (isEmptyBatch(b)) return;
      const inverse = inverseOf(s.objects, b);
      const pending = s.pending;
      mergePending(pending, b);
      const objects = applyToObjects(s.objects, b);
      const patch: Partial<BoardState> = { objects, pending, dirtySince: s.dirtySince ?? Date.now() };
      if (undoable) {
        patch.undoStack = [...s.undoStack, { undo: inverse, redo: b, label }].slice(-UNDO_LIMIT);
        patch.redoStack = [];
      }
      patch.selection = s.selection.filter((id) => objects.has(id));
      set(patch);
    };

    const members = (objs: ReadonlyMap<string, BoardObject>, ids: string[]) => {
      const out = new Map<string, BoardObject>();
      for (const id of ids) {
        const o = objs.get(id);
        if (!o) continue;
        out.set(o.id, o);
        if (o.type === "FRAME") for (const m of frameMembers(objs.values(), o)) out.set(m.id, m);
      }
      return [...out.values()];
    };

    const topZ = () => Math.max(0, ...[...get().objects.values()].map((o) => o.zIndex));

    /** Puts every non-frame, non-line object of a set into the topmost frame containing its centre. */
    const framed = (objs: BoardObject[]) => {
      const all = [...get().objects.values()];
      return objs.map((o) => (o.type === "FRAME" || isLine(o) ? o : { ...o, parentId: frameOf(all, o)?.id ?? null }));
    };

    return {
      ...initial(),
      clipboard: [],
      meId: null,

      reset: (canvasId) => set({ ...initial(), canvasId, pending: emptyPending(), clipboard: get().clipboard, meId: get().meId }),
      hydrate: (d) =>
        set({
          objects: new Map(d.objects.map((o) => [o.id, o])),
          comments: d.comments ?? [],
          collaborators: d.collaborators ?? [],
          role: d.role,
          seq: d.seq,
          selection: [],
        }),
      applyBatch: apply,
      applyRemote: (d) => {
        const s = get();
        const del = [...cascadeDeletes(s.objects, d.deletedIds ?? [])];
        const b = withoutUnknownUpdates(s.objects, { create: d.created ?? [], update: d.updated ?? [], delete: del });
        const objects = applyToObjects(s.objects, b);
        set({ objects, selection: s.selection.filter((id) => objects.has(id)), seq: Math.max(s.seq, d.seq ?? 0) });
      },
      undo: () => {
        const s = get();
        const e = s.undoStack[s.undoStack.length - 1];
        if (!e) return;
        set({ undoStack: s.undoStack.slice(0, -1), redoStack: [...s.redoStack, e] });
        apply(e.undo, "undo " + e.label, false);
      },
      redo: () => {
        const s = get();
        const e = s.redoStack[s.redoStack.length - 1];
        if (!e) return;
        set({ redoStack: s.redoStack.slice(0, -1), undoStack: [...s.undoStack, e] });
        apply(e.redo, "redo " + e.label, false);
      },
      flushPending: () => {
        const b = takePending(get().pending);
        set({ dirtySince: null });
        return b;
      },
      restorePending: (b) => {
        const s = get();
        mergeBack(s.pending, b, s.objects);
        set({ pending: s.pending, dirtySince: s.dirtySince ?? Date.now() });
      },
      raiseSeq: (seq) => set((s) => ({ seq: Math.max(s.seq, seq) })),

      beginDrag: (ids) => {
        const s = get();
        const m = new Map<string, BoardObject>();
        for (const id of ids) {
          const o = s.objects.get(id);
          if (o) m.set(id, o);
        }
        set({ drag: m });
      },
      dragTo: (changes) => {
        const s = get();
        if (!s.drag) return;
        for (const c of changes) {
          const o = s.objects.get(c.id);
          if (o && !s.drag.has(c.id)) s.drag.set(c.id, o);
        }
        set({ objects: applyToObjects(s.objects, { create: [], update: changes, delete: [] }) });
      },
      commitDrag: (label) => {
        const s = get();
        const before = s.drag;
        set({ drag: null });
        if (!before || !before.size) return;
        const redo = emptyBatch();
        const undo = emptyBatch();
        for (const [id, was] of before) {
          const now = s.objects.get(id);
          if (!now || now === was) continue;
          const keys = (Object.keys(now) as Array<keyof BoardObject>).filter((k) => now[k] !== was[k] && k !== "version" && k !== "updatedAt");
          if (!keys.length) continue;
          redo.update.push(Object.fromEntries([["id", id], ...keys.map((k) => [k, now[k]])]) as Partial1);
          undo.update.push(Object.fromEntries([["id", id], ...keys.map((k) => [k, was[k]])]) as Partial1);
        }
        if (!redo.update.length) return;
        // Lines attached to what moved get their new boxes in the same entry.
        const lines = attachedLineBoxes(s.objects, new Set(redo.update.map((u) => u.id)));
        for (const l of lines) {
          const cur = s.objects.get(l.id)!;
          redo.update.push(l);
          undo.update.push({ id: l.id, x: cur.x, y: cur.y, width: cur.width, height: cur.height });
        }
        mergePending(s.pending, redo);
        set({
          objects: applyToObjects(s.objects, { create: [], update: lines, delete: [] }),
          pending: s.pending,
          dirtySince: s.dirtySince ?? Date.now(),
          undoStack: [...s.undoStack, { undo, redo, label }].slice(-UNDO_LIMIT),
          redoStack: [],
        });
      },

      setSelection: (selection) => set({ selection }),
      toggleSelect: (id) => set((s) => ({ selection: s.selection.includes(id) ? s.selection.filter((x) => x !== id) : [...s.selection, id] })),
      setViewport: (viewport) => set({ viewport }),
      setTool: (tool) => set({ tool, editingId: null }),
      setToolOption: (k, v) => set((s) => ({ toolOptions: { ...s.toolOptions, [k]: v } })),
      copySelection: () => {
        const s = get();
        set({ clipboard: members(s.objects, s.selection) });
      },
      pasteClipboard: (at) => {
        const s = get();
        if (!s.clipboard.length) return;
        const minX = Math.min(...s.clipboard.map((o) => o.x));
        const minY = Math.min(...s.clipboard.map((o) => o.y));
        const offset = at ? { x: at.x - minX, y: at.y - minY } : { x: 24, y: 24 };
        const made = framed(cloneSet(s.clipboard, offset, topZ(), true));
        apply({ create: made }, "paste");
        set({ selection: made.map((o) => o.id) });
      },
      duplicateSelection: () => {
        const s = get();
        const objs = members(s.objects, s.selection).sort((a, b) => a.zIndex - b.zIndex);
        if (!objs.length) return;
        const made = framed(cloneSet(objs, { x: 16, y: 16 }, topZ(), false));
        apply({ create: made }, "duplicate");
        set({ selection: made.map((o) => o.id) });
      },
      deleteSelection: () => {
        const s = get();
        const ids = members(s.objects, s.selection).map((o) => o.id);
        if (!ids.length) return;
        apply({ delete: ids }, "delete");
        set({ selection: [] });
      },
      setEditing: (editingId) => set({ editingId }),
      setCursor: (c) => set((s) => ({ cursors: { ...s.cursors, [c.userId]: c } })),
      addActiveUser: (id, u) =>
        set((s) => ({
          activeUsers: { ...s.activeUsers, [id]: { name: u.name ?? s.activeUsers[id]?.name ?? "", color: u.color ?? s.activeUsers[id]?.color ?? "#1769e8" } },
        })),
      removeActiveUser: (id) =>
        set((s) => {
          const { [id]: _a, ...activeUsers } = s.activeUsers;
          const { [id]: _c, ...cursors } = s.cursors;
          return { activeUsers, cursors };
        }),
      upsertComment: (c) =>
        set((s) => ({ comments: s.comments.some((x) => x.id === c.id) ? s.comments.map((x) => (x.id === c.id ? c : x)) : [...s.comments, c] })),
      removeComment: (ids) => set((s) => ({ comments: s.comments.filter((c) => !ids.includes(c.id)) })),
      loadRestored: (objects, seq) =>
        set((s) => ({
          objects: new Map(objects.map((o) => [o.id, o])),
          selection: [],
          undoStack: [],
          redoStack: [],
          pending: emptyPending(),
          dirtySince: null,
          seq: Math.max(s.seq, seq ?? 0),
          editingId: null,
        })),
      set: (p) => set(p),
    };
  });
}
