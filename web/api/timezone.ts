// The organisation's time zone: while set, every date shown without a zone of its own uses it.
// Dates are formatted by kept formatters, the zone's or not.
let displayZone: string | null = null;
let patched = false;

// Making a formatter costs about a hundred times more than using one (tens of microseconds here),
// and a list of dates shown one by one made one per date: they are kept, by what they were made of.
const formats = new Map<string, Intl.DateTimeFormat>();

/** A formatter for these locales and options, made once. Invalid options throw as the constructor does. */
export function dateTimeFormat(locales: string | string[] | undefined, options: Intl.DateTimeFormatOptions = {}): Intl.DateTimeFormat {
  // Without a zone the formatter takes the machine's, which can change while the app runs.
  const key = JSON.stringify([locales ?? null, options, options.timeZone === undefined ? new Date().getTimezoneOffset() : null]);
  let f = formats.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(locales, options);
    if (formats.size >= 256) formats.clear();
    formats.set(key, f);
  }
  return f;
}

export function isValidTimeZone(zone: string | null | undefined): zone is string {
  if (!zone) return false;
  try {
    dateTimeFormat("en-US", { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

export function getDisplayTimeZone(): string | null {
  return displayZone;
}

export function supportedTimeZones(): string[] {
  const fn = (Intl as unknown as { supportedValuesOf?: (k: string) => string[] }).supportedValuesOf;
  try {
    const list = fn ? fn("timeZone") : [];
    return list.length ? list : ["UTC"];
  } catch {
    return ["UTC"];
  }
}

type LocaleFn = (this: Date, locales?: string | string[], options?: Intl.DateTimeFormatOptions) => string;
type Kind = "any" | "date" | "time";

const DATE_FIELDS = ["weekday", "year", "month", "day"] as const;
const TIME_FIELDS = ["dayPeriod", "hour", "minute", "second", "fractionalSecondDigits"] as const;

/** The options a Date's toLocale…String call formats with: its own, or the defaults it adds. */
function localeOptions(kind: Kind, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormatOptions {
  const o: Record<string, unknown> = { ...options };
  const given = (fields: readonly string[]) => fields.some((f) => o[f] !== undefined);
  if (o.dateStyle !== undefined || o.timeStyle !== undefined) return o;
  if ((kind !== "time" && given(DATE_FIELDS)) || (kind !== "date" && given(TIME_FIELDS))) return o;
  if (kind !== "time") o.year = o.month = o.day = "numeric";
  if (kind !== "date") o.hour = o.minute = o.second = "numeric";
  return o;
}

function install(): void {
  if (patched) return;
  patched = true;
  const proto = Date.prototype as unknown as Record<string, LocaleFn>;
  for (const [name, kind] of [
    ["toLocaleString", "any"],
    ["toLocaleDateString", "date"],
    ["toLocaleTimeString", "time"],
  ] as const) {
    const original = proto[name]!;
    proto[name] = function (this: Date, locales?: string | string[], options?: Intl.DateTimeFormatOptions) {
      // The browser keeps a formatter of its own only for calls without arguments.
      if (!displayZone && locales === undefined && options === undefined) return original.call(this);
      const o = displayZone && !options?.timeZone ? { ...(options ?? {}), timeZone: displayZone } : { ...(options ?? {}) };
      // A date method given a time style (or the reverse) throws: the browser says so in its words.
      if ((kind === "date" && o.timeStyle !== undefined) || (kind === "time" && o.dateStyle !== undefined)) return original.call(this, locales, o);
      if (Number.isNaN(this.getTime())) return "Invalid Date";
      return dateTimeFormat(locales, localeOptions(kind, o)).format(this);
    };
  }
}

/** Sets the display zone from an organisation's zone; an unknown zone clears it. */
export function applyOrganisationTimeZone(zone: string | null | undefined): void {
  install();
  displayZone = isValidTimeZone(zone) ? zone : null;
}

function dayParts(d: Date, zone: string | null) {
  const f = dateTimeFormat("en-CA", { timeZone: zone ?? undefined, year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", hourCycle: "h23" });
  const p = Object.fromEntries(f.formatToParts(d).map((x) => [x.type, x.value]));
  return { date: `${p.year}-${p.month}-${p.day}`, hour: Number(p.hour) };
}

/** "YYYY-MM-DD" of the instant in the zone (the organisation's), never the UTC date. */
export function dayIn(d: Date, zone: string | null): string {
  return dayParts(d, zone).date;
}

export function hourIn(d: Date, zone: string | null): number {
  return dayParts(d, zone).hour;
}

/** The offset (ms) of a zone from UTC at an instant. */
function zoneOffset(at: number, zone: string): number {
  const p = Object.fromEntries(
    dateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
    })
      .formatToParts(new Date(at))
      .map((x) => [x.type, x.value]),
  );
  return Date.UTC(Number(p.year), Number(p.month) - 1, Number(p.day), Number(p.hour), Number(p.minute), Number(p.second)) - Math.floor(at / 1000) * 1000;
}

/**
 * The instant of a wall-clock "YYYY-MM-DDTHH:mm" typed in the zone dates are shown in (the device's
 * when none), so the time typed is the time shown afterwards.
 */
export function wallClockInstant(local: string, zone: string | null): Date {
  if (!zone) return new Date(local);
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(local);
  if (!m) return new Date(NaN);
  const wall = Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), Number(m[4]), Number(m[5]));
  let t = wall - zoneOffset(wall, zone);
  t = wall - zoneOffset(t, zone);
  return new Date(t);
}

// Calendar arithmetic works on "YYYY-MM-DD" days read in the zone, counted over UTC dates, which
// have no daylight-saving change: a span across a change keeps every day and every day is whole.

/** The calendar parts of an instant in the zone (the device's when none); weekday 1 is Monday. */
export function calendarParts(d: Date, zone: string | null): { year: number; month: number; day: number; weekday: number; hour: number; minute: number } {
  const f = dateTimeFormat("en-US", {
    timeZone: zone ?? undefined,
    year: "numeric",
    month: "numeric",
    day: "numeric",
    weekday: "short",
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  });
  const p = Object.fromEntries(f.formatToParts(d).map((x) => [x.type, x.value]));
  const weekday = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"].indexOf(p.weekday ?? "") + 1;
  return { year: Number(p.year), month: Number(p.month), day: Number(p.day), weekday, hour: Number(p.hour), minute: Number(p.minute) };
}

const DAY_MS = 86_400_000;
const pad2 = (n: number) => String(n).padStart(2, "0");

function dayNumber(day: string): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(day);
  return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) / DAY_MS : NaN;
}

function dayOfNumber(n: number): string {
  const d = new Date(n * DAY_MS);
  return `${String(d.getUTCFullYear()).padStart(4, "0")}-${pad2(d.getUTCMonth() + 1)}-${pad2(d.getUTCDate())}`;
}

/** The day n calendar days after `day` ("YYYY-MM-DD"; n may be negative). */
export function addDays(day: string, n: number): string {
  return dayOfNumber(dayNumber(day) + n);
}

/** Whole calendar days from `from` to `to` (negative when `to` is earlier). */
export function daysBetween(from: string, to: string): number {
  return dayNumber(to) - dayNumber(from);
}

/** The instant a day begins in the zone (the device's when none). */
export function dayStart(day: string, zone: string | null): Date {
  return wallClockInstant(`${day.slice(0, 10)}T00:00`, zone);
}

/** The same wall-clock time n calendar days later in the zone, whatever the clocks did in between. */
export function shiftDays(d: Date, n: number, zone: string | null): Date {
  const p = calendarParts(d, zone);
  const day = addDays(`${p.year}-${pad2(p.month)}-${pad2(p.day)}`, n);
  return wallClockInstant(`${day}T${pad2(p.hour)}:${pad2(p.minute)}`, zone);
}

/** The Monday of the week holding `day`. */
export function weekStart(day: string): string {
  const n = dayNumber(day);
  // Day 0 of the epoch was a Thursday.
  return dayOfNumber(n - ((n + 3) % 7));
}

/** The weeks (Monday first, seven days each) that cover a month, as "YYYY-MM-DD" days. */
export function monthGrid(year: number, month: number): string[][] {
  const first = `${year}-${pad2(month)}-01`;
  const last = addDays(month === 12 ? `${year + 1}-01-01` : `${year}-${pad2(month + 1)}-01`, -1);
  const weeks: string[][] = [];
  for (let w = weekStart(first); daysBetween(w, last) >= 0; w = addDays(w, 7)) weeks.push(Array.from({ length: 7 }, (_, i) => addDays(w, i)));
  return weeks;
}

/** The calendar quarter holding `day`, `offset` quarters away: its first and last day. */
export function quarterBounds(day: string, offset = 0): { first: string; last: string; quarter: number; year: number } {
  const y = Number(day.slice(0, 4));
  const q0 = Math.floor((Number(day.slice(5, 7)) - 1) / 3) + offset;
  const year = y + Math.floor(q0 / 4);
  const q = ((q0 % 4) + 4) % 4;
  const first = `${year}-${pad2(q * 3 + 1)}-01`;
  const next = q === 3 ? `${year + 1}-01-01` : `${year}-${pad2(q * 3 + 4)}-01`;
  return { first, last: addDays(next, -1), quarter: q + 1, year };
}

/** The calendar day of a date text: a bare "YYYY-MM-DD" is that day, a date-time is read in the zone. */
export function dayOf(value: string | Date, zone: string | null): string | null {
  if (typeof value === "string" && /^\d{4}-\d{2}-\d{2}$/.test(value)) return value;
  const d = typeof value === "string" ? new Date(value) : value;
  return Number.isNaN(d.getTime()) ? null : dayIn(d, zone);
}

/** Whether a date falls on or after the day n calendar days before today (both in the zone). */
export function withinLastDays(value: string | Date | null | undefined, n: number, now: Date, zone: string | null): boolean {
  if (value === null || value === undefined || value === "") return false;
  const day = dayOf(value, zone);
  return day !== null && daysBetween(addDays(dayIn(now, zone), -n), day) >= 0;
}
