// Whiteboards ("canvases"): boards with visibility and per-collaborator roles, the object batch with
// its change sequence, comments, versions, the AI helpers and the board rooms on the realtime socket.
// Rights: the organisation role must carry collaboration.canvas.view; what a user may do on one
// board is its board role.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, type User } from "../store.ts";
import { orgCaller, projectTables } from "./projects.ts";
import { onRealtimeSocket, realtimeOf } from "../realtime/hub.ts";
import { makeObject, seedBoards, SENT_FIELDS, TEMPLATES, type Board, type BoardComment, type BoardObject, type BoardRole } from "../whiteboard-seed.ts";

const EDIT: BoardRole[] = ["owner", "editor"];
const COMMENT: BoardRole[] = ["owner", "editor", "commenter"];
/** A version is taken automatically after this many batches. */
const AUTO_SNAPSHOT_EVERY = 5;

let boards: Map<string, Board> = seedBoards();
export const whiteboardTables = () => boards;

export function roleOn(b: Board, userId: string, orgId: string | null): BoardRole | null {
  if (b.ownerId === userId) return "owner";
  const c = b.collaborators.find((x) => x.userId === userId);
  if (c) return c.role;
  if (b.organisationId !== orgId) return null;
  if (b.visibility === "team") return "editor";
  if (b.visibility === "organisation") return "viewer";
  return null;
}

/** Keeps only the fields a client may write, with sane types. */
function clean(o: any): Partial<BoardObject> {
  const out: Record<string, unknown> = {};
  for (const k of SENT_FIELDS) if (o[k] !== undefined) out[k] = o[k];
  for (const k of ["x", "y", "width", "height", "rotation", "zIndex"]) if (k in out && typeof out[k] !== "number") delete out[k];
  for (const k of ["style", "metadata"]) if (k in out && (typeof out[k] !== "object" || out[k] === null || Array.isArray(out[k]))) delete out[k];
  return out as Partial<BoardObject>;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const rt = () => realtimeOf(ctx);
  /** Whose id the AI's changes carry: the requesting user, or a system actor. */
  let aiActor: "user" | "system" = "user";
  ctx.onReset(() => {
    boards = seedBoards();
    aiActor = "user";
  });

  const member = (req: Request, res: Reply) => orgCaller(ctx, req, res, "collaboration.canvas.view");
  /** The board and the caller's role when the caller may see it; else answers 404 or 403 itself. */
  const boardFor = (req: Request, res: Reply, need?: BoardRole[]) => {
    const who = member(req, res);
    if (!who) return;
    const b = boards.get(req.params.id!);
    const role = b && roleOn(b, who.user.id, who.orgId);
    if (!b || !role) return void res.error(404, "Whiteboard not found", "NOT_FOUND");
    if (need && !need.includes(role)) return void res.error(403, "You don't have permission to change this whiteboard", "FORBIDDEN");
    return { b, role, who };
  };
  const summary = (b: Board, userId: string, orgId: string | null) => ({
    id: b.id,
    name: b.name,
    description: b.description,
    visibility: b.visibility,
    status: b.status,
    isFavorite: b.favoriteBy.has(userId),
    coverColor: b.coverColor,
    objectCount: b.objects.size,
    collaboratorIds: b.collaborators.map((c) => c.userId),
    updatedAt: b.updatedAt,
    createdAt: b.createdAt,
    projectId: b.projectId,
    meetingId: b.meetingId,
    role: roleOn(b, userId, orgId),
  });
  const whole = (b: Board, userId: string, orgId: string | null) => ({
    ...summary(b, userId, orgId),
    objects: [...b.objects.values()],
    comments: b.comments,
    collaborators: b.collaborators,
    objectVersion: b.objectVersion,
  });
  const room = (id: string) => "canvas:" + id;
  const touch = (b: Board) => (b.updatedAt = new Date().toISOString());
  const snapshot = (b: Board, trigger: string, label: string | null) => {
    const v = {
      id: newId(),
      version: (b.versions.at(-1)?.version ?? 0) + 1,
      label,
      trigger,
      createdAt: new Date().toISOString(),
      objects: [...b.objects.values()].map((o) => structuredClone(o)),
    };
    b.versions.push(v);
    b.batchesSinceSnapshot = 0;
    return v;
  };
  const versionView = ({ objects: _objects, ...v }: Board["versions"][number]) => v;

  /** Applies a batch field by field (whole style and metadata) and tells the board's room. */
  const applyBatch = (b: Board, actorId: string, body: any) => {
    const at = new Date().toISOString();
    const created: BoardObject[] = [];
    const updated: BoardObject[] = [];
    const deletedIds: string[] = [];
    for (const raw of Array.isArray(body?.create) ? body.create : []) {
      const o = clean(raw ?? {});
      if (typeof o.id !== "string" || typeof o.type !== "string") continue;
      const obj = makeObject(b.id, actorId, o, at);
      b.objects.set(obj.id, obj);
      created.push(obj);
    }
    for (const raw of Array.isArray(body?.update) ? body.update : []) {
      const o = clean(raw ?? {});
      const cur = typeof o.id === "string" ? b.objects.get(o.id) : undefined;
      if (!cur) continue;
      const next = { ...cur, ...o, id: cur.id, version: cur.version + 1, updatedAt: at };
      b.objects.set(cur.id, next);
      updated.push(next);
    }
    for (const id of Array.isArray(body?.delete) ? body.delete : []) {
      if (typeof id === "string" && b.objects.delete(id)) deletedIds.push(id);
    }
    b.objectVersion += 1;
    touch(b);
    if (++b.batchesSinceSnapshot >= AUTO_SNAPSHOT_EVERY) snapshot(b, "auto", null);
    rt().emit("canvas.objects.changed", { canvasId: b.id, actorId, created, updated, deletedIds, seq: b.objectVersion }, room(b.id));
    return { seq: b.objectVersion, created: created.length, updated: updated.length, deleted: deletedIds.length };
  };
  const aiActorId = (userId: string) => (aiActor === "system" ? "system" : userId);

  // ---- boards ------------------------------------------------------------------------------

  r.get("/canvases", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const uid = who.user.id;
    const scope = req.query.get("scope") ?? "recent";
    const q = (req.query.get("search") ?? "").trim().toLowerCase();
    const projectId = req.query.get("projectId");
    const meetingId = req.query.get("meetingId");
    const inScope = (b: Board, role: BoardRole) => {
      if (scope === "archived") return b.status === "archived";
      if (b.status === "archived") return false;
      switch (scope) {
        case "mine":
          return b.ownerId === uid;
        case "team":
          return b.visibility === "team";
        case "project":
          return !!b.projectId;
        case "meeting":
          return !!b.meetingId;
        case "shared":
          return b.ownerId !== uid && b.collaborators.some((c) => c.userId === uid) && role !== "owner";
        default:
          return true;
      }
    };
    let list = [...boards.values()].filter((b) => {
      const role = roleOn(b, uid, who.orgId);
      return (
        b.organisationId === who.orgId &&
        role &&
        inScope(b, role) &&
        (!q || b.name.toLowerCase().includes(q) || b.description.toLowerCase().includes(q)) &&
        (!projectId || b.projectId === projectId) &&
        (!meetingId || b.meetingId === meetingId)
      );
    });
    const sort = req.query.get("sort") ?? "recent";
    const recent = (b: Board) => b.openedAt.get(uid) ?? b.updatedAt;
    list = list.sort((a, c) =>
      sort === "name"
        ? a.name.localeCompare(c.name)
        : sort === "created"
          ? c.createdAt.localeCompare(a.createdAt)
          : sort === "favorites"
            ? Number(c.favoriteBy.has(uid)) - Number(a.favoriteBy.has(uid)) || recent(c).localeCompare(recent(a))
            : recent(c).localeCompare(recent(a)),
    );
    res.json(list.map((b) => summary(b, uid, who.orgId)));
  });

  const create = (who: { user: User; orgId: string }, name: unknown, visibility: unknown, objects: Array<Partial<BoardObject>> = []) => {
    const at = new Date().toISOString();
    const vis = visibility === "private" || visibility === "organisation" ? visibility : "team";
    const b: Board = {
      id: newId(),
      organisationId: who.orgId,
      name: typeof name === "string" && name.trim() ? name.trim() : "Untitled Whiteboard",
      description: "",
      visibility: vis,
      status: "active",
      ownerId: who.user.id,
      favoriteBy: new Set(),
      coverColor: "#eef4ff",
      collaborators: [],
      objects: new Map(),
      comments: [],
      versions: [],
      objectVersion: 1,
      batchesSinceSnapshot: 0,
      projectId: null,
      meetingId: null,
      openedAt: new Map(),
      createdAt: at,
      updatedAt: at,
    };
    // Template objects get fresh ids; line ends follow them.
    const ids = new Map(objects.map((o) => [o.id!, newId()]));
    for (const o of objects) {
      const metadata = { ...(o.metadata ?? {}) };
      for (const k of ["startObjectId", "endObjectId"]) if (typeof metadata[k] === "string") metadata[k] = ids.get(metadata[k] as string) ?? null;
      const obj = makeObject(b.id, who.user.id, { ...o, id: ids.get(o.id!)!, metadata }, at);
      b.objects.set(obj.id, obj);
    }
    boards.set(b.id, b);
    return b;
  };

  r.post("/canvases", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const b = create(who, req.body?.name, req.body?.visibility);
    res.json(whole(b, who.user.id, who.orgId), 201);
  });

  r.get("/canvases/templates", (req, res) => {
    if (!member(req, res)) return;
    res.json(TEMPLATES.map(({ objects: _o, ...t }) => t));
  });

  r.post("/canvases/from-template/:templateId", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const t = TEMPLATES.find((x) => x.key === req.params.templateId || x.id === req.params.templateId);
    if (!t) return res.error(404, "Template not found", "NOT_FOUND");
    const b = create(who, req.body?.name ?? t.name, req.body?.visibility, t.objects);
    res.json(whole(b, who.user.id, who.orgId), 201);
  });

  r.get("/canvases/:id", (req, res) => {
    const got = boardFor(req, res);
    if (got) res.json(whole(got.b, got.who.user.id, got.who.orgId));
  });

  r.patch("/canvases/:id", (req, res) => {
    const got = boardFor(req, res, EDIT);
    if (!got) return;
    const { b } = got;
    const body = req.body ?? {};
    if (body.name !== undefined && (typeof body.name !== "string" || !body.name.trim()))
      return res.error(400, ["name should not be empty"], "VALIDATION_ERROR");
    if (body.visibility !== undefined && !["private", "team", "organisation"].includes(body.visibility))
      return res.error(400, ["visibility must be private, team or organisation"], "VALIDATION_ERROR");
    if (body.status !== undefined && !["active", "archived"].includes(body.status))
      return res.error(400, ["status must be active or archived"], "VALIDATION_ERROR");
    if (typeof body.name === "string") b.name = body.name.trim();
    if (typeof body.description === "string") b.description = body.description;
    if (body.visibility) b.visibility = body.visibility;
    if (body.status) b.status = body.status;
    if (body.projectId !== undefined) b.projectId = typeof body.projectId === "string" ? body.projectId : null;
    if (body.meetingId !== undefined) b.meetingId = typeof body.meetingId === "string" ? body.meetingId : null;
    touch(b);
    res.json(whole(b, got.who.user.id, got.who.orgId));
  });

  r.delete("/canvases/:id", (req, res) => {
    const got = boardFor(req, res, ["owner"]);
    if (!got) return;
    boards.delete(got.b.id);
    res.empty(204);
  });

  r.post("/canvases/:id/duplicate", (req, res) => {
    const got = boardFor(req, res);
    if (!got) return;
    const b = create(got.who, `${got.b.name} (copy)`, got.b.visibility, [...got.b.objects.values()]);
    res.json(whole(b, got.who.user.id, got.who.orgId), 201);
  });

  for (const [method, on] of [
    ["post", true],
    ["delete", false],
  ] as const) {
    r[method]("/canvases/:id/favorite", (req, res) => {
      const got = boardFor(req, res);
      if (!got) return;
      if (on) got.b.favoriteBy.add(got.who.user.id);
      else got.b.favoriteBy.delete(got.who.user.id);
      res.json({ isFavorite: on });
    });
  }

  r.post("/canvases/:id/open", (req, res) => {
    const got = boardFor(req, res);
    if (!got) return;
    got.b.openedAt.set(got.who.user.id, new Date().toISOString());
    res.json({ ok: true });
  });

  // ---- objects -----------------------------------------------------------------------------

  r.post("/canvases/:id/objects/batch", (req, res) => {
    const got = boardFor(req, res, EDIT);
    if (got) res.json(applyBatch(got.b, got.who.user.id, req.body));
  });

  // ---- comments ----------------------------------------------------------------------------

  r.post("/canvases/:id/comments", (req, res) => {
    const got = boardFor(req, res, COMMENT);
    if (!got) return;
    const body = req.body ?? {};
    if (typeof body.body !== "string" || !body.body.trim()) return res.error(400, ["body should not be empty"], "VALIDATION_ERROR");
    const parent = typeof body.parentId === "string" ? got.b.comments.find((c) => c.id === body.parentId) : undefined;
    if (body.parentId && !parent) return res.error(404, "Comment not found", "NOT_FOUND");
    const c: BoardComment = {
      id: newId(),
      authorId: got.who.user.id,
      body: body.body,
      status: "open",
      parentId: parent ? (parent.parentId ?? parent.id) : null,
      objectId: typeof body.objectId === "string" ? body.objectId : null,
      x: typeof body.x === "number" ? body.x : null,
      y: typeof body.y === "number" ? body.y : null,
      mentions: Array.isArray(body.mentions) ? body.mentions.filter((m: unknown) => typeof m === "string") : [],
      createdAt: new Date().toISOString(),
      metadata: { followers: [got.who.user.id], unreadBy: [] },
    };
    got.b.comments.push(c);
    for (const uid of c.mentions) {
      rt().emit(
        "notification.created",
        { type: "mention", title: "You were mentioned on a whiteboard", body: c.body, link: `/canvases/${got.b.id}` },
        "user:" + uid,
      );
    }
    rt().emit("canvas.comment.created", { canvasId: got.b.id, comment: c }, room(got.b.id));
    res.json(c, 201);
  });

  r.patch("/canvases/:id/comments/:commentId", (req, res) => {
    const got = boardFor(req, res, COMMENT);
    if (!got) return;
    const c = got.b.comments.find((x) => x.id === req.params.commentId);
    if (!c) return res.error(404, "Comment not found", "NOT_FOUND");
    const body = req.body ?? {};
    let event = "canvas.comment.updated";
    if (body.status === "open" || body.status === "resolved") {
      c.status = body.status;
      if (body.status === "resolved") event = "canvas.comment.resolved";
    }
    if (body.metadata && typeof body.metadata === "object") c.metadata = body.metadata;
    rt().emit(event, { canvasId: got.b.id, comment: c }, room(got.b.id));
    res.json(c);
  });

  r.delete("/canvases/:id/comments/:commentId", (req, res) => {
    const got = boardFor(req, res, COMMENT);
    if (!got) return;
    const c = got.b.comments.find((x) => x.id === req.params.commentId);
    if (!c) return res.error(404, "Comment not found", "NOT_FOUND");
    if (c.authorId !== got.who.user.id && got.role !== "owner")
      return res.error(403, "Only the author or the board owner can delete this comment", "FORBIDDEN");
    const gone = got.b.comments.filter((x) => x.id === c.id || x.parentId === c.id).map((x) => x.id);
    got.b.comments = got.b.comments.filter((x) => !gone.includes(x.id));
    rt().emit("canvas.comment.deleted", { canvasId: got.b.id, commentIds: gone }, room(got.b.id));
    res.empty(204);
  });

  // ---- collaborators and versions -----------------------------------------------------------

  r.post("/canvases/:id/collaborators", (req, res) => {
    const got = boardFor(req, res, EDIT);
    if (!got) return;
    const { userId, role } = req.body ?? {};
    if (typeof userId !== "string" || !membershipOf(ctx.store, got.b.organisationId, userId))
      return res.error(400, ["userId must be a member of the organisation"], "VALIDATION_ERROR");
    if (!["editor", "commenter", "viewer"].includes(role)) return res.error(400, ["role must be editor, commenter or viewer"], "VALIDATION_ERROR");
    if (userId === got.b.ownerId) return res.error(400, ["The owner is already on this whiteboard"], "VALIDATION_ERROR");
    const had = got.b.collaborators.find((c) => c.userId === userId);
    if (had) had.role = role;
    else got.b.collaborators.push({ id: newId(), userId, role });
    res.json(got.b.collaborators, 201);
  });

  r.get("/canvases/:id/versions", (req, res) => {
    const got = boardFor(req, res);
    if (got) res.json([...got.b.versions].reverse().map(versionView));
  });

  r.post("/canvases/:id/versions", (req, res) => {
    const got = boardFor(req, res, EDIT);
    if (!got) return;
    const label = typeof req.body?.label === "string" && req.body.label.trim() ? req.body.label.trim() : null;
    res.json(versionView(snapshot(got.b, "manual", label)), 201);
  });

  r.post("/canvases/:id/versions/:version/restore", (req, res) => {
    const got = boardFor(req, res, EDIT);
    if (!got) return;
    const v = got.b.versions.find((x) => String(x.version) === req.params.version);
    if (!v) return res.error(404, "Version not found", "NOT_FOUND");
    got.b.objects = new Map(v.objects.map((o) => [o.id, structuredClone(o)]));
    got.b.objectVersion += 1;
    touch(got.b);
    const objects = [...got.b.objects.values()];
    rt().emit("canvas.version.restored", { canvasId: got.b.id, actorId: got.who.user.id, objects, seq: got.b.objectVersion }, room(got.b.id));
    res.json({ objects, seq: got.b.objectVersion });
  });

  // ---- AI ------------------------------------------------------------------------------------

  const isLine = (o: BoardObject) => o.type === "CONNECTOR" || o.type === "ARROW" || o.type === "PEN";
  const textOf = (o: BoardObject) => String(o.metadata.text ?? o.metadata.title ?? o.metadata.name ?? "");

  r.post("/canvases/:id/ai/summarize", (req, res) => {
    const got = boardFor(req, res);
    if (!got) return;
    const counts = new Map<string, number>();
    for (const o of got.b.objects.values()) counts.set(o.type.toLowerCase(), (counts.get(o.type.toLowerCase()) ?? 0) + 1);
    const parts = [...counts].sort((a, c) => c[1] - a[1]).map(([k, n]) => `${n} ${k}`);
    res.json({ summary: parts.length ? `This whiteboard holds ${parts.join(", ")}.` : "This whiteboard is empty." });
  });

  r.post("/canvases/:id/ai/organize", (req, res) => {
    const got = boardFor(req, res, EDIT);
    if (!got) return;
    const want = Array.isArray(req.body?.objectIds) ? new Set<string>(req.body.objectIds) : null;
    const items = [...got.b.objects.values()].filter((o) => !isLine(o) && o.type !== "FRAME" && (!want || want.has(o.id)));
    const cols = Math.max(1, Math.ceil(Math.sqrt(items.length)));
    const update = items.map((o, i) => ({ id: o.id, x: (i % cols) * 260, y: Math.floor(i / cols) * 220 }));
    applyBatch(got.b, aiActorId(got.who.user.id), { update });
    res.json({ moved: update.length });
  });

  r.post("/canvases/:id/ai/generate", (req, res) => {
    const got = boardFor(req, res, EDIT);
    if (!got) return;
    const prompt: string = typeof req.body?.prompt === "string" ? req.body.prompt : "";
    const anchor = req.body?.anchor && typeof req.body.anchor.x === "number" ? req.body.anchor : { x: 0, y: 0 };
    const list = (prompt.includes(":") ? prompt.slice(prompt.indexOf(":") + 1) : prompt)
      .split(",")
      .map((s) => s.trim())
      .filter(Boolean);
    if (!list.length) return res.error(400, ["prompt should name at least one part"], "VALIDATION_ERROR");
    const top = Math.max(0, ...[...got.b.objects.values()].map((o) => o.zIndex));
    const shapes = list.map((text, i) => ({
      id: newId(),
      type: "SHAPE",
      x: anchor.x + i * 240,
      y: anchor.y,
      width: 160,
      height: 80,
      zIndex: top + 1 + i,
      style: { shape: "rounded", fill: "#eef4ff", stroke: "#1769e8", text, fontSize: 13 },
      metadata: { text },
    }));
    const lines = shapes.slice(1).map((s, i) => ({
      id: newId(),
      type: "CONNECTOR",
      x: shapes[i]!.x + 160,
      y: anchor.y + 40,
      width: 80,
      height: 1,
      zIndex: top + 1 + shapes.length + i,
      style: { routing: "elbow", endArrow: true, stroke: "#68758a" },
      metadata: { startObjectId: shapes[i]!.id, endObjectId: s.id, startAnchor: "e", endAnchor: "w" },
    }));
    applyBatch(got.b, aiActorId(got.who.user.id), { create: [...shapes, ...lines] });
    res.json({ created: [...shapes, ...lines].map((o) => o.id), kind: typeof req.body?.kind === "string" ? req.body.kind : "diagram" });
  });

  r.post("/canvases/:id/ai/risks", (req, res) => {
    const got = boardFor(req, res);
    if (!got) return;
    const risks = [...got.b.objects.values()]
      .filter((o) => o.metadata.stickyType === "RISK" || /\b(risks?|risky|blockers?|blocked)\b/i.test(textOf(o)))
      .map((o) => ({ objectId: o.id, text: textOf(o), type: o.type }));
    res.json({ count: risks.length, risks });
  });

  r.post("/canvases/:id/ai/convert", (req, res) => {
    const got = boardFor(req, res, EDIT);
    if (!got) return;
    const ids: string[] = Array.isArray(req.body?.objectIds) ? req.body.objectIds.filter((x: unknown) => typeof x === "string") : [];
    const projectId = req.body?.projectId ?? got.b.projectId;
    const project = typeof projectId === "string" ? projectTables().projects.get(projectId) : undefined;
    if (!project || project.organisationId !== got.who.orgId) return res.error(400, ["Choose a project for the tasks"], "VALIDATION_ERROR");
    const at = new Date().toISOString();
    const tasks = ids
      .map((id) => got.b.objects.get(id))
      .filter((o): o is BoardObject => !!o)
      .map((o, i) => {
        const taskId = newId();
        projectTables().tasks.set(taskId, {
          id: taskId,
          projectId: project.id,
          title: textOf(o) || "Untitled task",
          description: null,
          status: "todo",
          priority: "medium",
          assigneeId: null,
          startDate: null,
          dueDate: null,
          milestoneId: null,
          sprintId: null,
          completedAt: null,
          createdAt: at,
          updatedAt: at,
          position: 1000 + i,
        });
        return { objectId: o.id, taskId };
      });
    res.json({ tasks });
  });

  // ---- board rooms on the socket ---------------------------------------------------------------

  onRealtimeSocket(ctx, (socket, userId) => {
    socket.on("join-canvas", (id: unknown) => {
      const b = typeof id === "string" ? boards.get(id) : undefined;
      const m = b && membershipOf(ctx.store, b.organisationId, userId);
      if (!b || !m || !roleOn(b, userId, b.organisationId)) return;
      const already = socket.rooms.has(room(b.id));
      void socket.join(room(b.id));
      if (!already) socket.to(room(b.id)).emit("canvas.user.joined", { canvasId: b.id, userId });
    });
    socket.on("leave-canvas", (id: unknown) => {
      if (typeof id !== "string" || !socket.rooms.has(room(id))) return;
      void socket.leave(room(id));
      socket.to(room(id)).emit("canvas.user.left", { canvasId: id, userId });
    });
    socket.on("disconnecting", () => {
      for (const r of socket.rooms) if (r.startsWith("canvas:")) socket.to(r).emit("canvas.user.left", { canvasId: r.slice(7), userId });
    });
    // The sender is the socket's own user, whatever the payload claims.
    socket.on("canvas.op", (p: any) => {
      if (typeof p?.canvasId !== "string" || !socket.rooms.has(room(p.canvasId))) return;
      socket.to(room(p.canvasId)).emit("canvas.op", { canvasId: p.canvasId, kind: p.kind, payload: p.payload, userId });
    });
  });

  // ---- control -------------------------------------------------------------------------------

  // {canvasId, userId, batch}: a batch as another user would send it.
  r.post("/__control/canvases/emit-batch", (req, res) => {
    const b = boards.get(req.body?.canvasId);
    if (!b || typeof req.body?.userId !== "string") return res.error(400, "canvasId and userId are required");
    res.json(applyBatch(b, req.body.userId, req.body.batch ?? {}));
  });
  // {actor: "user" | "system"}
  r.post("/__control/canvases/ai-actor", (req, res) => {
    aiActor = req.body?.actor === "system" ? "system" : "user";
    res.json({ actor: aiActor });
  });
  // {canvasId, shapes?, connectors?}: fills a board with a grid of shapes and elbow connectors.
  r.post("/__control/canvases/seed-large", (req, res) => {
    const b = boards.get(req.body?.canvasId);
    if (!b) return res.error(400, "canvasId is required");
    const n = Number(req.body?.shapes ?? 5000);
    const lines = Number(req.body?.connectors ?? 1000);
    const at = new Date().toISOString();
    const cols = Math.ceil(Math.sqrt(n));
    const ids: string[] = [];
    for (let i = 0; i < n; i++) {
      const id = `bulk-${i}`;
      ids.push(id);
      b.objects.set(
        id,
        makeObject(
          b.id,
          b.ownerId,
          {
            id,
            type: "SHAPE",
            x: (i % cols) * 200,
            y: Math.floor(i / cols) * 160,
            width: 120,
            height: 80,
            zIndex: i + 1,
            style: { shape: i % 3 ? "rectangle" : "diamond", fill: "#eef4ff", stroke: "#1769e8" },
            metadata: { text: `Shape ${i}` },
          },
          at,
        ),
      );
    }
    for (let i = 0; i < lines && i + 1 < n; i++) {
      const id = `bulk-line-${i}`;
      b.objects.set(
        id,
        makeObject(
          b.id,
          b.ownerId,
          {
            id,
            type: "CONNECTOR",
            x: 0,
            y: 0,
            width: 1,
            height: 1,
            zIndex: n + i + 1,
            style: { routing: "elbow", endArrow: true },
            metadata: { startObjectId: ids[i], endObjectId: ids[i + 1], startAnchor: "e", endAnchor: "w" },
          },
          at,
        ),
      );
    }
    b.objectVersion += 1;
    res.json({ objects: b.objects.size });
  });
}
