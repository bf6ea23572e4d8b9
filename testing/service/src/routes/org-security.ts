// Security and compliance of an organisation: the permission catalogue, custom roles (permissions,
// data scopes, required two-factor), the two-factor and AI policies, privacy requests (export and
// erasure) and the admin action log. Every change is recorded in the admin action log with the
// caller's address and client. Roles are listed in org-people.ts.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now, type DataScope, type Organisation, type Role } from "../store.ts";
import { adminAction, adminActions, orgMember, orgRight, syncOrg, type AdminAction, type OrgCaller } from "../org-access.ts";
import { grants } from "../permissions.ts";
import { CATALOGUE, isGrantable } from "../permission-catalogue.ts";
import { AI_FLAGS, enrolHoldersOf, fullAiPolicy, mfaPolicy } from "../org-policies.ts";
import { IDS } from "../seed.ts";
import { homeData } from "../home-store.ts";
import { roleView } from "./org-people.ts";
import { projectTables } from "./projects.ts";
import { tables as fileTables } from "./files.ts";
import { page, timeRange } from "../audit-events.ts";

const ROLES = ["admin.role.manage"];
const SETTINGS = ["admin.organization.settings"];
const USERS = ["admin.user.manage"];
const AUDIT = ["admin.audit.view"];
// The security section shows the policies' state to everyone who may open it.
const READ_POLICY = ["admin.organization.settings", "admin.role.manage", "admin.user.manage"];
const CATEGORIES = ["administrative", "managerial"];
const SCOPES = ["own", "assigned", "team", "department", "organisation"];
const MODULES = new Set(CATALOGUE.map((e) => e.module));
const MAX_GRACE_DAYS = 90;
const DAY = 86_400_000;

interface PrivacyRequest {
  id: string;
  organisationId: string;
  type: "export" | "erasure";
  subjectUserId: string;
  subjectEmail: string | null;
  status: "pending" | "processing" | "completed" | "partial" | "failed";
  error: string | null;
  createdAt: string;
  completedAt: string | null;
  exportData: Record<string, unknown> | null;
  requestedBy: string;
}

interface PrivacyState {
  requests: PrivacyRequest[];
  /** How the next requests end (a control sets it; completed unless told otherwise). */
  outcome: { status: "completed" | "partial" | "failed"; error: string | null };
}

function privacy(ctx: Ctx): PrivacyState {
  let s = ctx.store.ext.get("privacy") as PrivacyState | undefined;
  if (!s) ctx.store.ext.set("privacy", (s = { requests: [], outcome: { status: "completed", error: null } }));
  return s;
}

/** The role body's fields, or the problems in the service's validation shape. */
function roleFields(b: any, partial: boolean): Partial<Role> | string[] {
  const problems: string[] = [];
  const out: Partial<Role> = {};
  if (!partial || b.name !== undefined) {
    const name = typeof b.name === "string" ? b.name.trim() : "";
    if (!name) problems.push("name should not be empty");
    else out.name = name;
  }
  if (b.description !== undefined) {
    if (b.description !== null && typeof b.description !== "string") problems.push("description must be a string");
    else out.description = b.description?.trim() ?? "";
  } else if (!partial) out.description = "";
  if (b.roleCategory !== undefined || !partial) {
    const category = b.roleCategory ?? "administrative";
    if (!CATEGORIES.includes(category)) problems.push("roleCategory must be one of: administrative, managerial");
    else out.roleCategory = category;
  }
  if (b.permissionIds !== undefined || !partial) {
    const ids: unknown = b.permissionIds ?? [];
    if (!Array.isArray(ids) || !ids.every((x) => typeof x === "string")) problems.push("permissionIds must be a list of permission ids");
    else {
      const unknown = ids.filter((x) => !isGrantable(x));
      if (unknown.length) problems.push(`permissionIds holds unknown permissions: ${unknown.join(", ")}`);
      else out.permissions = [...new Set(ids as string[])];
    }
  }
  if (b.scopes !== undefined || !partial) {
    const rows: unknown = b.scopes ?? [];
    const valid = (s: any) => s && typeof s.module === "string" && (s.module.trim() === "*" || MODULES.has(s.module.trim())) && SCOPES.includes(s.scope);
    if (!Array.isArray(rows) || !rows.every(valid))
      problems.push(`scopes must be a list of {module, scope} with a known module and a scope of: ${SCOPES.join(", ")}`);
    else out.dataScopes = rows.map((s: DataScope) => ({ module: s.module.trim(), scope: s.scope }));
  }
  if (b.mfaRequired !== undefined || !partial) {
    if (b.mfaRequired !== undefined && typeof b.mfaRequired !== "boolean") problems.push("mfaRequired must be a boolean");
    else out.mfaRequired = !!b.mfaRequired;
  }
  return problems.length ? problems : out;
}

/** The subject's records in the organisation, as an export hands them over. */
function exportOf(ctx: Ctx, org: Organisation, userId: string): Record<string, unknown> {
  const u = ctx.store.users.get(userId);
  const m = membershipOf(ctx.store, org.id, userId);
  const role = m ? ctx.store.roles.get(m.roleId) : undefined;
  return {
    generatedAt: now(),
    organisation: { id: org.id, name: org.name },
    user: u ? { id: u.id, email: u.email, firstName: u.firstName, lastName: u.lastName, createdAt: u.createdAt } : { id: userId },
    membership: m ? { id: m.id, role: role?.name ?? null, createdAt: m.createdAt } : null,
    channels: [...ctx.store.channels.values()]
      .filter((c) => c.organisationId === org.id && c.memberIds.includes(userId))
      .map((c) => ({ id: c.id, name: c.name, type: c.type })),
    projects: [...projectTables().projects.values()]
      .filter((p) => p.organisationId === org.id && (p.ownerId === userId || p.members.some((x) => x.userId === userId)))
      .map((p) => ({ id: p.id, name: p.name, status: p.status })),
    files: [...fileTables(ctx).files.values()]
      .filter((f) => f.organisationId === org.id && f.uploadedBy === userId)
      .map((f) => ({ id: f.id, name: f.originalName, size: f.size, createdAt: f.createdAt })),
    todos: [...homeData(ctx).todos.values()]
      .filter((t) => t.organisationId === org.id && t.userId === userId)
      .map((t) => ({ id: t.id, title: t.title, completed: t.completed })),
  };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const { store } = ctx;

  r.get("/organisations/:id/permissions", (req, res) => {
    if (orgRight(ctx, req, res, ROLES)) res.json(CATALOGUE);
  });

  // ---- roles ---------------------------------------------------------------------------------
  const isSuper = (ok: OrgCaller) => {
    const m = membershipOf(store, ok.org.id, ok.user.id);
    return !!(m && store.roles.get(m.roleId)?.isSuperAdmin);
  };
  // Someone who is not a super administrator hands out only what their own role grants (a role
  // manager would otherwise raise their own rights through a role they then receive).
  const beyondOwn = (ok: OrgCaller, ids: string[]) => {
    if (isSuper(ok)) return [];
    const own = store.roles.get(membershipOf(store, ok.org.id, ok.user.id)!.roleId)!.permissions;
    const holds = (id: string) => own.includes("*") || own.includes(id) || (!id.includes("*") && grants(store, ok.org.id, ok.user.id, id));
    return ids.filter((id) => !holds(id));
  };
  /** The path's role when it may change: 404 outside the organisation, 409 for built-in and restricted roles. */
  const changeable = (ok: OrgCaller, id: string | undefined, res: Reply): Role | undefined => {
    const role = store.roles.get(id ?? "");
    if (!role || role.organisationId !== ok.org.id) return void res.error(404, "Role not found", "NOT_FOUND");
    if (role.isSystem || role.isDefault) return void res.error(409, "System and default roles cannot be changed", "ROLE_PROTECTED");
    if (!CATEGORIES.includes(role.roleCategory) || role.isSuperAdmin)
      return void res.error(409, "Only administrative and managerial roles are managed here", "ROLE_PROTECTED");
    return role;
  };
  const nameTaken = (org: Organisation, name: string, except?: string) =>
    [...store.roles.values()].some((x) => x.organisationId === org.id && x.id !== except && x.name.toLowerCase() === name.toLowerCase());

  // Body: {name, description?, roleCategory?, permissionIds, scopes [{module, scope}], mfaRequired?}. Answers the role.
  r.post("/organisations/:id/roles", (req, res) => {
    const ok = orgRight(ctx, req, res, ROLES);
    if (!ok) return;
    const f = roleFields(req.body ?? {}, false);
    if (Array.isArray(f)) return res.error(400, f, "VALIDATION_FAILED");
    if (nameTaken(ok.org, f.name!)) return res.error(409, "A role with this name already exists", "ROLE_EXISTS");
    const beyond = beyondOwn(ok, f.permissions!);
    if (beyond.length) return res.error(403, `Insufficient permissions: you cannot grant ${beyond.join(", ")}`, "FORBIDDEN");
    const role: Role = {
      id: newId(),
      organisationId: ok.org.id,
      name: f.name!,
      description: f.description ?? "",
      roleCategory: f.roleCategory!,
      permissions: f.permissions!,
      dataScopes: f.dataScopes!,
      isSuperAdmin: false,
      isDefault: false,
      isSystem: false,
      mfaRequired: !!f.mfaRequired,
    };
    store.roles.set(role.id, role);
    adminAction(ctx, req, ok, "role.created", { type: "role", id: role.id }, { name: role.name, permissionIds: role.permissions });
    syncOrg(ctx, ok.org.id, "organisation.role_created", role.id);
    res.json(roleView(role), 201);
  });

  // Any of the creation fields. Members holding the role get the new rights at once.
  r.patch("/organisations/:id/roles/:roleId", (req, res) => {
    const ok = orgRight(ctx, req, res, ROLES);
    if (!ok) return;
    const role = changeable(ok, req.params.roleId, res);
    if (!role) return;
    const f = roleFields(req.body ?? {}, true);
    if (Array.isArray(f)) return res.error(400, f, "VALIDATION_FAILED");
    if (f.name && nameTaken(ok.org, f.name, role.id)) return res.error(409, "A role with this name already exists", "ROLE_EXISTS");
    const added = (f.permissions ?? []).filter((p) => !role.permissions.includes(p));
    const beyond = beyondOwn(ok, added);
    if (beyond.length) return res.error(403, `Insufficient permissions: you cannot grant ${beyond.join(", ")}`, "FORBIDDEN");
    Object.assign(role, f);
    enrolHoldersOf(ctx, role.id);
    adminAction(ctx, req, ok, "role.updated", { type: "role", id: role.id }, { name: role.name, fields: Object.keys(req.body ?? {}) });
    syncOrg(ctx, ok.org.id, "organisation.role_updated", role.id);
    res.json(roleView(role));
  });

  // Members holding the role fall back to the organisation's default role (nobody is left without one).
  r.delete("/organisations/:id/roles/:roleId", (req, res) => {
    const ok = orgRight(ctx, req, res, ROLES);
    if (!ok) return;
    const role = changeable(ok, req.params.roleId, res);
    if (!role) return;
    const fallback = [...store.roles.values()].find((x) => x.organisationId === ok.org.id && x.isDefault);
    const holders = [...store.memberships.values()].filter((m) => m.roleId === role.id);
    if (holders.length && !fallback) return res.error(409, "The role is still assigned to members", "ROLE_IN_USE");
    for (const m of holders) m.roleId = fallback!.id;
    store.roles.delete(role.id);
    adminAction(ctx, req, ok, "role.deleted", { type: "role", id: role.id }, { name: role.name, reassigned: holders.length });
    syncOrg(ctx, ok.org.id, "organisation.role_deleted", role.id);
    res.json({ ok: true, reassigned: holders.length });
  });

  // ---- two-factor policy ---------------------------------------------------------------------
  r.get("/organisations/:id/mfa-policy", (req, res) => {
    const ok = orgRight(ctx, req, res, READ_POLICY);
    if (ok) res.json(mfaPolicy(ctx, ok.org.id));
  });

  // Body: {required: true, enforceInDays 0–90} or {required: false}. Answers the policy.
  r.patch("/organisations/:id/mfa-policy", (req, res) => {
    const ok = orgRight(ctx, req, res, SETTINGS);
    if (!ok) return;
    const b = req.body ?? {};
    if (typeof b.required !== "boolean") return res.error(400, ["required must be a boolean"], "VALIDATION_FAILED");
    const days = b.enforceInDays ?? 0;
    if (b.required && (typeof days !== "number" || !Number.isFinite(days) || days < 0 || days > MAX_GRACE_DAYS))
      return res.error(400, [`enforceInDays must be a number from 0 to ${MAX_GRACE_DAYS}`], "VALIDATION_FAILED");
    const p = mfaPolicy(ctx, ok.org.id);
    p.required = b.required;
    p.enforcedAt = b.required ? new Date(Date.now() + days * DAY).toISOString() : null;
    adminAction(
      ctx,
      req,
      ok,
      b.required ? "mfa_policy.required" : "mfa_policy.disabled",
      { type: "organisation", id: ok.org.id },
      b.required ? { enforceInDays: days } : {},
    );
    syncOrg(ctx, ok.org.id, "organisation.mfa_policy_updated", ok.org.id);
    res.json(p);
  });

  // ---- AI policy -----------------------------------------------------------------------------
  r.get("/organisations/:id/ai-policy", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (ok) res.json(fullAiPolicy(ok.org.aiPolicy));
  });

  // Body: flags of the policy with boolean values (the view sends one at a time). Answers the policy.
  r.patch("/organisations/:id/ai-policy", (req, res) => {
    const ok = orgRight(ctx, req, res, SETTINGS);
    if (!ok) return;
    const b = req.body && typeof req.body === "object" && !Array.isArray(req.body) ? req.body : null;
    const keys = b ? Object.keys(b) : [];
    const problems = keys
      .filter((k) => !(AI_FLAGS as readonly string[]).includes(k) || typeof b[k] !== "boolean")
      .map((k) => `${k} must be a boolean policy flag`);
    if (!keys.length) problems.push(`the body must set one of: ${AI_FLAGS.join(", ")}`);
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    ok.org.aiPolicy = { ...fullAiPolicy(ok.org.aiPolicy), ...b };
    adminAction(ctx, req, ok, "ai_policy.updated", { type: "organisation", id: ok.org.id }, { ...b });
    syncOrg(ctx, ok.org.id, "organisation.ai_policy_updated", ok.org.id);
    res.json(fullAiPolicy(ok.org.aiPolicy));
  });

  // ---- privacy requests ----------------------------------------------------------------------
  const subjectIn = (org: Organisation, id: unknown) => (typeof id === "string" && membershipOf(store, org.id, id) ? store.users.get(id) : undefined);
  const queue = (req: Request, ok: OrgCaller, type: PrivacyRequest["type"], subjectUserId: string, subjectEmail: string | null): PrivacyRequest => {
    const p: PrivacyRequest = {
      id: newId(),
      organisationId: ok.org.id,
      type,
      subjectUserId,
      subjectEmail,
      status: "pending",
      error: null,
      createdAt: now(),
      completedAt: null,
      exportData: null,
      requestedBy: ok.user.id,
    };
    privacy(ctx).requests.unshift(p);
    adminAction(
      ctx,
      req,
      ok,
      type === "export" ? "privacy.export_requested" : "privacy.erasure_requested",
      { type: "privacy_request", id: p.id },
      { subjectUserId },
    );
    return p;
  };
  const requestView = ({ organisationId: _o, requestedBy: _r, ...p }: PrivacyRequest) => p;

  // Body: {subjectUserId?} (absent: the caller). Answers the queued request.
  r.post("/organisations/:id/privacy/export", (req, res) => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return;
    const id = req.body?.subjectUserId ?? ok.user.id;
    const subject = subjectIn(ok.org, id);
    if (!subject) return res.error(400, ["subjectUserId must name a member of this organisation"], "VALIDATION_FAILED");
    res.json(requestView(queue(req, ok, "export", subject.id, subject.email)), 201);
  });

  // Body: {subjectUserId, subjectEmail?}. The owner's data is not erased while they own the organisation.
  r.post("/organisations/:id/privacy/erase", (req, res) => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return;
    const b = req.body ?? {};
    const subject = subjectIn(ok.org, typeof b.subjectUserId === "string" ? b.subjectUserId.trim() : undefined);
    if (!subject) return res.error(400, ["subjectUserId must name a member of this organisation"], "VALIDATION_FAILED");
    if (subject.id === ok.org.ownerId) return res.error(409, "The organisation owner's data cannot be erased", "OWNER_ERASURE");
    const email = typeof b.subjectEmail === "string" && b.subjectEmail.trim() ? b.subjectEmail.trim() : subject.email;
    res.json(requestView(queue(req, ok, "erasure", subject.id, email)), 201);
  });

  // Each read moves every open request one step: pending → processing → the outcome.
  r.get("/organisations/:id/privacy/requests", (req, res) => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return;
    const state = privacy(ctx);
    const mine = state.requests.filter((p) => p.organisationId === ok.org.id);
    const out = mine.map(requestView);
    for (const p of mine) {
      if (p.status === "pending") p.status = "processing";
      else if (p.status === "processing") {
        p.status = state.outcome.status;
        p.error = state.outcome.status === "completed" ? null : (state.outcome.error ?? `The ${p.type} could not be finished`);
        p.completedAt = now();
        if (p.type === "export" && p.status !== "failed") p.exportData = exportOf(ctx, ok.org, p.subjectUserId);
      }
    }
    res.json(out);
  });

  // Test control: how the following privacy requests end ({status: completed | partial | failed, error?}).
  r.post("/__control/privacy/outcome", (req, res) => {
    const status = req.body?.status;
    if (!["completed", "partial", "failed"].includes(status)) return res.error(400, "status must be completed, partial or failed", "VALIDATION_FAILED");
    privacy(ctx).outcome = { status, error: typeof req.body?.error === "string" ? req.body.error : null };
    res.json(privacy(ctx).outcome);
  });

  // ---- admin action log ----------------------------------------------------------------------
  // Query: take, skip, action (an area such as "role", or a whole action), userId, resourceType
  // (any part of it, any case), from, to. Newest first.
  r.get("/organisations/:id/audit-logs", (req, res) => {
    const ok = orgRight(ctx, req, res, AUDIT);
    if (!ok) return;
    const q = (k: string) => req.query.get(k) || null;
    const action = q("action");
    const userId = q("userId");
    const type = q("resourceType")?.toLowerCase() ?? null;
    const [from, to] = timeRange(req);
    const hit = (a: AdminAction) => {
      const t = Date.parse(a.createdAt);
      return (
        a.organisationId === ok.org.id &&
        (!action || a.action === action || a.action.startsWith(action + ".")) &&
        (!userId || a.userId === userId) &&
        (!type || a.resourceType.toLowerCase().includes(type)) &&
        t >= from &&
        t <= to
      );
    };
    res.json(page(req, adminActions(ctx).filter(hit)).map(({ organisationId: _o, ...a }) => a));
  });

  // Test control: N admin actions in an organisation (the main one unless named), one a minute back
  // from now, by the owner unless a user is named: {count, organisationId?, userId?}.
  r.post("/__control/audit/admin-actions", (req, res) => {
    const b = req.body ?? {};
    const count = Math.max(0, Math.min(5000, Math.floor(Number(b.count)) || 0));
    const orgId = typeof b.organisationId === "string" ? b.organisationId : IDS.orgMain;
    const org = store.organisations.get(orgId);
    if (!org) return res.error(404, "Organisation not found", "NOT_FOUND");
    const userId = typeof b.userId === "string" ? b.userId : org.ownerId;
    const areas = ["role", "member", "invitation", "mfa_policy", "ai_policy", "privacy", "email_provider", "organisation"];
    const list = adminActions(ctx);
    const newest = list.find((a) => a.organisationId === orgId);
    const start = Math.min(Date.now(), newest ? Date.parse(newest.createdAt) : Date.now()) - 60_000;
    for (let i = 0; i < count; i++) {
      const area = areas[i % areas.length]!;
      list.push({
        id: newId(),
        organisationId: orgId,
        createdAt: new Date(start - i * 60_000).toISOString(),
        userId,
        action: `${area}.updated`,
        resourceType: area === "member" ? "membership" : area === "role" ? "role" : "organisation",
        resourceId: newId(),
        ipAddress: "10.0.0." + ((i % 250) + 1),
        userAgent: "Seeded client",
        details: { seq: i + 1 },
      });
    }
    list.sort((a, b) => b.createdAt.localeCompare(a.createdAt));
    res.json({ seeded: count });
  });

  // Test control: N workspace events in an organisation (the main one unless named), one a minute
  // back from its oldest, over the modules in turn: {count, organisationId?, actorId?}.
  r.post("/__control/audit/events", (req, res) => {
    const b = req.body ?? {};
    const count = Math.max(0, Math.min(5000, Math.floor(Number(b.count)) || 0));
    const orgId = typeof b.organisationId === "string" ? b.organisationId : IDS.orgMain;
    const org = store.organisations.get(orgId);
    if (!org) return res.error(404, "Organisation not found", "NOT_FOUND");
    const actorId = typeof b.actorId === "string" ? b.actorId : org.ownerId;
    const modules = ["channel", "project", "task", "meeting", "file", "ticket", "user", "hrms"];
    const events = homeData(ctx).audit;
    const oldest = events.filter((e) => e.organisationId === orgId).at(-1);
    const start = Math.min(Date.now(), oldest ? Date.parse(String(oldest.timestamp)) : Date.now()) - 60_000;
    for (let i = 0; i < count; i++) {
      const module = modules[i % modules.length]!;
      const at = new Date(start - i * 60_000).toISOString();
      events.push({
        id: newId(),
        organisationId: orgId,
        eventType: `corvanta.${module}.updated`,
        subject: `Seeded ${module} ${i + 1}`,
        actorId,
        resourceType: module,
        resourceId: newId(),
        payload: {},
        timestamp: at,
        storedAt: at,
      });
    }
    res.json({ seeded: count });
  });
}
