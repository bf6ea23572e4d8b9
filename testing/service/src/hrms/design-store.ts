// The organisation-design and approval tables of HR (cost centres, the skills catalogue, workforce
// plans, requisitions, approval workflows and their requests, automation rules and runs), kept
// apart from the employee records and seeded on first use after every reset.
import type { Ctx } from "../context.ts";
import { IDS } from "../seed.ts";
import { hrData } from "./store.ts";

export interface Condition {
  path: string;
  op: string;
  value: unknown;
}

export interface CostCentre {
  id: string;
  organisationId: string;
  code: string;
  name: string;
  description: string | null;
  businessUnitId: string | null;
  isActive: boolean;
  createdAt: string;
}

export interface CatalogueSkill {
  id: string;
  organisationId: string;
  name: string;
  category: string | null;
  description: string | null;
  isActive: boolean;
  createdAt: string;
}

export interface Plan {
  id: string;
  organisationId: string;
  name: string;
  fiscalYear: string | null;
  startDate: string;
  endDate: string;
  status: "draft" | "active" | "closed";
  createdAt: string;
}

export interface Position {
  id: string;
  planId: string;
  title: string;
  departmentId: string | null;
  headcount: number;
  filled: number;
  status: string;
  salaryBandMin: number | null;
  salaryBandMax: number | null;
  createdAt: string;
}

export interface Budget {
  id: string;
  planId: string;
  label: string;
  departmentId: string | null;
  plannedHeadcount: number;
  salaryBudget: number;
  currency: string;
  createdAt: string;
}

export type RequisitionStatus = "draft" | "submitted" | "approved" | "open" | "on_hold" | "rejected" | "closed" | "cancelled";

export interface Requisition {
  id: string;
  organisationId: string;
  title: string;
  description: string | null;
  reason: string | null;
  status: RequisitionStatus;
  departmentId: string | null;
  designationId: string | null;
  locationId: string | null;
  gradeId: string | null;
  hiringManagerEmployeeId: string | null;
  /** The employee record of whoever created it. */
  createdByEmployeeId: string | null;
  headcount: number;
  filledCount: number;
  employmentType: string;
  salaryBandMin: number | null;
  salaryBandMax: number | null;
  currency: string;
  targetStartDate: string | null;
  jobOpeningId: string | null;
  workforcePositionId: string | null;
  approvedAt: string | null;
  rejectionReason: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface Step {
  id: string;
  label: string;
  approverKind: "manager" | "employee" | "role";
  approverRef: string | null;
}

export interface Workflow {
  id: string;
  organisationId: string;
  name: string;
  entityType: string;
  description: string | null;
  conditions: Condition[] | null;
  steps: Step[];
  isActive: boolean;
  createdAt: string;
}

export interface Decision {
  id: string;
  stepOrder: number;
  decision: "approve" | "reject";
  note: string | null;
  actorId: string;
  createdAt: string;
}

export interface Instance {
  id: string;
  organisationId: string;
  workflowId: string;
  entityType: string;
  entityId: string;
  status: "pending" | "approved" | "rejected" | "cancelled";
  currentStep: number;
  requesterEmployeeId: string | null;
  context: Record<string, unknown>;
  actions: Decision[];
  createdAt: string;
  decidedAt: string | null;
}

export interface RuleAction {
  type: "notify" | "create_task";
  recipient: "actor" | "requester" | "role" | "employee";
  roleName?: string;
  employeeId?: string;
  title: string;
  body?: string;
}

export interface Rule {
  id: string;
  organisationId: string;
  name: string;
  eventType: string;
  conditions: Condition[] | null;
  actions: RuleAction[];
  isActive: boolean;
  createdAt: string;
}

export interface Run {
  id: string;
  ruleId: string;
  organisationId: string;
  status: "success" | "failed" | "skipped";
  eventType: string;
  detail: string;
  createdAt: string;
}

export interface DesignData {
  costCentres: CostCentre[];
  skills: CatalogueSkill[];
  plans: Plan[];
  positions: Position[];
  budgets: Budget[];
  requisitions: Requisition[];
  workflows: Workflow[];
  instances: Instance[];
  rules: Rule[];
  runs: Run[];
  /** Test controls: a delay before copilot answers and the routes made to fail. */
  copilotDelayMs: number;
  failing: Set<string>;
}

const DAY = 86_400_000;
const at = (days: number) => new Date(Date.now() + days * DAY).toISOString();
const dateIn = (days: number) => at(days).slice(0, 10);

function seed(ctx: Ctx): DesignData {
  hrData(ctx);
  const O = IDS.orgMain;
  const made = at(-200);
  const req = (id: string, title: string, status: RequisitionStatus, more: Partial<Requisition> = {}): Requisition => ({
    id,
    organisationId: O,
    title,
    description: null,
    reason: null,
    status,
    departmentId: "dep-eng",
    designationId: "des-eng",
    locationId: "loc-pune",
    gradeId: null,
    hiringManagerEmployeeId: "e-lena",
    createdByEmployeeId: "e-hr",
    headcount: 1,
    filledCount: 0,
    employmentType: "full_time",
    salaryBandMin: 1800000,
    salaryBandMax: 2800000,
    currency: "INR",
    targetStartDate: dateIn(45),
    jobOpeningId: null,
    workforcePositionId: null,
    approvedAt: null,
    rejectionReason: null,
    createdAt: at(-20),
    updatedAt: at(-5),
    ...more,
  });
  return {
    costCentres: [
      {
        id: "cc-eng",
        organisationId: O,
        code: "CC-100",
        name: "Engineering",
        description: "Product engineering",
        businessUnitId: "bu-product",
        isActive: true,
        createdAt: made,
      },
      {
        id: "cc-corp",
        organisationId: O,
        code: "CC-900",
        name: "Corporate",
        description: null,
        businessUnitId: "bu-corporate",
        isActive: true,
        createdAt: made,
      },
    ],
    skills: [
      { id: "cat-go", organisationId: O, name: "Go", category: "Engineering", description: "Backend services", isActive: true, createdAt: made },
      { id: "cat-figma", organisationId: O, name: "Figma", category: "Design", description: null, isActive: true, createdAt: made },
      { id: "cat-people", organisationId: O, name: "People management", category: "Leadership", description: null, isActive: true, createdAt: made },
    ],
    plans: [
      {
        id: "plan-fy27",
        organisationId: O,
        name: "FY27 hiring plan",
        fiscalYear: "FY27",
        startDate: dateIn(-30),
        endDate: dateIn(335),
        status: "active",
        createdAt: made,
      },
    ],
    positions: [
      {
        id: "pos-backend",
        planId: "plan-fy27",
        title: "Backend Engineer",
        departmentId: "dep-eng",
        headcount: 3,
        filled: 1,
        status: "open",
        salaryBandMin: 1800000,
        salaryBandMax: 2800000,
        createdAt: made,
      },
      {
        id: "pos-designer",
        planId: "plan-fy27",
        title: "Product Designer",
        departmentId: "dep-design",
        headcount: 1,
        filled: 0,
        status: "open",
        salaryBandMin: null,
        salaryBandMax: null,
        createdAt: made,
      },
    ],
    budgets: [
      {
        id: "bud-eng",
        planId: "plan-fy27",
        label: "FY27 Engineering",
        departmentId: "dep-eng",
        plannedHeadcount: 14,
        salaryBudget: 30000000,
        currency: "INR",
        createdAt: made,
      },
    ],
    requisitions: [
      req("req-draft", "Platform Engineer", "draft", { hiringManagerEmployeeId: "e-sam", reason: "Growth" }),
      req("req-submitted", "Data Engineer", "submitted", { hiringManagerEmployeeId: "e-sam", headcount: 2 }),
      req("req-approved", "QA Engineer", "approved", { approvedAt: at(-4) }),
      req("req-open", "Site Reliability Engineer", "open", {
        approvedAt: at(-10),
        jobOpeningId: null,
        headcount: 3,
        filledCount: 1,
        workforcePositionId: "pos-backend",
      }),
      req("req-hold", "Product Designer", "on_hold", {
        departmentId: "dep-design",
        designationId: "des-designer",
        hiringManagerEmployeeId: null,
        targetStartDate: null,
      }),
      req("req-rejected", "Office Manager", "rejected", { departmentId: "dep-ops", designationId: "des-ops", rejectionReason: "No budget this quarter" }),
      req("req-closed", "Support Lead", "closed", {
        departmentId: "dep-ops",
        designationId: "des-ops",
        headcount: 1,
        filledCount: 1,
        targetStartDate: dateIn(-30),
      }),
      req("req-cancelled", "Research Intern", "cancelled", { departmentId: "dep-research", designationId: "des-researcher", employmentType: "intern" }),
    ],
    workflows: [
      {
        id: "wf-requisition",
        organisationId: O,
        name: "Requisition approval",
        entityType: "requisition",
        description: "The line manager, then HR",
        conditions: null,
        steps: [
          { id: "wf-requisition-1", label: "Manager", approverKind: "manager", approverRef: null },
          { id: "wf-requisition-2", label: "HR", approverKind: "role", approverRef: "HR Manager" },
        ],
        isActive: true,
        createdAt: made,
      },
    ],
    instances: [
      {
        id: "apr-seed-0001",
        organisationId: O,
        workflowId: "wf-requisition",
        entityType: "requisition",
        entityId: "req-submitted",
        status: "pending",
        currentStep: 0,
        requesterEmployeeId: "e-sam",
        context: { title: "Data Engineer", headcount: 2, departmentName: "Engineering" },
        actions: [],
        createdAt: at(-4),
        decidedAt: null,
      },
      {
        id: "apr-seed-0002",
        organisationId: O,
        workflowId: "wf-requisition",
        entityType: "requisition",
        entityId: "req-approved",
        status: "approved",
        currentStep: 1,
        requesterEmployeeId: "e-lena",
        context: { title: "QA Engineer", headcount: 1 },
        actions: [
          { id: "act-seed-1", stepOrder: 0, decision: "approve", note: null, actorId: IDS.users.admin, createdAt: at(-6) },
          { id: "act-seed-2", stepOrder: 1, decision: "approve", note: "Budgeted", actorId: IDS.users.hr, createdAt: at(-4) },
        ],
        createdAt: at(-8),
        decidedAt: at(-4),
      },
    ],
    rules: [
      {
        id: "rule-welcome",
        organisationId: O,
        name: "Welcome new hires",
        eventType: "corvanta.hrms.onboarding.started",
        conditions: null,
        actions: [{ type: "create_task", recipient: "role", roleName: "HR Manager", title: "Prepare the desk of {{payload.employeeName}}" }],
        isActive: true,
        createdAt: made,
      },
      {
        id: "rule-exit",
        organisationId: O,
        name: "Resignation alert",
        eventType: "corvanta.hrms.offboarding.initiated",
        conditions: [{ path: "payload.type", op: "eq", value: "resignation" }],
        actions: [{ type: "notify", recipient: "role", roleName: "HR Manager", title: "{{payload.employeeName}} resigned", body: "Start the exit checklist." }],
        isActive: false,
        createdAt: made,
      },
    ],
    runs: [
      {
        id: "run-seed-1",
        ruleId: "rule-welcome",
        organisationId: O,
        status: "success",
        eventType: "corvanta.hrms.onboarding.started",
        detail: "Created 1 task",
        createdAt: at(-3),
      },
      {
        id: "run-seed-2",
        ruleId: "rule-welcome",
        organisationId: O,
        status: "failed",
        eventType: "corvanta.hrms.onboarding.started",
        detail: "No holder of role HR Lead",
        createdAt: at(-9),
      },
    ],
    copilotDelayMs: 0,
    failing: new Set(),
  };
}

export function designData(ctx: Ctx): DesignData {
  let d = ctx.store.ext.get("hrms-design") as DesignData | undefined;
  if (!d) ctx.store.ext.set("hrms-design", (d = seed(ctx)));
  return d;
}

/** Reads a dotted path ("entity.amount") by plain lookup; nothing is evaluated. */
export function lookup(from: unknown, path: string): unknown {
  let cur: unknown = from;
  for (const key of path.split(".")) {
    if (cur === null || typeof cur !== "object" || !Object.prototype.hasOwnProperty.call(cur, key)) return undefined;
    cur = (cur as Record<string, unknown>)[key];
  }
  return cur;
}

const OPS = ["eq", "ne", "gt", "gte", "lt", "lte", "in"];

/** Whether every condition holds over `facts`; an unknown operator never holds. */
export function matches(conditions: Condition[] | null, facts: unknown): boolean {
  return (conditions ?? []).every((c) => {
    const v = lookup(facts, c.path);
    switch (c.op) {
      case "eq":
        return v === c.value;
      case "ne":
        return v !== c.value;
      case "gt":
        return typeof v === "number" && typeof c.value === "number" && v > c.value;
      case "gte":
        return typeof v === "number" && typeof c.value === "number" && v >= c.value;
      case "lt":
        return typeof v === "number" && typeof c.value === "number" && v < c.value;
      case "lte":
        return typeof v === "number" && typeof c.value === "number" && v <= c.value;
      case "in":
        return Array.isArray(c.value) && c.value.includes(v);
      default:
        return false;
    }
  });
}

/** Checks a conditions value of a body: absent/null → null; otherwise a list of {path, op, value}. */
export function readConditions(v: unknown): { ok: true; value: Condition[] | null } | { ok: false; message: string } {
  if (v === undefined || v === null) return { ok: true, value: null };
  if (!Array.isArray(v)) return { ok: false, message: "conditions must be a list" };
  for (const c of v) {
    if (!c || typeof c !== "object" || typeof c.path !== "string" || !c.path.trim() || !OPS.includes(c.op))
      return { ok: false, message: `conditions need a path and an operator among ${OPS.join(", ")}` };
  }
  return { ok: true, value: v.map((c) => ({ path: c.path.trim(), op: c.op, value: c.value })) };
}

export const text = (v: unknown): string | null => (typeof v === "string" && v.trim() ? v.trim() : null);
export const num = (v: unknown): number | null => {
  const n = typeof v === "string" && v.trim() ? Number(v) : v;
  return typeof n === "number" && Number.isFinite(n) ? n : null;
};
