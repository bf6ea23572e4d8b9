// The office documents' collaboration rooms at /office-collab/{id}?ticket=…, on the shared room server,
// and the room helpers the office routes use: seed text, read a room as JSON, snapshot and restore.
import * as Y from "yjs";
import type { Ctx } from "../context.ts";
import { serveCollab, type CollabRooms } from "../collab/rooms.ts";
import { checkTicket } from "../office-store.ts";
import { SHEET_ARRAYS } from "../office-sheet-seed.ts";

/** Shared lists of the rooms (the rest of the spreadsheet's structures are maps). */
const LISTS = new Set<string>([...SHEET_ARRAYS, "slides.list"]);

let rooms: CollabRooms | null = null;
export const officeRooms = (): CollabRooms => {
  if (!rooms) throw new Error("office rooms used before the room server was attached");
  return rooms;
};

export function register(ctx: Ctx): void {
  rooms = serveCollab(ctx, "/office-collab", (docName, url) => {
    const t = checkTicket(url.searchParams.get("ticket"), docName);
    // Viewers and commenters join read-only: the room answers their sync and drops their updates.
    return t ? { userId: t.userId, readOnly: !t.canWrite } : null;
  });
}

const TEXT = "default";

/** Replaces the text document's content with one paragraph per entry, in one transaction. */
export function writeParagraphs(doc: Y.Doc, paragraphs: string[]): void {
  const frag = doc.getXmlFragment(TEXT);
  doc.transact(() => {
    frag.delete(0, frag.length);
    frag.insert(
      0,
      paragraphs.map((p) => {
        const el = new Y.XmlElement("paragraph");
        el.insert(0, [new Y.XmlText(p)]);
        return el;
      }),
    );
  });
}

function textOf(node: Y.XmlElement | Y.XmlText | Y.XmlHook): string {
  if (node instanceof Y.XmlText) return (node.toDelta() as Array<{ insert: unknown }>).map((d) => (typeof d.insert === "string" ? d.insert : "")).join("");
  if (node instanceof Y.XmlElement)
    return node
      .toArray()
      .map((c) => textOf(c as Y.XmlElement | Y.XmlText))
      .join("");
  return "";
}

/** The room's text blocks (top-level elements of the text fragment) as plain strings. */
export function paragraphsOf(doc: Y.Doc): string[] {
  return doc
    .getXmlFragment(TEXT)
    .toArray()
    .map((n) => textOf(n as Y.XmlElement));
}
export const roomText = (doc: Y.Doc) => paragraphsOf(doc).join("\n");

/** The room as JSON: its text, the spreadsheet maps and the slide list. */
export function readRoom(doc: Y.Doc): { text: string; paragraphs: string[]; sheet: Record<string, unknown>; slides: unknown[] } {
  const sheet: Record<string, unknown> = {};
  for (const name of doc.share.keys()) if (name.startsWith("sheet.")) sheet[name] = LISTS.has(name) ? doc.getArray(name).toJSON() : doc.getMap(name).toJSON();
  const paragraphs = paragraphsOf(doc);
  return { text: paragraphs.join("\n"), paragraphs, sheet, slides: doc.share.has("slides.list") ? doc.getArray("slides.list").toJSON() : [] };
}

export const snapshotRoom = (doc: Y.Doc): Uint8Array => Y.encodeStateAsUpdate(doc);

/**
 * Rewrites the room to the snapshot's content in one transaction, so connected peers receive the
 * restored content as an ordinary update.
 */
export function restoreRoom(doc: Y.Doc, state: Uint8Array): void {
  const snap = new Y.Doc();
  Y.applyUpdate(snap, state);
  const names = new Set([...doc.share.keys(), ...snap.share.keys()]);
  doc.transact(() => {
    for (const name of names) {
      if (name === TEXT) {
        const frag = doc.getXmlFragment(TEXT);
        frag.delete(0, frag.length);
        frag.insert(
          0,
          snap
            .getXmlFragment(TEXT)
            .toArray()
            .map((n) => (n as Y.XmlElement).clone()),
        );
      } else if (LISTS.has(name)) {
        const to = doc.getArray(name);
        to.delete(0, to.length);
        to.insert(
          0,
          snap
            .getArray(name)
            .toArray()
            .map((v) => (v instanceof Y.AbstractType ? v.clone() : v)),
        );
      } else if (name.startsWith("sheet.")) {
        const to = doc.getMap(name);
        const from = snap.getMap(name);
        for (const k of [...to.keys()]) to.delete(k);
        from.forEach((v, k) => to.set(k, v instanceof Y.AbstractType ? v.clone() : v));
      }
    }
  });
  snap.destroy();
}
