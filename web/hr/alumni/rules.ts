// Alumni rules: tenure and employment period texts, the page's cards and tabs, search, the exit
// type filter, the Exit Date order, and what a manager may change.
import { addDays } from "@/api/timezone";

export interface Alumni {
  id: string;
  employeeId: string;
  employee: { firstName?: string | null; lastName?: string | null; workEmail?: string | null; personalEmail?: string | null; employeeNumber?: string | null };
  exitType?: string | null;
  exitDate?: string | null;
  designationName?: string | null;
  departmentName?: string | null;
  tenureDays?: number | null;
  eligibleForRehire: boolean;
  status: string;
  notes?: string | null;
}

export const alumniName = (a: Pick<Alumni, "employee">) => [a.employee.firstName ?? "", a.employee.lastName ?? ""].join(" ").trim();

/** 400 days → "1y 1m"; 45 → "1m"; 20 → "20d"; none → "—". */
export function tenureText(days: number | null | undefined): string {
  if (days === null || days === undefined || !Number.isFinite(days)) return "—";
  const years = Math.floor(days / 365);
  const months = Math.floor((days % 365) / 30);
  if (years > 0) return `${years}y ${months}m`;
  if (months > 0) return `${months}m`;
  return `${days}d`;
}

const monthYear = (day: string) => new Date(`${day.slice(0, 10)}T12:00:00Z`).toLocaleDateString("en-US", { month: "short", year: "numeric", timeZone: "UTC" });

export function employmentPeriod(a: Pick<Alumni, "exitDate" | "tenureDays">): string {
  if (!a.exitDate) return "—";
  const end = monthYear(a.exitDate);
  if (a.tenureDays === null || a.tenureDays === undefined) return end;
  return `${monthYear(addDays(a.exitDate.slice(0, 10), -a.tenureDays))} – ${end}`;
}

export const exitTypeText = (t: string | null | undefined) => (t ? t.replace(/_/g, " ") : "exit");
export const exitTypeOption = (t: string | null | undefined) => {
  const s = exitTypeText(t);
  return s[0]!.toUpperCase() + s.slice(1);
};

export const canChangeEligibility = (a: Pick<Alumni, "status">) => a.status === "active";
export const statusText = (a: Pick<Alumni, "status" | "eligibleForRehire">) =>
  a.status === "rehired" ? "Rehired" : a.status === "archived" ? "Archived" : a.eligibleForRehire ? "Eligible" : "Not Eligible";

const pct = (n: number, of: number) => (of ? Math.round((n / of) * 100) : 0);

export function cards(list: readonly Alumni[]) {
  const eligible = list.filter((a) => a.status === "active" && a.eligibleForRehire).length;
  const notEligible = list.filter((a) => a.status === "active" && !a.eligibleForRehire).length;
  const known = list.map((a) => a.tenureDays).filter((d): d is number => typeof d === "number");
  return {
    total: list.length,
    eligible,
    eligibleShare: `${pct(eligible, list.length)}% of alumni`,
    notEligible,
    notEligibleShare: `${pct(notEligible, list.length)}% of alumni`,
    averageTenure: known.length ? `${(known.reduce((s, d) => s + d, 0) / known.length / 365).toFixed(1)} yrs` : "—",
  };
}

export type AlumniTab = "all" | "eligible" | "not";
export const inTab = (a: Alumni, tab: AlumniTab) =>
  tab === "all" || (a.status === "active" && (tab === "eligible" ? a.eligibleForRehire : !a.eligibleForRehire));

export function filterAlumni(list: readonly Alumni[], tab: AlumniTab, search: string, exitType: string, newestFirst: boolean): Alumni[] {
  const q = search.trim().toLowerCase();
  const out = list.filter(
    (a) =>
      inTab(a, tab) &&
      (!exitType || (a.exitType ?? "") === exitType) &&
      (!q ||
        [alumniName(a), a.employee.workEmail ?? "", a.employee.personalEmail ?? "", a.departmentName ?? "", a.designationName ?? ""].some((v) =>
          v.toLowerCase().includes(q),
        )),
  );
  return out.sort((a, b) => {
    const x = a.exitDate ?? "";
    const y = b.exitDate ?? "";
    return (x < y ? -1 : x > y ? 1 : 0) * (newestFirst ? -1 : 1);
  });
}

/** The hub tab searches name, designation and department. */
export const hubSearch = (list: readonly Alumni[], search: string) => {
  const q = search.trim().toLowerCase();
  return q ? list.filter((a) => [alumniName(a), a.designationName ?? "", a.departmentName ?? ""].some((v) => v.toLowerCase().includes(q))) : [...list];
};

export const notesBody = (notes: string) => ({ notes: notes.trim() || null });
