// The directory's rows: memberships merged with their accounts, HR records, assets, approved leave
// and pending invitations. Every join goes through a map keyed once, so thousands of members build
// in linear time rather than scanning the invitations or employees per member.
import { dayIn } from "@/api/timezone";

export type DirectoryStatus = "active" | "inactive" | "on_leave" | "terminated" | "invited";

export const STATUS_LABELS: Record<DirectoryStatus, string> = {
  active: "Active",
  inactive: "Inactive",
  on_leave: "On Leave",
  terminated: "Terminated",
  invited: "Invited",
};

export interface RoleRef {
  id: string;
  name: string;
  roleCategory?: string | null;
}
export interface Membership {
  id: string;
  userId: string;
  role?: RoleRef | null;
  createdAt?: string | null;
}
export interface UserAccount {
  id: string;
  email?: string | null;
  firstName?: string | null;
  lastName?: string | null;
  active?: boolean | null;
}
export interface Invitation {
  id: string;
  email: string;
  roleId?: string | null;
  userId?: string | null;
  status: string;
  acceptUrl?: string | null;
}
export interface Employee {
  id: string;
  userId?: string | null;
  firstName?: string | null;
  lastName?: string | null;
  status?: string | null;
  offboardingCases?: unknown[] | null;
  departmentName?: string | null;
  department?: { name?: string | null } | null;
  designationName?: string | null;
  designation?: { title?: string | null; name?: string | null } | null;
  address?: string | null;
  phone?: string | null;
  manager?: { firstName?: string | null; lastName?: string | null } | null;
  employmentType?: string | null;
  employeeNumber?: string | null;
  gender?: string | null;
  joiningDate?: string | null;
  workEmail?: string | null;
  personalEmail?: string | null;
}
export interface Asset {
  id: string;
  name: string;
  category?: string | null;
  assetTag?: string | null;
  status?: string | null;
  currentAssignment?: { assigneeUserId?: string | null } | null;
}
export interface Leave {
  employeeId: string;
  startDate: string;
  endDate: string;
}

export interface DirectoryRow {
  key: string;
  kind: "member" | "invite";
  name: string;
  email: string;
  roleName: string;
  roleId: string | null;
  roleCategory: string | null;
  department: string | null;
  designation: string | null;
  location: string | null;
  status: DirectoryStatus;
  joined: string | null;
  assets: Asset[];
  external: boolean;
  recent: boolean;
  self: boolean;
  owner: boolean;
  invitation: Invitation | null;
  membership: Membership | null;
  user: UserAccount | null;
  employee: Employee | null;
}

export interface DirectorySources {
  memberships: readonly Membership[];
  users: readonly UserAccount[];
  roles: readonly RoleRef[];
  invitations: readonly Invitation[];
  /** Null when the HR area refused or is absent: no HR data, never a failure. */
  employees: readonly Employee[] | null;
  assets: readonly Asset[];
  leave: readonly Leave[] | null;
}

export const RECENT_MS = 2_592_000_000;

/** "owner" in any case reads "super admin"; underscores read as blanks. */
export const roleText = (name: string | null | undefined): string => (!name ? "" : name.toLowerCase() === "owner" ? "super admin" : name.replace(/_/g, " "));

/** A client or guest: by category, or by a role name that says so. */
export function isExternalRole(role: { name?: string | null; roleCategory?: string | null } | null | undefined): boolean {
  if (!role) return false;
  const c = (role.roleCategory ?? "").toLowerCase();
  if (c === "external" || c === "guest") return true;
  const n = (role.name ?? "").toLowerCase();
  return n.includes("client") || n.includes("external");
}

export const employeeDepartment = (e: Employee | null) => e?.departmentName || e?.department?.name || null;
export const employeeDesignation = (e: Employee | null) => e?.designationName || e?.designation?.title || e?.designation?.name || null;

function memberName(user: UserAccount | null, userId: string): string {
  const full = [user?.firstName, user?.lastName].filter(Boolean).join(" ").trim();
  if (full) return full;
  const email = user?.email ?? "";
  const local = email.split("@")[0];
  return local || email || userId;
}

/**
 * The status of a member row, first rule that holds. Leave dates are whole days, so the
 * organisation's today is compared with them, both ends included.
 */
export function memberStatus(employee: Employee | null, invited: boolean, user: UserAccount | null, leaves: readonly Leave[], today: string): DirectoryStatus {
  if (employee && (employee.status === "terminated" || (employee.offboardingCases?.length ?? 0) > 0)) return "terminated";
  if (invited) return "invited";
  if (user && user.active === false) return "inactive";
  if (leaves.some((l) => l.startDate.slice(0, 10) <= today && today <= l.endDate.slice(0, 10))) return "on_leave";
  return "active";
}

const collator = new Intl.Collator(undefined, { sensitivity: "base" });

export function buildDirectory(src: DirectorySources, opts: { selfUserId: string | null; now: Date; zone: string | null }): DirectoryRow[] {
  const today = dayIn(opts.now, opts.zone);
  const nowMs = opts.now.getTime();
  const users = new Map(src.users.map((u) => [u.id, u]));
  const roles = new Map(src.roles.map((r) => [r.id, r]));
  const employees = new Map<string, Employee>();
  for (const e of src.employees ?? []) if (e.userId) employees.set(e.userId, e);
  const leaveBy = new Map<string, Leave[]>();
  for (const l of src.leave ?? []) {
    const list = leaveBy.get(l.employeeId);
    if (list) list.push(l);
    else leaveBy.set(l.employeeId, [l]);
  }
  const assetsBy = new Map<string, Asset[]>();
  for (const a of src.assets) {
    const holder = a.currentAssignment?.assigneeUserId;
    if (!holder) continue;
    const list = assetsBy.get(holder);
    if (list) list.push(a);
    else assetsBy.set(holder, [a]);
  }
  const pending = src.invitations.filter((i) => i.status === "pending");
  const byUser = new Map<string, Invitation>();
  const byEmail = new Map<string, Invitation>();
  for (const inv of pending) {
    if (inv.userId && !byUser.has(inv.userId)) byUser.set(inv.userId, inv);
    const key = inv.email.toLowerCase();
    if (!byEmail.has(key)) byEmail.set(key, inv);
  }
  const used = new Set<string>();
  const take = (inv: Invitation | undefined) => (inv && !used.has(inv.id) ? (used.add(inv.id), inv) : null);

  const rows: DirectoryRow[] = [];
  for (const m of src.memberships) {
    const user = users.get(m.userId) ?? null;
    const employee = employees.get(m.userId) ?? null;
    const email = user?.email ?? "";
    const invitation = take(byUser.get(m.userId)) ?? (email ? take(byEmail.get(email.toLowerCase())) : null);
    const created = m.createdAt ? Date.parse(m.createdAt) : NaN;
    const role = m.role ?? null;
    rows.push({
      key: "m:" + m.id,
      kind: "member",
      name: memberName(user, m.userId),
      email,
      roleName: roleText(role?.name) || "Member",
      roleId: role?.id ?? null,
      roleCategory: role?.roleCategory ?? null,
      department: employeeDepartment(employee),
      designation: employeeDesignation(employee),
      location: employee?.address || null,
      status: memberStatus(employee, !!invitation, user, employee ? (leaveBy.get(employee.id) ?? []) : [], today),
      joined: m.createdAt ?? null,
      assets: assetsBy.get(m.userId) ?? [],
      external: isExternalRole(role),
      recent: Number.isFinite(created) && nowMs - created < RECENT_MS,
      self: !!opts.selfUserId && m.userId === opts.selfUserId,
      owner: (role?.name ?? "").toLowerCase() === "owner",
      invitation,
      membership: m,
      user,
      employee,
    });
  }
  for (const inv of pending) {
    if (used.has(inv.id)) continue;
    const role = inv.roleId ? (roles.get(inv.roleId) ?? null) : null;
    rows.push({
      key: "i:" + inv.id,
      kind: "invite",
      name: inv.email,
      email: inv.email,
      roleName: roleText(role?.name) || "Member",
      roleId: inv.roleId ?? null,
      roleCategory: role?.roleCategory ?? null,
      department: null,
      designation: null,
      location: null,
      status: "invited",
      joined: null,
      assets: [],
      external: isExternalRole(role),
      recent: false,
      self: false,
      owner: false,
      invitation: inv,
      membership: null,
      user: null,
      employee: null,
    });
  }
  return rows.sort((a, b) => collator.compare(a.name, b.name));
}

export type DirectoryTab = "all" | "active" | "inactive" | "on_leave" | "recent" | "terminated" | "invited" | "external";

export const TABS: ReadonlyArray<{ id: DirectoryTab; label: string }> = [
  { id: "all", label: "All" },
  { id: "active", label: "Active" },
  { id: "inactive", label: "Inactive" },
  { id: "on_leave", label: "On Leave" },
  { id: "recent", label: "New Joiners" },
  { id: "terminated", label: "Exits" },
  { id: "invited", label: "Invited" },
  { id: "external", label: "External" },
];

export function inTab(row: DirectoryRow, tab: DirectoryTab): boolean {
  if (tab === "all") return true;
  if (tab === "recent") return row.recent;
  if (tab === "external") return row.external;
  return row.status === tab;
}

export interface DirectoryFilters {
  tab: DirectoryTab;
  department: string;
  roleId: string;
  status: string;
  assetType: string;
}

export const NO_FILTERS: DirectoryFilters = { tab: "all", department: "", roleId: "", status: "", assetType: "" };

export function filterDirectory(rows: readonly DirectoryRow[], f: DirectoryFilters): DirectoryRow[] {
  const type = f.assetType.toLowerCase();
  return rows.filter(
    (r) =>
      inTab(r, f.tab) &&
      (!f.department || r.department === f.department) &&
      (!f.roleId || r.roleId === f.roleId) &&
      (!f.status || r.status === f.status) &&
      (!type || r.assets.some((a) => (a.category ?? "").toLowerCase() === type)),
  );
}

export function tabCounts(rows: readonly DirectoryRow[]): Record<DirectoryTab, number> {
  const out = Object.fromEntries(TABS.map((t) => [t.id, 0])) as Record<DirectoryTab, number>;
  for (const r of rows) for (const t of TABS) if (inTab(r, t.id)) out[t.id]++;
  return out;
}

export function counters(rows: readonly DirectoryRow[]) {
  let total = 0,
    active = 0,
    onLeave = 0,
    recent = 0,
    pendingInvites = 0;
  for (const r of rows) {
    if (r.kind === "member") total++;
    if (r.status === "active") active++;
    if (r.status === "on_leave") onLeave++;
    if (r.recent) recent++;
    if (r.status === "invited") pendingInvites++;
  }
  return { total, active, onLeave, recent, pendingInvites };
}

/** Departments present, sorted; asset categories with the first letter upper-cased. */
export const departmentsOf = (rows: readonly DirectoryRow[]) =>
  [...new Set(rows.map((r) => r.department).filter((d): d is string => !!d))].sort(collator.compare);
export const assetTypesOf = (assets: readonly Asset[]) =>
  [...new Set(assets.map((a) => (a.category ?? "").toLowerCase()).filter(Boolean))].sort().map((c) => c[0]!.toUpperCase() + c.slice(1));

export type RowAction = "view" | "message" | "email" | "call" | "assign" | "role" | "resend" | "revoke" | "copy" | "remove";

/** The quick actions a row offers the viewer: the owner keeps role and membership, no one messages or removes themselves. */
export function rowActions(row: DirectoryRow, rights: { manage: boolean; assignAssets: boolean }): RowAction[] {
  const out: RowAction[] = ["view"];
  const member = row.kind === "member";
  if (member && !row.self) out.push("message");
  if (row.email) out.push("email");
  if (row.employee?.phone) out.push("call");
  if (member && rights.assignAssets) out.push("assign");
  if (member && rights.manage && !row.owner) out.push("role");
  if (row.invitation && rights.manage) out.push("resend", "revoke");
  if (row.kind === "invite" && row.invitation?.acceptUrl) out.push("copy");
  if (member && rights.manage && !row.owner && !row.self) out.push("remove");
  return out;
}

export type InviteMode = "member" | "external";
const INVITE_CATEGORIES: Record<InviteMode, readonly string[]> = {
  member: ["administrative", "managerial", "member"],
  external: ["external", "guest"],
};

/** The roles an invitation of this kind may carry. */
export const inviteRoles = (roles: readonly RoleRef[], mode: InviteMode) =>
  roles.filter((r) => INVITE_CATEGORIES[mode].includes((r.roleCategory ?? "").toLowerCase()));

/** Administrative and managerial roles plus the member's current one. */
export const roleChoices = (roles: readonly RoleRef[], currentRoleId: string | null) =>
  roles.filter((r) => r.id === currentRoleId || ["administrative", "managerial"].includes((r.roleCategory ?? "").toLowerCase()));

/** Assets that can be handed out now, as "name (tag)". */
export const freeAssets = (assets: readonly Asset[]) =>
  assets
    .filter((a) => (a.status ?? "available") === "available" && !a.currentAssignment?.assigneeUserId)
    .map((a) => ({ id: a.id, label: a.assetTag ? `${a.name} (${a.assetTag})` : a.name }));

/** Active employees the member invitation can start from: those with an address to send to. */
export function employeeChoices(employees: readonly Employee[]) {
  return employees
    .filter((e) => (e.status ?? "active") === "active" && (e.workEmail || e.personalEmail))
    .map((e) => {
      const email = (e.workEmail || e.personalEmail)!;
      const name = [e.firstName, e.lastName].filter(Boolean).join(" ");
      return { id: e.id, email, firstName: e.firstName ?? "", lastName: e.lastName ?? "", label: `${name} (${email})` };
    });
}
