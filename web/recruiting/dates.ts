// Ages of jobs, the time span of a session and the interviews page's date filters.

const DAY = 86_400_000;

/** "today", "1 day ago", n days below 30, months below 365, else years. */
export function ageText(createdAt: string, now = Date.now()): string {
  const days = Math.floor((now - Date.parse(createdAt)) / DAY);
  if (!(days >= 1)) return "today";
  if (days === 1) return "1 day ago";
  if (days < 30) return `${days} days ago`;
  if (days < 365) return `${Math.floor(days / 30)} mo ago`;
  return `${Math.floor(days / 365)} yr ago`;
}

/** Whether an instant is within the last seven days (the cards' "new this week"). */
export const isThisWeek = (iso: string, now = Date.now()) => now - Date.parse(iso) < 7 * DAY;

/** The end of a session: its start plus its duration (60 minutes when none). */
export function sessionEnd(scheduledAt: string, durationMin: number | null | undefined): Date {
  return new Date(Date.parse(scheduledAt) + (durationMin || 60) * 60_000);
}

const time = (d: Date) => d.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
/** "date" and "start – end", or "Unscheduled" and "—". */
export function sessionWhen(s: { scheduledAt: string | null; durationMin: number | null }): { date: string; time: string } {
  if (!s.scheduledAt) return { date: "Unscheduled", time: "—" };
  const start = new Date(s.scheduledAt);
  return {
    date: start.toLocaleDateString([], { day: "numeric", month: "short", year: "numeric" }),
    time: `${time(start)} – ${time(sessionEnd(s.scheduledAt, s.durationMin))}`,
  };
}

export type DateFilter = "all" | "today" | "week" | "month";
export const DATE_FILTERS: Array<[DateFilter, string]> = [
  ["all", "All dates"],
  ["today", "Today"],
  ["week", "Next 7 days"],
  ["month", "This month"],
];

/** Whether a session's start passes the date filter (local days; "Next 7 days" runs from today's midnight to now + 7 days). */
export function passesDateFilter(scheduledAt: string | null, filter: DateFilter, now = new Date()): boolean {
  if (filter === "all") return true;
  if (!scheduledAt) return false;
  const t = new Date(scheduledAt);
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  if (filter === "today") return t >= midnight && t < new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  if (filter === "week") return t >= midnight && t.getTime() <= now.getTime() + 7 * DAY;
  return t.getFullYear() === now.getFullYear() && t.getMonth() === now.getMonth();
}
