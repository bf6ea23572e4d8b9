// The hub's tabs as data (id, label, the permission that shows it, whether it draws its own
// header), who may open the hub at all, and which tab a stored selection lands on.
import { hasPermission, hasPermissionPrefix, type MemberContext } from "@/api/permissions";

export interface HubTab {
  id: string;
  label: string;
  permission: string | null;
  ownHeader: boolean;
}

const T = (id: string, label: string, permission: string | null, ownHeader = false): HubTab => ({ id, label, permission, ownHeader });

export const HUB_TABS: readonly HubTab[] = [
  T("overview", "HR Overview", null),
  T("employees", "Employees", "hrms.employee.view"),
  T("departments", "Departments", "hrms.department.view"),
  T("structure", "Structure", "hrms.structure.view"),
  T("org-chart", "Org Chart", "hrms.org-chart.view"),
  T("workforce", "Workforce", "hrms.workforce.view"),
  T("requisitions", "Requisitions", "hrms.requisition.view", true),
  T("attendance", "Attendance", "hrms.attendance.view"),
  T("shifts", "Shifts", "hrms.shift.view", true),
  T("leave", "Leave", "hrms.leave.view"),
  T("calendar", "Calendar", null),
  T("timesheets", "Timesheets", "hrms.timesheet.view"),
  T("payroll", "Payroll", "hrms.payroll.view"),
  T("compensation", "Compensation", "hrms.compensation.view"),
  T("benefits", "Benefits", "hrms.benefit.view"),
  T("expenses", "Expenses", "hrms.expense.view", true),
  T("loans", "Loans", "hrms.loan.view", true),
  T("documents", "Documents", "hrms.document.view", true),
  T("preboarding", "Preboarding", "hrms.preboarding.view", true),
  T("onboarding", "Onboarding", "hrms.onboarding.view"),
  T("probation", "Probation", "hrms.probation.view"),
  T("offboarding", "Offboarding", "hrms.offboarding.view"),
  T("alumni", "Alumni", "hrms.alumni.view"),
  T("performance", "Performance", "hrms.performance.view"),
  T("development", "Development", "hrms.feedback.view", true),
  T("learning", "Learning", "hrms.learning.view"),
  T("career", "Career", "hrms.career.view", true),
  T("engagement", "Engagement", "hrms.engagement.view"),
  T("policies", "Policies", "hrms.policy.view", true),
  T("travel", "Travel", "hrms.travel.view", true),
  T("relations", "Relations", "hrms.relations.file", true),
  T("approvals", "Approvals", "hrms.approval.view", true),
  T("automation", "Automation", "hrms.automation.view"),
  T("ai", "HR Copilot", "hrms.ai.use"),
  T("integrations", "Integrations", "hrms.integration.view"),
  T("analytics", "Analytics", "hrms.analytics.view"),
];

export const NO_ACCESS = { title: "HRMS", heading: "You don't have access to HRMS", body: "Ask an administrator to grant you an HRMS permission." } as const;

const holds = (m: MemberContext | null | undefined, p: string) => !!m && (m.isSuperAdmin || hasPermission(m, p));

/** The hub opens for `hrms.access` or any permission of the "hrms." family. */
export function hubAccess(m: MemberContext | null | undefined): boolean {
  return !!m && (m.isSuperAdmin || holds(m, "hrms.access") || hasPermissionPrefix(m, "hrms."));
}

export function visibleTabs(m: MemberContext | null | undefined): HubTab[] {
  return HUB_TABS.filter((t) => t.permission === null || holds(m, t.permission));
}

/** The tab shown: the stored one when visible, `overview` when none is stored, else the first visible. */
export function selectedTab(stored: string | null | undefined, visible: readonly HubTab[]): HubTab | null {
  const id = stored || "overview";
  return visible.find((t) => t.id === id) ?? visible[0] ?? null;
}
