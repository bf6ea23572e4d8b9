// The approvals engine other HR modules plug into by entity type: a submitted request starts the
// first active workflow of its type whose conditions all match; each step names its approvers (the
// requester's manager, an employee, holders of a role); only a caller in the current step's inbox may
// decide; the last approval or any rejection tells the source module.
import type { Ctx, Request, Reply } from "../context.ts";
import { grants } from "../permissions.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, type HrCaller } from "./access.ts";
import { designData, matches, readConditions, text, type Instance, type Step, type Workflow } from "./design-store.ts";
import { hrChanged } from "./events.ts";
import { hrData } from "./store.ts";

export interface ApprovalSource {
  entityType: string;
  /** Called once the request is approved after its last step, or rejected at any step. */
  decided(ctx: Ctx, instance: Instance, outcome: "approved" | "rejected", note: string | null): void;
  /** Called when an approval moves the request on to a later step. */
  advanced?(ctx: Ctx, instance: Instance): void;
}

const sources = new WeakMap<Ctx, Map<string, ApprovalSource>>();

export function plugApprovalSource(ctx: Ctx, s: ApprovalSource): void {
  const m = sources.get(ctx) ?? new Map<string, ApprovalSource>();
  m.set(s.entityType, s);
  sources.set(ctx, m);
}

/**
 * Starts the approval of a submitted entity; undefined when no active workflow of its type matches
 * (the source decides on its own then). `facts` is what conditions read ("entity.amount").
 */
export function startApproval(
  ctx: Ctx,
  orgId: string,
  entityType: string,
  entityId: string,
  requesterEmployeeId: string | null,
  context: Record<string, unknown>,
  facts: Record<string, unknown>,
): Instance | undefined {
  const d = designData(ctx);
  const wf = d.workflows.find((w) => w.organisationId === orgId && w.isActive && w.entityType === entityType && w.steps.length && matches(w.conditions, facts));
  if (!wf) return undefined;
  const i: Instance = {
    id: newId(),
    organisationId: orgId,
    workflowId: wf.id,
    entityType,
    entityId,
    status: "pending",
    currentStep: 0,
    requesterEmployeeId,
    context,
    actions: [],
    createdAt: now(),
    decidedAt: null,
  };
  d.instances.push(i);
  hrChanged(ctx, orgId, "approval.created", i.id);
  return i;
}

/** The pending request of an entity, if any. */
export const pendingFor = (ctx: Ctx, orgId: string, entityType: string, entityId: string) =>
  designData(ctx).instances.find((i) => i.organisationId === orgId && i.entityType === entityType && i.entityId === entityId && i.status === "pending");

/**
 * The user ids that may decide the step. Nobody decides their own request: the requester is left out
 * of every step, and a step that names nobody else (the requester alone holds it, or its approver
 * left or was never set) falls to the holders of the workflow right, so a request never waits for
 * ever.
 */
export function approversOf(ctx: Ctx, i: Instance, step: Step): string[] {
  const requester = hrData(ctx).employees.find((e) => e.id === i.requesterEmployeeId)?.userId;
  const named = namedApprovers(ctx, i, step).filter((u) => u !== requester);
  if (named.length) return named;
  return [...ctx.store.memberships.values()]
    .filter((m) => m.organisationId === i.organisationId && m.userId !== requester && grants(ctx.store, i.organisationId, m.userId, "hrms.approval.manage"))
    .map((m) => m.userId);
}

function namedApprovers(ctx: Ctx, i: Instance, step: Step): string[] {
  const hr = hrData(ctx);
  const emp = (id: string | null | undefined) => hr.employees.find((e) => e.organisationId === i.organisationId && e.id === id && e.status !== "terminated");
  switch (step.approverKind) {
    case "manager": {
      const m = emp(emp(i.requesterEmployeeId)?.managerEmployeeId);
      return m?.userId ? [m.userId] : [];
    }
    case "employee": {
      const e = emp(step.approverRef);
      return e?.userId ? [e.userId] : [];
    }
    case "role": {
      const ref = (step.approverRef ?? "").toLowerCase();
      const roles = new Set(
        [...ctx.store.roles.values()].filter((r) => r.organisationId === i.organisationId && r.name.toLowerCase() === ref).map((r) => r.id),
      );
      return [...ctx.store.memberships.values()].filter((m) => m.organisationId === i.organisationId && roles.has(m.roleId)).map((m) => m.userId);
    }
    default:
      return [];
  }
}

const workflowOf = (ctx: Ctx, i: Instance) => designData(ctx).workflows.find((w) => w.id === i.workflowId);

export function inInbox(ctx: Ctx, i: Instance, userId: string): boolean {
  const step = i.status === "pending" ? workflowOf(ctx, i)?.steps[i.currentStep] : undefined;
  return !!step && approversOf(ctx, i, step).includes(userId);
}

/** Records the caller's decision; answers the error itself and returns false when refused. */
export function decide(ctx: Ctx, c: HrCaller, i: Instance, decision: unknown, note: unknown, res: Reply): boolean {
  if (decision !== "approve" && decision !== "reject") {
    res.error(400, ["decision must be one of approve, reject"], "VALIDATION_FAILED");
    return false;
  }
  if (i.status !== "pending") {
    res.error(409, `This request is already ${i.status}`, "INVALID_STATE");
    return false;
  }
  if (!inInbox(ctx, i, c.user.id)) {
    res.error(403, "This request is not waiting for your decision", "FORBIDDEN");
    return false;
  }
  const wf = workflowOf(ctx, i)!;
  const t = text(note);
  i.actions.push({ id: newId(), stepOrder: i.currentStep, decision, note: t, actorId: c.user.id, createdAt: now() });
  let outcome: "approved" | "rejected" | null = null;
  if (decision === "reject") outcome = "rejected";
  else if (i.currentStep + 1 >= wf.steps.length) outcome = "approved";
  else i.currentStep += 1;
  const source = sources.get(ctx)?.get(i.entityType);
  if (outcome) {
    i.status = outcome;
    i.decidedAt = now();
    source?.decided(ctx, i, outcome, t);
  } else source?.advanced?.(ctx, i);
  hrChanged(ctx, i.organisationId, "approval.decided", i.id);
  return true;
}

function instanceView(ctx: Ctx, i: Instance) {
  const hr = hrData(ctx);
  const wf = workflowOf(ctx, i);
  const r = hr.employees.find((e) => e.id === i.requesterEmployeeId);
  const dept = hr.departments.find((x) => x.id === r?.departmentId);
  return {
    ...i,
    workflow: wf ? { id: wf.id, name: wf.name, steps: wf.steps } : null,
    requesterEmployee: r
      ? { id: r.id, firstName: r.firstName, lastName: r.lastName, workEmail: r.workEmail, department: dept ? { id: dept.id, name: dept.name } : null }
      : null,
  };
}

const ENTITY_TYPES = ["leave_request", "expense_claim", "employee_loan", "travel_request", "offboarding_case", "requisition", "compensation_revision"];
const KINDS = ["manager", "employee", "role"];

function readSteps(v: unknown): { ok: true; value: Step[] } | { ok: false; message: string } {
  if (!Array.isArray(v) || !v.length) return { ok: false, message: "steps must list at least one step" };
  const out: Step[] = [];
  for (const s of v) {
    const label = text(s?.label);
    if (!label) return { ok: false, message: "every step needs a label" };
    if (!KINDS.includes(s.approverKind)) return { ok: false, message: "approverKind must be one of manager, employee, role" };
    const ref = text(s.approverRef);
    if (s.approverKind !== "manager" && !ref) return { ok: false, message: `step "${label}" needs an approverRef` };
    out.push({ id: newId(), label, approverKind: s.approverKind, approverRef: s.approverKind === "manager" ? null : ref });
  }
  return { ok: true, value: out };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => designData(ctx);
  const pendingOf = (w: Workflow) => D().instances.filter((i) => i.workflowId === w.id && i.status === "pending").length;
  const wfView = (w: Workflow) => ({ ...w, _count: { instances: pendingOf(w) } });
  const wf = (c: HrCaller, id: string | undefined) => D().workflows.find((w) => w.organisationId === c.orgId && w.id === id);

  r.get("/hrms/approvals/workflows", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.approval.view", "hrms.approval.manage");
    if (c)
      res.json(
        D()
          .workflows.filter((w) => w.organisationId === c.orgId)
          .map(wfView),
      );
  });
  r.post("/hrms/approvals/workflows", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.approval.manage");
    if (!c) return;
    const b = req.body ?? {};
    const problems: string[] = [];
    const name = text(b.name);
    if (!name) problems.push("name should not be empty");
    const type = text(b.entityType);
    if (!type || !/^[a-z_]+$/.test(type)) problems.push(`entityType must be one of ${ENTITY_TYPES.join(", ")} or another lower-case type`);
    const steps = readSteps(b.steps);
    if (!steps.ok) problems.push(steps.message);
    const conditions = readConditions(b.conditions);
    if (!conditions.ok) problems.push(conditions.message);
    if (problems.length || !steps.ok || !conditions.ok) return res.error(400, problems, "VALIDATION_FAILED");
    const w: Workflow = {
      id: newId(),
      organisationId: c.orgId,
      name: name!,
      entityType: type!,
      description: text(b.description),
      conditions: conditions.value,
      steps: steps.value,
      isActive: true,
      createdAt: now(),
    };
    D().workflows.push(w);
    hrChanged(ctx, c.orgId, "approval-workflow.created", w.id);
    res.json(wfView(w), 201);
  });
  r.patch("/hrms/approvals/workflows/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.approval.manage");
    if (!c) return;
    const w = wf(c, req.params.id);
    if (!w) return res.error(404, "Workflow not found", "NOT_FOUND");
    const b = req.body ?? {};
    const next: Partial<Workflow> = {};
    const problems: string[] = [];
    if ("name" in b) {
      const n = text(b.name);
      if (!n) problems.push("name should not be empty");
      else next.name = n;
    }
    if ("description" in b) next.description = text(b.description);
    if ("conditions" in b) {
      const x = readConditions(b.conditions);
      if (x.ok) next.conditions = x.value;
      else problems.push(x.message);
    }
    if ("steps" in b) {
      const x = readSteps(b.steps);
      if (!x.ok) problems.push(x.message);
      // Pending requests point at step indexes: their workflow keeps its steps.
      else if (pendingOf(w)) return res.error(409, "Steps cannot change while requests are pending", "IN_USE");
      else next.steps = x.value;
    }
    if ("isActive" in b) {
      if (typeof b.isActive !== "boolean") problems.push("isActive must be a boolean");
      else next.isActive = b.isActive;
    }
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    Object.assign(w, next);
    hrChanged(ctx, c.orgId, "approval-workflow.updated", w.id);
    res.json(wfView(w));
  });
  r.delete("/hrms/approvals/workflows/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.approval.manage");
    if (!c) return;
    const w = wf(c, req.params.id);
    if (!w) return res.error(404, "Workflow not found", "NOT_FOUND");
    const n = pendingOf(w);
    if (n) return res.error(409, `${w.name} has ${n} pending request${n === 1 ? "" : "s"} and cannot be deleted`, "IN_USE");
    D().workflows.splice(D().workflows.indexOf(w), 1);
    hrChanged(ctx, c.orgId, "approval-workflow.deleted", w.id);
    res.empty(204);
  });

  const newestFirst = (a: Instance, b: Instance) => b.createdAt.localeCompare(a.createdAt);
  // Anyone may ask for their own inbox: it only lists what waits for them.
  r.get("/hrms/approvals/inbox", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    res.json(
      D()
        .instances.filter((i) => i.organisationId === c.orgId && inInbox(ctx, i, c.user.id))
        .sort(newestFirst)
        .map((i) => instanceView(ctx, i)),
    );
  });
  const visible = (c: HrCaller, req: Request) =>
    D().instances.filter(
      (i) =>
        i.organisationId === c.orgId &&
        (holds(ctx, c, "hrms.approval.view") || inInbox(ctx, i, c.user.id)) &&
        (!req.query.get("status") || i.status === req.query.get("status")),
    );
  r.get("/hrms/approvals/instances", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.approval.view");
    if (c)
      res.json(
        visible(c, req)
          .sort(newestFirst)
          .map((i) => instanceView(ctx, i)),
      );
  });
  r.get("/hrms/approvals/instances/:id", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const i = visible(c, req).find((x) => x.id === req.params.id);
    if (!i) return res.error(404, "Approval request not found", "NOT_FOUND");
    res.json(instanceView(ctx, i));
  });
  r.post("/hrms/approvals/instances/:id/decide", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const i = D().instances.find((x) => x.organisationId === c.orgId && x.id === req.params.id);
    if (!i) return res.error(404, "Approval request not found", "NOT_FOUND");
    if (decide(ctx, c, i, req.body?.decision, req.body?.note, res)) res.json(instanceView(ctx, i));
  });
}
