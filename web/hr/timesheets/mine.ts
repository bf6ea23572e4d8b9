// "My Timesheet" and the weekly timesheets: the week on the organisation's calendar, the entry lock
// (the service holds it too), the header button, the cards, the grid grouped by project, the entry
// and cell checks, and the weekly sheets' line and review rules.
import { addDays, calendarParts, daysBetween, weekStart, wallClockInstant } from "@/api/timezone";

export interface TimeEntry {
  id: string;
  projectId?: string | null;
  project?: { name?: string | null } | null;
  taskId?: string | null;
  task?: { title?: string | null } | null;
  label?: string | null;
  description?: string | null;
  date: string;
  minutes: number;
  billable?: boolean | null;
  createdAt?: string | null;
  updatedAt?: string | null;
}
export interface Range {
  fromDate: string;
  toDate: string;
}
export interface MyAccess {
  grants: Range[];
  requests: Array<Range & { status: string }>;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** Today on the zone's calendar and the Monday of its week. */
export function todayIn(now: Date, zone: string | null): string {
  const p = calendarParts(now, zone);
  return `${p.year}-${pad2(p.month)}-${pad2(p.day)}`;
}
export const currentMonday = (now: Date, zone: string | null) => weekStart(todayIn(now, zone));
export const weekDays = (monday: string) => Array.from({ length: 7 }, (_, i) => addDays(monday, i));
/** The fetch window of a week: Monday 00:00 to the next Monday 00:00 on the zone's clock. */
export const weekWindow = (monday: string, zone: string | null) => ({
  from: wallClockInstant(`${monday}T00:00`, zone).toISOString(),
  to: wallClockInstant(`${addDays(monday, 7)}T00:00`, zone).toISOString(),
});

/** Entry is open to managers, when the access query failed, or when a day of the week is granted. */
export function entryAllowed(manager: boolean, accessFailed: boolean, access: MyAccess | undefined, monday: string): boolean {
  if (manager || accessFailed) return true;
  const days = weekDays(monday);
  return !!access?.grants.some((g) => days.some((d) => d >= g.fromDate && d <= g.toDate));
}

export type EntryButton = { kind: "loading" } | { kind: "add" } | { kind: "requested"; tooltip: string } | { kind: "request" };
export function entryButton(manager: boolean, loading: boolean, allowed: boolean, access: MyAccess | undefined): EntryButton {
  if (!manager && loading) return { kind: "loading" };
  if (allowed) return { kind: "add" };
  const pending = access?.requests.find((r) => r.status === "pending");
  if (pending) return { kind: "requested", tooltip: "Requested " + pending.fromDate + " – " + pending.toDate + " — awaiting HR approval" };
  return { kind: "request" };
}

/** "7h 05m". */
export const weekHours = (minutes: number) => `${Math.floor(minutes / 60)}h ${pad2(Math.round(minutes) % 60)}m`;
/** A cell: "-" when 0, "2h", "2h 30m". */
export function cellHours(minutes: number): string {
  if (!minutes) return "-";
  const m = Math.round(minutes);
  return m % 60 ? `${Math.floor(m / 60)}h ${pad2(m % 60)}m` : `${Math.floor(m / 60)}h`;
}

export function myCards(entries: readonly TimeEntry[], lastWeek: readonly TimeEntry[], monday: string, today: string) {
  const total = entries.reduce((n, e) => n + e.minutes, 0);
  const previous = lastWeek.reduce((n, e) => n + e.minutes, 0);
  const billable = entries.filter((e) => e.billable).reduce((n, e) => n + e.minutes, 0);
  const share = total ? Math.round((billable / total) * 100) : 0;
  const change = previous ? Math.round(((total - previous) / previous) * 100) : null;
  const logged = new Set(entries.filter((e) => e.minutes > 0).map((e) => e.date.slice(0, 10))).size;
  const last = today < monday ? -1 : Math.min(4, daysBetween(monday, today));
  const weekdays = Math.max(0, last + 1);
  return {
    total,
    trend: change === null ? null : { up: change >= 0, text: `${change >= 0 ? "↑" : "↓"} ${Math.abs(change)}%` },
    billable,
    billableShare: share,
    nonBillable: total - billable,
    nonBillableShare: total ? 100 - share : 0,
    logged,
    weekdays: Math.max(1, weekdays),
    onTrack: logged >= weekdays,
  };
}

export const AD_HOC = "Internal / Ad-hoc";
export const PROJECT_COLOURS = ["bg-badge-mention", "bg-badge-success", "bg-badge-warning", "bg-badge-error"] as const;

export interface GridGroup {
  key: string;
  name: string;
  code: string;
  colour: string;
  rows: Array<{ key: string; name: string; cells: number[]; total: number; entries: TimeEntry[][] }>;
  cells: number[];
  total: number;
}

/** The week grouped by project (ad-hoc last), rows by task or label, with the daily totals. */
export function groupWeek(entries: readonly TimeEntry[], monday: string) {
  const days = weekDays(monday);
  const groups = new Map<string, GridGroup>();
  const ordered = [...entries].sort((a, b) => (a.projectId ? 0 : 1) - (b.projectId ? 0 : 1));
  for (const e of ordered) {
    const key = e.projectId ?? "";
    let g = groups.get(key);
    if (!g) {
      const colour = PROJECT_COLOURS[groups.size % PROJECT_COLOURS.length]!;
      g = {
        key,
        name: e.projectId ? (e.project?.name ?? "Project") : AD_HOC,
        code: e.projectId ? e.projectId.slice(-6).toUpperCase() : "INT",
        colour,
        rows: [],
        cells: days.map(() => 0),
        total: 0,
      };
      groups.set(key, g);
    }
    const rowName = e.taskId ? (e.task?.title ?? "Task") : e.label || "General";
    const rowKey = e.taskId ? `t:${e.taskId}` : `l:${rowName}`;
    let row = g.rows.find((r) => r.key === rowKey);
    if (!row) g.rows.push((row = { key: rowKey, name: rowName, cells: days.map(() => 0), total: 0, entries: days.map(() => []) }));
    const i = days.indexOf(e.date.slice(0, 10));
    if (i < 0) continue;
    row.cells[i]! += e.minutes;
    row.entries[i]!.push(e);
    row.total += e.minutes;
    g.cells[i]! += e.minutes;
    g.total += e.minutes;
  }
  const list = [...groups.values()];
  const daily = days.map((_, i) => list.reduce((n, g) => n + g.cells[i]!, 0));
  return { days, groups: list, daily, total: daily.reduce((a, b) => a + b, 0) };
}

export const rangesSentence = (grants: readonly Range[]) =>
  "HR approved time entry for" + " " + grants.map((g) => `${g.fromDate} – ${g.toDate}`).join(", ") + " " + "only.";

export interface EntryForm {
  projectId: string;
  taskId: string;
  label: string;
  date: string;
  hours: string;
  minutes: string;
  billable: boolean;
  description: string;
}

/** The default date: today when granted, else the week's first granted day, else today. */
export function defaultEntryDate(today: string, monday: string, grants: readonly Range[] | null): string {
  const inRange = (d: string) => !grants || grants.some((g) => d >= g.fromDate && d <= g.toDate);
  if (inRange(today)) return today;
  return weekDays(monday).find((d) => d <= today && inRange(d)) ?? today;
}

export const entryMinutes = (f: Pick<EntryForm, "hours" | "minutes">) => (parseInt(f.hours, 10) || 0) * 60 + (parseInt(f.minutes, 10) || 0);

/** Why the entry cannot be saved, or null; `grants` is null when no ranges apply (manager, failed query). */
export function entryProblem(f: EntryForm, today: string, grants: readonly Range[] | null): string | null {
  const m = entryMinutes(f);
  if (m < 1 || m > 1440) return "Enter between 1 minute and 24 hours.";
  if (!f.date) return "Pick a date.";
  if (!f.taskId && !f.label.trim()) return "Enter a label.";
  if (f.date > today) return "Time can't be logged for a future date.";
  if (grants && !grants.some((g) => f.date >= g.fromDate && f.date <= g.toDate)) return rangesSentence(grants);
  return null;
}

export function entryBody(f: EntryForm): Record<string, unknown> {
  return {
    ...(f.projectId ? { projectId: f.projectId } : {}),
    ...(f.projectId && f.taskId ? { taskId: f.taskId } : { label: f.label.trim() }),
    ...(f.description.trim() ? { description: f.description.trim() } : {}),
    date: f.date,
    minutes: entryMinutes(f),
    billable: f.billable,
  };
}

/** The cell editor's minutes: round(hours × 60) when 1…1,440, else null (nothing sent). */
export function editedMinutes(hours: string): number | null {
  const h = Number(hours);
  if (!Number.isFinite(h)) return null;
  const m = Math.round(h * 60);
  return m >= 1 && m <= 1440 ? m : null;
}

// Weekly timesheets.

/** A line's minutes: round(hours × 60); null below a quarter of an hour (nothing sent). */
export function lineMinutes(hours: string): number | null {
  const m = Math.round((Number(hours) || 0) * 60);
  return m >= 15 ? m : null;
}

export const sheetTotal = (minutes: number) => `${Math.floor(minutes / 60)}h ${Math.round(minutes) % 60}m`;

export { rejectWithNote } from "@/hr/kit/review";
