// Reads the home pages make of other areas (projects and tasks, todos, time entries, meetings,
// tickets, assets and audit events), over the home data (src/home-store.ts). Areas that grow
// their own module take their routes over from here (HR: src/hrms/).
import type { Ctx, Reply, Request } from "../context.ts";
import { IDS } from "../seed.ts";
import { membershipOf, newId, type User } from "../store.ts";
import { homeData, type Todo } from "../home-store.ts";
import { orgDay } from "../hrms/day.ts";
import { entryDay } from "../hrms/timesheets.ts";
import { allowsAny } from "../permissions.ts";
import { auditPage } from "../audit-events.ts";

/** The caller and the selected organisation they belong to, else answers itself. */
export function member(ctx: Ctx, req: Request, res: Reply): { user: User; orgId: string } | undefined {
  const user = ctx.auth.require(req, res);
  if (!user) return undefined;
  const orgId = ctx.auth.org(req, user);
  if (!orgId || !membershipOf(ctx.store, orgId, user.id)) {
    res.error(403, "Select an organisation you belong to", "FORBIDDEN");
    return undefined;
  }
  return { user, orgId };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const inOrg = <T extends Record<string, unknown>>(list: T[], orgId: string) => list.filter((x) => x.organisationId === orgId);

  r.get("/todos", (req, res) => {
    const m = member(ctx, req, res);
    if (m) res.json([...homeData(ctx).todos.values()].filter((t) => t.userId === m.user.id && t.organisationId === m.orgId));
  });
  r.post("/todos", (req, res) => {
    const m = member(ctx, req, res);
    if (!m) return;
    const title = typeof req.body?.title === "string" ? req.body.title.trim() : "";
    if (!title) return res.error(400, "title is required", "VALIDATION");
    const t: Todo = {
      id: newId(),
      userId: m.user.id,
      organisationId: m.orgId,
      title,
      completed: false,
      dueDate: typeof req.body?.dueDate === "string" ? req.body.dueDate : null,
      createdAt: new Date().toISOString(),
    };
    homeData(ctx).todos.set(t.id, t);
    res.json(t, 201);
  });
  const ownTodo = (req: Request, res: Reply): Todo | undefined => {
    const m = member(ctx, req, res);
    if (!m) return undefined;
    const t = homeData(ctx).todos.get(req.params.id!);
    if (!t || t.userId !== m.user.id) {
      res.error(404, "Todo not found", "NOT_FOUND");
      return undefined;
    }
    return t;
  };
  r.patch("/todos/:id", (req, res) => {
    const t = ownTodo(req, res);
    if (!t) return;
    if (typeof req.body?.completed === "boolean") t.completed = req.body.completed;
    if (typeof req.body?.title === "string" && req.body.title.trim()) t.title = req.body.title.trim();
    res.json(t);
  });
  r.delete("/todos/:id", (req, res) => {
    const t = ownTodo(req, res);
    if (!t) return;
    homeData(ctx).todos.delete(t.id);
    res.empty(204);
  });

  r.get("/time-entries", (req, res) => {
    const m = member(ctx, req, res);
    if (!m) return;
    // Days compare on the organisation's calendar: a date-time bound is the day it falls on there,
    // and the upper one is exclusive (a week asks from one Monday 00:00 to the next).
    const bound = (v: string | null, upper: boolean) => {
      if (!v) return upper ? "9999" : "0000";
      if (!v.includes("T")) return v.slice(0, 10);
      const t = Date.parse(v);
      return Number.isNaN(t) ? v.slice(0, 10) : orgDay(ctx, m.orgId, new Date(upper ? t - 1 : t));
    };
    const from = bound(req.query.get("from"), false);
    const to = bound(req.query.get("to"), true);
    res.json(
      homeData(ctx)
        .timeEntries.filter((e) => e.userId === m.user.id && e.organisationId === m.orgId)
        .map((e) => ({ ...e, date: entryDay(ctx, m.orgId, e), minutes: e.minutes ?? e.durationMinutes }))
        .filter((e) => e.date >= from && e.date <= to),
    );
  });

  // Projects and tasks are served by the projects module.
  // Meetings are served by the meetings module; their records stay in `meetings` above.

  // Tickets are served by help-tickets.ts, assets by org-assets.ts (both over the lists above).
  // Query: take, skip, module (the part after "corvanta."), actorId, resourceType, from, to. Newest first.
  r.get("/audit/events", (req, res) => {
    const m = member(ctx, req, res);
    if (!m) return;
    if (!allowsAny(ctx.store, m.orgId, m.user.id, ["admin.audit.view"]))
      return res.error(403, "Insufficient permissions: requires admin.audit.view", "FORBIDDEN");
    res.json(auditPage(req, inOrg(homeData(ctx).audit, m.orgId)));
  });

  // Test control: the permissions and data scopes of a role of the main organisation, by name, so a
  // suite can show a grid member every widget (a reset restores the seed).
  r.post("/__control/home/role", (req, res) => {
    const b = req.body ?? {};
    const role = [...ctx.store.roles.values()].find((x) => x.organisationId === IDS.orgMain && x.name === b.name);
    if (!role) return res.error(404, "No such role", "NOT_FOUND");
    if (Array.isArray(b.permissions)) role.permissions = b.permissions.map(String);
    if (Array.isArray(b.dataScopes)) role.dataScopes = b.dataScopes;
    res.json(role);
  });
}
