// The page keys of the interface and the permissions each needs.
import { hasPermission, type MemberContext } from "@/api/permissions";

export const VIEW_KEYS = [
  "home", "inbox", "channel", "dm", "saved", "drafts", "meeting", "voice", "files",
  "interview", "ai-interview", "jobs", "talent-pool", "interviews",
  "project", "my-projects", "my-tasks", "project-timeline", "project-sprints", "qa",
  "canvas", "canvas-board", "code", "code-workspace", "office", "office-document",
  "ai", "settings", "help", "email", "social", "growth", "admin", "platform", "members",
  "assets", "tickets", "hrms", "employees", "employee-detail",
  "departments", "designations", "structure", "org-chart", "workforce", "requisitions",
  "preboarding", "onboarding", "probation", "attendance", "calendar", "my-attendance",
  "leaves", "my-leaves", "integrations", "documents", "offboarding", "alumni",
  "shifts", "timesheets", "my-timesheet", "payroll", "my-payroll",
  "compensation", "benefits", "my-benefits", "expenses", "loans", "my-expenses",
  "performance-reviews", "development", "my-performance",
  "learning", "career", "my-learning", "my-career", "engagement", "my-engagement",
  "policies", "company-policy", "travel", "relations",
  "approvals", "automation", "hr-copilot", "hr-dashboard", "analytics",
] as const;

export type ViewKey = (typeof VIEW_KEYS)[number];

export function isViewKey(v: string): v is ViewKey {
  return (VIEW_KEYS as readonly string[]).includes(v);
}

const TABLE: Array<[string[], string[]]> = [
  [["dashboard.view", "hrms.access"], ["home"]],
  [["collaboration.access"], ["channel", "dm", "qa", "members", "my-timesheet"]],
  [["collaboration.project.view"], ["project", "my-projects", "my-tasks", "project-timeline", "project-sprints"]],
  [["collaboration.meeting.view"], ["meeting", "voice"]],
  [["collaboration.file.view"], ["files"]],
  [["office.access"], ["office", "office-document"]],
  [["hrms.access"], ["hrms", "hr-dashboard"]],
  [["hrms.payroll.view"], ["payroll"]],
  [["interview.access"], ["interview"]],
  [["social.access"], ["social"]],
  [["growth.access"], ["growth"]],
  [["interview.interview.conduct"], ["ai-interview"]],
  [["interview.job.view"], ["jobs"]],
  [["interview.candidate.view"], ["talent-pool"]],
  [["interview.interview.view"], ["interviews"]],
  [["admin.user.manage", "admin.role.manage", "admin.organization.settings", "admin.audit.view", "admin.permission.manage", "hrms.employee.create", "hrms.attendance.manage", "interview.job.create", "interview.interview.evaluate"], ["admin"]],
  [["admin.asset.view", "admin.user.manage", "admin.role.manage", "admin.organization.settings"], ["assets"]],
  [["collaboration.ticket.view"], ["tickets"]],
  [["collaboration.canvas.view", "collaboration.access"], ["canvas", "canvas-board"]],
  [["collaboration.code.view", "collaboration.access"], ["code", "code-workspace"]],
  [["admin.system.settings"], ["platform"]],
  [["hrms.employee.view"], ["employees", "employee-detail"]],
  [["hrms.department.view"], ["departments"]],
  [["hrms.designation.view"], ["designations"]],
  [["hrms.leave.view"], ["leaves"]],
  [["hrms.attendance.view"], ["attendance", "timesheets"]],
  [["hrms.offboarding.view"], ["offboarding"]],
  [["hrms.onboarding.view"], ["onboarding"]],
  [["hrms.attendance.view", "hrms.attendance.checkin", "hrms.access"], ["my-attendance"]],
  [["hrms.leave.view", "hrms.leave.apply", "hrms.access"], ["my-leaves"]],
  [["hrms.payroll.view", "hrms.access"], ["my-payroll"]],
  [["hrms.performance.view", "hrms.access"], ["my-performance"]],
  [["hrms.benefit.view", "hrms.access"], ["my-benefits"]],
  [["hrms.expense.view", "hrms.access"], ["my-expenses"]],
  [["hrms.learning.view", "hrms.access"], ["my-learning"]],
  [["hrms.career.view", "hrms.access"], ["my-career"]],
  [["hrms.performance.view"], ["performance-reviews"]],
  [["hrms.compensation.view"], ["compensation"]],
  [["hrms.benefit.view"], ["benefits"]],
  [["hrms.expense.view"], ["expenses"]],
  [["hrms.loan.view"], ["loans"]],
  [["hrms.preboarding.view"], ["preboarding"]],
  [["hrms.probation.view"], ["probation"]],
  [["hrms.alumni.view"], ["alumni"]],
  [["hrms.feedback.view"], ["development"]],
  [["hrms.learning.view"], ["learning"]],
  [["hrms.career.view"], ["career"]],
  [["hrms.engagement.view"], ["engagement", "my-engagement"]],
  [["hrms.document.view"], ["documents"]],
  [["hrms.policy.view"], ["policies", "company-policy"]],
  [["hrms.travel.view"], ["travel"]],
  [["hrms.relations.file", "hrms.relations.view", "hrms.relations.manage"], ["relations"]],
  [["hrms.approval.view"], ["approvals"]],
  [["hrms.automation.view"], ["automation"]],
  [["hrms.ai.use"], ["hr-copilot"]],
  [["hrms.integration.view"], ["integrations"]],
  [["hrms.analytics.view"], ["analytics"]],
  [["hrms.structure.view"], ["structure"]],
  [["hrms.org-chart.view"], ["org-chart"]],
  [["hrms.workforce.view"], ["workforce"]],
  [["hrms.requisition.view"], ["requisitions"]],
  [["hrms.shift.view"], ["shifts"]],
];

export const VIEW_PERMISSIONS: Record<string, string[]> = Object.fromEntries(
  TABLE.flatMap(([perms, views]) => views.map((v) => [v, perms])),
);

export function isViewAllowed(view: string, m: MemberContext | null | undefined): boolean {
  const needed = VIEW_PERMISSIONS[view];
  if (!needed || needed.length === 0) return true;
  if (!m) return false;
  if (needed.some((p) => hasPermission(m, p))) return true;
  if (view === "hrms" && m.permissions.some((p) => p.startsWith("hrms."))) return true;
  if (view === "interview" && m.permissions.some((p) => p.startsWith("interview."))) return true;
  return false;
}
