// Tracked changes: the insertion and deletion marks, the plugin that stamps local edits, the change
// list, navigation, accept/reject and the clean copy used by print and exports.
import { Extension, Mark, mergeAttributes, type Editor, type JSONContent } from "@tiptap/core";
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from "@tiptap/pm/state";
import type { Node as PMNode, MarkType } from "@tiptap/pm/model";
import { ySyncPluginKey } from "@tiptap/y-tiptap";
import { ChangeSet } from "prosemirror-changeset";

export const INSERT = "trackInsertion";
export const DELETE = "trackDeletion";
export type ChangeKind = "insertion" | "deletion";
export interface TrackedChange {
  from: number;
  to: number;
  kind: ChangeKind;
  author: string;
  authorId: string;
  at: number;
}
export interface TrackAuthor {
  name: string;
  id: string;
}

export const trackKey = new PluginKey("trackChanges");

function trackMark(name: string, attr: string, cls: string, title: string) {
  return Mark.create({
    name,
    inclusive: false,
    addAttributes: () => ({
      author: { default: "", parseHTML: (el) => el.getAttribute("data-author") ?? "", renderHTML: (a) => (a.author ? { "data-author": a.author } : {}) },
      authorId: {
        default: "",
        parseHTML: (el) => el.getAttribute("data-author-id") ?? "",
        renderHTML: (a) => (a.authorId ? { "data-author-id": a.authorId } : {}),
      },
      at: { default: 0, parseHTML: (el) => Number(el.getAttribute("data-at")) || 0, renderHTML: (a) => ({ "data-at": String(a.at ?? 0) }) },
    }),
    parseHTML: () => [{ tag: `span[${attr}]` }],
    renderHTML: ({ HTMLAttributes, mark }) => [
      "span",
      mergeAttributes(HTMLAttributes, { [attr]: "true", class: cls, title: mark.attrs.author ? `${title} — ${mark.attrs.author}` : title }),
      0,
    ],
  });
}
export const TrackInsertion = trackMark(INSERT, "data-track-insertion", "track-insertion", "Inserted");
export const TrackDeletion = trackMark(DELETE, "data-track-deletion", "track-deletion", "Deleted");

export interface TrackStorage {
  enabled: boolean;
  author: TrackAuthor;
  now: () => number;
}
declare module "@tiptap/core" {
  interface Storage {
    trackChanges: TrackStorage;
  }
}

/** Local edits only: the plugin's own repairs and transactions carrying remote updates are not tracked. */
function tracked(tr: Transaction): boolean {
  if (tr.getMeta(trackKey)) return false;
  const y = tr.getMeta(ySyncPluginKey) as { isChangeOrigin?: boolean } | undefined;
  return !y?.isChangeOrigin;
}

const onlyInsertions = (slice: PMNode["content"], ins: MarkType) => {
  let text = 0;
  let all = true;
  slice.descendants((n) => {
    if (n.isText) {
      text++;
      if (!ins.isInSet(n.marks)) all = false;
    }
  });
  return text > 0 && all;
};

/** The repair transaction for local edits between the two states, or null when nothing changed. */
export function trackTransactions(
  trs: readonly Transaction[],
  oldState: EditorState,
  newState: EditorState,
  author: TrackAuthor,
  at: number,
): Transaction | null {
  const local = trs.filter((t) => t.docChanged);
  if (!local.length || !local.every(tracked)) return null;
  const ins = newState.schema.marks[INSERT];
  const del = newState.schema.marks[DELETE];
  if (!ins || !del) return null;
  const maps = local.flatMap((t) => t.mapping.maps);
  const changes = ChangeSet.create(oldState.doc).addSteps(newState.doc, maps, null).changes;
  if (!changes.length) return null;
  const tr = newState.tr;
  const attrs = { author: author.name, authorId: author.id, at };
  for (const c of [...changes].sort((a, b) => b.fromB - a.fromB)) {
    if (c.toB > c.fromB) {
      // Typing on from one's own pending insertion continues it, so it stays one piece of text.
      const $from = tr.doc.resolve(c.fromB);
      const $to = tr.doc.resolve(c.toB);
      const near = [$from.nodeBefore, $to.nodeAfter]
        .map((n) => (n?.isText ? ins.isInSet(n.marks) : undefined))
        .find((m) => m && m.attrs.authorId === author.id);
      tr.addMark(c.fromB, c.toB, near ?? ins.create(attrs));
    }
    if (c.toA > c.fromA) {
      const slice = oldState.doc.slice(c.fromA, c.toA);
      // Removing text that is itself a pending insertion withdraws it instead of marking it.
      if (onlyInsertions(slice.content, ins)) continue;
      const before = tr.doc.content.size;
      try {
        tr.replace(c.fromB, c.fromB, slice);
      } catch {
        continue;
      }
      const added = tr.doc.content.size - before;
      if (added > 0) {
        tr.removeMark(c.fromB, c.fromB + added, ins);
        tr.addMark(c.fromB, c.fromB + added, del.create(attrs));
      }
    }
  }
  if (!tr.docChanged) return null;
  // The cursor stays after the typed text, not before the restored deletion.
  const sel = newState.selection;
  if (sel.empty) tr.setSelection(TextSelection.create(tr.doc, tr.mapping.map(sel.from, 1)));
  return tr.setMeta(trackKey, true).setMeta("addToHistory", true);
}

export const TrackChanges = Extension.create<Record<string, never>, TrackStorage>({
  name: "trackChanges",
  addStorage: () => ({ enabled: false, author: { name: "", id: "" }, now: () => Date.now() }),
  addExtensions: () => [TrackInsertion, TrackDeletion],
  addProseMirrorPlugins() {
    const storage = this.storage;
    return [
      new Plugin({
        key: trackKey,
        appendTransaction: (trs, oldState, newState) => (storage.enabled ? trackTransactions(trs, oldState, newState, storage.author, storage.now()) : null),
      }),
    ];
  },
});

/** Every marked piece of text, ordered, with touching pieces of one kind and author merged. */
export function listChanges(doc: PMNode): TrackedChange[] {
  const pieces: TrackedChange[] = [];
  doc.descendants((n, pos) => {
    if (!n.isText) return;
    for (const m of n.marks) {
      const kind: ChangeKind | null = m.type.name === INSERT ? "insertion" : m.type.name === DELETE ? "deletion" : null;
      if (kind) pieces.push({ from: pos, to: pos + n.nodeSize, kind, author: m.attrs.author ?? "", authorId: m.attrs.authorId ?? "", at: m.attrs.at ?? 0 });
    }
  });
  pieces.sort((a, b) => a.from - b.from || a.to - b.to || a.kind.localeCompare(b.kind));
  const who = (c: TrackedChange) => c.authorId || c.author;
  const out: TrackedChange[] = [];
  for (const p of pieces) {
    const last = out.findLast((o) => o.kind === p.kind && who(o) === who(p) && o.to === p.from);
    if (last) last.to = p.to;
    else out.push({ ...p });
  }
  return out.sort((a, b) => a.from - b.from || a.to - b.to || a.kind.localeCompare(b.kind));
}

/** The change holding the cursor, else the next one after it, else the last; -1 with none. */
export function currentChange(changes: TrackedChange[], cursor: number): number {
  if (!changes.length) return -1;
  const inside = changes.findIndex((c) => c.from <= cursor && cursor <= c.to);
  if (inside >= 0) return inside;
  const next = changes.findIndex((c) => c.from > cursor);
  return next >= 0 ? next : changes.length - 1;
}

/** Accepts or rejects the given changes, from the end backwards, in one untracked transaction. */
export function resolveChanges(state: EditorState, changes: TrackedChange[], accept: boolean): Transaction {
  const tr = state.tr.setMeta(trackKey, true);
  for (const c of [...changes].sort((a, b) => b.from - a.from)) {
    const removeText = accept ? c.kind === "deletion" : c.kind === "insertion";
    if (removeText) tr.delete(c.from, c.to);
    else tr.removeMark(c.from, c.to, state.schema.marks[c.kind === "insertion" ? INSERT : DELETE]);
  }
  return tr;
}

export function resolveInEditor(editor: Editor, which: "one" | "all", accept: boolean): void {
  const all = listChanges(editor.state.doc);
  const i = currentChange(all, editor.state.selection.from);
  const pick = which === "all" ? all : i >= 0 ? [all[i]!] : [];
  if (pick.length) editor.view.dispatch(resolveChanges(editor.state, pick, accept));
}

/** Selects the previous or next change, cycling. */
export function goToChange(editor: Editor, step: 1 | -1): void {
  const all = listChanges(editor.state.doc);
  if (!all.length) return;
  const cursor = editor.state.selection.from;
  const i = currentChange(all, cursor);
  const holds = all[i]!.from <= cursor && cursor <= all[i]!.to;
  const target = step === 1 ? (holds ? (i + 1) % all.length : i) : (i - 1 + all.length) % all.length;
  const c = all[target]!;
  editor.chain().setTextSelection({ from: c.from, to: c.to }).scrollIntoView().run();
}

/** The document without deleted text and tracking marks; blocks emptied by that are dropped. */
export function cleanCopy(doc: JSONContent): JSONContent {
  const walk = (n: JSONContent): JSONContent | null => {
    if (n.type === "text") {
      if (n.marks?.some((m) => m.type === DELETE)) return null;
      const marks = n.marks?.filter((m) => m.type !== INSERT);
      const { marks: _m, ...rest } = n;
      return marks?.length ? { ...rest, marks } : rest;
    }
    if (!n.content) return { ...n };
    const content = n.content.map(walk).filter((c): c is JSONContent => c !== null);
    const textBlock = n.type === "paragraph" || n.type === "heading";
    if (textBlock && n.content.length > 0 && content.length === 0) return null;
    return { ...n, content };
  };
  return walk(doc) ?? { type: "doc", content: [] };
}
