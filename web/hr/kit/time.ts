// Figures of everyday HR time shared by the modules: minutes written as hours and minutes, clock
// times in the organisation's zone, an instant's minutes after its midnight, and ages in days.
import { calendarParts, daysBetween } from "@/api/timezone";

const pad2 = (n: number) => String(Math.floor(n)).padStart(2, "0");

/** 9 h 5 min is "9.05": whole hours, ".", two-digit minutes. */
export function hoursDotMinutes(minutes: number): string {
  const m = Math.max(0, Math.floor(minutes));
  return `${Math.floor(m / 60)}.${pad2(m % 60)}`;
}

/** A live duration "HH:MM:SS" of fractional minutes. */
export function clockDuration(minutes: number): string {
  const s = Math.max(0, Math.floor(minutes * 60));
  return `${pad2(s / 3600)}:${pad2((s % 3600) / 60)}:${pad2(s % 60)}`;
}

/** "09h 05m"; "—" when missing. */
export function hoursAndMinutes(minutes: number | null | undefined): string {
  if (minutes === null || minutes === undefined || !Number.isFinite(minutes)) return "—";
  const m = Math.max(0, Math.floor(minutes));
  return `${pad2(m / 60)}h ${pad2(m % 60)}m`;
}

/** Minutes after midnight of an instant on the zone's clock (with seconds as a fraction). */
export function minutesOfDay(at: Date, zone: string | null): number {
  const p = calendarParts(at, zone);
  return p.hour * 60 + p.minute + at.getUTCSeconds() / 60;
}

export const minutesBetween = (from: string | Date, to: string | Date) => (new Date(to).getTime() - new Date(from).getTime()) / 60_000;

/** An age in the organisation's days: "today", "1 day ago", "{n} days ago" under a week, "{n} week(s) ago" under 30 days, else null (the date is shown). */
export function relativeDay(day: string, today: string): string | null {
  const n = daysBetween(day.slice(0, 10), today);
  if (n <= 0) return "today";
  if (n === 1) return "1 day ago";
  if (n < 7) return `${n} days ago`;
  if (n < 30) {
    const w = Math.floor(n / 7);
    return `${w} ${w === 1 ? "week" : "weeks"} ago`;
  }
  return null;
}
