// The organisation's calendar: HR days (attendance, birthdays, leave) are the organisation's days.
import type { Ctx } from "../context.ts";

export const orgZone = (ctx: Ctx, orgId: string) => ctx.store.organisations.get(orgId)?.timezone ?? "UTC";

/** The day "YYYY-MM-DD" in the organisation's zone. */
export function orgDay(ctx: Ctx, orgId: string, d = new Date()): string {
  return formatter(
    `day:${orgZone(ctx, orgId)}`,
    () => new Intl.DateTimeFormat("en-CA", { timeZone: orgZone(ctx, orgId), year: "numeric", month: "2-digit", day: "2-digit" }),
  ).format(d);
}

// Making a formatter costs far more than using one, and the seed reads thousands of times.
const formatters = new Map<string, Intl.DateTimeFormat>();
function formatter(key: string, make: () => Intl.DateTimeFormat): Intl.DateTimeFormat {
  let f = formatters.get(key);
  if (!f) formatters.set(key, (f = make()));
  return f;
}

function wallParts(at: number, zone: string) {
  const f = formatter(
    `wall:${zone}`,
    () =>
      new Intl.DateTimeFormat("en-US", {
        timeZone: zone,
        hourCycle: "h23",
        year: "numeric",
        month: "2-digit",
        day: "2-digit",
        hour: "2-digit",
        minute: "2-digit",
        second: "2-digit",
      }),
  );
  const p = Object.fromEntries(f.formatToParts(new Date(at)).map((x) => [x.type, Number(x.value)]));
  return p as Record<string, number>;
}

/** Minutes after the organisation's midnight of an instant. */
export function orgMinutes(ctx: Ctx, orgId: string, iso: string): number {
  const p = wallParts(Date.parse(iso), orgZone(ctx, orgId));
  return (p.hour ?? 0) * 60 + (p.minute ?? 0);
}

/** The instant of a wall-clock "YYYY-MM-DDTHH:MM[:SS]" on the organisation's clock; null when unreadable. */
export function orgInstant(ctx: Ctx, orgId: string, local: string): Date | null {
  const zone = orgZone(ctx, orgId);
  // The seed asks for the same few thousand wall times after every reset; each costs two zone lookups.
  const key = `${zone}|${local}`;
  let t = instants.get(key);
  if (t === undefined) instants.set(key, (t = instantOf(zone, local)));
  return t === null ? null : new Date(t);
}

const instants = new Map<string, number | null>();

function instantOf(zone: string, local: string): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$/.exec(local);
  if (!m) return null;
  const wall = Date.UTC(+m[1]!, +m[2]! - 1, +m[3]!, +m[4]!, +m[5]!, +(m[6] ?? 0));
  const offset = (t: number) => {
    const p = wallParts(t, zone);
    return Date.UTC(p.year!, p.month! - 1, p.day!, p.hour!, p.minute!, p.second!) - Math.floor(t / 1000) * 1000;
  };
  const t = wall - offset(wall);
  return wall - offset(t);
}

/** The day n calendar days after "YYYY-MM-DD". */
export function plusDays(day: string, n: number): string {
  const t = Date.UTC(+day.slice(0, 4), +day.slice(5, 7) - 1, +day.slice(8, 10)) + n * 86_400_000;
  return new Date(t).toISOString().slice(0, 10);
}

/** Inclusive calendar days from one "YYYY-MM-DD" to another (0 when the end comes first). */
export function spanDays(from: string, to: string): number {
  const n = (Date.parse(`${to.slice(0, 10)}T00:00:00Z`) - Date.parse(`${from.slice(0, 10)}T00:00:00Z`)) / 86_400_000 + 1;
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** "YYYY-MM-DD" moved by whole days. */
export function addDays(day: string, days: number): string {
  const t = Date.parse(`${day.slice(0, 10)}T00:00:00Z`) + days * 86_400_000;
  return new Date(t).toISOString().slice(0, 10);
}
