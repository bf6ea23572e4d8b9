// The approval register's rules: the "APR-" reference, a request's title, its current step and due
// date, the step filters, the context facts of the side panel, and the workflow editor's body.
import { reference } from "@/hr/kit/records";
import type { ApprovalInstance } from "@/hr/requisitions/rules";

export interface ApprovalRequest extends ApprovalInstance {
  context?: Record<string, unknown> | null;
  requesterEmployeeId?: string | null;
}

export const ENTITY_TYPES: Array<[string, string]> = [
  ["leave_request", "Leave Request"],
  ["expense_claim", "Expense Claim"],
  ["employee_loan", "Loan"],
  ["travel_request", "Travel Request"],
  ["offboarding_case", "Offboarding"],
  ["requisition", "Requisition"],
  ["compensation_revision", "Compensation"],
];
export const entityLabel = (t: string) => ENTITY_TYPES.find(([k]) => k === t)?.[1] ?? t.replace(/_/g, " ");

export const approvalRef = (i: Pick<ApprovalRequest, "id" | "createdAt">, thisYear: number) => reference("APR", i.id, i.createdAt, thisYear, 4);

/** The context's title, subject or kind, else "{type} request". */
export function requestTitle(i: Pick<ApprovalRequest, "context" | "entityType">): string {
  for (const k of ["title", "subject", "kind"]) {
    const v = i.context?.[k];
    if (typeof v === "string" && v.trim()) return v;
  }
  return `${entityLabel(i.entityType)} request`;
}

export function currentStepText(i: Pick<ApprovalRequest, "currentStep" | "workflow">): string {
  const steps = i.workflow?.steps ?? [];
  const s = steps[i.currentStep];
  return s ? `${s.label} (${i.currentStep + 1}/${steps.length})` : "—";
}

const DAY = 86_400_000;

/** The due date (creation + 3 days) and, while pending, how far past or ahead of it the request is. */
export function dueInfo(i: Pick<ApprovalRequest, "createdAt" | "status">, now: Date): { due: Date; note: string | null; overdue: boolean } {
  const due = new Date(new Date(i.createdAt).getTime() + 3 * DAY);
  if (i.status !== "pending") return { due, note: null, overdue: false };
  const diff = now.getTime() - due.getTime();
  if (diff > 0) {
    const n = Math.max(1, Math.floor(diff / DAY));
    return { due, note: `(${n} days overdue)`, overdue: true };
  }
  return { due, note: `(${Math.ceil(-diff / DAY)} days left)`, overdue: false };
}

export type StepFilter = "" | "first" | "final";
export const STEP_FILTERS: Array<[StepFilter, string]> = [
  ["", "Any step"],
  ["first", "Awaiting first approver"],
  ["final", "Awaiting final approver"],
];

export function passesStep(i: Pick<ApprovalRequest, "currentStep" | "status" | "workflow">, f: StepFilter): boolean {
  if (f === "first") return i.currentStep === 0;
  if (f === "final") return !(i.status === "pending" && i.currentStep < (i.workflow?.steps.length ?? 0) - 1);
  return true;
}

/** "In Progress": pending requests past their first step. */
export const inProgress = (i: Pick<ApprovalRequest, "status" | "currentStep">) => i.status === "pending" && i.currentStep > 0;

const SKIPPED = new Set(["attachments", "title", "subject", "employeeName"]);
export const factLabel = (key: string) =>
  key
    .replace(/([a-z0-9])([A-Z])/g, "$1 $2")
    .replace(/^./, (c) => c.toUpperCase())
    .replace(/ ([a-z])/g, (_, c: string) => ` ${c.toUpperCase()}`);

/** Up to ten further context facts as [label, text]; objects are shown as JSON text. */
export function contextFacts(context: Record<string, unknown> | null | undefined): Array<[string, string]> {
  return Object.entries(context ?? {})
    .filter(([k, v]) => !SKIPPED.has(k) && v !== null && v !== undefined && v !== "")
    .slice(0, 10)
    .map(([k, v]) => [factLabel(k), typeof v === "object" ? JSON.stringify(v) : String(v)]);
}

export const CONDITIONS_ERROR = 'Conditions must be valid JSON (e.g. [{"path":"entity.amount","op":"gt","value":50000}]).';

/** Reads a conditions text: blank → absent; else JSON.parse, or the given error text. */
export function parseConditions(text: string, error: string): { ok: true; value: unknown } | { ok: false; error: string } {
  if (!text.trim()) return { ok: true, value: undefined };
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false, error };
  }
}

export interface StepDraft {
  label: string;
  approverKind: "manager" | "employee" | "role";
  approverRef: string;
}

export interface WorkflowDraft {
  name: string;
  entityType: string;
  description: string;
  conditions: string;
  steps: StepDraft[];
}

/** The editor's body: unlabelled steps dropped, empty references and blank conditions left out. */
export function workflowBody(w: WorkflowDraft, creating: boolean): { ok: true; body: Record<string, unknown> } | { ok: false; error: string } {
  const c = parseConditions(w.conditions, CONDITIONS_ERROR);
  if (!c.ok) return c;
  const steps = w.steps
    .filter((s) => s.label.trim())
    .map((s) => ({
      label: s.label.trim(),
      approverKind: s.approverKind,
      ...(s.approverKind !== "manager" && s.approverRef.trim() ? { approverRef: s.approverRef.trim() } : {}),
    }));
  const body: Record<string, unknown> = { name: w.name.trim(), description: w.description.trim(), steps };
  if (creating) body.entityType = w.entityType;
  if (c.value !== undefined) body.conditions = c.value;
  return { ok: true, body };
}

export const approverLabel = (s: { approverKind: string; approverRef?: string | null }) =>
  s.approverKind === "manager" ? "Direct Manager" : s.approverKind === "role" ? s.approverRef || "Role" : "Specific employee";

export interface RequestFilters {
  search: string;
  entityType: string;
  departmentId: string;
  status: string;
  /** Created within this many days; 0 for any time. */
  days: number;
  step: StepFilter;
}

export const NO_REQUEST_FILTERS: RequestFilters = { search: "", entityType: "", departmentId: "", status: "", days: 0, step: "" };

type Requester = { firstName: string; lastName: string; workEmail?: string | null; department?: { id: string; name: string } | null };
export const requesterName = (i: { requesterEmployee?: Requester | null }) =>
  i.requesterEmployee ? `${i.requesterEmployee.firstName} ${i.requesterEmployee.lastName}`.trim() : "—";
const departmentOf = (i: ApprovalRequest) => (i.requesterEmployee as Requester | null | undefined)?.department ?? null;

/** The register's filters, newest first. */
export function filterRequests(list: readonly ApprovalRequest[], f: RequestFilters, now: Date, thisYear: number): ApprovalRequest[] {
  const q = f.search.trim().toLowerCase();
  const since = f.days ? now.getTime() - f.days * DAY : null;
  return list
    .filter(
      (i) =>
        (!q ||
          [approvalRef(i, thisYear), i.id, requestTitle(i), requesterName(i), entityLabel(i.entityType), i.workflow?.name].some(
            (v) => !!v && v.toLowerCase().includes(q),
          )) &&
        (!f.entityType || i.entityType === f.entityType) &&
        (!f.departmentId || departmentOf(i)?.id === f.departmentId) &&
        (!f.status || i.status === f.status) &&
        (since === null || new Date(i.createdAt).getTime() >= since) &&
        passesStep(i, f.step),
    )
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
}

/** The five cards over the inbox and the register. */
export function approvalCards(inbox: readonly ApprovalRequest[], all: readonly ApprovalRequest[], now: Date) {
  const weekAgo = now.getTime() - 7 * DAY;
  const approved = all.filter((i) => i.status === "approved").length;
  return {
    mine: inbox.length,
    total: all.length,
    thisWeek: all.filter((i) => new Date(i.createdAt).getTime() >= weekAgo).length,
    approved,
    approvedPct: all.length ? Math.round((approved / all.length) * 100) : 0,
    rejected: all.filter((i) => i.status === "rejected").length,
    inProgress: all.filter(inProgress).length,
  };
}

/** The seven entity types, then any other type a workflow or request names. */
export function entityTypesOf(...lists: ReadonlyArray<ReadonlyArray<{ entityType: string }>>): Array<[string, string]> {
  const out = [...ENTITY_TYPES];
  for (const l of lists) for (const x of l) if (!out.some(([k]) => k === x.entityType)) out.push([x.entityType, entityLabel(x.entityType)]);
  return out;
}
