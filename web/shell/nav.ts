// Sidebar groups, the variant picked from the member context, and the filtering of items.
import { isRestrictedCategory, type MemberContext } from "@/api/permissions";
import { isViewAllowed } from "@/store/views";

export interface NavItem {
  view: string;
  label: string;
  internalOnly?: boolean;
  prefKey?: string;
  activeViews?: string[];
  permissions?: string[];
  hrmsTab?: string;
  projectsTab?: string;
  interviewTab?: string;
}
export interface NavGroup {
  id: string;
  items: NavItem[];
}

const io = (view: string, label: string): NavItem => ({ view, label, internalOnly: true });
const it = (view: string, label: string): NavItem => ({ view, label });

export const GROUPS: Record<string, NavGroup> = {
  main: {
    id: "main",
    items: [
      it("home", "Home"),
      it("email", "Email"),
      it("channel", "Channels"),
      it("dm", "Messages"),
      it("meeting", "Meetings"),
      { view: "canvas", label: "Whiteboard", activeViews: ["canvas-board"] },
      it("files", "Drive"),
      { view: "code", label: "Code", activeViews: ["code-workspace"], prefKey: "showCodeWorkspace" },
    ],
  },
  projects: {
    id: "projects",
    items: [io("my-projects", "My Projects"), io("my-tasks", "My Tasks"), io("project-timeline", "Timeline"), io("project-sprints", "Sprints"), io("qa", "QA")],
  },
  interview: { id: "interview", items: [it("interview", "Interview")] },
  social: { id: "social", items: [io("social", "Social")] },
  growth: { id: "growth", items: [io("growth", "Growth")] },
  office: { id: "office", items: [io("office", "Office")] },
  recruiting: {
    id: "recruiting",
    items: [it("jobs", "Jobs"), it("talent-pool", "Talent Pool"), it("interviews", "Interviews"), it("interview", "Interview Workspace")],
  },
  administration: { id: "administration", items: [it("assets", "Assets"), it("members", "Users"), it("tickets", "Tickets")] },
  hrPeople: {
    id: "hrPeople",
    items: [it("employees", "Employees"), it("departments", "Departments"), it("designations", "Designations"), it("requisitions", "Requisitions")],
  },
  hrTime: {
    id: "hrTime",
    items: [
      it("attendance", "Overall Attendance"),
      it("shifts", "Shifts"),
      it("leaves", "Leaves"),
      it("calendar", "Calendar"),
      it("timesheets", "All Timesheets"),
    ],
  },
  hrPay: {
    id: "hrPay",
    items: [it("payroll", "Payroll"), it("compensation", "Compensation"), it("benefits", "Benefits"), it("expenses", "Expenses"), it("loans", "Loans")],
  },
  hrLifecycle: {
    id: "hrLifecycle",
    items: [
      it("preboarding", "Preboarding"),
      it("onboarding", "Onboarding"),
      it("probation", "Probation"),
      it("offboarding", "Offboarding"),
      it("alumni", "Alumni"),
    ],
  },
  hrGrowth: {
    id: "hrGrowth",
    items: [
      it("performance-reviews", "Performance Review"),
      it("development", "Development"),
      it("learning", "Learning"),
      it("career", "Career"),
      it("engagement", "Engagement"),
    ],
  },
  hrRecords: {
    id: "hrRecords",
    items: [it("documents", "Documents"), it("policies", "Policies"), it("travel", "Travel"), it("relations", "Relations"), it("tickets", "Tickets")],
  },
  platform: { id: "platform", items: [it("platform", "Platform")] },
  recruiterAdmin: { id: "recruiterAdmin", items: [it("admin", "Administration")] },
  selfService: {
    id: "selfService",
    items: [
      io("company-policy", "Company Policy"),
      io("my-attendance", "My Attendance"),
      io("my-timesheet", "My Timesheet"),
      io("my-leaves", "My Leaves"),
      io("my-payroll", "My Payroll"),
      io("my-performance", "My Performance"),
      io("my-benefits", "My Benefits"),
      io("my-expenses", "My Expenses"),
      io("my-learning", "My Learning"),
      io("my-career", "My Career"),
      io("my-engagement", "My Engagement"),
    ],
  },
};

const HR = ["hrPeople", "hrTime", "hrPay", "hrLifecycle", "hrGrowth", "hrRecords"];
export type SidebarVariant = "admin" | "hr" | "recruiter" | "member";

export const VARIANT_GROUPS: Record<SidebarVariant, string[]> = {
  admin: ["administration", "social", "growth", "office", "projects", ...HR, "recruiting"],
  hr: HR,
  recruiter: ["recruiting", "recruiterAdmin"],
  member: ["interview", "social", "growth", "office", "projects"],
};

const normalise = (s: string) => s.toLowerCase().replace(/[\s_-]/g, "");

export function sidebarVariant(m: MemberContext): SidebarVariant {
  if (m.isSuperAdmin || m.permissions.includes("*")) return "admin";
  const role = normalise(m.roleName ?? "");
  const h = role.includes("hr");
  const r = h || m.permissions.some((p) => p === "hrms.*" || p === "hrms.employee.*" || p === "hrms.employee.create" || p.startsWith("hrms.designation"));
  if (m.roleCategory === "administrative" && !h) return "admin";
  if (r) return "hr";
  if (m.roleCategory === "administrative") return "admin";
  const recruiter =
    ["recruiter", "hiringmanager", "interviewer"].some((w) => role.includes(w)) ||
    (!isRestrictedCategory(m.roleCategory) && m.permissions.some((p) => p.startsWith("interview.")));
  return recruiter ? "recruiter" : "member";
}

/** The visible top and bottom lists of groups. */
export function sidebarLists(m: MemberContext, prefs: Record<string, unknown>, isPlatformOrganisation: boolean): { top: NavGroup[]; bottom: NavGroup[] } {
  const topIds = ["main", ...VARIANT_GROUPS[sidebarVariant(m)], ...(isPlatformOrganisation ? ["platform"] : [])];
  const restricted = isRestrictedCategory(m.roleCategory);
  const filter = (ids: string[]) => {
    const seen = new Set<string>();
    return ids
      .map((id) => GROUPS[id]!)
      .map((g) => ({
        id: g.id,
        items: g.items.filter((item) => {
          if (!isViewAllowed(item.view, m)) return false;
          if (item.internalOnly && restricted) return false;
          if (item.prefKey && prefs[item.prefKey] !== true) return false;
          if (item.permissions && !item.permissions.some((p) => m.permissions.includes(p))) return false;
          const key = [item.view, item.hrmsTab ?? "", item.projectsTab ?? "", item.interviewTab ?? ""].join("|");
          if (seen.has(key)) return false;
          seen.add(key);
          return true;
        }),
      }))
      .filter((g) => g.items.length > 0);
  };
  return { top: filter(topIds), bottom: filter(["selfService"]) };
}

/**
 * Where "home" leads for this member: the home page when it is allowed, otherwise the first entry
 * of the sidebar (top list, then the bottom one), so a member without the home page never lands on
 * a refusal whose way back leads to the same refusal. The inbox needs no permission.
 */
export function landingView(m: MemberContext | null, prefs: Record<string, unknown> = {}, isPlatformOrganisation = false): string {
  if (!m || isViewAllowed("home", m)) return "home";
  const { top, bottom } = sidebarLists(m, prefs, isPlatformOrganisation);
  return [...top, ...bottom].flatMap((g) => g.items)[0]?.view ?? "inbox";
}
