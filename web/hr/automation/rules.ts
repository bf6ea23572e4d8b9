// The automation rule editor's body and the table's texts.
import { parseConditions } from "@/hr/approvals/rules";

export const EVENTS = [
  "corvanta.hrms.employee.created",
  "corvanta.hrms.employee.terminated",
  "corvanta.hrms.leave.requested",
  "corvanta.hrms.leave.approved",
  "corvanta.hrms.probation.review.due",
  "corvanta.hrms.onboarding.started",
  "corvanta.hrms.offboarding.initiated",
  "corvanta.hrms.expense.submitted",
  "corvanta.hrms.document.expiring",
  "corvanta.hrms.certification.expiring",
];

export interface ActionDraft {
  type: "notify" | "create_task";
  recipient: "actor" | "requester" | "role" | "employee";
  roleName: string;
  employeeId: string;
  title: string;
  body: string;
}

export interface RuleDraft {
  name: string;
  /** One of EVENTS, or "custom" with `custom` as the subject. */
  event: string;
  custom: string;
  conditions: string;
  actions: ActionDraft[];
}

export const RULE_CONDITIONS_ERROR = "Conditions must be valid JSON.";

/** The rule's body: each action carries only the fields of its recipient kind (and a body only for a notification). */
export function ruleBody(r: RuleDraft): { ok: true; body: Record<string, unknown> } | { ok: false; error: string } {
  const c = parseConditions(r.conditions, RULE_CONDITIONS_ERROR);
  if (!c.ok) return c;
  const actions = r.actions.map((a) => ({
    type: a.type,
    recipient: a.recipient,
    ...(a.recipient === "role" ? { roleName: a.roleName.trim() } : {}),
    ...(a.recipient === "employee" ? { employeeId: a.employeeId.trim() } : {}),
    title: a.title.trim(),
    ...(a.type === "notify" && a.body.trim() ? { body: a.body.trim() } : {}),
  }));
  const body: Record<string, unknown> = { name: r.name.trim(), eventType: r.event === "custom" ? r.custom.trim() : r.event, actions };
  if (c.value !== undefined) body.conditions = c.value;
  return { ok: true, body };
}

export const actionTypesText = (actions: ReadonlyArray<{ type: string }>) => actions.map((a) => a.type.replace(/_/g, " ")).join(", ");
