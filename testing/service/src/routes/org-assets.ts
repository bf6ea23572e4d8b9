// The organisation's asset register: company property through assignment, hand-over, return and
// maintenance, with an event on every change. Any member reads the register (the directory shows
// each member's assets); changes need the `admin.asset.*` right for that asset, checked with its
// current holder as the record's actor so holder-scoped roles reach only their own.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now } from "../store.ts";
import { homeData, type Asset } from "../home-store.ts";
import { orgMember, syncOrg, type OrgCaller } from "../org-access.ts";
import { allowsAny, can } from "../permissions.ts";

// States an edit may set by hand; "assigned" comes only with an assignment.
const SETTABLE = ["available", "pending_return", "maintenance", "retired"];
const CONDITIONS = ["good", "damaged", "lost"];
const MAINTENANCE_TYPES = ["service", "repair", "inspection"];
const TEXTS = ["category", "assetTag", "serialNumber", "vendor", "notes"] as const;
const DATES = ["purchaseDate", "warrantyEnd"] as const;

/** The open assignment of an asset, if someone holds it. */
export const currentAssignment = (a: Asset) => a.assignments.find((x) => !x.returnedAt);

/** The register row: the asset without its history, with its holder. */
export function assetRow(a: Asset) {
  const held = currentAssignment(a);
  const { assignments: _a, maintenance: _m, events: _e, ...row } = a;
  return {
    ...row,
    currentAssignment: held
      ? { id: held.id, assigneeUserId: held.assigneeUserId, assignedAt: held.assignedAt, expectedReturnDate: held.expectedReturnDate }
      : null,
    // The home cards read the holder under this name.
    assignedToId: held?.assigneeUserId ?? null,
  };
}

const assetDetail = (a: Asset) => ({
  ...assetRow(a),
  assignments: a.assignments,
  maintenance: a.maintenance,
  events: a.events,
});

const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");
const isDate = (v: string) => !Number.isNaN(Date.parse(v));

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const { store } = ctx;
  const assets = () => homeData(ctx).assets;

  const event = (a: Asset, caller: OrgCaller, action: string, note: string | null = null) =>
    a.events.push({ id: newId(), createdAt: now(), action, note, actorId: caller.user.id });
  const changed = (a: Asset, caller: OrgCaller) => syncOrg(ctx, caller.org.id, "asset.updated", a.id);
  const nameOf = (userId: string) => {
    const u = store.users.get(userId);
    return u ? `${u.firstName} ${u.lastName}`.trim() || u.email : userId;
  };

  /** The caller, the path's asset, and the right to act on it (answers 401/403/404 itself). */
  const acting = (req: Request, res: Reply, right: string): { ok: OrgCaller; a: Asset } | undefined => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return undefined;
    const a = assets().find((x) => x.id === req.params.assetId && x.organisationId === ok.org.id);
    if (!a) return void res.error(404, "Asset not found", "NOT_FOUND");
    const holder = currentAssignment(a)?.assigneeUserId;
    if (!can(store, ok.org.id, ok.user.id, right, { resourceOrganisationId: a.organisationId, actorIds: holder ? [holder] : [] }))
      return void res.error(403, `Insufficient permissions: requires ${right}`, "FORBIDDEN");
    return { ok, a };
  };
  /** A member of the organisation named by the body's `userId`, else a problem text. */
  const assignee = (ok: OrgCaller, v: unknown): string | undefined => {
    const id = text(v);
    return id && membershipOf(store, ok.org.id, id) ? id : undefined;
  };
  const optionalDate = (b: Record<string, unknown>, k: string, problems: string[]): string | null => {
    const v = text(b[k]);
    if (!v) return null;
    if (!isDate(v)) problems.push(`${k} must be a date`);
    return v;
  };

  /** The asset body: `name` and, when given, the other fields (texts trimmed, "" clears). */
  const assetFields = (b: Record<string, unknown>, creating: boolean, problems: string[]): Partial<Asset> => {
    const out: Partial<Asset> = {};
    if (creating || b.name !== undefined) {
      if (!text(b.name)) problems.push("name should not be empty");
      else out.name = text(b.name);
    }
    for (const k of TEXTS) {
      if (b[k] === undefined) continue;
      if (b[k] !== null && typeof b[k] !== "string") problems.push(`${k} must be a string`);
      else out[k] = text(b[k]) ? (k === "category" ? text(b[k]).toLowerCase() : text(b[k])) : null;
    }
    for (const k of DATES) {
      if (b[k] === undefined) continue;
      if (b[k] !== null && (typeof b[k] !== "string" || (text(b[k]) && !isDate(text(b[k]))))) problems.push(`${k} must be a date`);
      else out[k] = text(b[k]) || null;
    }
    if (b.purchaseCost !== undefined) {
      const c = b.purchaseCost;
      if (c !== null && (typeof c !== "number" || !Number.isFinite(c) || c < 0)) problems.push("purchaseCost must be a number of 0 or more");
      else out.purchaseCost = c as number | null;
    }
    if (b.status !== undefined) {
      if (typeof b.status !== "string" || !SETTABLE.includes(b.status)) problems.push("status must be one of " + SETTABLE.join(", "));
      else out.status = b.status;
    }
    return out;
  };

  // Query: status, category (any case), search (name, tag, serial number, category, vendor), assigneeUserId.
  r.get("/organisations/:id/assets", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return;
    const status = req.query.get("status");
    const category = req.query.get("category")?.toLowerCase();
    const search = req.query.get("search")?.trim().toLowerCase();
    const holder = req.query.get("assigneeUserId");
    const list = assets().filter((a) => {
      if (a.organisationId !== ok.org.id) return false;
      if (status && a.status !== status) return false;
      if (category && (a.category ?? "").toLowerCase() !== category) return false;
      if (holder && currentAssignment(a)?.assigneeUserId !== holder) return false;
      if (search && ![a.name, a.assetTag, a.serialNumber, a.category, a.vendor].some((v) => v?.toLowerCase().includes(search))) return false;
      return true;
    });
    res.json(list.map(assetRow));
  });

  r.get("/organisations/:id/assets/:assetId", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return;
    const a = assets().find((x) => x.id === req.params.assetId && x.organisationId === ok.org.id);
    if (!a) return res.error(404, "Asset not found", "NOT_FOUND");
    res.json(assetDetail(a));
  });

  r.post("/organisations/:id/assets", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return;
    if (!allowsAny(store, ok.org.id, ok.user.id, ["admin.asset.create"]))
      return res.error(403, "Insufficient permissions: requires admin.asset.create", "FORBIDDEN");
    const problems: string[] = [];
    const fields = assetFields(req.body && typeof req.body === "object" ? req.body : {}, true, problems);
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const a: Asset = {
      id: newId(),
      organisationId: ok.org.id,
      name: "",
      category: null,
      assetTag: null,
      serialNumber: null,
      status: "available",
      purchaseDate: null,
      purchaseCost: null,
      warrantyEnd: null,
      vendor: null,
      notes: null,
      createdAt: now(),
      assignments: [],
      maintenance: [],
      events: [],
      ...fields,
    };
    assets().unshift(a);
    event(a, ok, "created");
    changed(a, ok);
    res.json(assetDetail(a), 201);
  });

  // The status of an assigned asset is locked: it changes through a return or a transfer.
  r.patch("/organisations/:id/assets/:assetId", (req, res) => {
    const x = acting(req, res, "admin.asset.edit");
    if (!x) return;
    const problems: string[] = [];
    const fields = assetFields(req.body && typeof req.body === "object" ? req.body : {}, false, problems);
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    if (fields.status !== undefined && fields.status !== x.a.status && currentAssignment(x.a))
      return res.error(409, "The status of an assigned asset cannot be changed; return it first", "ASSET_ASSIGNED");
    const before = x.a.status;
    Object.assign(x.a, fields);
    event(x.a, x.ok, "updated", Object.keys(fields).join(", ") || null);
    if (x.a.status !== before) event(x.a, x.ok, "status_changed", `${before} → ${x.a.status}`);
    changed(x.a, x.ok);
    res.json(assetDetail(x.a));
  });

  r.delete("/organisations/:id/assets/:assetId", (req, res) => {
    const x = acting(req, res, "admin.asset.delete");
    if (!x) return;
    const list = assets();
    list.splice(list.indexOf(x.a), 1);
    changed(x.a, x.ok);
    res.json({ ok: true, id: x.a.id });
  });

  // Body: {userId, notes?, expectedReturnDate?}. Only a free asset (available) is assigned.
  r.post("/organisations/:id/assets/:assetId/assign", (req, res) => {
    const x = acting(req, res, "admin.asset.assign");
    if (!x) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const problems: string[] = [];
    const userId = assignee(x.ok, b.userId);
    if (!userId) problems.push("userId must name a member of this organisation");
    const due = optionalDate(b, "expectedReturnDate", problems);
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    if (x.a.status !== "available" || currentAssignment(x.a))
      return res.error(409, `Only an available asset can be assigned (this one is ${x.a.status})`, "ASSET_NOT_AVAILABLE");
    x.a.assignments.push({
      id: newId(),
      assigneeUserId: userId!,
      assignedAt: now(),
      returnedAt: null,
      returnCondition: null,
      expectedReturnDate: due,
      notes: text(b.notes) || null,
    });
    x.a.status = "assigned";
    event(x.a, x.ok, "assigned", `to ${nameOf(userId!)}${text(b.notes) ? ` (${text(b.notes)})` : ""}`);
    changed(x.a, x.ok);
    res.json(assetDetail(x.a));
  });

  // Body: {userId, condition, expectedReturnDate?}: the holder hands the asset to another member.
  r.post("/organisations/:id/assets/:assetId/transfer", (req, res) => {
    const x = acting(req, res, "admin.asset.assign");
    if (!x) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const problems: string[] = [];
    const userId = assignee(x.ok, b.userId);
    if (!userId) problems.push("userId must name a member of this organisation");
    const condition = b.condition ?? "good";
    if (!CONDITIONS.includes(condition)) problems.push("condition must be one of " + CONDITIONS.join(", "));
    const due = optionalDate(b, "expectedReturnDate", problems);
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const held = currentAssignment(x.a);
    if (!held) return res.error(409, "Only an assigned asset can be transferred", "ASSET_NOT_ASSIGNED");
    if (held.assigneeUserId === userId) return res.error(400, ["userId must name a member other than the current holder"], "VALIDATION_FAILED");
    const at = now();
    held.returnedAt = at;
    held.returnCondition = condition;
    x.a.assignments.push({
      id: newId(),
      assigneeUserId: userId!,
      assignedAt: at,
      returnedAt: null,
      returnCondition: null,
      expectedReturnDate: due,
      notes: null,
    });
    x.a.status = "assigned";
    event(x.a, x.ok, "transferred", `from ${nameOf(held.assigneeUserId)} to ${nameOf(userId!)} (${condition})`);
    changed(x.a, x.ok);
    res.json(assetDetail(x.a));
  });

  // Body: {condition, notes?}. Good items become available; damaged ones go to maintenance with a
  // repair booked (so it can be completed); lost ones are retired.
  r.post("/organisations/:id/assets/:assetId/return", (req, res) => {
    const x = acting(req, res, "admin.asset.assign");
    if (!x) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const condition = b.condition;
    if (!CONDITIONS.includes(condition)) return res.error(400, ["condition must be one of " + CONDITIONS.join(", ")], "VALIDATION_FAILED");
    const held = currentAssignment(x.a);
    if (!held) return res.error(409, "Only an assigned asset can be returned", "ASSET_NOT_ASSIGNED");
    const notes = text(b.notes) || null;
    held.returnedAt = now();
    held.returnCondition = condition;
    x.a.status = condition === "good" ? "available" : condition === "damaged" ? "maintenance" : "retired";
    event(x.a, x.ok, "returned", `${condition}${notes ? `: ${notes}` : ""}`);
    if (condition === "damaged") {
      x.a.maintenance.push({
        id: newId(),
        type: "repair",
        description: notes ?? "Returned damaged",
        cost: null,
        status: "scheduled",
        scheduledAt: null,
        completedAt: null,
      });
      event(x.a, x.ok, "maintenance_scheduled", "repair");
    }
    if (condition === "lost") event(x.a, x.ok, "retired", "lost");
    changed(x.a, x.ok);
    res.json(assetDetail(x.a));
  });

  // Body: {type, description?, cost?, scheduledAt?}. Not while someone holds the asset, nor once retired.
  r.post("/organisations/:id/assets/:assetId/maintenance", (req, res) => {
    const x = acting(req, res, "admin.asset.edit");
    if (!x) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const problems: string[] = [];
    const type = b.type ?? "service";
    if (!MAINTENANCE_TYPES.includes(type)) problems.push("type must be one of " + MAINTENANCE_TYPES.join(", "));
    if (b.cost !== undefined && b.cost !== null && (typeof b.cost !== "number" || !Number.isFinite(b.cost) || b.cost < 0))
      problems.push("cost must be a number of 0 or more");
    const scheduledAt = optionalDate(b, "scheduledAt", problems);
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    if (currentAssignment(x.a)) return res.error(409, "An assigned asset cannot go to maintenance; return it first", "ASSET_ASSIGNED");
    if (x.a.status === "retired") return res.error(409, "A retired asset cannot go to maintenance", "ASSET_RETIRED");
    x.a.maintenance.push({
      id: newId(),
      type,
      description: text(b.description) || null,
      cost: typeof b.cost === "number" ? b.cost : null,
      status: "scheduled",
      scheduledAt,
      completedAt: null,
    });
    x.a.status = "maintenance";
    event(x.a, x.ok, "maintenance_scheduled", text(b.description) ? `${type}: ${text(b.description)}` : type);
    changed(x.a, x.ok);
    res.json(assetDetail(x.a));
  });

  // The asset is available again once none of its maintenance stays open.
  r.post("/organisations/:id/assets/maintenance/:maintenanceId/complete", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return;
    const a = assets().find((x) => x.organisationId === ok.org.id && x.maintenance.some((m) => m.id === req.params.maintenanceId));
    if (!a) return res.error(404, "Maintenance record not found", "NOT_FOUND");
    req.params.assetId = a.id;
    const x = acting(req, res, "admin.asset.edit");
    if (!x) return;
    const item = a.maintenance.find((m) => m.id === req.params.maintenanceId)!;
    if (item.status !== "scheduled") return res.error(409, "This maintenance is already completed", "MAINTENANCE_COMPLETED");
    item.status = "completed";
    item.completedAt = now();
    if (a.status === "maintenance" && !a.maintenance.some((m) => m.status === "scheduled")) a.status = "available";
    event(a, ok, "maintenance_completed", item.type);
    changed(a, ok);
    res.json(assetDetail(a));
  });
}
