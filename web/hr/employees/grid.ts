// The employee grid's rules: the four figures, the filters and sort over employees, the drafts that
// follow them, and what each card shows.
import { addDays, dayIn, dayOf, withinLastDays } from "@/api/timezone";
import { capitalWords, departmentName, designationName, effectiveStatus, fullName } from "../kit/records";
import type { DraftEmployee, Employee } from "../kit/types";

export const GRID_PAGE_SIZE = 10;

export interface GridFigures {
  total: number;
  active: number;
  inactive: number;
  newJoiners: number;
}

/** Whether a date lies in the last `n` days up to today (a joining date still ahead is not yet one). */
function inLastDays(value: string | null | undefined, n: number, now: Date, zone: string | null): boolean {
  if (!value) return false;
  const day = dayOf(value, zone);
  if (!day) return false;
  const today = dayIn(now, zone);
  return day >= addDays(today, -n) && day <= today;
}

/** Drafts count as active and join by their membership date; "InActive" is the effective status only. */
export function gridFigures(employees: readonly Employee[], drafts: readonly DraftEmployee[], now: Date, zone: string | null): GridFigures {
  let active = 0;
  let inactive = 0;
  let newJoiners = 0;
  for (const e of employees) {
    const s = effectiveStatus(e);
    if (s === "active") active++;
    else if (s === "inactive") inactive++;
    if (inLastDays(e.joiningDate, 30, now, zone)) newJoiners++;
  }
  for (const d of drafts) if (inLastDays(d.createdAt, 30, now, zone)) newJoiners++;
  return { total: employees.length + drafts.length, active: active + drafts.length, inactive, newJoiners };
}

export type GridStatus = "all" | "active" | "inactive";
export type GridJoined = 0 | 7 | 30 | 90;
export type GridSort = "name-asc" | "name-desc" | "newest" | "oldest";

export interface GridFilters {
  search: string;
  status: GridStatus;
  /** A designation as shown; "" for all. */
  designation: string;
  joined: GridJoined;
  sort: GridSort;
}

export const NO_FILTERS: GridFilters = { search: "", status: "all", designation: "", joined: 0, sort: "name-asc" };

export const STATUS_CHOICES: ReadonlyArray<readonly [GridStatus, string]> = [
  ["all", "All statuses"],
  ["active", "Active"],
  ["inactive", "Inactive"],
];
export const JOINED_CHOICES: ReadonlyArray<readonly [GridJoined, string]> = [
  [0, "All time"],
  [7, "Last 7 days"],
  [30, "Last 30 days"],
  [90, "Last 90 days"],
];
export const SORT_CHOICES: ReadonlyArray<readonly [GridSort, string]> = [
  ["name-asc", "Name (A–Z)"],
  ["name-desc", "Name (Z–A)"],
  ["newest", "Newest joiners"],
  ["oldest", "Oldest joiners"],
];

/** The designations that occur among the employees, in alphabetical order. */
export function designationChoices(employees: readonly Employee[]): string[] {
  const seen = new Set<string>();
  for (const e of employees) {
    const d = designationName(e);
    if (d !== "—") seen.add(d);
  }
  return [...seen].sort((a, b) => a.localeCompare(b));
}

export type GridCard = { kind: "employee"; employee: Employee } | { kind: "draft"; draft: DraftEmployee };

const nameMatches = (p: { firstName?: string | null; lastName?: string | null }, q: string) =>
  !q || `${p.firstName ?? ""} ${p.lastName ?? ""}`.toLowerCase().includes(q);

/** The lower-cased "last first" text names are sorted on. */
const sortName = (e: Employee) => `${e.lastName ?? ""} ${e.firstName ?? ""}`.toLowerCase();

/**
 * The cards in order: the employees that pass the filters, sorted, then the drafts — these only
 * while no status or designation is chosen, since a draft has neither.
 */
export function gridCards(employees: readonly Employee[], drafts: readonly DraftEmployee[], f: GridFilters, now: Date, zone: string | null): GridCard[] {
  const q = f.search.trim().toLowerCase();
  const kept: Employee[] = [];
  for (const e of employees) {
    if (!nameMatches(e, q)) continue;
    if (f.status !== "all" && effectiveStatus(e) !== f.status) continue;
    if (f.designation && designationName(e) !== f.designation) continue;
    if (f.joined && !withinLastDays(e.joiningDate || e.createdAt, f.joined, now, zone)) continue;
    kept.push(e);
  }
  const sorted = sortEmployees(kept, f.sort);
  const cards: GridCard[] = sorted.map((employee) => ({ kind: "employee", employee }));
  if (f.status === "all" && !f.designation)
    for (const d of drafts) if (nameMatches(d, q) && (!f.joined || withinLastDays(d.createdAt, f.joined, now, zone))) cards.push({ kind: "draft", draft: d });
  return cards;
}

/** Names compared on "last first" lower-cased; joining dates with the missing ones earliest. */
export function sortEmployees(list: readonly Employee[], sort: GridSort): Employee[] {
  // Keys made once: a sort compares each record many times.
  const keyed = list.map((e, i) => ({ e, i, k: sort === "name-asc" || sort === "name-desc" ? sortName(e) : (e.joiningDate ?? "").slice(0, 10) }));
  const dir = sort === "name-desc" || sort === "newest" ? -1 : 1;
  keyed.sort((a, b) => (a.k < b.k ? -dir : a.k > b.k ? dir : a.i - b.i));
  return keyed.map((x) => x.e);
}

export interface CardFace {
  name: string;
  /** Designation of an employee, the member's role of a draft. */
  title: string;
  department: string;
  employeeNo: string;
  status: string;
  /** The badge's status key. */
  tone: string;
}

/** What a card shows. */
export function cardFace(c: GridCard): CardFace {
  if (c.kind === "draft") {
    const d = c.draft;
    return {
      name: fullName(d) || d.workEmail || "Unknown",
      title: capitalWords(d.roleName || "member"),
      department: "—",
      employeeNo: "—",
      status: "No profile",
      tone: "draft",
    };
  }
  const e = c.employee;
  const s = effectiveStatus(e);
  return {
    name: fullName(e) || e.workEmail || "Unknown",
    title: designationName(e),
    department: departmentName(e),
    employeeNo: e.employeeNumber || "—",
    status: s === "terminated" ? "Terminated" : capitalWords(s),
    tone: s,
  };
}
