// The number formats of cell styles and how a value is drawn in each.
import { dateOfSerial } from "../formula/dates";
import type { CellValue } from "../formula/values";
import { numberFormat, rupees } from "./intl";

export const NUMBER_FORMATS = [
  ["general", "General"],
  ["number", "Number (1,234.56)"],
  ["number0", "Number, 0 decimals"],
  ["currency", "Currency ₹"],
  ["currency_usd", "Currency $"],
  ["accounting", "Accounting ₹"],
  ["percent", "Percent (12.30%)"],
  ["percent0", "Percent, 0 decimals"],
  ["date", "Date (dd/mm/yyyy)"],
  ["time", "Time (hh:mm:ss)"],
  ["datetime", "Date & time"],
  ["scientific", "Scientific (1.23E+04)"],
  ["fraction", "Fraction (1/4)"],
  ["text", "Plain text"],
] as const;

export type FormatCode = (typeof NUMBER_FORMATS)[number][0];

const pad = (n: number) => String(n).padStart(2, "0");

/** Whole seconds of a serial, split into the day and the time of day (seconds rounded). */
function parts(serial: number): { day: number; sec: number } {
  const total = Math.round(serial * 86400);
  const day = Math.floor(total / 86400);
  return { day, sec: total - day * 86400 };
}

function dateText(day: number): string {
  const d = dateOfSerial(day);
  return `${pad(d.getUTCDate())}/${pad(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
}

function timeText(sec: number): string {
  return `${pad(Math.floor(sec / 3600))}:${pad(Math.floor((sec % 3600) / 60))}:${pad(sec % 60)}`;
}

function scientific(v: number): string {
  const [m, e] = v.toExponential(2).split("e");
  const n = Number(e);
  return `${m}E${n < 0 ? "-" : "+"}${String(Math.abs(n)).padStart(2, "0")}`;
}

const gcd = (a: number, b: number): number => (b ? gcd(b, a % b) : a);

/** The closest fraction with a denominator up to 16, reduced, after the whole part. */
function fraction(v: number): string {
  const sign = v < 0 ? "-" : "";
  const a = Math.abs(v);
  let whole = Math.floor(a);
  const f = a - whole;
  if (f < 0.0001) return sign + whole;
  let best = { n: 0, d: 1, err: Infinity };
  for (let d = 1; d <= 16; d++) {
    const n = Math.round(f * d);
    const err = Math.abs(f - n / d);
    if (err < best.err - 1e-12) best = { n, d, err };
  }
  let { n, d } = best;
  if (n === d) {
    whole += 1;
    n = 0;
  }
  if (n === 0) return sign + whole;
  const g = gcd(n, d);
  n /= g;
  d /= g;
  return sign + (whole ? `${whole} ${n}/${d}` : `${n}/${d}`);
}

const FORMATTERS: Record<string, (v: number) => string> = {
  number: (v) => numberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(v),
  number0: (v) => numberFormat("en-US", { maximumFractionDigits: 0 }).format(v),
  currency: rupees,
  currency_usd: (v) => numberFormat("en-US", { style: "currency", currency: "USD", minimumFractionDigits: 0, maximumFractionDigits: 2 }).format(v),
  accounting: (v) => {
    const s = numberFormat("en-IN", { style: "currency", currency: "INR", minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(Math.abs(v));
    return v < 0 ? `(${s})` : s;
  },
  percent: (v) => numberFormat("en-US", { style: "percent", minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(v),
  percent0: (v) => numberFormat("en-US", { style: "percent", maximumFractionDigits: 0 }).format(v),
  date: (v) => dateText(parts(v).day),
  time: (v) => timeText(parts(v).sec),
  datetime: (v) => {
    const p = parts(v);
    return `${dateText(p.day)} ${timeText(p.sec)}`;
  },
  scientific,
  fraction,
};

/**
 * The text a cell shows: `general` the value unchanged, `text` and values that are not numbers as
 * they are, numbers in the format's form. An unknown code counts as `general`.
 */
export function formatValue(value: CellValue, fmt: string | undefined, raw?: string): string {
  if (value === null) return "";
  if (fmt === "text") return raw ?? String(value);
  if (typeof value !== "number") return value;
  const f = fmt ? FORMATTERS[fmt] : undefined;
  return f ? f(value) : String(value);
}
