// Page map: view key → page. Areas are split into their own chunks so the sign-in screen loads
// only the shell; a view whose area is not built shows the empty page.
import { lazyModule as page, type LazyModule } from "@/shell/lazy-module";
import { registerPages } from "@/shell/pages";

// The first page after sign-in is fetched while the organisation and the member context load, so
// its reads start in the layout's first render.
const home = page(() => import("@/home/HomePage"));

// Areas register their page here as they are built, e.g. channel: page(() => import("@/chat/ChatPage")).
const chat = page(() => import("@/chat/ChatPage"));
const BUILT: Partial<Record<string, LazyModule>> = {
  files: page(() => import("@/drive/DrivePage")),
  meeting: page(() => import("@/meetings/MeetingsPage")),
  voice: page(() => import("./pages/VoicePage")),
  channel: chat,
  dm: chat,
  saved: page(() => import("@/chat/SavedPage")),
  drafts: page(() => import("@/chat/DraftsPage")),
  project: page(() => import("@/projects/ProjectPage")),
  "my-tasks": page(() => import("@/projects/MyTasksPage")),
  "my-projects": page(() => import("@/projects/MyProjectsPage")),
  "project-timeline": page(() => import("@/projects/TimelinePage")),
  "project-sprints": page(() => import("@/projects/SprintsPage")),
  qa: page(() => import("@/qa/MyBugsPage")),
  settings: page(() => import("@/settings/SettingsPage")),
  help: page(() => import("@/help/HelpPage")),
  social: page(() => import("@/social/SocialPage")),
  home,
  inbox: page(() => import("@/home/InboxPage")),
  ai: page(() => import("@/ai/AiPage")),
  canvas: page(() => import("@/whiteboard/ListPage")),
  "canvas-board": page(() => import("@/whiteboard/BoardPage")),
  code: page(() => import("@/code/ListPage")),
  "code-workspace": page(() => import("@/code/WorkspacePage")),
  interview: page(() => import("@/recruiting/InterviewHub")),
  jobs: page(() => import("@/recruiting/JobsPage")),
  "talent-pool": page(() => import("@/recruiting/TalentPoolPage")),
  interviews: page(() => import("@/recruiting/InterviewsPage")),
  "ai-interview": page(() => import("@/recruiting/ai-interview/AiInterviewPage")),
  office: page(() => import("@/office/list/ListPage")),
  "office-document": page(() => import("@/office/document/DocumentPage")),
  email: page(() => import("@/email/EmailPage")),
  admin: page(() => import("@/admin/AdminPage")),
  platform: page(() => import("@/admin/platform/PlatformPage")),
  tickets: page(() => import("@/admin/tickets/TicketsPage")),
  assets: page(() => import("@/admin/assets/AssetsPage")),
  members: page(() => import("@/admin/members/MembersPage")),
  growth: page(() => import("@/growth/GrowthPage")),
  hrms: page(() => import("@/hr/hub/HrmsPage")),
  departments: page(() => import("@/hr/departments/DepartmentsPage")),
  employees: page(() => import("@/hr/employees/EmployeesPage")),
  "employee-detail": page(() => import("@/hr/employees/EmployeeProfilePage")),
  documents: page(() => import("@/hr/documents/DocumentsPage")),
  designations: page(() => import("@/hr/departments/DesignationsPage")),
  structure: page(() => import("@/hr/structure/StructurePage")),
  "org-chart": page(() => import("@/hr/structure/OrgChartPage")),
  workforce: page(() => import("@/hr/workforce/WorkforcePage")),
  "hr-copilot": page(() => import("@/hr/copilot/CopilotPage")),
  automation: page(() => import("@/hr/automation/AutomationPage")),
  requisitions: page(() => import("@/hr/requisitions/RequisitionsPage")),
  approvals: page(() => import("@/hr/approvals/ApprovalsPage")),
  preboarding: page(() => import("@/hr/preboarding/PreboardingPage")),
  onboarding: page(() => import("@/hr/onboarding/OnboardingPage")),
  probation: page(() => import("@/hr/probation/ProbationPage")),
  offboarding: page(() => import("@/hr/offboarding/OffboardingPage")),
  alumni: page(() => import("@/hr/alumni/AlumniPage")),
  "my-attendance": page(() => import("@/hr/attendance/MyAttendancePage")),
  attendance: page(() => import("@/hr/attendance/OverallAttendancePage")),
  calendar: page(() => import("@/hr/calendar/CalendarPage")),
  "my-leaves": page(() => import("@/hr/leave/MyLeavesPage")),
  leaves: page(() => import("@/hr/leave/LeavesPage")),
  "my-payroll": page(() => import("@/hr/payroll/MyPayrollPage")),
  payroll: page(() => import("@/hr/payroll/PayrollPage")),
  "my-benefits": page(() => import("@/hr/benefits/MyBenefitsPage")),
  compensation: page(() => import("@/hr/compensation/CompensationPage")),
  benefits: page(() => import("@/hr/benefits/BenefitsPage")),
  integrations: page(() => import("@/hr/integrations/IntegrationsPage")),
  shifts: page(() => import("@/hr/shifts/ShiftsPage")),
  timesheets: page(() => import("@/hr/timesheets/TimesheetsPage")),
  "my-timesheet": page(() => import("@/hr/timesheets/MyTimesheetPage")),
  "performance-reviews": page(() => import("@/hr/performance/CyclesPage")),
  "my-performance": page(() => import("@/hr/performance/MyPerformancePage")),
  development: page(() => import("@/hr/development/DevelopmentPage")),
  expenses: page(() => import("@/hr/expenses/ExpensesPage")),
  "my-expenses": page(() => import("@/hr/expenses/MyExpensesPage")),
  relations: page(() => import("@/hr/relations/RelationsPage")),
  loans: page(() => import("@/hr/loans/LoansPage")),
};

/** Hands the page map to the shell's page lookups. */
export function registerPageMap(): void {
  registerPages(BUILT, home);
}
