// Calendar-day arithmetic on local dates. A text without "T" is a calendar date (not UTC midnight);
// a text with "T" is an instant reduced to its local day. Differences are rounded so a DST day
// (23 or 25 hours) still counts as one day.

const DAY_MS = 86_400_000;

/** Local midnight of the calendar day a date text names; null for empty or unreadable text. */
export function localDay(text: string | null | undefined): Date | null {
  if (!text) return null;
  if (!text.includes("T")) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
    if (!m) return null;
    return new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  }
  const instant = new Date(text);
  if (Number.isNaN(instant.getTime())) return null;
  return startOfDay(instant);
}

export function startOfDay(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

export function addDays(d: Date, n: number): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);
}

/** Whole days from a to b, rounded (DST days count as one). */
export function dayDiff(a: Date, b: Date): number {
  return Math.round((b.getTime() - a.getTime()) / DAY_MS);
}

/** Monday 00:00 of the week holding d. */
export function startOfWeek(d: Date): Date {
  const day = (d.getDay() + 6) % 7; // Monday = 0
  return addDays(startOfDay(d), -day);
}

/** ISO-8601 week number: the week holding the year's first Thursday is week 1. */
export function isoWeek(d: Date): number {
  const day = (d.getDay() + 6) % 7;
  const thursday = addDays(startOfDay(d), 3 - day);
  const firstThursday = new Date(thursday.getFullYear(), 0, 4);
  const firstWeekThursday = addDays(firstThursday, 3 - ((firstThursday.getDay() + 6) % 7));
  return 1 + Math.round(dayDiff(firstWeekThursday, thursday) / 7);
}

/** "YYYY-MM-DD" of the local day, the form date fields are sent in. */
export function toDateText(d: Date): string {
  const p = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

/** A user-entered date as sent to the service: its first 10 characters, or null when empty. */
export function dateField(value: string | null | undefined): string | null {
  return value ? value.slice(0, 10) : null;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
export function monthLabel(d: Date): string {
  return `${MONTHS[d.getMonth()]} ${d.getFullYear()}`;
}
