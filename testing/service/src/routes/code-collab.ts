// The collaboration rooms of code files on "/code-collab/{workspaceId}/{encoded path}": the
// ticket is checked per user and workspace, those who may not edit join read-only, a room starts
// from the file and its text is written back (version + 1) shortly after changes.
import type { Ctx } from "../context.ts";
import { serveCollab } from "../collab/rooms.ts";
import { checkTicket, codeTables, codeWrite, setLiveRooms } from "./code.ts";

/** The shared text's name, the same as the interface's. */
export const SHARED_TEXT = "content";
const WRITE_BACK_MS = 400;

/** Rooms are named by the decoded address: workspace id, "/", the file path. */
export const roomOf = (workspaceId: string, path: string) => workspaceId + "/" + path;
function parseRoom(docName: string): { workspaceId: string; path: string } | null {
  const cut = docName.indexOf("/");
  return cut > 0 ? { workspaceId: docName.slice(0, cut), path: docName.slice(cut + 1) } : null;
}

export function register(ctx: Ctx): void {
  /** Rooms whose text was loaded from the file, with their write-back timer and last writer. */
  const loaded = new Map<string, { timer: ReturnType<typeof setTimeout> | null; writer: string; off: () => void }>();

  const rooms = serveCollab(ctx, "/code-collab", (docName, url) => {
    const r = parseRoom(docName);
    const f = r && codeTables().get(r.workspaceId)?.files.get(r.path);
    if (!r || !f || f.kind !== "file") return null;
    const who = checkTicket(url.searchParams.get("ticket"), r.workspaceId);
    if (!who) return null;
    load(docName, r.workspaceId, r.path, f.content);
    const l = loaded.get(docName);
    if (l && !who.readOnly) l.writer = who.userId;
    return who;
  });

  function load(docName: string, workspaceId: string, path: string, content: string) {
    if (loaded.has(docName)) return;
    const doc = rooms.doc(docName);
    const text = doc.getText(SHARED_TEXT);
    if (text.toString() !== content) {
      doc.transact(() => {
        text.delete(0, text.length);
        text.insert(0, content);
      }, "load");
    }
    const entry = { timer: null as ReturnType<typeof setTimeout> | null, writer: "", off: () => {} };
    const onUpdate = (_u: Uint8Array, origin: unknown) => {
      if (origin === "load") return;
      if (entry.timer) clearTimeout(entry.timer);
      entry.timer = setTimeout(() => {
        entry.timer = null;
        codeWrite(workspaceId, path, text.toString(), entry.writer || "collab");
      }, WRITE_BACK_MS);
    };
    doc.on("update", onUpdate);
    entry.off = () => {
      doc.off("update", onUpdate);
      if (entry.timer) clearTimeout(entry.timer);
    };
    loaded.set(docName, entry);
  }

  const forget = (docName: string) => {
    loaded.get(docName)?.off();
    loaded.delete(docName);
  };

  setLiveRooms({
    replaceLines(workspaceId, path, startLine, endLine, replacement) {
      const name = roomOf(workspaceId, path);
      if (!loaded.has(name)) return false;
      const text = rooms.doc(name).getText(SHARED_TEXT);
      const s = text.toString();
      const starts = [0];
      for (let i = 0; i < s.length; i++) if (s[i] === "\n") starts.push(i + 1);
      const a = Math.min(Math.max(1, startLine), starts.length);
      const b = Math.min(Math.max(a, endLine), starts.length);
      const from = starts[a - 1]!;
      const to = b < starts.length ? starts[b]! - 1 : s.length;
      text.doc!.transact(() => {
        text.delete(from, to - from);
        text.insert(from, replacement);
      });
      return true;
    },
    close(workspaceId, path) {
      const name = roomOf(workspaceId, path);
      rooms.drop(name);
      forget(name);
    },
  });
  ctx.onReset(() => {
    for (const name of [...loaded.keys()]) {
      rooms.drop(name);
      forget(name);
    }
    rooms.refuse(false);
  });

  const r = ctx.router;
  // {workspaceId, path}: closes every connection of the file's room (the clients reconnect).
  r.post("/__control/code/collab-drop", (req, res) => {
    const b = req.body ?? {};
    rooms.drop(roomOf(String(b.workspaceId), String(b.path)));
    res.json({ ok: true });
  });
  // {on}: refuses every upgrade on the path while on.
  r.post("/__control/code/collab-refuse", (req, res) => {
    rooms.refuse(!!req.body?.on);
    res.json({ ok: true });
  });
  r.get("/__control/code/collab-connections", (req, res) => {
    res.json({ connections: rooms.connections(roomOf(req.query.get("workspaceId") ?? "", req.query.get("path") ?? "")) });
  });
}
