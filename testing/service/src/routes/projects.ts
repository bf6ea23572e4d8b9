// Projects, tasks, milestones, sprints, dependencies and activity. Rights follow the organisation
// role's permissions plus project membership; every mutation writes activity and emits its event
// to the project's room.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, type User } from "../store.ts";
import { seedProjects, type Project, type ProjectTables, type Task } from "../projects-seed.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { tables as fileTables } from "./files.ts";
import { homeData } from "../home-store.ts";
import { addSearchProvider, type SearchResult } from "../search-index.ts";
import { canAny, grants } from "../permissions.ts";
import { entryDay, entryRefusal, MAX_ENTRY_MINUTES } from "../hrms/timesheets.ts";
import { auditOrg } from "../org-access.ts";

/** The rights by which organisation administration edits, archives or deletes a project. */
const ADMINISTER = ["collaboration.project.manage", "collaboration.project.create", "collaboration.project.delete"];
/** A project's actors for the scoped check: its owner and members. */
const actorsOf = (p: Project): string[] => [p.ownerId, ...p.members.map((m) => m.userId)];

const STATUSES = ["backlog", "todo", "in_progress", "in_review", "blocked", "done"];
const PRIORITIES = ["low", "medium", "high", "urgent"];

export function permits(perms: readonly string[], key: string): boolean {
  return perms.some((p) => p === "*" || p === key || (p.endsWith(".*") && key.startsWith(p.slice(0, -1))));
}

/** The signed-in member of the selected organisation holding `permission`, else answers itself. */
export function orgCaller(ctx: Ctx, req: Request, res: Reply, permission: string): { user: User; orgId: string; perms: string[] } | undefined {
  const user = ctx.auth.require(req, res);
  if (!user) return;
  const orgId = ctx.auth.org(req, user);
  const m = orgId ? membershipOf(ctx.store, orgId, user.id) : undefined;
  if (!orgId || !m) return void res.error(403, "You are not a member of this organisation", "FORBIDDEN");
  const perms = ctx.store.roles.get(m.roleId)?.permissions ?? [];
  if (!permits(perms, permission)) return void res.error(403, "Insufficient permissions", "FORBIDDEN");
  return { user, orgId, perms };
}

let tables: ProjectTables = seedProjects();
/** Task ids whose next PATCH the double refuses (control route), to show failed moves. */
const failNextPatch = new Set<string>();
export const projectTables = () => tables;

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const rt = () => realtimeOf(ctx);
  ctx.onReset(() => {
    tables = seedProjects();
    failNextPatch.clear();
  });

  const member = (req: Request, res: Reply) => orgCaller(ctx, req, res, "collaboration.project.view");
  const isIn = (p: Project, userId: string) => p.ownerId === userId || p.members.some((m) => m.userId === userId);
  /** The project when the caller belongs to it, else answers 404 itself. */
  const projectFor = (res: Reply, id: string, who: { user: User; orgId: string }) => {
    const p = tables.projects.get(id);
    if (!p || p.organisationId !== who.orgId || !isIn(p, who.user.id)) return void res.error(404, "Project not found", "NOT_FOUND");
    return p;
  };
  const need = (res: Reply, who: { perms: string[] }, key: string) => {
    if (permits(who.perms, key)) return true;
    res.error(403, "Insufficient permissions", "FORBIDDEN");
    return false;
  };
  const log = (projectId: string, action: string, actorId: string, resourceId: string | null, metadata: Record<string, unknown> = {}) =>
    tables.activity.push({ id: newId(), projectId, action, actorId, resourceId, metadata, createdAt: new Date().toISOString() });
  const emit = (event: string, projectId: string, payload: Record<string, unknown>) => rt().emit(event, { ...payload, projectId }, "project:" + projectId);
  const view = (p: Project) => p;
  const taskView = (t: Task) => t;

  // The projects the user belongs to, their tasks and their discussion, for the global search.
  addSearchProvider(ctx, (_c, q) => {
    const text = q.q.toLowerCase();
    const hit = (...fields: Array<string | null | undefined>) => !text || fields.some((f) => f?.toLowerCase().includes(text));
    const mine = new Map(
      [...tables.projects.values()]
        .filter((p) => p.organisationId === q.orgId && isIn(p, q.user.id) && (!q.workspaceId || p.workspaceId === q.workspaceId))
        .map((p) => [p.id, p]),
    );
    const out: SearchResult[] = [];
    for (const p of mine.values()) {
      if (hit(p.name, p.description))
        out.push({
          id: p.id,
          resourceType: "project",
          title: p.name,
          content: p.description || undefined,
          createdAt: p.createdAt,
          metadata: { authorId: p.ownerId, status: p.status },
        });
    }
    for (const t of tables.tasks.values()) {
      const p = mine.get(t.projectId);
      if (p && hit(t.title, t.description))
        out.push({
          id: t.id,
          resourceType: "task",
          title: t.title,
          content: t.description ?? undefined,
          createdAt: t.createdAt,
          metadata: { projectId: p.id, projectName: p.name, status: t.status, assigneeId: t.assigneeId },
        });
    }
    for (const c of tables.comments) {
      const p = mine.get(c.projectId);
      if (p && !c.deletedAt && c.content && hit(c.content))
        out.push({
          id: c.id,
          resourceType: "project-comment",
          content: c.content,
          createdAt: c.createdAt,
          metadata: { projectId: p.id, projectName: p.name, authorId: c.authorId },
        });
    }
    return out;
  });

  r.get("/projects", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    // The organisation's projects as far as the caller reaches them: their own, and every one their
    // role may edit, archive or delete (organisation administration lists those too).
    const reaches = (p: Project) => isIn(p, who.user.id) || canAny(ctx.store, who.orgId, who.user.id, ADMINISTER, { actorIds: actorsOf(p) });
    res.json([...tables.projects.values()].filter((p) => p.organisationId === who.orgId && reaches(p)).map(view));
  });

  r.get("/projects/:id", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (p) res.json(view(p));
  });

  r.post("/projects", (req, res) => {
    const who = member(req, res);
    if (!who || !need(res, who, "collaboration.project.create")) return;
    const b = req.body ?? {};
    if (typeof b.name !== "string" || !b.name.trim()) return res.error(400, ["name should not be empty"], "VALIDATION_ERROR");
    const ids = [...new Set([who.user.id, ...(Array.isArray(b.memberIds) ? b.memberIds.filter((x: unknown) => typeof x === "string") : [])])];
    const at = new Date().toISOString();
    const p: Project = {
      id: newId(),
      organisationId: who.orgId,
      name: b.name.trim(),
      description: typeof b.description === "string" ? b.description : "",
      status: "active",
      ownerId: who.user.id,
      workspaceId: b.workspaceId ?? null,
      clientId: b.clientId ?? null,
      startDate: b.startDate ?? null,
      targetDate: b.targetDate ?? null,
      members: ids.map((userId) => ({ id: newId(), userId })),
      isTemplate: false,
      createdAt: at,
      updatedAt: at,
    };
    tables.projects.set(p.id, p);
    log(p.id, "project.created", who.user.id, p.id, { name: p.name });
    auditOrg(ctx, who.orgId, who.user.id, "project.created", p.name, { type: "project", id: p.id });
    rt().emit("project.created", { projectId: p.id }, "organisation:" + who.orgId);
    res.json(view(p), 201);
  });

  // Editing, archiving and deleting reach a project through the role's data scopes (its owner and
  // members are the project's actors), so organisation administrators act on projects they are not in.
  const administered = (req: Request, res: Reply, wanted: readonly string[]) => {
    const who = member(req, res);
    if (!who) return undefined;
    const p = tables.projects.get(req.params.id!);
    if (!p || p.organisationId !== who.orgId) return void res.error(404, "Project not found", "NOT_FOUND");
    if (canAny(ctx.store, who.orgId, who.user.id, wanted, { actorIds: actorsOf(p) })) return { who, p };
    if (!isIn(p, who.user.id)) return void res.error(404, "Project not found", "NOT_FOUND");
    return void res.error(403, "Insufficient permissions", "FORBIDDEN");
  };

  r.patch("/projects/:id", (req, res) => {
    const a = administered(req, res, ["collaboration.project.manage", "collaboration.project.create"]);
    if (!a) return;
    const { who, p } = a;
    const b = req.body ?? {};
    if (b.name !== undefined && (typeof b.name !== "string" || !b.name.trim())) return res.error(400, ["name should not be empty"], "VALIDATION_ERROR");
    for (const k of ["name", "description", "clientId", "startDate", "targetDate", "status", "workspaceId"] as const) if (k in b) (p as any)[k] = b[k];
    if (Array.isArray(b.memberIds)) p.members = [...new Set([p.ownerId, ...b.memberIds])].map((userId) => ({ id: newId(), userId }));
    p.updatedAt = new Date().toISOString();
    log(p.id, "project.updated", who.user.id, p.id, { name: p.name });
    auditOrg(ctx, who.orgId, who.user.id, "project.updated", p.name, { type: "project", id: p.id });
    emit("project.updated", p.id, {});
    res.json(view(p));
  });

  r.delete("/projects/:id", (req, res) => {
    const a = administered(req, res, ["collaboration.project.delete"]);
    if (!a) return;
    const { who, p } = a;
    tables.projects.delete(p.id);
    auditOrg(ctx, who.orgId, who.user.id, "project.deleted", p.name, { type: "project", id: p.id });
    for (const t of [...tables.tasks.values()]) if (t.projectId === p.id) tables.tasks.delete(t.id);
    rt().emit("project.deleted", { projectId: p.id }, "organisation:" + who.orgId);
    res.empty(204);
  });

  const ordered = (projectId: string) => [...tables.tasks.values()].filter((t) => t.projectId === projectId).sort((a, b) => a.position - b.position);

  r.get("/projects/:id/tasks", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const p = projectFor(res, req.params.id!, who);
    if (p) res.json(ordered(p.id).map(taskView));
  });

  r.get("/projects/:id/milestones", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (p) res.json([...tables.milestones.values()].filter((m) => m.projectId === p.id));
  });

  r.get("/projects/:id/sprints", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (p) res.json([...tables.sprints.values()].filter((s) => s.projectId === p.id));
  });

  r.post("/projects/:id/sprints", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (!p || !need(res, who!, "collaboration.project.manage")) return;
    const b = req.body ?? {};
    if (typeof b.name !== "string" || !b.name.trim() || !b.startDate || !b.endDate)
      return res.error(400, ["name, startDate and endDate are required"], "VALIDATION_ERROR");
    const s = { id: newId(), projectId: p.id, name: b.name.trim(), goal: b.goal ?? null, startDate: String(b.startDate), endDate: String(b.endDate) };
    tables.sprints.set(s.id, s);
    res.json(s, 201);
  });

  r.get("/projects/:id/activity", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (!p) return;
    const all = tables.activity.filter((a) => a.projectId === p.id).sort((a, b) => b.createdAt.localeCompare(a.createdAt));
    const from = Number(req.query.get("cursor") ?? 0) || 0;
    const items = all.slice(from, from + 20);
    res.json({ items, nextCursor: from + 20 < all.length ? String(from + 20) : null });
  });

  const validTask = (b: any, res: Reply) => {
    if (b.status !== undefined && !STATUSES.includes(b.status)) return void res.error(400, ["status must be a valid task status"], "VALIDATION_ERROR");
    if (b.priority !== undefined && !PRIORITIES.includes(b.priority)) return void res.error(400, ["priority must be a valid priority"], "VALIDATION_ERROR");
    if (b.title !== undefined && (typeof b.title !== "string" || !b.title.trim()))
      return void res.error(400, ["title should not be empty"], "VALIDATION_ERROR");
    return true;
  };

  r.post("/tasks", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const b = req.body ?? {};
    const p = projectFor(res, String(b.projectId ?? ""), who);
    if (!p || !need(res, who, "collaboration.task.create")) return;
    if (!validTask({ title: b.title ?? "", ...b }, res)) return;
    const at = new Date().toISOString();
    const t: Task = {
      id: newId(),
      projectId: p.id,
      title: b.title.trim(),
      description: b.description ?? null,
      status: b.status ?? "todo",
      priority: b.priority ?? "medium",
      assigneeId: b.assigneeId ?? null,
      startDate: b.startDate ?? null,
      dueDate: b.dueDate ?? null,
      milestoneId: b.milestoneId ?? null,
      sprintId: b.sprintId ?? null,
      completedAt: b.status === "done" ? at : null,
      createdAt: at,
      updatedAt: at,
      position: Math.max(0, ...ordered(p.id).map((x) => x.position)) + 1,
    };
    tables.tasks.set(t.id, t);
    log(p.id, "task.created", who.user.id, t.id, { title: t.title });
    emit("task.created", p.id, { taskId: t.id });
    res.json(taskView(t), 201);
  });

  const taskFor = (req: Request, res: Reply) => {
    const who = member(req, res);
    if (!who) return;
    const t = tables.tasks.get(req.params.id!);
    const p = t && tables.projects.get(t.projectId);
    if (!t || !p || p.organisationId !== who.orgId || !isIn(p, who.user.id)) return void res.error(404, "Task not found", "NOT_FOUND");
    return { who, t, p };
  };

  r.patch("/tasks/:id", (req, res) => {
    const found = taskFor(req, res);
    if (!found || !need(res, found.who, "collaboration.task.edit")) return;
    const { who, t } = found;
    if (failNextPatch.delete(t.id)) return res.error(409, "The task changed meanwhile", "CONFLICT");
    const b = req.body ?? {};
    if (!validTask(b, res)) return;
    const wasDone = t.status === "done";
    for (const k of ["title", "description", "status", "priority", "assigneeId", "startDate", "dueDate", "milestoneId", "sprintId"] as const)
      if (k in b) (t as any)[k] = k === "title" ? b.title.trim() : b[k];
    t.updatedAt = new Date().toISOString();
    if (t.status === "done" && !wasDone) t.completedAt = t.updatedAt;
    if (t.status !== "done") t.completedAt = null;
    // `position` is the index within the column the task now belongs to (tasks of the same status).
    if (Number.isInteger(b.position) && b.position >= 0) {
      const col = ordered(t.projectId).filter((x) => x.status === t.status && x.id !== t.id);
      col.splice(Math.min(b.position, col.length), 0, t);
      const slots = col.map((x) => x.position).sort((a, c) => a - c);
      col.forEach((x, i) => (x.position = slots[i]!));
    }
    const done = t.status === "done" && !wasDone;
    log(t.projectId, done ? "task.completed" : "task.updated", who.user.id, t.id, { title: t.title });
    emit(done ? "task.completed" : "task.updated", t.projectId, { taskId: t.id });
    res.json(taskView(t));
  });

  r.delete("/tasks/:id", (req, res) => {
    const found = taskFor(req, res);
    if (!found || !need(res, found.who, "collaboration.task.delete")) return;
    tables.tasks.delete(found.t.id);
    log(found.t.projectId, "task.deleted", found.who.user.id, found.t.id, { title: found.t.title });
    emit("task.updated", found.t.projectId, { taskId: found.t.id });
    res.empty(204);
  });

  r.get("/tasks/:id/dependencies", (req, res) => {
    const found = taskFor(req, res);
    if (!found) return;
    const brief = (id: string) => ({ title: tables.tasks.get(id)?.title ?? "", status: tables.tasks.get(id)?.status ?? "todo" });
    const deps = [...tables.dependencies.values()];
    res.json({
      dependencies: deps
        .filter((d) => d.taskId === found.t.id)
        .map((d) => ({ id: d.id, dependsOnTaskId: d.dependsOnTaskId, dependsOnTask: brief(d.dependsOnTaskId) })),
      blockedBy: deps.filter((d) => d.dependsOnTaskId === found.t.id).map((d) => ({ id: d.id, taskId: d.taskId, task: brief(d.taskId) })),
    });
  });

  // Files linked to a task or a project (the file itself is a drive file).
  const fileOk = (req: Request, res: Reply, orgId: string) => {
    const f = fileTables(ctx).files.get(String(req.body?.fileId ?? ""));
    if (!f || f.organisationId !== orgId) return void res.error(404, "File not found", "NOT_FOUND");
    return f;
  };
  const linksOf = (owner: string) => tables.links.filter((l) => l.owner === owner).map((l) => ({ id: l.id, fileId: l.fileId }));
  r.get("/tasks/:id/attachments", (req, res) => {
    const found = taskFor(req, res);
    if (found) res.json(linksOf("task:" + found.t.id));
  });
  r.post("/tasks/:id/attachments", (req, res) => {
    const found = taskFor(req, res);
    if (!found || !need(res, found.who, "collaboration.task.edit")) return;
    const f = fileOk(req, res, found.who.orgId);
    if (!f) return;
    const l = { id: newId(), owner: "task:" + found.t.id, fileId: f.id };
    tables.links.push(l);
    log(found.t.projectId, "task.attachment.added", found.who.user.id, found.t.id, { name: f.originalName });
    emit("project.attachment.added", found.t.projectId, { taskId: found.t.id });
    res.json({ id: l.id, fileId: l.fileId }, 201);
  });
  r.delete("/tasks/:id/attachments/:fileId", (req, res) => {
    const found = taskFor(req, res);
    if (!found || !need(res, found.who, "collaboration.task.edit")) return;
    tables.links = tables.links.filter((l) => !(l.owner === "task:" + found.t.id && l.fileId === req.params.fileId));
    emit("project.attachment.removed", found.t.projectId, { taskId: found.t.id });
    res.empty(204);
  });
  r.get("/projects/:id/attachments", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (p) res.json(linksOf("project:" + p.id));
  });
  r.post("/projects/:id/attachments", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (!p) return;
    const f = fileOk(req, res, who!.orgId);
    if (!f) return;
    const l = { id: newId(), owner: "project:" + p.id, fileId: f.id };
    tables.links.push(l);
    log(p.id, "attachment.added", who!.user.id, f.id, { name: f.originalName });
    emit("project.attachment.added", p.id, {});
    res.json({ id: l.id, fileId: l.fileId }, 201);
  });
  r.delete("/projects/:id/attachments/:fileId", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (!p) return;
    tables.links = tables.links.filter((l) => !(l.owner === "project:" + p.id && l.fileId === req.params.fileId));
    emit("project.attachment.removed", p.id, {});
    res.empty(204);
  });

  // Discussions: oldest page first; a page is 20 comments, `cursor` reaches older ones.
  r.get("/projects/:id/comments", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (!p) return;
    const all = tables.comments.filter((c) => c.projectId === p.id).sort((a, b) => b.createdAt.localeCompare(a.createdAt));
    const from = Number(req.query.get("cursor") ?? 0) || 0;
    const items = all.slice(from, from + 20).reverse();
    res.json({ items, nextCursor: from + 20 < all.length ? String(from + 20) : null });
  });
  r.post("/projects/:id/comments", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.params.id!, who);
    if (!p) return;
    const content = typeof req.body?.content === "string" ? req.body.content.trim() : "";
    const attachments = Array.isArray(req.body?.attachments) ? req.body.attachments : [];
    if (!content && !attachments.length) return res.error(400, ["content should not be empty"], "VALIDATION_ERROR");
    const c = {
      id: newId(),
      projectId: p.id,
      authorId: who!.user.id,
      content,
      attachments,
      createdAt: new Date().toISOString(),
      deletedAt: null as string | null,
    };
    tables.comments.push(c);
    log(p.id, "comment.created", who!.user.id, c.id);
    emit("project.comment.created", p.id, { commentId: c.id });
    res.json(c, 201);
  });
  const ownComment = (req: Request, res: Reply) => {
    const who = member(req, res);
    if (!who) return;
    const c = tables.comments.find((x) => x.id === req.params.id);
    const p = c && tables.projects.get(c.projectId);
    if (!c || !p || p.organisationId !== who.orgId || !isIn(p, who.user.id) || c.deletedAt) return void res.error(404, "Comment not found", "NOT_FOUND");
    if (c.authorId !== who.user.id) return void res.error(403, "Only the author may change a comment", "FORBIDDEN");
    return c;
  };
  r.patch("/project-comments/:id", (req, res) => {
    const c = ownComment(req, res);
    if (!c) return;
    if (typeof req.body?.content !== "string" || !req.body.content.trim()) return res.error(400, ["content should not be empty"], "VALIDATION_ERROR");
    c.content = req.body.content.trim();
    emit("project.comment.updated", c.projectId, { commentId: c.id });
    res.json(c);
  });
  r.delete("/project-comments/:id", (req, res) => {
    const c = ownComment(req, res);
    if (!c) return;
    c.deletedAt = new Date().toISOString();
    c.content = "";
    emit("project.comment.deleted", c.projectId, { commentId: c.id });
    res.empty(204);
  });

  r.get("/approvals", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, req.query.get("projectId") ?? "", who);
    if (!p) return;
    const status = req.query.get("status");
    res.json(tables.approvals.filter((a) => a.projectId === p.id && (!status || a.status === status)));
  });
  r.post("/approvals", (req, res) => {
    const who = member(req, res);
    const p = who && projectFor(res, String(req.body?.projectId ?? ""), who);
    if (!p) return;
    const b = req.body;
    if (b.resourceType !== "task" || !tables.tasks.has(b.resourceId)) return res.error(400, ["resourceId must name a task"], "VALIDATION_ERROR");
    const a = {
      id: newId(),
      projectId: p.id,
      resourceType: "task",
      resourceId: b.resourceId,
      requestedBy: who!.user.id,
      message: b.message ?? null,
      status: "pending",
      createdAt: new Date().toISOString(),
    };
    tables.approvals.push(a);
    log(p.id, "approval.created", who!.user.id, a.id);
    emit("approval.created", p.id, { approvalId: a.id });
    res.json(a, 201);
  });
  r.patch("/approvals/:id", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const a = tables.approvals.find((x) => x.id === req.params.id);
    const p = a && projectFor(res, a.projectId, who);
    if (!a || !p) return a ? undefined : res.error(404, "Approval not found", "NOT_FOUND");
    if (!need(res, who, "collaboration.project.manage")) return;
    if (!["approved", "rejected"].includes(req.body?.status) || a.status !== "pending")
      return res.error(400, ["status must be approved or rejected"], "VALIDATION_ERROR");
    a.status = req.body.status;
    if (typeof req.body.message === "string") a.message = req.body.message;
    emit(`approval.${a.status}`, p.id, { approvalId: a.id });
    res.json(a);
  });

  // Time entries: the caller's own, optionally on a project they belong to and one of its tasks.
  // Records carry both the wire names and the ones the home widgets read. Outside the ranges HR
  // granted, or on a future day, only holders of hrms.timesheet.manage write them: the lock of
  // "My Timesheet" is the service's.
  const entryCaller = (req: Request, res: Reply) => orgCaller(ctx, req, res, "collaboration.access");
  const entryFields = (b: any, res: Reply, who: { user: User; orgId: string }) => {
    const out: Record<string, unknown> = {};
    if ("minutes" in b) {
      if (!Number.isInteger(b.minutes) || b.minutes <= 0) return void res.error(400, ["minutes must be a positive whole number"], "VALIDATION_ERROR");
      if (b.minutes > MAX_ENTRY_MINUTES) return void res.error(400, ["minutes must not exceed 1440 (24 hours)"], "VALIDATION_ERROR");
      out.minutes = out.durationMinutes = b.minutes;
    }
    if ("billable" in b) out.billable = b.billable === true;
    if ("label" in b) out.label = typeof b.label === "string" && b.label.trim() ? b.label.trim() : null;
    if ("description" in b) out.description = typeof b.description === "string" && b.description.trim() ? b.description.trim() : null;
    if ("date" in b) {
      if (typeof b.date !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(b.date) || Number.isNaN(Date.parse(b.date)))
        return void res.error(400, ["date must be a date (YYYY-MM-DD)"], "VALIDATION_ERROR");
      out.date = b.date;
    }
    if ("startedAt" in b) {
      if (typeof b.startedAt !== "string" || Number.isNaN(Date.parse(b.startedAt)))
        return void res.error(400, ["startedAt must be a date"], "VALIDATION_ERROR");
      out.startedAt = new Date(b.startedAt).toISOString();
    }
    if ("projectId" in b) {
      const p = b.projectId === null ? null : tables.projects.get(String(b.projectId));
      if (b.projectId !== null && (!p || p.organisationId !== who.orgId || !isIn(p, who.user.id))) return void res.error(404, "Project not found", "NOT_FOUND");
      out.projectId = p?.id ?? null;
      out.project = p ? { name: p.name } : null;
    }
    if ("taskId" in b) {
      const t = b.taskId === null ? null : tables.tasks.get(String(b.taskId));
      const p = t && tables.projects.get(t.projectId);
      if (b.taskId !== null && (!t || !p || p.organisationId !== who.orgId || !isIn(p, who.user.id))) return void res.error(404, "Task not found", "NOT_FOUND");
      if (t && "projectId" in out && out.projectId !== t.projectId) return void res.error(400, ["taskId must be a task of projectId"], "VALIDATION_ERROR");
      out.taskId = t?.id ?? null;
      out.taskTitle = t?.title ?? null;
      out.task = t ? { title: t.title } : null;
      if (t && p) {
        out.projectId = p.id;
        out.project = { name: p.name };
      }
    }
    return out;
  };
  /** Refuses (403) a write on a day the caller may not log; true when refused. */
  const locked = (res: Reply, who: { user: User; orgId: string }, e: Record<string, unknown>) => {
    const why = entryRefusal(ctx, who.orgId, who.user, entryDay(ctx, who.orgId, e), grants(ctx.store, who.orgId, who.user.id, "hrms.timesheet.manage"));
    if (why) res.error(403, why, "FORBIDDEN");
    return !!why;
  };
  r.post("/time-entries", (req, res) => {
    const who = entryCaller(req, res);
    if (!who) return;
    const b = req.body ?? {};
    if (!("minutes" in b)) return res.error(400, ["minutes must be a positive whole number"], "VALIDATION_ERROR");
    const fields = entryFields(b, res, who);
    if (!fields) return;
    const at = new Date().toISOString();
    const e: Record<string, unknown> = {
      id: newId(),
      userId: who.user.id,
      organisationId: who.orgId,
      startedAt: at,
      billable: false,
      label: null,
      description: null,
      projectId: null,
      project: null,
      taskId: null,
      taskTitle: null,
      task: null,
      createdAt: at,
      updatedAt: at,
      ...fields,
    };
    e.date = entryDay(ctx, who.orgId, e);
    if (locked(res, who, e)) return;
    homeData(ctx).timeEntries.push(e);
    res.json(e, 201);
  });
  r.patch("/time-entries/:id", (req, res) => {
    const who = entryCaller(req, res);
    if (!who) return;
    const e = homeData(ctx).timeEntries.find((x) => x.id === req.params.id && x.userId === who.user.id && x.organisationId === who.orgId);
    if (!e) return res.error(404, "Time entry not found", "NOT_FOUND");
    const fields = entryFields(req.body ?? {}, res, who);
    if (!fields) return;
    // Both the day it was logged on and the day it moves to must be open to the caller.
    if (locked(res, who, e) || locked(res, who, { ...e, ...fields })) return;
    Object.assign(e, fields, { updatedAt: new Date().toISOString() });
    res.json(e);
  });

  // Test controls: dependencies are read-only on the wire, and a move can be made to fail.
  r.post("/__control/projects/dependencies", (req, res) => {
    const b = req.body ?? {};
    if (!tables.tasks.has(b.taskId) || !tables.tasks.has(b.dependsOnTaskId)) return res.error(404, "Task not found", "NOT_FOUND");
    const d = { id: newId(), taskId: b.taskId, dependsOnTaskId: b.dependsOnTaskId };
    tables.dependencies.set(d.id, d);
    res.json(d, 201);
  });
  // Benchmarks: a project of `count` scheduled tasks for Ada, each waiting on the one before when `chain`.
  r.post("/__control/projects/bench", (req, res) => {
    const count = Math.min(5000, Number(req.body?.count) || 0);
    const owner = [...tables.projects.values()][0]!;
    const at = new Date().toISOString();
    const id = newId();
    tables.projects.set(id, {
      ...owner,
      id,
      name: String(req.body?.name ?? `Bench ${count}`),
      members: owner.members.map((m) => ({ ...m, id: newId() })),
      createdAt: at,
      updatedAt: at,
    });
    const day = (n: number) => new Date(Date.now() + n * 86_400_000).toISOString().slice(0, 10);
    let prev: string | null = null;
    for (let i = 0; i < count; i++) {
      const t: Task = {
        id: newId(),
        projectId: id,
        title: `Bench task ${i + 1}`,
        description: null,
        status: STATUSES[i % 6]!,
        priority: PRIORITIES[i % 4]!,
        assigneeId: owner.ownerId,
        startDate: day((i % 90) - 30),
        dueDate: day((i % 90) - 30 + 3 + (i % 7)),
        milestoneId: null,
        sprintId: null,
        completedAt: null,
        createdAt: at,
        updatedAt: at,
        position: i,
      };
      tables.tasks.set(t.id, t);
      if (req.body?.chain && prev) {
        const d = { id: newId(), taskId: t.id, dependsOnTaskId: prev };
        tables.dependencies.set(d.id, d);
      }
      prev = t.id;
    }
    res.json({ id }, 201);
  });
  r.post("/__control/projects/fail-task-patch", (req, res) => {
    for (const id of Array.isArray(req.body?.taskIds) ? req.body.taskIds : []) failNextPatch.add(String(id));
    res.empty(204);
  });
}
