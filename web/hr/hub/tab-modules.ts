// The modules of this half of HR in the hub's tab registry; later modules register theirs beside.
import OverviewTab from "../overview/OverviewTab";
import { registerHubTab, registerHubTabNow } from "./registry";

registerHubTabNow("overview", OverviewTab);
registerHubTab("employees", () => import("../employees/DirectoryTab"));
registerHubTab("departments", () => import("../departments/DepartmentsTab"));
registerHubTab("structure", () => import("../structure/StructureView"));
registerHubTab("org-chart", () => import("../structure/OrgChart"));
registerHubTab("workforce", () => import("../workforce/WorkforceView"));
registerHubTab("ai", () => import("../copilot/CopilotView"));
registerHubTab("automation", () => import("../automation/AutomationView"));
registerHubTab("requisitions", () => import("../requisitions/RequisitionsView"));
registerHubTab("approvals", () => import("../approvals/ApprovalsView"));
registerHubTab("preboarding", () => import("../preboarding/PreboardingScreen"));
registerHubTab("onboarding", () => import("../onboarding/OnboardingTab"));
registerHubTab("probation", () => import("../probation/ProbationTab"));
registerHubTab("offboarding", () => import("../offboarding/OffboardingTab"));
registerHubTab("alumni", () => import("../alumni/AlumniTab"));
registerHubTab("attendance", () => import("../attendance/MyAttendance"));
registerHubTab("calendar", () => import("../calendar/CalendarView"));
registerHubTab("leave", () => import("../leave/MyLeaves"));
registerHubTab("payroll", () => import("../payroll/PayrollTab"));
registerHubTab("compensation", () => import("../compensation/CompensationView"));
registerHubTab("benefits", () => import("../benefits/BenefitsView"));
registerHubTab("timesheets", () => import("../timesheets/WeeklyTab"));
registerHubTab("integrations", () => import("../integrations/IntegrationsScreen"));
registerHubTab("shifts", () => import("../shifts/ShiftsView"));
registerHubTab("documents", () => import("../documents/DocumentsView"));
