// The organisation's calendar: HR days (attendance, birthdays, leave) are the organisation's days.
import type { Ctx } from "../context.ts";

/** The day "YYYY-MM-DD" in the organisation's zone. */
export function orgDay(ctx: Ctx, orgId: string, d = new Date()): string {
  const tz = ctx.store.organisations.get(orgId)?.timezone ?? "UTC";
  return new Intl.DateTimeFormat("en-CA", { timeZone: tz, year: "numeric", month: "2-digit", day: "2-digit" }).format(d);
}

/** "YYYY-MM-DD" moved by whole days. */
export function addDays(day: string, days: number): string {
  const t = Date.parse(`${day.slice(0, 10)}T00:00:00Z`) + days * 86_400_000;
  return new Date(t).toISOString().slice(0, 10);
}
