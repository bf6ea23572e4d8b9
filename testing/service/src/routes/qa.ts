// The QA module of each project: module status, the workflow (enforced here too), bugs, comments,
// evidence, activity, bulk actions, duplicates and canned AI answers. Rights inside a project come
// from the caller's QA capability; external callers see only what is client-visible.
import type { Ctx, Reply, Request } from "../context.ts";
import { newId, type User } from "../store.ts";
import type { Project } from "../projects-seed.ts";
import { PERMISSIONS, STATUSES, TRANSITIONS, externalStatusOf, KEY_PREFIX, seedQa, type Bug, type QaTables } from "../qa-seed.ts";
import { orgCaller, permits, projectTables } from "./projects.ts";
import { tables as fileTables } from "./files.ts";
import { realtimeOf } from "../realtime/hub.ts";

let q: QaTables = seedQa();
/** Bug ids whose next bulk change answers `ok: false` (control route). */
const failBulk = new Set<string>();
export const qaTables = () => q;

const EDITABLE = [
  "title",
  "description",
  "severity",
  "priority",
  "type",
  "category",
  "classification",
  "environment",
  "platform",
  "browser",
  "os",
  "appVersion",
  "stepsToReproduce",
  "expectedResult",
  "actualResult",
  "reproductionRate",
  "labels",
  "components",
  "qaOwnerId",
  "assigneeId",
  "taskId",
  "sprintId",
  "milestoneId",
  "releaseName",
  "dueDate",
  "parentBugId",
] as const;
const AI_TEXT: Record<string, string> = {
  summarize: "The bug blocks a core flow; it appears under slow or flaky connections.",
  reproduction_steps: "1. Open the page\n2. Repeat the reported action\n3. Observe the result",
  suggest_severity: "Suggested severity: major.",
  suggest_priority: "Suggested priority: high.",
  test_checklist: "- Happy path\n- Slow network\n- Retry after failure",
};

const words = (s: string) =>
  new Set(
    s
      .toLowerCase()
      .split(/[^a-z0-9]+/)
      .filter((w) => w.length > 2),
  );
/** Word overlap of two titles: shared words over all words of both. */
function overlap(a: string, b: string): number {
  const A = words(a);
  const B = words(b);
  const both = [...A].filter((w) => B.has(w)).length;
  const all = new Set([...A, ...B]).size;
  return all ? both / all : 0;
}

interface Caller {
  user: User;
  orgId: string;
  perms: string[];
}
interface Access {
  enabled: boolean;
  capability: string | null;
  external: boolean;
  permissions: string[];
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  ctx.onReset(() => {
    q = seedQa();
    failBulk.clear();
  });

  const caller = (req: Request, res: Reply): Caller | undefined => orgCaller(ctx, req, res, "collaboration.access");
  const isIn = (p: Project, userId: string) => p.ownerId === userId || p.members.some((m) => m.userId === userId);
  const accessOf = (p: Project, userId: string): Access => {
    const capability = q.capability.get(p.id)?.get(userId) ?? "DEVELOPER";
    const external = capability.startsWith("EXTERNAL_");
    const enabled = q.enabled.has(p.id);
    return { enabled, capability, external, permissions: enabled ? (PERMISSIONS[capability] ?? []) : [] };
  };
  /** The project and the caller's access, or answers itself (404 unless a member, 403 when QA is off). */
  const scope = (req: Request, res: Reply, needEnabled = true) => {
    const who = caller(req, res);
    if (!who) return;
    const p = projectTables().projects.get(req.params.projectId!);
    if (!p || p.organisationId !== who.orgId || !isIn(p, who.user.id)) return void res.error(404, "Project not found", "NOT_FOUND");
    const access = accessOf(p, who.user.id);
    if (needEnabled && !access.enabled) return void res.error(403, "QA is not enabled for this project", "QA_DISABLED");
    return { who, p, access };
  };
  type Scope = NonNullable<ReturnType<typeof scope>>;
  const need = (res: Reply, s: Scope, perm: string) => {
    if (s.access.permissions.includes(perm) && (!s.access.external || perm === "qa.create")) return true;
    res.error(403, "You do not have permission for this QA action", "FORBIDDEN");
    return false;
  };
  const visibleTo = (s: Scope, b: Bug) => !b.deletedAt && b.projectId === s.p.id && (!s.access.external || b.visibility === "client_visible");
  const bugView = (b: Bug, external: boolean) => {
    const { deletedAt: _d, ...rest } = b;
    const projectName = projectTables().projects.get(b.projectId)?.name ?? "";
    return external ? { ...rest, projectName, status: b.externalStatus } : { ...rest, projectName };
  };
  const bugFor = (req: Request, res: Reply) => {
    const s = scope(req, res);
    if (!s) return;
    const b = q.bugs.get(req.params.bugId!);
    if (!b || !visibleTo(s, b)) return void res.error(404, "Bug not found", "NOT_FOUND");
    return { ...s, b };
  };
  const log = (b: Bug, actorId: string, action: string, field: string | null = null, oldValue: unknown = null, newValue: unknown = null) =>
    q.activity.push({
      id: newId(),
      bugId: b.id,
      action,
      field,
      oldValue: oldValue == null ? null : String(oldValue),
      newValue: newValue == null ? null : String(newValue),
      actorId,
      createdAt: new Date().toISOString(),
    });
  const emit = (event: string, b: Bug) => realtimeOf(ctx).emit(event, { projectId: b.projectId, bugId: b.id }, "project:" + b.projectId);
  const page = <T>(req: Request, all: T[]) => {
    const from = Number(req.query.get("cursor") ?? 0) || 0;
    return { items: all.slice(from, from + 50), nextCursor: from + 50 < all.length ? String(from + 50) : null };
  };
  const setStatus = (b: Bug, status: string) => {
    b.status = status;
    b.externalStatus = externalStatusOf(status);
    const at = new Date().toISOString();
    if (status === "resolved") b.resolvedAt = at;
    if (status === "closed") b.closedAt = at;
  };

  r.get("/qa/my-bugs", (req, res) => {
    const who = caller(req, res);
    if (!who) return;
    const items = [...q.bugs.values()].filter((b) => {
      const p = projectTables().projects.get(b.projectId);
      if (b.deletedAt || !p || p.organisationId !== who.orgId || !isIn(p, who.user.id)) return false;
      const access = accessOf(p, who.user.id);
      if (access.external && b.visibility !== "client_visible") return false;
      return access.enabled || b.assigneeId === who.user.id || b.reporterId === who.user.id;
    });
    res.json({ items: items.map((b) => bugView(b, accessOf(projectTables().projects.get(b.projectId)!, who.user.id).external)) });
  });

  r.get("/projects/:projectId/qa", (req, res) => {
    const s = scope(req, res, false);
    if (s) res.json(s.access);
  });

  r.patch("/projects/:projectId/qa/settings", (req, res) => {
    const s = scope(req, res, false);
    if (!s) return;
    if (!permits(s.who.perms, "collaboration.project.manage")) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    if (typeof req.body?.enabled !== "boolean") return res.error(400, ["enabled must be a boolean value"], "VALIDATION_ERROR");
    if (req.body.enabled) q.enabled.add(s.p.id);
    else q.enabled.delete(s.p.id);
    res.json({ enabled: q.enabled.has(s.p.id) });
  });

  r.get("/projects/:projectId/qa/workflow", (req, res) => {
    if (scope(req, res)) res.json({ statuses: STATUSES.map(([key, label]) => ({ key, label })), transitions: TRANSITIONS });
  });

  r.get("/projects/:projectId/qa/members", (req, res) => {
    const s = scope(req, res);
    if (s) res.json([...new Set([s.p.ownerId, ...s.p.members.map((m) => m.userId)])].map((userId) => ({ userId })));
  });

  r.get("/projects/:projectId/qa/bugs", (req, res) => {
    const s = scope(req, res);
    if (!s) return;
    const filters = ["status", "priority", "severity", "assigneeId", "reporterId", "type", "parentBugId"] as const;
    let items = [...q.bugs.values()].filter((b) => visibleTo(s, b));
    for (const f of filters) {
      const v = req.query.get(f);
      if (v) items = items.filter((b) => String((b as any)[f]) === v);
    }
    const text = req.query.get("search")?.toLowerCase();
    if (text) items = items.filter((b) => `${b.bugKey} ${b.title}`.toLowerCase().includes(text));
    const limit = Math.min(200, Number(req.query.get("limit") ?? 50) || 50);
    res.json({ items: items.slice(0, limit).map((b) => bugView(b, s.access.external)) });
  });

  r.post("/projects/:projectId/qa/bugs/duplicates", (req, res) => {
    const s = scope(req, res);
    if (!s) return;
    const title = String(req.body?.title ?? "");
    const items = [...q.bugs.values()]
      .filter((b) => visibleTo(s, b) && b.id !== req.body?.excludeBugId)
      .map((b) => ({ id: b.id, bugKey: b.bugKey, title: b.title, score: Math.round(overlap(title, b.title) * 100) / 100 }))
      .filter((x) => x.score >= 0.2)
      .sort((a, b) => b.score - a.score)
      .slice(0, 5);
    res.json({ items });
  });

  r.post("/projects/:projectId/qa/bugs", (req, res) => {
    const s = scope(req, res);
    if (!s || !need(res, s, "qa.create")) return;
    const b = req.body ?? {};
    if (typeof b.title !== "string" || !b.title.trim()) return res.error(400, ["title should not be empty"], "VALIDATION_ERROR");
    let visibility: Bug["visibility"] = b.visibility === "client_visible" ? "client_visible" : "internal";
    if (s.access.external) visibility = "client_visible";
    else if (visibility === "client_visible" && !s.access.permissions.includes("qa.manage_visibility"))
      return res.error(403, "You may not share bugs with the client", "FORBIDDEN");
    const security = b.type === "security" || b.classification === "security";
    if (security && visibility === "client_visible" && b.confirmSecurityShare !== true)
      return res.error(400, "Sharing a security bug requires confirmation", "SECURITY_SHARE_UNCONFIRMED");
    const k = (q.nextKey.get(s.p.id) ?? 0) + 1;
    q.nextKey.set(s.p.id, k);
    const at = new Date().toISOString();
    const bug: Bug = {
      id: newId(),
      bugKey: `${KEY_PREFIX[s.p.id] ?? "QA"}-${k}`,
      projectId: s.p.id,
      title: b.title.trim(),
      description: null,
      severity: "major",
      priority: "medium",
      type: "bug",
      category: null,
      classification: security ? "security" : null,
      status: "new",
      externalStatus: "new",
      environment: null,
      platform: null,
      browser: null,
      os: null,
      appVersion: null,
      stepsToReproduce: null,
      expectedResult: null,
      actualResult: null,
      reproductionRate: null,
      labels: [],
      components: [],
      reporterId: s.who.user.id,
      reporterExternalName: null,
      assigneeId: null,
      qaOwnerId: null,
      taskId: null,
      sprintId: null,
      milestoneId: null,
      releaseName: null,
      dueDate: null,
      visibility,
      parentBugId: null,
      slaResponseBreached: false,
      slaResolutionBreached: false,
      createdAt: at,
      updatedAt: at,
      resolvedAt: null,
      closedAt: null,
      deletedAt: null,
    };
    for (const f of EDITABLE) if (f in b && f !== "title") (bug as any)[f] = b[f];
    q.bugs.set(bug.id, bug);
    log(bug, s.who.user.id, "created");
    emit("qa.bug.created", bug);
    res.json(bugView(bug, s.access.external), 201);
  });

  r.get("/projects/:projectId/qa/bugs/:bugId", (req, res) => {
    const f = bugFor(req, res);
    if (f) res.json(bugView(f.b, f.access.external));
  });

  r.patch("/projects/:projectId/qa/bugs/:bugId", (req, res) => {
    const f = bugFor(req, res);
    if (!f) return;
    const body = req.body ?? {};
    const visibilityChange = "visibility" in body;
    if (Object.keys(body).some((k) => EDITABLE.includes(k as any)) && !need(res, f, "qa.edit")) return;
    if (visibilityChange) {
      if (!need(res, f, "qa.manage_visibility")) return;
      if (body.visibility !== "internal" && body.visibility !== "client_visible")
        return res.error(400, ["visibility must be internal or client_visible"], "VALIDATION_ERROR");
      if (f.b.classification === "security" && body.visibility === "client_visible" && body.confirmSecurityShare !== true)
        return res.error(400, "Sharing a security bug requires confirmation", "SECURITY_SHARE_UNCONFIRMED");
    }
    for (const k of [...EDITABLE, "visibility"] as const) {
      if (!(k in body) || (k === "title" && (typeof body.title !== "string" || !body.title.trim()))) continue;
      const old = (f.b as any)[k];
      (f.b as any)[k] = k === "title" ? body.title.trim() : body[k];
      log(f.b, f.who.user.id, "updated", k, Array.isArray(old) ? old.join(", ") : old, Array.isArray(body[k]) ? body[k].join(", ") : body[k]);
    }
    f.b.updatedAt = new Date().toISOString();
    emit("qa.bug.updated", f.b);
    res.json(bugView(f.b, f.access.external));
  });

  r.delete("/projects/:projectId/qa/bugs/:bugId", (req, res) => {
    const f = bugFor(req, res);
    if (!f || !need(res, f, "qa.delete")) return;
    f.b.deletedAt = new Date().toISOString();
    log(f.b, f.who.user.id, "deleted");
    emit("qa.bug.deleted", f.b);
    res.empty(204);
  });

  r.post("/projects/:projectId/qa/bugs/:bugId/status", (req, res) => {
    const f = bugFor(req, res);
    if (!f) return;
    const to = String(req.body?.status ?? "");
    const cap = f.access.capability ?? "";
    const me = f.who.user.id;
    const allowed =
      !f.access.external &&
      TRANSITIONS.some(
        (t) =>
          t.from === f.b.status &&
          t.to === to &&
          ((t.roles.includes(cap) && f.access.permissions.includes("qa.change_status")) ||
            (t.actors.includes("reporter") && f.b.reporterId === me) ||
            (t.actors.includes("assignee") && f.b.assigneeId === me)),
      );
    if (!allowed) return res.error(403, `The workflow does not allow ${f.b.status} → ${to}`, "TRANSITION_NOT_ALLOWED");
    const old = f.b.status;
    setStatus(f.b, to);
    f.b.updatedAt = new Date().toISOString();
    log(f.b, me, "status_changed", "status", old, to);
    if (typeof req.body?.comment === "string" && req.body.comment.trim())
      q.comments.push({
        id: newId(),
        bugId: f.b.id,
        authorId: me,
        authorName: `${f.who.user.firstName} ${f.who.user.lastName}`,
        content: req.body.comment.trim(),
        visibility: "internal",
        createdAt: f.b.updatedAt,
      });
    emit("qa.bug.updated", f.b);
    res.json(bugView(f.b, false));
  });

  r.post("/projects/:projectId/qa/bugs/:bugId/assign", (req, res) => {
    const f = bugFor(req, res);
    if (!f || !need(res, f, "qa.assign")) return;
    for (const k of ["assigneeId", "qaOwnerId"] as const) {
      if (!(k in (req.body ?? {}))) continue;
      log(f.b, f.who.user.id, "assigned", k, f.b[k], req.body[k]);
      f.b[k] = req.body[k] ?? null;
    }
    f.b.updatedAt = new Date().toISOString();
    emit("qa.bug.updated", f.b);
    res.json(bugView(f.b, false));
  });

  r.post("/projects/:projectId/qa/bugs/:bugId/link-task", (req, res) => {
    const f = bugFor(req, res);
    if (!f || !need(res, f, "qa.edit")) return;
    const task = projectTables().tasks.get(String(req.body?.taskId ?? ""));
    if (!task || task.projectId !== f.p.id) return res.error(404, "Task not found", "NOT_FOUND");
    log(f.b, f.who.user.id, "task_linked", "taskId", f.b.taskId, task.id);
    f.b.taskId = task.id;
    emit("qa.bug.updated", f.b);
    res.json(bugView(f.b, false));
  });

  r.post("/projects/:projectId/qa/bulk", (req, res) => {
    const s = scope(req, res);
    if (!s) return;
    const { bugIds, action, value } = req.body ?? {};
    if (!Array.isArray(bugIds) || !["priority", "severity", "assign"].includes(action))
      return res.error(400, ["bugIds and a known action are required"], "VALIDATION_ERROR");
    if (!need(res, s, action === "assign" ? "qa.assign" : "qa.edit")) return;
    const results = bugIds.map((id: unknown) => {
      const b = q.bugs.get(String(id));
      if (!b || !visibleTo(s, b) || failBulk.delete(b.id)) return { id, ok: false };
      const field = action === "assign" ? "assigneeId" : action;
      log(b, s.who.user.id, "updated", field, (b as any)[field], value);
      (b as any)[field] = value ?? null;
      b.updatedAt = new Date().toISOString();
      emit("qa.bug.updated", b);
      return { id, ok: true };
    });
    res.json({ results });
  });

  r.get("/projects/:projectId/qa/bugs/:bugId/comments", (req, res) => {
    const f = bugFor(req, res);
    if (f)
      res.json(
        page(
          req,
          q.comments.filter((c) => c.bugId === f.b.id && (!f.access.external || c.visibility === "client_visible")),
        ),
      );
  });

  r.post("/projects/:projectId/qa/bugs/:bugId/comments", (req, res) => {
    const f = bugFor(req, res);
    if (!f) return;
    if (!f.access.permissions.includes("qa.create") && !f.access.permissions.includes("qa.edit"))
      return res.error(403, "You do not have permission for this QA action", "FORBIDDEN");
    const content = typeof req.body?.content === "string" ? req.body.content.trim() : "";
    if (!content) return res.error(400, ["content should not be empty"], "VALIDATION_ERROR");
    const visibility = f.access.external || req.body?.visibility === "client_visible" ? "client_visible" : "internal";
    const c = {
      id: newId(),
      bugId: f.b.id,
      authorId: f.who.user.id,
      authorName: `${f.who.user.firstName} ${f.who.user.lastName}`,
      content,
      visibility,
      createdAt: new Date().toISOString(),
    };
    q.comments.push(c);
    log(f.b, f.who.user.id, "commented");
    emit("qa.bug.updated", f.b);
    res.json(c, 201);
  });

  r.get("/projects/:projectId/qa/bugs/:bugId/attachments", (req, res) => {
    const f = bugFor(req, res);
    if (!f) return;
    const files = fileTables(ctx).files;
    res.json(
      q.attachments
        .filter((a) => a.bugId === f.b.id && (!f.access.external || a.visibility === "client_visible"))
        .map((a) => {
          const file = files.get(a.fileId);
          return { ...a, name: file?.originalName ?? "", mimeType: file?.mimeType ?? "", size: file?.size ?? 0 };
        }),
    );
  });

  r.post("/projects/:projectId/qa/bugs/:bugId/attachments", (req, res) => {
    const f = bugFor(req, res);
    if (!f) return;
    if (!f.access.permissions.includes("qa.create") && !f.access.permissions.includes("qa.edit"))
      return res.error(403, "You do not have permission for this QA action", "FORBIDDEN");
    const file = fileTables(ctx).files.get(String(req.body?.fileId ?? ""));
    if (!file || file.organisationId !== f.who.orgId) return res.error(404, "File not found", "NOT_FOUND");
    // Executables are never accepted as evidence.
    if (/\.(exe|bat|cmd|sh|msi)$/i.test(file.originalName)) return res.error(422, "This file type cannot be attached", "FILE_TYPE_REFUSED");
    const a = {
      id: newId(),
      bugId: f.b.id,
      fileId: file.id,
      visibility: f.access.external || req.body?.visibility === "client_visible" ? "client_visible" : "internal",
      createdAt: new Date().toISOString(),
    };
    q.attachments.push(a);
    log(f.b, f.who.user.id, "attachment_added", null, null, file.originalName);
    emit("qa.bug.updated", f.b);
    res.json(a, 201);
  });

  r.get("/projects/:projectId/qa/bugs/:bugId/activity", (req, res) => {
    const f = bugFor(req, res);
    if (f)
      res.json(
        page(
          req,
          q.activity.filter((a) => a.bugId === f.b.id).sort((a, b) => b.createdAt.localeCompare(a.createdAt)),
        ),
      );
  });

  const ai = (req: Request, res: Reply, s: Scope | undefined) => {
    if (!s || !need(res, s, "qa.ai_use")) return;
    const text = AI_TEXT[String(req.body?.action ?? "")];
    if (!text) return res.error(400, ["action must be a known AI action"], "VALIDATION_ERROR");
    res.json({ result: text });
  };
  r.post("/projects/:projectId/qa/bugs/:bugId/ai", (req, res) => ai(req, res, bugFor(req, res)));
  r.post("/projects/:projectId/qa/ai", (req, res) => ai(req, res, scope(req, res)));

  // Benchmarks: `count` more bugs spread over the seeded QA-enabled projects.
  r.post("/__control/qa/bench", (req, res) => {
    const count = Math.min(10_000, Number(req.body?.count) || 0);
    const projects = [...q.enabled];
    const seeded = [...q.bugs.values()][0]!;
    for (let i = 0; i < count; i++) {
      const projectId = projects[i % projects.length]!;
      const k = (q.nextKey.get(projectId) ?? 0) + 1;
      q.nextKey.set(projectId, k);
      const at = new Date(Date.now() - (i % 400) * 3_600_000).toISOString();
      const status = STATUSES[i % STATUSES.length]![0];
      const b: Bug = {
        ...seeded,
        id: newId(),
        bugKey: `${KEY_PREFIX[projectId]}-${k}`,
        projectId,
        title: `Bench bug ${i} ${["login", "checkout", "search", "upload"][i % 4]}`,
        status,
        externalStatus: externalStatusOf(status),
        priority: ["urgent", "high", "medium", "low"][i % 4]!,
        severity: ["blocker", "critical", "major", "minor", "trivial"][i % 5]!,
        visibility: "internal",
        parentBugId: null,
        createdAt: at,
        updatedAt: at,
        labels: [],
        components: [],
      };
      q.bugs.set(b.id, b);
    }
    res.json({ count }, 201);
  });

  // Test control: the named bugs fail their next bulk change.
  r.post("/__control/qa/fail-bulk", (req, res) => {
    for (const id of Array.isArray(req.body?.bugIds) ? req.body.bugIds : []) failBulk.add(String(id));
    res.empty(204);
  });
}
