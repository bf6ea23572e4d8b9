// Travel rules: the reference, trip length, "₹" whole amounts, the status actions (panel and row
// menu), the advance box, bulk review targets, filters on the organisation's day, quarter trends, the
// timeline and the category guess of linked claims.
import { addDays, daysBetween } from "@/api/timezone";
import { percentChange, vsLastQuarter } from "@/hr/kit/change";
import { wholeRupees } from "@/hr/kit/money";
import { fullName, reference } from "@/hr/kit/records";

export interface Trip {
  id: string;
  employee: { id: string; firstName: string; lastName: string; department?: { id: string; name: string } | null } | null;
  manager?: { firstName: string; lastName: string } | null;
  destination: string;
  purpose: string | null;
  startDate: string;
  endDate: string;
  estimatedCost: number;
  advanceAmount: number;
  advanceStatus: string | null;
  bookingRef: string | null;
  bookedAt: string | null;
  reviewNote: string | null;
  status: string;
  expenses: Array<{ id: string; title: string; expenseDate: string; amount: number; status: string }>;
  settlement: { totalExpenses: number; advanceAmount: number; payableAmount: number; settledAt: string } | null;
  createdAt: string;
  updatedAt: string;
}

export const STATUSES = ["draft", "submitted", "approved", "rejected", "booked", "in_progress", "completed", "settled", "cancelled"] as const;
export const statusText = (s: string) => {
  const t = s.replace(/_/g, " ");
  return t[0]!.toUpperCase() + t.slice(1);
};
export const tripRef = (t: Pick<Trip, "id" | "createdAt">, thisYear: number) => reference("TRV", t.id, t.createdAt, thisYear);
export const traveller = (t: Pick<Trip, "employee">) => (t.employee ? fullName(t.employee) : "—");

/** max(1, round((end − start) / 1 day) + 1). */
export const tripDays = (start: string, end: string) => Math.max(1, Math.round(daysBetween(start.slice(0, 10), end.slice(0, 10))) + 1);

/** "₹" and the amount rounded to a whole number with Indian grouping. */
/** Travel amounts: whole rupees with Indian grouping; a settlement the employee owes back is negative. */
export const rupees = wholeRupees;

export type TripAction = "approve" | "reject" | "book" | "start" | "complete" | "settle" | "cancel";
export const ACTION_LABEL: Record<TripAction, string> = {
  approve: "Approve",
  reject: "Reject",
  book: "Mark booked",
  start: "Start trip",
  complete: "Complete trip",
  settle: "Settle",
  cancel: "Cancel Request",
};

/** A manager's actions on a request of that status, in the order shown. */
export function tripActions(status: string): TripAction[] {
  const by: Record<string, TripAction[]> = {
    submitted: ["approve", "reject"],
    approved: ["book"],
    booked: ["start", "settle"],
    in_progress: ["complete", "settle"],
    completed: ["settle"],
  };
  const out = [...(by[status] ?? [])];
  if (["submitted", "approved", "booked", "in_progress"].includes(status)) out.push("cancel");
  return out;
}

/** Booking offers the advance box only while the advance is still requested. */
export const advanceBox = (t: Pick<Trip, "advanceStatus" | "advanceAmount">) => t.advanceStatus === "requested" && t.advanceAmount > 0;
/** What "Confirm booking" sends: an advance already paid out counts as disbursed. */
export const bookingBody = (t: Pick<Trip, "advanceStatus" | "advanceAmount">, ref: string, ticked: boolean) => ({
  bookingRef: ref.trim(),
  advanceDisbursed: advanceBox(t) ? ticked : true,
});

/** Bulk review works only on the ticked requests that are `submitted`. */
export const bulkTargets = (trips: readonly Trip[], ticked: ReadonlySet<string>) =>
  trips.filter((t) => ticked.has(t.id) && t.status === "submitted").map((t) => t.id);

export type DateRange = "" | "upcoming" | "next30" | "past";
export interface TripFilter {
  search: string;
  status: string;
  department: string;
  range: DateRange;
}
export const NO_TRIP_FILTER: TripFilter = { search: "", status: "", department: "", range: "" };

/** Filters on the organisation's `today`: upcoming from today, the next 30 days, trips ended before today. */
export function filterTrips(trips: readonly Trip[], f: TripFilter, today: string, thisYear: number): Trip[] {
  const q = f.search.trim().toLowerCase();
  const inRange = (t: Trip) => {
    if (f.range === "upcoming") return t.startDate >= today;
    if (f.range === "next30") return t.startDate >= today && t.startDate <= addDays(today, 30);
    if (f.range === "past") return t.endDate < today;
    return true;
  };
  return trips.filter(
    (t) =>
      (!f.status || t.status === f.status) &&
      (!f.department || t.employee?.department?.name === f.department) &&
      inRange(t) &&
      (!q || [tripRef(t, thisYear), t.destination, t.purpose ?? "", traveller(t)].some((s) => s.toLowerCase().includes(q))),
  );
}

export type TripTab = "all" | "pending" | "mine" | "progress" | "settled" | "reports";
export function tabTrips(trips: readonly Trip[], tab: TripTab, self: string | null): Trip[] {
  switch (tab) {
    case "pending":
      return trips.filter((t) => t.status === "submitted");
    case "mine":
      return trips.filter((t) => !!self && t.employee?.id === self);
    case "progress":
      return trips.filter((t) => t.status === "booked" || t.status === "in_progress");
    case "settled":
      return trips.filter((t) => t.status === "settled" || t.status === "completed");
    default:
      return [...trips];
  }
}

/** The cards: counts (and the cost sum) with quarter trends by creation date, none for "In Progress". */
export function tripCards(trips: readonly Trip[], today: string, zone: string | null) {
  const date = (t: Trip) => t.createdAt || t.startDate;
  const count = (label: string, list: readonly Trip[], trend = true) => ({
    label,
    value: String(list.length),
    trend: trend ? vsLastQuarter(list.map(date), today, zone) : null,
  });
  const cost = costTrend(trips, today);
  return [
    count("Total Requests", trips),
    count(
      "Approved",
      trips.filter((t) => t.status === "approved"),
    ),
    count(
      "In Progress",
      trips.filter((t) => t.status === "booked" || t.status === "in_progress"),
      false,
    ),
    count(
      "Rejected",
      trips.filter((t) => t.status === "rejected"),
    ),
    { label: "Total Estimated Cost", value: rupees(trips.reduce((a, t) => a + t.estimatedCost, 0)), trend: cost },
  ];
}

function costTrend(trips: readonly Trip[], today: string): { text: string; up: boolean } | null {
  const q = (d: string) => Number(d.slice(0, 4)) * 4 + Math.floor((Number(d.slice(5, 7)) - 1) / 3);
  const now = q(today);
  let cur = 0;
  let prev = 0;
  for (const t of trips) {
    const k = q(t.createdAt || t.startDate);
    if (k === now) cur += t.estimatedCost;
    else if (k === now - 1) prev += t.estimatedCost;
  }
  return percentChange(cur, prev);
}

/** The timeline's steps; undated ones show "Pending". */
export function timeline(t: Trip, day: (date: string) => string): Array<{ label: string; at: string | null }> {
  const after = (states: string[]) => states.includes(t.status);
  const decided = after(["approved", "booked", "in_progress", "completed", "settled"]);
  const steps: Array<{ label: string; at: string | null }> = [{ label: "Request submitted", at: t.createdAt }];
  steps.push(t.status === "rejected" ? { label: "Rejected", at: t.updatedAt } : { label: "Approved", at: decided ? t.updatedAt : null });
  steps.push({ label: "Booked", at: t.bookedAt });
  steps.push({ label: `Trip (${day(t.startDate)} → ${day(t.endDate)})`, at: after(["in_progress", "completed", "settled"]) ? t.startDate : null });
  steps.push({ label: "Settled", at: t.settlement?.settledAt ?? null });
  if (t.status === "cancelled") steps.push({ label: "Cancelled", at: t.updatedAt });
  return steps;
}

const GUESSES: Array<[string, string[]]> = [
  ["Flights", ["flight", "air", "fly", "airline", "train", "rail"]],
  ["Accommodation", ["hotel", "stay", "accommodation", "lodg", "resort"]],
  ["Local Travel", ["cab", "taxi", "uber", "ola", "fuel", "petrol", "diesel", "metro", "bus", "local"]],
  ["Meals", ["meal", "food", "lunch", "dinner", "breakfast", "restaurant"]],
];
/** A linked claim's category from its title: the first group with a match, in this order. */
export function guessCategory(title: string): string {
  const t = title.toLowerCase();
  return GUESSES.find(([, words]) => words.some((w) => t.includes(w)))?.[0] ?? "Other";
}

/** "Settled — {payable} payable ({expenses} expenses − {advance} advance)". */
export const settledLine = (s: NonNullable<Trip["settlement"]>) =>
  `Settled — ${rupees(s.payableAmount)} payable (${rupees(s.totalExpenses)} expenses − ${rupees(s.advanceAmount)} advance)`;

/** Approved, booked or in-progress trips starting within 7 days: five, earliest first. */
export const upcomingTrips = (trips: readonly Trip[], today: string) =>
  trips
    .filter((t) => ["approved", "booked", "in_progress"].includes(t.status) && t.startDate >= today && t.startDate <= addDays(today, 7))
    .sort((a, b) => a.startDate.localeCompare(b.startDate))
    .slice(0, 5);

/** Linked expense categories over all trips (the ring of "Travel Expense Summary" and "Expense Categories"). */
export function expenseCategories(trips: readonly Trip[]): Array<[string, number]> {
  const m = new Map<string, number>();
  for (const t of trips) for (const x of t.expenses) m.set(guessCategory(x.title), (m.get(guessCategory(x.title)) ?? 0) + x.amount);
  return [...m.entries()].sort((a, b) => b[1] - a[1]);
}

/** "Estimated Spend by Department": trips and the estimated total, largest first. */
export function spendByDepartment(trips: readonly Trip[]): Array<{ name: string; trips: number; total: number }> {
  const m = new Map<string, { name: string; trips: number; total: number }>();
  for (const t of trips) {
    const name = t.employee?.department?.name;
    if (!name) continue;
    const row = m.get(name) ?? { name, trips: 0, total: 0 };
    row.trips++;
    row.total += t.estimatedCost;
    m.set(name, row);
  }
  return [...m.values()].sort((a, b) => b.total - a.total);
}
