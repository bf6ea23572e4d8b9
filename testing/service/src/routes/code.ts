// Code workspaces: workspaces with member roles, the file tree with versions, comments,
// suggestions, task links, sharing to a channel, the activity list and the collaboration ticket.
// Rights: the organisation role must carry collaboration.code.view; within a workspace the member
// role decides (the creator counts as owner). Every change is pushed to "code-workspace:{id}".
import { randomBytes } from "node:crypto";
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now, type User } from "../store.ts";
import { orgCaller, projectTables } from "./projects.ts";
import { onRealtimeSocket, realtimeOf } from "../realtime/hub.ts";
import { postMessage } from "./messages.ts";
import { CODE_ROLES, languageOf, seedCode, type CodeRole, type CodeWorkspace } from "../code-seed.ts";

let spaces: Map<string, CodeWorkspace> = seedCode();
export const codeTables = () => spaces;

export function roleIn(w: CodeWorkspace, userId: string): CodeRole | null {
  const m = w.members.find((x) => x.userId === userId);
  if (m) return m.role;
  return w.createdBy === userId ? "owner" : null;
}
export const mayManage = (role: CodeRole | null) => role === "owner" || role === "admin";
export function mayEdit(w: CodeWorkspace, role: CodeRole | null): boolean {
  if (role === "owner" || role === "admin") return true;
  return role === "editor" && w.mode !== "review";
}

/** A relative path of plain segments: no leading "/", no empty, "." or ".." segment. */
export function validPath(p: unknown): p is string {
  if (typeof p !== "string" || !p || p.startsWith("/")) return false;
  return p.split("/").every((s) => s !== "" && s !== "." && s !== "..");
}
const under = (p: string, root: string) => p === root || p.startsWith(root + "/");

/** What the collaboration server offers the file routes while a room is open (set by code-collab). */
export interface LiveRooms {
  /** Replaces lines in the room's shared text; false when no room is open for the file. */
  replaceLines(workspaceId: string, path: string, startLine: number, endLine: number, text: string): boolean;
  /** Closes the room of a file that moved or went away. */
  close(workspaceId: string, path: string): void;
}
let live: LiveRooms | null = null;
export function setLiveRooms(l: LiveRooms | null): void {
  live = l;
}
/** Closes a file's collaboration room, if one is open (the git module replaces files on pull). */
export const closeLiveRoom = (workspaceId: string, path: string) => live?.close(workspaceId, path);

/** The repository a workspace is connected to; the git module sets this. */
export type RepositoryLink = { repositoryId: string; repository: { name: string; provider: string; url: string; defaultBranch: string } };
let repositoryOf: (w: CodeWorkspace) => RepositoryLink | null = () => null;
export function setRepositoryOf(fn: (w: CodeWorkspace) => RepositoryLink | null): void {
  repositoryOf = fn;
}

/** Collaboration tickets: per user and workspace, short-lived. */
interface Ticket {
  userId: string;
  workspaceId: string;
  expires: number;
}
const TICKET_MS = 5 * 60_000;
const tickets = new Map<string, Ticket>();
let refuseTickets = false;
/** The ticket's holder and whether they may write, or null when the ticket is unknown, expired or not theirs any more. */
export function checkTicket(token: string | null, workspaceId: string): { userId: string; readOnly: boolean } | null {
  const t = token ? tickets.get(token) : undefined;
  if (!t || t.workspaceId !== workspaceId || t.expires < Date.now()) return null;
  const w = spaces.get(workspaceId);
  const role = w ? roleIn(w, t.userId) : null;
  if (!w || !role) return null;
  return { userId: t.userId, readOnly: !mayEdit(w, role) };
}

/** Replaces lines startLine..endLine (1-based, inclusive) of a text. */
export function replaceLines(content: string, startLine: number, endLine: number, text: string): string {
  const lines = content.split("\n");
  const s = Math.max(1, Math.min(startLine, lines.length));
  const e = Math.max(s, Math.min(endLine, lines.length));
  lines.splice(s - 1, e - s + 1, ...text.split("\n"));
  return lines.join("\n");
}

export type Need = "member" | "edit" | "manage";
/** The workspace of the route's `:id` and the caller's role, or answers 404/403 itself. */
export function spaceAccess(ctx: Ctx, req: Request, res: Reply, need: Need = "member") {
  const who = orgCaller(ctx, req, res, "collaboration.code.view");
  if (!who) return;
  const w = spaces.get(req.params.id!);
  const role = w && w.organisationId === who.orgId ? roleIn(w, who.user.id) : null;
  if (!w || !role) return void res.error(404, "Workspace not found", "NOT_FOUND");
  if (need === "edit" && !mayEdit(w, role)) return void res.error(403, "You can't edit this workspace", "FORBIDDEN");
  if (need === "manage" && !mayManage(role)) return void res.error(403, "Only owners and admins can do this", "FORBIDDEN");
  return { w, role, user: who.user, orgId: who.orgId };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const rt = () => realtimeOf(ctx);
  ctx.onReset(() => {
    spaces = seedCode();
    tickets.clear();
    refuseTickets = false;
  });

  const room = (id: string) => "code-workspace:" + id;
  const emit = (w: CodeWorkspace, event: string, payload: Record<string, unknown> = {}) => rt().emit(event, { workspaceId: w.id, ...payload }, room(w.id));
  const log = (w: CodeWorkspace, actorId: string, summary: string) => {
    w.activity.unshift({ id: newId(), actorId, summary, createdAt: now() });
    w.updatedAt = now();
  };
  const nameOf = (u: User) => [u.firstName, u.lastName].filter(Boolean).join(" ") || u.email;

  onRealtimeSocket(ctx, (socket, userId) => {
    socket.on("join-code-workspace", (id: unknown) => {
      const w = typeof id === "string" ? spaces.get(id) : undefined;
      if (w && roleIn(w, userId)) void socket.join(room(w.id));
    });
    socket.on("leave-code-workspace", (id: unknown) => typeof id === "string" && void socket.leave(room(id)));
  });

  const caller = (req: Request, res: Reply) => orgCaller(ctx, req, res, "collaboration.code.view");
  const spaceFor = (req: Request, res: Reply, need: Need = "member") => spaceAccess(ctx, req, res, need);
  const view = (w: CodeWorkspace, userId: string) => ({
    id: w.id,
    name: w.name,
    description: w.description,
    mode: w.mode,
    status: w.status,
    createdBy: w.createdBy,
    members: w.members,
    repositoryId: null,
    repository: null,
    ...repositoryOf(w),
    defaultBranch: w.defaultBranch,
    projectId: w.projectId,
    channelId: w.channelId,
    ciCommands: w.ciCommands,
    updatedAt: w.updatedAt,
    createdAt: w.createdAt,
    role: roleIn(w, userId),
  });

  // ---- workspaces --------------------------------------------------------------------------

  r.get("/code/workspaces", (req, res) => {
    const who = caller(req, res);
    if (!who) return;
    const search = (req.query.get("search") ?? "").trim().toLowerCase();
    const status = req.query.get("status");
    const projectId = req.query.get("projectId");
    const out = [...spaces.values()].filter(
      (w) =>
        w.organisationId === who.orgId &&
        roleIn(w, who.user.id) &&
        (!status || w.status === status) &&
        (!projectId || w.projectId === projectId) &&
        (!search || w.name.toLowerCase().includes(search) || w.description.toLowerCase().includes(search)),
    );
    out.sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
    res.json(out.map((w) => view(w, who.user.id)));
  });
  r.post("/code/workspaces", (req, res) => {
    const who = caller(req, res);
    if (!who) return;
    const b = req.body ?? {};
    const name = typeof b.name === "string" ? b.name.trim() : "";
    if (!name) return res.error(400, ["name should not be empty"]);
    const at = now();
    const w: CodeWorkspace = {
      id: newId(),
      organisationId: who.orgId,
      name,
      description: typeof b.description === "string" ? b.description : "",
      mode: b.mode === "review" ? "review" : "live",
      status: "active",
      createdBy: who.user.id,
      members: [{ id: newId(), userId: who.user.id, role: "owner" }],
      projectId: typeof b.projectId === "string" ? b.projectId : null,
      channelId: null,
      defaultBranch: null,
      ciCommands: {},
      updatedAt: at,
      createdAt: at,
      files: new Map(),
      comments: [],
      suggestions: [],
      activity: [],
      taskLinks: [],
      openedAt: new Map(),
    };
    spaces.set(w.id, w);
    log(w, who.user.id, `created the workspace ${name}`);
    res.json(view(w, who.user.id), 201);
  });
  r.get("/code/workspaces/:id", (req, res) => {
    const s = spaceFor(req, res);
    if (s) res.json(view(s.w, s.user.id));
  });
  r.patch("/code/workspaces/:id", (req, res) => {
    const s = spaceFor(req, res, "manage");
    if (!s) return;
    const b = req.body ?? {};
    const w = s.w;
    if (typeof b.name === "string" && b.name.trim()) w.name = b.name.trim();
    if (typeof b.description === "string") w.description = b.description;
    if (b.mode === "live" || b.mode === "review") w.mode = b.mode;
    if (b.status === "active" || b.status === "archived") w.status = b.status;
    if (typeof b.defaultBranch === "string") w.defaultBranch = b.defaultBranch;
    if (b.channelId === null || typeof b.channelId === "string") w.channelId = b.channelId;
    if (b.projectId === null || typeof b.projectId === "string") w.projectId = b.projectId;
    if (b.ciCommands && typeof b.ciCommands === "object") {
      const ci: CodeWorkspace["ciCommands"] = {};
      for (const k of ["test", "lint", "build"] as const) if (typeof b.ciCommands[k] === "string" && b.ciCommands[k].trim()) ci[k] = b.ciCommands[k].trim();
      w.ciCommands = ci;
    }
    log(w, s.user.id, "updated the workspace settings");
    emit(w, "code.workspace.updated");
    res.json(view(w, s.user.id));
  });
  r.delete("/code/workspaces/:id", (req, res) => {
    const s = spaceFor(req, res, "manage");
    if (!s) return;
    spaces.delete(s.w.id);
    for (const p of s.w.files.keys()) live?.close(s.w.id, p);
    emit(s.w, "code.workspace.updated", { deleted: true });
    res.empty(204);
  });
  r.post("/code/workspaces/:id/open", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    s.w.openedAt.set(s.user.id, now());
    res.json({ ok: true });
  });
  r.get("/code/workspaces/:id/activity", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    const take = Math.max(1, Math.min(200, Number(req.query.get("take")) || 50));
    res.json(s.w.activity.slice(0, take));
  });

  // ---- members -----------------------------------------------------------------------------

  const roleParam = (v: unknown): CodeRole | null => (CODE_ROLES.includes(v as CodeRole) && v !== "owner" ? (v as CodeRole) : null);
  r.post("/code/workspaces/:id/members", (req, res) => {
    const s = spaceFor(req, res, "manage");
    if (!s) return;
    const b = req.body ?? {};
    const role = b.role === undefined ? "editor" : roleParam(b.role);
    const u = typeof b.userId === "string" ? ctx.store.users.get(b.userId) : undefined;
    if (!role) return res.error(400, ["role must be one of admin, editor, reviewer, viewer"]);
    if (!u || !membershipOf(ctx.store, s.w.organisationId, u.id)) return res.error(404, "User not found", "NOT_FOUND");
    if (s.w.members.some((m) => m.userId === u.id)) return res.error(409, "Already a member", "CONFLICT");
    const m = { id: newId(), userId: u.id, role };
    s.w.members.push(m);
    log(s.w, s.user.id, `added ${nameOf(u)} as ${role}`);
    emit(s.w, "code.workspace.member_added", { userId: u.id });
    res.json(m, 201);
  });
  const memberFor = (req: Request, res: Reply) => {
    const s = spaceFor(req, res, "manage");
    if (!s) return;
    const m = s.w.members.find((x) => x.userId === req.params.userId);
    if (!m) return void res.error(404, "Member not found", "NOT_FOUND");
    if (m.userId === s.w.createdBy || m.role === "owner") return void res.error(403, "The owner's membership cannot be changed", "FORBIDDEN");
    return { ...s, m };
  };
  r.patch("/code/workspaces/:id/members/:userId", (req, res) => {
    const s = memberFor(req, res);
    if (!s) return;
    const role = roleParam(req.body?.role);
    if (!role) return res.error(400, ["role must be one of admin, editor, reviewer, viewer"]);
    s.m.role = role;
    log(s.w, s.user.id, `changed a member's role to ${role}`);
    emit(s.w, "code.workspace.member_role_changed", { userId: s.m.userId, role });
    res.json(s.m);
  });
  r.delete("/code/workspaces/:id/members/:userId", (req, res) => {
    const s = memberFor(req, res);
    if (!s) return;
    s.w.members = s.w.members.filter((x) => x !== s.m);
    log(s.w, s.user.id, "removed a member");
    emit(s.w, "code.workspace.member_removed", { userId: s.m.userId });
    res.empty(204);
  });

  // ---- files -------------------------------------------------------------------------------

  const listing = (w: CodeWorkspace) =>
    [...w.files].map(([path, f]) => ({ path, kind: f.kind, language: f.kind === "folder" ? null : languageOf(path), version: f.version }));
  /** Folders a path implies, so a listing never holds an orphan. */
  const addParents = (w: CodeWorkspace, path: string) => {
    const parts = path.split("/");
    for (let i = 1; i < parts.length; i++) {
      const p = parts.slice(0, i).join("/");
      if (!w.files.has(p)) w.files.set(p, { kind: "folder", content: "", version: 1 });
    }
  };
  /** Writes a file's text (REST save or the collaboration server's write-back): version + 1 and the event. */
  const writeFile = (w: CodeWorkspace, path: string, content: string, actorId: string) => {
    const f = w.files.get(path)!;
    f.content = content;
    f.version += 1;
    w.updatedAt = now();
    emit(w, "code.document.synced", { path, version: f.version, actorId });
    return f.version;
  };
  writeLines = (w, path, startLine, endLine, text, actorId) => {
    const f = w.files.get(path);
    if (!f || f.kind !== "file") return;
    // An open room holds the newest text: the change goes there and reaches the file by write-back.
    if (!live?.replaceLines(w.id, path, startLine, endLine, text)) writeFile(w, path, replaceLines(f.content, startLine, endLine, text), actorId);
  };
  codeWrite = (workspaceId, path, content, actorId) => {
    const w = spaces.get(workspaceId);
    const f = w?.files.get(path);
    if (!w || !f || f.kind !== "file" || f.content === content) return;
    writeFile(w, path, content, actorId);
  };

  r.get("/code/workspaces/:id/files", (req, res) => {
    const s = spaceFor(req, res);
    if (s) res.json(listing(s.w));
  });
  r.get("/code/workspaces/:id/files/content", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    const path = req.query.get("path");
    if (!validPath(path)) return res.error(400, ["path is not a valid relative path"]);
    const f = s.w.files.get(path);
    if (!f || f.kind !== "file") return res.error(404, "File not found", "NOT_FOUND");
    res.json({ path, content: f.content, version: f.version, language: languageOf(path) });
  });
  r.put("/code/workspaces/:id/files", (req, res) => {
    const s = spaceFor(req, res, "edit");
    if (!s) return;
    const b = req.body ?? {};
    if (!validPath(b.path)) return res.error(400, ["path is not a valid relative path"]);
    const content = typeof b.content === "string" ? b.content : "";
    const w = s.w;
    const cur = w.files.get(b.path);
    if (b.kind !== undefined) {
      const kind = b.kind === "folder" ? "folder" : "file";
      if (cur) return res.error(409, "A file or folder with this name already exists", "CONFLICT");
      if ([...w.files].some(([p, f]) => f.kind === "file" && b.path.startsWith(p + "/"))) return res.error(400, ["a file cannot hold other files"]);
      addParents(w, b.path);
      w.files.set(b.path, { kind, content: kind === "folder" ? "" : content, version: 1 });
      log(w, s.user.id, `created ${b.path}`);
      emit(w, "code.document.created", { path: b.path, kind });
      return res.json({ version: 1 }, 201);
    }
    if (!cur || cur.kind !== "file") return res.error(404, "File not found", "NOT_FOUND");
    if (typeof b.expectedVersion === "number" && b.expectedVersion !== cur.version) {
      return res.error(409, "The file changed since it was read", "CONFLICT");
    }
    const version = writeFile(w, b.path, content, s.user.id);
    log(w, s.user.id, `saved ${b.path}`);
    res.json({ version });
  });
  r.post("/code/workspaces/:id/files/rename", (req, res) => {
    const s = spaceFor(req, res, "edit");
    if (!s) return;
    const { from, to } = req.body ?? {};
    if (!validPath(from) || !validPath(to)) return res.error(400, ["from and to must be valid relative paths"]);
    const w = s.w;
    if (!w.files.has(from)) return res.error(404, "File not found", "NOT_FOUND");
    if (from === to) return res.json({ from, to });
    if (under(to, from)) return res.error(400, ["a folder cannot move into itself"]);
    if (w.files.has(to)) return res.error(409, "A file or folder with this name already exists", "CONFLICT");
    const moved = [...w.files].filter(([p]) => under(p, from));
    for (const [p] of moved) {
      w.files.delete(p);
      live?.close(w.id, p);
    }
    addParents(w, to);
    for (const [p, f] of moved) w.files.set(to + p.slice(from.length), f);
    for (const c of [...w.comments, ...w.suggestions]) if (under(c.path, from)) c.path = to + c.path.slice(from.length);
    log(w, s.user.id, `renamed ${from} to ${to}`);
    emit(w, "code.document.moved", { path: from, from, to });
    res.json({ from, to });
  });
  r.delete("/code/workspaces/:id/files", (req, res) => {
    const s = spaceFor(req, res, "edit");
    if (!s) return;
    const path = req.query.get("path");
    if (!validPath(path)) return res.error(400, ["path is not a valid relative path"]);
    const w = s.w;
    if (!w.files.has(path)) return res.error(404, "File not found", "NOT_FOUND");
    for (const p of [...w.files.keys()])
      if (under(p, path)) {
        w.files.delete(p);
        live?.close(w.id, p);
      }
    log(w, s.user.id, `deleted ${path}`);
    emit(w, "code.document.deleted", { path });
    res.empty(204);
  });
  r.post("/code/workspaces/:id/collab-token", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    if (refuseTickets) return res.error(503, "Collaboration is unavailable", "UNAVAILABLE");
    const token = randomBytes(24).toString("base64url");
    tickets.set(token, { userId: s.user.id, workspaceId: s.w.id, expires: Date.now() + TICKET_MS });
    res.json({ token });
  });

  // ---- comments and suggestions ------------------------------------------------------------

  const lineRange = (b: any) => {
    const start = Number(b.startLine),
      end = Number(b.endLine ?? b.startLine);
    return Number.isInteger(start) && Number.isInteger(end) && start >= 1 && end >= start ? { start, end } : null;
  };
  r.get("/code/workspaces/:id/comments", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    const path = req.query.get("path"),
      status = req.query.get("status");
    res.json(s.w.comments.filter((c) => (!path || c.path === path) && (!status || status === "all" || c.status === status)));
  });
  r.post("/code/workspaces/:id/comments", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    const b = req.body ?? {};
    const body = typeof b.body === "string" ? b.body.trim() : "";
    const range = lineRange(b);
    if (!validPath(b.path) || !range || !body) return res.error(400, ["path, startLine, endLine and body are required"]);
    const parent = typeof b.parentId === "string" ? s.w.comments.find((c) => c.id === b.parentId) : undefined;
    if (b.parentId && !parent) return res.error(404, "Comment not found", "NOT_FOUND");
    const id = newId();
    const c = {
      id,
      path: b.path,
      startLine: range.start,
      endLine: range.end,
      body,
      status: "open" as const,
      parentId: parent?.id ?? null,
      threadId: parent?.threadId ?? id,
      createdBy: s.user.id,
      createdAt: now(),
      anchorStart: typeof b.anchorStart === "string" ? b.anchorStart : null,
      anchorEnd: typeof b.anchorEnd === "string" ? b.anchorEnd : null,
    };
    s.w.comments.push(c);
    log(s.w, s.user.id, `commented on ${c.path}`);
    emit(s.w, "code.comment.created", { path: c.path, commentId: c.id });
    res.json(c, 201);
  });
  const commentFor = (req: Request, res: Reply) => {
    const s = spaceFor(req, res);
    if (!s) return;
    const c = s.w.comments.find((x) => x.id === req.params.cid);
    if (!c) return void res.error(404, "Comment not found", "NOT_FOUND");
    return { ...s, c };
  };
  r.patch("/code/workspaces/:id/comments/:cid", (req, res) => {
    const s = commentFor(req, res);
    if (!s) return;
    const b = req.body ?? {};
    if (typeof b.body === "string") {
      if (s.c.createdBy !== s.user.id) return res.error(403, "Only the author can edit a comment", "FORBIDDEN");
      if (b.body.trim()) s.c.body = b.body.trim();
    }
    let event = "code.comment.updated";
    if (b.status === "resolved" || b.status === "open") {
      event = b.status === "resolved" ? "code.comment.resolved" : "code.comment.reopened";
      s.c.status = b.status;
      log(s.w, s.user.id, `${b.status === "resolved" ? "resolved" : "reopened"} a comment on ${s.c.path}`);
    }
    emit(s.w, event, { path: s.c.path, commentId: s.c.id });
    res.json(s.c);
  });
  r.delete("/code/workspaces/:id/comments/:cid", (req, res) => {
    const s = commentFor(req, res);
    if (!s) return;
    if (s.c.createdBy !== s.user.id && !mayManage(s.role)) return res.error(403, "Only the author can delete a comment", "FORBIDDEN");
    s.w.comments = s.w.comments.filter((c) => c.id !== s.c.id && c.parentId !== s.c.id);
    emit(s.w, "code.comment.deleted", { path: s.c.path, commentId: s.c.id });
    res.empty(204);
  });
  r.get("/code/workspaces/:id/suggestions", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    const path = req.query.get("path"),
      status = req.query.get("status");
    res.json(s.w.suggestions.filter((x) => (!path || x.path === path) && (!status || status === "all" || x.status === status)));
  });
  r.post("/code/workspaces/:id/suggestions", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    const b = req.body ?? {};
    const range = lineRange(b);
    if (!validPath(b.path) || !range || typeof b.proposedText !== "string") return res.error(400, ["path, startLine, endLine and proposedText are required"]);
    const x = {
      id: newId(),
      path: b.path,
      startLine: range.start,
      endLine: range.end,
      originalText: typeof b.originalText === "string" ? b.originalText : "",
      proposedText: b.proposedText,
      status: "open" as const,
      createdBy: s.user.id,
      createdAt: now(),
    };
    s.w.suggestions.push(x);
    log(s.w, s.user.id, `suggested a change to ${x.path}`);
    emit(s.w, "code.suggestion.created", { path: x.path, suggestionId: x.id });
    res.json(x, 201);
  });
  const decide = (accept: boolean) => (req: Request, res: Reply) => {
    const s = spaceFor(req, res, "edit");
    if (!s) return;
    const x = s.w.suggestions.find((y) => y.id === req.params.sid);
    if (!x) return res.error(404, "Suggestion not found", "NOT_FOUND");
    if (x.status !== "open") return res.error(409, "This suggestion was already decided", "CONFLICT");
    if (accept) {
      const f = s.w.files.get(x.path);
      if (!f || f.kind !== "file") return res.error(404, "File not found", "NOT_FOUND");
      writeLines(s.w, x.path, x.startLine, x.endLine, x.proposedText, s.user.id);
    }
    x.status = accept ? "accepted" : "rejected";
    log(s.w, s.user.id, `${accept ? "accepted" : "rejected"} a suggestion on ${x.path}`);
    emit(s.w, accept ? "code.suggestion.accepted" : "code.suggestion.rejected", { path: x.path, suggestionId: x.id });
    res.json(x);
  };
  r.post("/code/workspaces/:id/suggestions/:sid/accept", decide(true));
  r.post("/code/workspaces/:id/suggestions/:sid/reject", decide(false));

  // ---- task links and sharing --------------------------------------------------------------

  const linkView = (l: { id: string; taskId: string }) => {
    const t = projectTables().tasks.get(l.taskId);
    return { id: l.id, taskId: l.taskId, taskTitle: t?.title ?? "", taskStatus: t?.status ?? "" };
  };
  r.get("/code/workspaces/:id/task-links", (req, res) => {
    const s = spaceFor(req, res);
    if (s) res.json(s.w.taskLinks.map(linkView));
  });
  r.post("/code/workspaces/:id/task-links", (req, res) => {
    const s = spaceFor(req, res, "edit");
    if (!s) return;
    const taskId = req.body?.taskId;
    const t = typeof taskId === "string" ? projectTables().tasks.get(taskId) : undefined;
    const p = t && projectTables().projects.get(t.projectId);
    if (!t || !p || p.organisationId !== s.w.organisationId) return res.error(404, "Task not found", "NOT_FOUND");
    if (s.w.taskLinks.some((l) => l.taskId === t.id)) return res.error(409, "This task is already linked", "CONFLICT");
    const l = { id: newId(), taskId: t.id };
    s.w.taskLinks.push(l);
    log(s.w, s.user.id, `linked task ${t.title}`);
    emit(s.w, "code.workspace.updated");
    res.json(linkView(l), 201);
  });
  r.delete("/code/workspaces/:id/task-links/:taskId", (req, res) => {
    const s = spaceFor(req, res, "edit");
    if (!s) return;
    s.w.taskLinks = s.w.taskLinks.filter((l) => l.taskId !== req.params.taskId);
    emit(s.w, "code.workspace.updated");
    res.empty(204);
  });
  r.post("/code/workspaces/:id/share", (req, res) => {
    const s = spaceFor(req, res);
    if (!s) return;
    const ch = typeof req.body?.channelId === "string" ? ctx.store.channels.get(req.body.channelId) : undefined;
    if (!ch || ch.organisationId !== s.w.organisationId || (ch.type !== "public" && !ch.memberIds.includes(s.user.id))) {
      return res.error(404, "Channel not found", "NOT_FOUND");
    }
    const msg = postMessage(ctx, ch, s.user, { content: `Code workspace "${s.w.name}": corvanta://code/${s.w.id}` });
    if ("error" in msg) return res.error(msg.status, msg.error);
    log(s.w, s.user.id, `shared the workspace to #${ch.name}`);
    res.json({ ok: true, messageId: msg.id });
  });

  // ---- control -----------------------------------------------------------------------------

  // {refuse}: the collab-token endpoint answers 503 while on.
  r.post("/__control/code/collab-tokens", (req, res) => {
    refuseTickets = !!req.body?.refuse;
    res.json({ refusing: refuseTickets });
  });
  // {workspaceId, path, content}: a change made behind the app's back (no event).
  r.post("/__control/code/file", (req, res) => {
    const b = req.body ?? {};
    const f = spaces.get(b.workspaceId)?.files.get(b.path);
    if (!f || f.kind !== "file" || typeof b.content !== "string") return res.error(404, "File not found");
    f.content = b.content;
    f.version += 1;
    res.json({ version: f.version });
  });
  r.get("/__control/code/file", (req, res) => {
    const f = spaces.get(req.query.get("workspaceId") ?? "")?.files.get(req.query.get("path") ?? "");
    if (!f) return res.error(404, "File not found");
    res.json({ content: f.content, version: f.version });
  });
  r.get("/__control/code/workspaces", (_req, res) => {
    res.json([...spaces.values()].map((w) => ({ id: w.id, name: w.name, mode: w.mode, members: w.members, comments: w.comments, suggestions: w.suggestions })));
  });
}

/** Writes a file's text from the collaboration server (set once the routes are registered). */
export let codeWrite: (workspaceId: string, path: string, content: string, actorId: string) => void = () => {};
/** Replaces lines of a file as an accepted suggestion does (set once the routes are registered). */
export let writeLines: (w: CodeWorkspace, path: string, startLine: number, endLine: number, text: string, actorId: string) => void = () => {};
