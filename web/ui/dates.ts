// The interface's one format per kind of date: a date, a date with its time, a time of day; all in
// the organisation's zone (or the machine's while none is set). Texts the product fixes otherwise
// (chat's two-digit times, relative ages) keep their own formatting.
import { dateTimeFormat, getDisplayTimeZone } from "@/api/timezone";

type When = string | number | Date | null | undefined;

const DATE: Intl.DateTimeFormatOptions = { month: "short", day: "numeric", year: "numeric" };
const TIME: Intl.DateTimeFormatOptions = { hour: "numeric", minute: "2-digit" };

// A bare calendar day ("2026-12-17", as the date fields hold them) is that day in every zone.
const CALENDAR_DAY = /^\d{4}-\d{2}-\d{2}$/;

function valid(when: When): Date | null {
  if (when === null || when === undefined || when === "") return null;
  const d = when instanceof Date ? when : new Date(when);
  return Number.isNaN(d.getTime()) ? null : d;
}

function format(when: When, options: Intl.DateTimeFormatOptions, zone: string | null): string {
  const d = valid(when);
  if (!d) return "";
  return dateTimeFormat("en-US", zone ? { ...options, timeZone: zone } : options).format(d);
}

/** "Dec 17, 2026"; "" for a missing or invalid date. */
export const formatDate = (when: When, zone = getDisplayTimeZone()) => format(when, DATE, typeof when === "string" && CALENDAR_DAY.test(when) ? "UTC" : zone);
/** "Dec 17, 2026, 5:57 AM". */
export const formatDateTime = (when: When, zone = getDisplayTimeZone()) => format(when, { ...DATE, ...TIME }, zone);
/** "5:57 AM". */
export const formatTime = (when: When, zone = getDisplayTimeZone()) => format(when, TIME, zone);

/** The calendar day (YYYY-MM-DD) a moment falls on in the zone: for grouping by day. */
export function dayKey(when: When, zone = getDisplayTimeZone()): string {
  const d = valid(when);
  if (!d) return "";
  const parts = dateTimeFormat("en-US", { year: "numeric", month: "2-digit", day: "2-digit", ...(zone ? { timeZone: zone } : {}) }).formatToParts(d);
  const part = (t: string) => parts.find((p) => p.type === t)?.value ?? "";
  return `${part("year")}-${part("month")}-${part("day")}`;
}
