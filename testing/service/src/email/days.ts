// Calendar arithmetic in an organisation's zone: where its day and year begin, so the seed can
// place mail on "today" and "this year", and search's after: reads a date as that zone's day.

/** Milliseconds the zone is ahead of UTC at the instant. */
export function zoneOffsetMs(zone: string, at: number): number {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone: zone,
    hourCycle: "h23",
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
  }).formatToParts(new Date(at));
  const n = (t: string) => Number(parts.find((p) => p.type === t)?.value ?? 0);
  const wall = Date.UTC(n("year"), n("month") - 1, n("day"), n("hour"), n("minute"), n("second"));
  return wall - Math.floor(at / 1000) * 1000;
}

/** The zone's calendar date at the instant. */
export function dateIn(zone: string, at: number): { year: number; month: number; day: number } {
  const local = new Date(at + zoneOffsetMs(zone, at));
  return { year: local.getUTCFullYear(), month: local.getUTCMonth() + 1, day: local.getUTCDate() };
}

/** The instant a wall-clock date and time happens in the zone (the later reading across a shift). */
export function wallInstant(zone: string, year: number, month: number, day: number, hour = 0, minute = 0): number {
  const guess = Date.UTC(year, month - 1, day, hour, minute);
  const first = guess - zoneOffsetMs(zone, guess);
  return guess - zoneOffsetMs(zone, first);
}

export function startOfDay(zone: string, at: number): number {
  const d = dateIn(zone, at);
  return wallInstant(zone, d.year, d.month, d.day);
}

export function startOfYear(zone: string, at: number): number {
  return wallInstant(zone, dateIn(zone, at).year, 1, 1);
}
