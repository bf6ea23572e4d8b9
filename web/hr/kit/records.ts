// Rules every HR screen shares about a record: its effective status, names with their fall-backs,
// labels, initials, status badges, reference numbers and the roles offered for a login.
import type { Designation, Employee, HrRole } from "./types";

const OPEN_EXIT = ["initiated", "in_progress"];

/** "terminated" when stored so or while an exit case is open; otherwise the stored status. */
export function effectiveStatus(e: Pick<Employee, "status" | "offboardingCases">): string {
  if (e.status === "terminated" || (e.offboardingCases ?? []).some((c) => OPEN_EXIT.includes(c.status))) return "terminated";
  return e.status ?? "active";
}

export function hasOpenExit(e: Pick<Employee, "offboardingCases">): boolean {
  return (e.offboardingCases ?? []).some((c) => OPEN_EXIT.includes(c.status));
}

export const fullName = (e: { firstName?: string | null; lastName?: string | null }) => [e.firstName ?? "", e.lastName ?? ""].join(" ").trim();

export function departmentName(e: Pick<Employee, "department" | "departmentName">): string {
  return e.department?.name || e.departmentName || "—";
}

export function designationName(e: Pick<Employee, "designation" | "designationName">): string {
  return e.designation?.title || e.designation?.name || e.designationName || "—";
}

export const designationTitle = (d: Pick<Designation, "title" | "name">) => d.title || d.name || "";

/** "full_time" → "full time"; nothing → "—". */
export const employmentTypeLabel = (t: string | null | undefined) => (t ? t.replace(/_/g, " ") : "—");

const GENDERS: Record<string, string> = { male: "Male", female: "Female", other: "Other", prefer_not_to_say: "Prefer not to say" };
export const capitalWords = (s: string) =>
  s
    .replace(/_/g, " ")
    .split(" ")
    .map((w) => (w ? w[0]!.toUpperCase() + w.slice(1) : w))
    .join(" ");
export const genderLabel = (g: string | null | undefined) => (!g ? "—" : (GENDERS[g] ?? capitalWords(g)));

/** Initials of the first two words of a name. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => w[0]?.toUpperCase() ?? "")
    .join("");
}

export type BadgeTone = "green" | "amber" | "red" | "neutral";
const TONES: Record<string, BadgeTone> = {
  active: "green",
  approved: "green",
  present: "green",
  paid: "green",
  completed: "green",
  pending: "amber",
  requested: "amber",
  draft: "amber",
  processing: "amber",
  manager_approved: "amber",
  rejected: "red",
  cancelled: "red",
  inactive: "red",
  absent: "red",
  terminated: "red",
};

/** The badge of a status in every HR list: its tone and label. */
export function statusBadge(status: string | null | undefined): { tone: BadgeTone; label: string } {
  if (!status) return { tone: "neutral", label: "unknown" };
  return { tone: TONES[status] ?? "neutral", label: status === "manager_approved" ? "awaiting hr" : status.replace(/_/g, " ") };
}

/**
 * A record's reference: prefix, year of the date (this year when unknown) and the last `n` letters or
 * digits of its id in capitals, padded with zeros ("REQ-2026-0X1"). `plain` keeps the id's last `n`
 * characters as they are, unpadded (My Expenses' "EXP-2026-C-12").
 */
export function reference(
  prefix: "REQ" | "APR" | "EXP" | "LN" | "TRV",
  id: string,
  date: string | null | undefined,
  thisYear: number,
  n = 3,
  plain = false,
): string {
  const year = date && /^\d{4}/.test(date) ? date.slice(0, 4) : String(thisYear);
  const tail = plain
    ? id.slice(-n).toUpperCase()
    : id
        .replace(/[^a-z0-9]/gi, "")
        .toUpperCase()
        .slice(-n)
        .padStart(n, "0");
  return `${prefix}-${year}-${tail}`;
}

/** Categories of members the directory never counts as staff: not offered for an employee's login. */
const OUTSIDE = new Set(["guest", "external", "candidate"]);

/**
 * The roles picker's choices as [value, label]: first "Default role" (value "", the service's
 * default), then the staff roles by name, the default one marked. A super administrator's role is
 * offered only to a super administrator, who alone may hand it out.
 */
export function roleChoices(roles: readonly HrRole[], mayGrantSuperAdmin: boolean): Array<readonly [string, string]> {
  const shown = roles
    .filter((r) => !OUTSIDE.has(r.roleCategory ?? "") && (mayGrantSuperAdmin || !r.isSuperAdmin))
    .sort((a, b) => a.name.localeCompare(b.name))
    .map((r) => [r.id, r.isDefault ? `${capitalWords(r.name)} (default)` : capitalWords(r.name)] as const);
  return [["", "Default role"], ...shown];
}
