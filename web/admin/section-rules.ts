// Pure rules of the security, AI, operations and audit sections.
import { ADMIN_MANAGED_ROLE_CATEGORIES, isRestrictedCategory } from "@/api/permissions";
import { addDays, dayStart } from "@/api/timezone";

// ---- Roles

export interface RoleLike {
  id: string;
  name: string;
  roleCategory: string;
  isDefault?: boolean;
  isSystem?: boolean;
  rolePermissions?: Array<{ permissionId: string }>;
  roleScopes?: Array<{ module: string; scope: string }>;
}

export const ROLE_GROUPS = ["Administrative Roles", "Managerial Roles", "Restricted Roles"] as const;
export type RoleGroup = (typeof ROLE_GROUPS)[number];

const isManaged = (category: string) => (ADMIN_MANAGED_ROLE_CATEGORIES as readonly string[]).includes(category);

export function roleGroup(r: RoleLike): RoleGroup {
  if (r.roleCategory === "administrative") return "Administrative Roles";
  if (r.roleCategory === "managerial") return "Managerial Roles";
  return "Restricted Roles";
}

/** Every category but the two managed here is restricted (a `member` role too, which the shared list misses). */
export const isRestrictedRole = (r: RoleLike) => !isManaged(r.roleCategory) || isRestrictedCategory(r.roleCategory);
export const isEditableRole = (r: RoleLike) => !r.isSystem && !isRestrictedRole(r);

export function groupRoles<R extends RoleLike>(roles: readonly R[]): Array<{ group: RoleGroup; roles: R[] }> {
  return ROLE_GROUPS.map((group) => ({ group, roles: roles.filter((r) => roleGroup(r) === group) }));
}

/** "{n} permissions", and " · {n} scope(s)" when the role has scopes. */
export function roleCounts(r: RoleLike): string {
  const p = r.rolePermissions?.length ?? 0;
  const s = r.roleScopes?.length ?? 0;
  return `${p} permissions${s ? ` · ${s} ${s === 1 ? "scope" : "scopes"}` : ""}`;
}

export interface CatalogueEntry {
  id: string;
  module: string;
  resource: string;
  action: string;
}

export const permissionLabel = (p: CatalogueEntry) => (p.resource === "*" ? p.action : `${p.resource}.${p.action}`);

/** The catalogue grouped by module, modules in locale order. */
export function permissionModules(catalogue: readonly CatalogueEntry[]): Array<{ module: string; entries: CatalogueEntry[] }> {
  const by = new Map<string, CatalogueEntry[]>();
  for (const p of catalogue) by.set(p.module, [...(by.get(p.module) ?? []), p]);
  return [...by.keys()].sort((a, b) => a.localeCompare(b)).map((module) => ({ module, entries: by.get(module) ?? [] }));
}

export const DATA_SCOPES = ["own", "assigned", "team", "department", "organisation"] as const;

export interface RoleForm {
  name: string;
  description: string;
  roleCategory: string;
  mfaRequired: boolean;
  permissionIds: string[];
  scopes: Array<{ module: string; scope: string }>;
}

export const newScopeRow = () => ({ module: "", scope: "organisation" });

export function roleBody(f: RoleForm) {
  return {
    name: f.name.trim(),
    description: f.description.trim(),
    roleCategory: f.roleCategory,
    permissionIds: f.permissionIds,
    scopes: f.scopes.filter((s) => s.module.trim()).map((s) => ({ module: s.module.trim(), scope: s.scope })),
    mfaRequired: f.mfaRequired,
  };
}

// ---- Two-factor policy

export const GRACE_ERROR = "Grace period must be between 0 and 90 days.";

/** The grace days to send, or null when the field is outside 0–90 (an empty field counts as 0). */
export function graceDays(text: string): number | null {
  const t = text.trim();
  const n = t === "" ? 0 : Number(t);
  return Number.isFinite(n) && n >= 0 && n <= 90 ? n : null;
}

// ---- AI policy

export interface AiPolicyFlags {
  aiEnabled?: boolean;
  externalProcessingAllowed?: boolean;
  [flag: string]: boolean | undefined;
}

export const AI_FEATURES = [
  ["meetingTranscription", "Meeting transcription", "Live speech-to-text and recorded-call transcripts"],
  ["meetingSummaries", "Meeting summaries", "AI minutes of meeting after calls"],
  ["smartReplies", "Smart replies", "AI reply suggestions in conversations"],
  ["codeAssistant", "Code assistant", "AI explain/fix/refactor and agent runs in Code workspaces"],
  ["recruitmentAi", "Recruitment AI", "Candidate screening, interview questions and evaluation"],
  ["workspaceAi", "Workspace assistant", "Ask, daily digest and task/decision extraction"],
] as const;

/** A missing flag counts as on. */
export const flagOn = (p: AiPolicyFlags | null | undefined, flag: string) => p?.[flag] !== false;

export function aiSwitches(p: AiPolicyFlags | null | undefined): { external: boolean; features: boolean } {
  const on = flagOn(p, "aiEnabled");
  return { external: on, features: on && flagOn(p, "externalProcessingAllowed") };
}

export function aiBadge(p: AiPolicyFlags | null | undefined): "Enabled" | "Local only" | "Disabled" {
  if (!flagOn(p, "aiEnabled")) return "Disabled";
  return flagOn(p, "externalProcessingAllowed") ? "Enabled" : "Local only";
}

// ---- Security posture

export function mfaPosture(
  p: { required?: boolean; enforcedAt?: string | null } | null | undefined,
  now = Date.now(),
): "Optional" | "Grace period" | "Enforced" {
  if (!p?.required) return "Optional";
  return p.enforcedAt && Date.parse(p.enforcedAt) > now ? "Grace period" : "Enforced";
}

export function aiPosture(p: AiPolicyFlags | null | undefined): string {
  if (!p) return "Unknown";
  if (!flagOn(p, "aiEnabled")) return "Disabled";
  return flagOn(p, "externalProcessingAllowed") ? "On · external allowed" : "On · internal only";
}

export function mailPosture(server: { enabled?: boolean } | null | undefined): "Custom SMTP" | "Disabled" | "Platform default" {
  if (!server) return "Platform default";
  return server.enabled === false ? "Disabled" : "Custom SMTP";
}

/** Members whose role holds any permission of the `admin` module. */
export function privilegedMembers<M extends { role?: { id: string } | null }>(
  members: readonly M[],
  roles: readonly RoleLike[],
  catalogue: readonly CatalogueEntry[],
): M[] {
  const adminIds = new Set(catalogue.filter((p) => p.module === "admin").map((p) => p.id));
  const holds = (id: string) => adminIds.has(id) || id === "*" || id.startsWith("admin.");
  const privileged = new Set(roles.filter((r) => (r.rolePermissions ?? []).some((p) => holds(p.permissionId))).map((r) => r.id));
  return members.filter((m) => !!m.role && privileged.has(m.role.id));
}

// ---- Operations

export type ProjectFilter = "active" | "status-active" | "status-on-hold" | "status-completed" | "archived";
export const PROJECT_FILTERS: Array<[ProjectFilter, string]> = [
  ["active", "Active"],
  ["status-active", "Status: active"],
  ["status-on-hold", "Status: on hold"],
  ["status-completed", "Status: completed"],
  ["archived", "Archived"],
];

export interface ProjectLike {
  status?: string | null;
  archived?: boolean;
  isTemplate?: boolean;
}
const isArchived = (p: ProjectLike) => !!p.archived || p.status === "archived";
/** What the status column shows: an archived project shows `archived`. */
export const projectStatus = (p: ProjectLike) => (isArchived(p) ? "archived" : (p.status ?? ""));

export function filterProjects<P extends ProjectLike>(projects: readonly P[], filter: ProjectFilter): P[] {
  return projects
    .filter((p) => !p.isTemplate)
    .filter((p) => {
      switch (filter) {
        case "active":
          return !isArchived(p);
        case "archived":
          return isArchived(p);
        case "status-active":
          return !isArchived(p) && p.status === "active";
        case "status-on-hold":
          return !isArchived(p) && p.status === "on-hold";
        case "status-completed":
          return !isArchived(p) && p.status === "completed";
      }
    });
}

export type MeetingFilter = "" | "scheduled" | "live" | "ended";
export const MEETING_FILTERS: Array<[MeetingFilter, string]> = [
  ["", "All statuses"],
  ["scheduled", "Scheduled"],
  ["live", "Live"],
  ["ended", "Ended"],
];
/** The service says `started` for a live meeting. */
export const meetingPhase = (status: string | null | undefined): MeetingFilter =>
  status === "started" || status === "live" ? "live" : status === "ended" ? "ended" : "scheduled";
export const filterMeetings = <M extends { status?: string | null }>(meetings: readonly M[], f: MeetingFilter) =>
  f ? meetings.filter((m) => meetingPhase(m.status) === f) : [...meetings];

/** A storage bar's fill: percent used, and its mark above 70 % and above 90 %. */
export function storageBar(used: number, limit: number): { percent: number; mark: "ok" | "warn" | "high" } {
  const percent = limit > 0 ? Math.min(100, Math.round((used / limit) * 1000) / 10) : 0;
  return { percent, mark: percent > 90 ? "high" : percent > 70 ? "warn" : "ok" };
}

// ---- Audit log

export const AUDIT_PAGE = 50;
export const EVENT_MODULES = ["user", "organisation", "hrms", "meeting", "channel", "project", "task", "ticket", "file", "interview", "ai"];
export const ACTION_AREAS = ["organisation", "role", "member", "invitation", "ai_policy", "mfa_policy", "email_provider", "privacy"];

export const eventModule = (eventType: string) => eventType.replace(/^corvanta\./, "").split(".")[0] ?? "";
export const actionArea = (action: string) => action.split(".")[0] ?? "";

/** The fixed list with the values present added, in locale order after it. */
export function filterChoices(fixed: readonly string[], present: readonly string[]): string[] {
  const extra = [...new Set(present.filter((v) => v && !fixed.includes(v)))].sort((a, b) => a.localeCompare(b));
  return [...fixed, ...extra];
}

export interface AuditFilters {
  first: string;
  actor: string;
  resourceType: string;
  from: string;
  to: string;
}
export const NO_AUDIT_FILTERS: AuditFilters = { first: "", actor: "", resourceType: "", from: "", to: "" };

/** The query of one audit page; empty values are left out, From and To bound the organisation's days. */
export function auditQuery(tab: "events" | "actions", f: AuditFilters, offset: number, zone: string | null): string {
  const q = new URLSearchParams();
  q.set("take", String(AUDIT_PAGE));
  q.set("skip", String(offset));
  const put = (k: string, v: string) => {
    if (v.trim()) q.set(k, v.trim());
  };
  put(tab === "events" ? "module" : "action", f.first);
  put(tab === "events" ? "actorId" : "userId", f.actor);
  put("resourceType", f.resourceType);
  if (f.from) q.set("from", dayStart(f.from, zone).toISOString());
  if (f.to) q.set("to", new Date(dayStart(addDays(f.to, 1), zone).getTime() - 1).toISOString());
  return q.toString();
}

export const newerOffset = (offset: number) => Math.max(0, offset - AUDIT_PAGE);
export const olderEnabled = (rowsOnPage: number) => rowsOnPage >= AUDIT_PAGE;
export const showingLine = (n: number, offset: number) => `Showing ${n} records (offset ${offset})`;

export const resourceText = (type: string | null | undefined, id: string | null | undefined) =>
  [type ?? "", (id ?? "").slice(0, 8)].filter(Boolean).join(" · ");
export const targetText = (type: string | null | undefined, id: string | null | undefined) => [type ?? "", id ?? ""].filter(Boolean).join(" · ");

// ---- HR links

/** The HR modules by group: label and the HR view (also the tab the `hrms` view opens at). */
export const HR_GROUPS: Array<[string, Array<[string, string]>]> = [
  [
    "People",
    [
      ["Employees", "employees"],
      ["Departments", "departments"],
      ["Structure", "structure"],
      ["Org chart", "org-chart"],
      ["Workforce", "workforce"],
      ["Requisitions", "requisitions"],
    ],
  ],
  [
    "Time & leave",
    [
      ["Attendance", "attendance"],
      ["Shifts", "shifts"],
      ["Leave", "leaves"],
      ["Calendar", "calendar"],
      ["Timesheets", "timesheets"],
    ],
  ],
  [
    "Pay & benefits",
    [
      ["Payroll", "payroll"],
      ["Compensation", "compensation"],
      ["Benefits", "benefits"],
      ["Expenses", "expenses"],
      ["Loans", "loans"],
    ],
  ],
  [
    "Lifecycle",
    [
      ["Preboarding", "preboarding"],
      ["Onboarding", "onboarding"],
      ["Probation", "probation"],
      ["Offboarding", "offboarding"],
      ["Alumni", "alumni"],
    ],
  ],
  [
    "Growth",
    [
      ["Performance", "performance-reviews"],
      ["Development", "development"],
      ["Learning", "learning"],
      ["Career", "career"],
      ["Engagement", "engagement"],
    ],
  ],
  [
    "Operations",
    [
      ["Documents", "documents"],
      ["Policies", "policies"],
      ["Travel", "travel"],
      ["Relations", "relations"],
      ["Approvals", "approvals"],
      ["Automation", "automation"],
      ["HR Copilot", "hr-copilot"],
      ["Integrations", "integrations"],
      ["HR analytics", "analytics"],
    ],
  ],
];

/** The groups with the links whose view the member may open (the calendar always); empty groups dropped. */
/** Where three HR views sit in the HR hub under another tab name; the rest share their name. */
const HUB_TABS: Readonly<Record<string, string>> = { leaves: "leave", "performance-reviews": "performance", "hr-copilot": "ai" };
/** The HR hub's tab an HR link opens (its view names the permission, the tab the page). */
export const hrmsTabOf = (view: string): string => HUB_TABS[view] ?? view;

export function hrLinks(allowed: (view: string) => boolean): Array<[string, Array<[string, string]>]> {
  return HR_GROUPS.map(([g, links]) => [g, links.filter(([, view]) => view === "calendar" || allowed(view))] as [string, Array<[string, string]>]).filter(
    ([, links]) => links.length > 0,
  );
}
