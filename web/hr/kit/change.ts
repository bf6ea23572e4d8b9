// Change figures of the HR cards: counts of dates in this calendar quarter against the one before,
// read on the organisation's calendar.
import { dayOf, quarterBounds } from "@/api/timezone";

/** How many of the dates fall in this quarter and in the previous one. */
export function quarterCounts(dates: Array<string | null | undefined>, today: string, zone: string | null): { current: number; previous: number } {
  const cur = quarterBounds(today);
  const prev = quarterBounds(today, -1);
  let current = 0;
  let previous = 0;
  for (const v of dates) {
    const d = v ? dayOf(v, zone) : null;
    if (!d) continue;
    if (d >= cur.first && d <= cur.last) current++;
    else if (d >= prev.first && d <= prev.last) previous++;
  }
  return { current, previous };
}

/** A rounded percent change with its direction; nothing when there is no earlier figure to compare. */
export function percentChange(current: number, previous: number): { text: string; up: boolean } | null {
  if (!(previous > 0)) return null;
  const p = Math.round(((current - previous) / previous) * 100);
  return { text: `${p >= 0 ? "+" : ""}${p}%`, up: p >= 0 };
}

/** The "vs last quarter" figure: a change only when the previous quarter had dates. */
export function vsLastQuarter(dates: Array<string | null | undefined>, today: string, zone: string | null) {
  const { current, previous } = quarterCounts(dates, today, zone);
  return percentChange(current, previous);
}

/** A quarter trend: the percent change, else "+{n} this qtr" when only this quarter has dates, else none. */
export function quarterTrend(dates: Array<string | null | undefined>, today: string, zone: string | null): { text: string; up: boolean } | null {
  const { current, previous } = quarterCounts(dates, today, zone);
  return percentChange(current, previous) ?? (current > 0 ? { text: `+${current} this qtr`, up: true } : null);
}

/**
 * A change that always has a figure: "+100%" from nothing, "0%" when both are nothing, else the rounded
 * change with "+" when up (My Expenses' quarters, My Learning, My Benefits' years).
 */
export function changeFromEmpty(current: number, previous: number): string {
  const p = previous === 0 ? (current > 0 ? 100 : 0) : Math.round(((current - previous) / previous) * 100);
  return `${p > 0 ? "+" : ""}${p}%`;
}
