// The administration view's sections: a fixed table in menu order, and who sees each. The admin
// page draws its menu from it and the global search offers the same sections, so both live here.
import { hasPermission, permissionMatches, type MemberContext } from "@/api/permissions";

export type AdminGroup = "Workspace" | "Operations" | "People Ops" | "Intelligence" | "System";
export const ADMIN_GROUPS: readonly AdminGroup[] = ["Workspace", "Operations", "People Ops", "Intelligence", "System"];

export interface AdminSection {
  id: string;
  label: string;
  group: AdminGroup;
  description: string;
  /** Shown when one of these is granted (segment-wise, without data scopes). */
  any?: readonly string[];
  /** Shown when a granted permission lies under this prefix ("hrms."). */
  prefix?: string;
}

export const ADMIN_SECTIONS: readonly AdminSection[] = [
  { id: "overview", label: "Overview", group: "Workspace", description: "Workspace health, pending work and recent administrative activity." },
  {
    id: "organisation",
    label: "Organisation",
    group: "Workspace",
    description: "Workspaces, invitations, clients and organisation lifecycle.",
    any: ["admin.organization.settings", "admin.user.manage"],
  },
  {
    id: "people",
    label: "People",
    group: "Workspace",
    description: "Member directory, invitations, roles assignment and employee records.",
    any: ["admin.user.manage", "hrms.employee.view", "hrms.employee.create"],
  },
  {
    id: "collaboration",
    label: "Collaboration",
    group: "Operations",
    description: "Channels, conversations and membership administration.",
    any: ["collaboration.channel.manage", "collaboration.channel.delete", "collaboration.channel.create"],
  },
  {
    id: "work",
    label: "Work Management",
    group: "Operations",
    description: "Projects, templates and task oversight.",
    any: ["collaboration.project.manage", "collaboration.project.create", "collaboration.project.delete"],
  },
  { id: "meetings", label: "Meetings", group: "Operations", description: "Meeting inventory, scheduling and lifecycle.", any: ["collaboration.meeting.view"] },
  {
    id: "files",
    label: "Files & Storage",
    group: "Operations",
    description: "Storage usage, file inventory and external shares.",
    any: ["collaboration.file.view"],
  },
  { id: "hrms", label: "HRMS", group: "People Ops", description: "Employees, attendance, leave, payroll and every HR module.", prefix: "hrms." },
  {
    id: "recruitment",
    label: "Recruitment",
    group: "People Ops",
    description: "Jobs, candidates, interview sessions, evaluations and AI interviews.",
    prefix: "interview.",
  },
  {
    id: "ai",
    label: "AI",
    group: "Intelligence",
    description: "AI feature policy, pending AI actions and usage controls.",
    any: ["admin.organization.settings", "hrms.ai.use"],
  },
  {
    id: "analytics",
    label: "Analytics",
    group: "Intelligence",
    description: "Cross-module analytics: HR, recruitment and workspace activity.",
    any: ["hrms.analytics.view", "interview.analytics.view", "dashboard.view"],
  },
  {
    id: "security",
    label: "Security & Compliance",
    group: "System",
    description: "Roles, permissions, MFA policy, access review and privacy workflows.",
    any: ["admin.role.manage", "admin.user.manage", "admin.organization.settings"],
  },
  {
    id: "integrations",
    label: "Integrations",
    group: "System",
    description: "Connected services and outbound integrations.",
    any: ["admin.organization.settings"],
  },
  {
    id: "notifications",
    label: "Notifications",
    group: "System",
    description: "Notification channels and delivery policy.",
    any: ["admin.organization.settings"],
  },
  { id: "audit", label: "Audit Logs", group: "System", description: "Searchable record of administrative and workspace activity.", any: ["admin.audit.view"] },
  {
    id: "settings",
    label: "Settings",
    group: "System",
    description: "Organisation configuration, email delivery and danger zone.",
    any: ["admin.organization.settings"],
  },
];

/** A granted string under the prefix, or a pattern covering the prefix with "*" or the bare module. */
export function grantsUnderPrefix(m: MemberContext, prefix: string): boolean {
  const bare = prefix.replace(/\.$/, "");
  return m.permissions.some((g) => g.startsWith(prefix) || permissionMatches(g, prefix + "*") || permissionMatches(g, bare));
}

export function adminSectionVisible(m: MemberContext, s: AdminSection): boolean {
  if (m.isSuperAdmin || m.permissions.includes("*")) return true;
  if (s.any) return s.any.some((p) => hasPermission(m, p));
  if (s.prefix) return grantsUnderPrefix(m, s.prefix);
  return true;
}

export function visibleAdminSections(m: MemberContext | null | undefined): AdminSection[] {
  return m ? ADMIN_SECTIONS.filter((s) => adminSectionVisible(m, s)) : [];
}

/** The stored section when it is visible, else the first visible one; null when none is. */
export function shownAdminSection(stored: string | null | undefined, visible: readonly AdminSection[]): AdminSection | null {
  return visible.find((s) => s.id === stored) ?? visible[0] ?? null;
}
