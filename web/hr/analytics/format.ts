// How HR analytics words its figures: work time, the payroll total in the payroll's currency (the kit's
// money format, INR unless the reply names another), and the drill-down's keys, values, maps and lists.
import { formatMoney } from "@/hr/kit/money";

export const workTime = (minutes: number) => `${Math.floor(minutes / 60)}h ${Math.round(minutes % 60)}m`;

/** Payroll is paid in rupees: the total is never shown as another currency unless the reply says so. */
export const payrollTotal = (amount: number, currency?: string | null) => formatMoney(amount, currency || "INR");

export const spacedKey = (key: string) => key.replace(/([A-Z])/g, " $1").trim();

const grouping = new Intl.NumberFormat("en-US");

export function figureText(value: unknown): string {
  if (typeof value === "number") return grouping.format(value);
  if (typeof value === "boolean") return value ? "yes" : "no";
  if (value === null || value === undefined) return "—";
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}

export type DrillEntry =
  { kind: "figure"; key: string; text: string } | { kind: "map"; key: string; badges: string[] } | { kind: "list"; key: string; items: string[]; more: number };

/** The record of a domain as figures, maps (as "{key}: {value}" badges) and lists (first twelve items). */
export function drillEntries(record: Record<string, unknown>): DrillEntry[] {
  const out: DrillEntry[] = [];
  for (const [k, v] of Object.entries(record)) {
    if (k === "domain") continue;
    const key = spacedKey(k);
    if (Array.isArray(v)) {
      const items = v.slice(0, 12).map((item) =>
        item && typeof item === "object" && !Array.isArray(item)
          ? Object.entries(item as Record<string, unknown>)
              .map(([ik, iv]) => `${ik}: ${figureText(iv)}`)
              .join(" · ")
          : figureText(item),
      );
      out.push({ kind: "list", key, items, more: Math.max(0, v.length - 12) });
    } else if (v && typeof v === "object") {
      out.push({ kind: "map", key, badges: Object.entries(v as Record<string, unknown>).map(([mk, mv]) => `${mk}: ${figureText(mv)}`) });
    } else out.push({ kind: "figure", key, text: figureText(v) });
  }
  return out;
}
