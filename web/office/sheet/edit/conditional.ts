// Conditional formatting: highlight rules, data bars and colour scales. Later matching rules win.
import { inArea } from "../formula/refs";
import type { CellValue } from "../formula/values";
import type { CfKind, CfRule } from "../model/structures";

export const CF_DEFAULT_COLORS: Record<CfKind, string> = {
  gt: "#fecaca",
  lt: "#bfdbfe",
  eq: "#fde68a",
  between: "#ddd6fe",
  dataBar: "#6366f1",
  colorScale: "#f87171",
};
export const SCALE_HIGH = "#4ade80";
export const SCAN_CAP = 20_000;

export interface RuleLimits {
  min: number;
  max: number;
}

/** Minimum and maximum of the numeric values of a rule's range, at most 20,000 cells scanned. */
export function ruleLimits(rule: CfRule, value: (r: number, c: number) => CellValue): RuleLimits | null {
  let min = Infinity;
  let max = -Infinity;
  let scanned = 0;
  outer: for (let r = rule.r1; r <= rule.r2; r++) {
    for (let c = rule.c1; c <= rule.c2; c++) {
      if (scanned++ >= SCAN_CAP) break outer;
      const v = value(r, c);
      if (typeof v !== "number") continue;
      if (v < min) min = v;
      if (v > max) max = v;
    }
  }
  return min === Infinity ? null : { min, max };
}

export const barFraction = (v: number, l: RuleLimits) => Math.min(1, Math.max(0, (v - l.min) / (l.max - l.min || 1)));

function hex(c: string): [number, number, number] {
  const m = /^#?([0-9a-f]{6})$/i.exec(c);
  const n = m ? parseInt(m[1], 16) : 0;
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** Colours mixed channel by channel in proportion t (0 → low, 1 → high). */
export function mixColors(low: string, high: string, t: number): string {
  const a = hex(low);
  const b = hex(high);
  return (
    "#" +
    a
      .map((x, i) =>
        Math.round(x + (b[i] - x) * t)
          .toString(16)
          .padStart(2, "0"),
      )
      .join("")
  );
}

function matches(rule: CfRule, v: CellValue): boolean {
  if (v === null) return false;
  const num = typeof v === "number" ? v : null;
  const a = Number(rule.v1);
  const b = Number(rule.v2);
  switch (rule.kind) {
    case "gt":
      return num !== null && num > a;
    case "lt":
      return num !== null && num < a;
    case "between":
      return num !== null && num >= Math.min(a, b) && num <= Math.max(a, b);
    case "eq":
      return num !== null && rule.v1 !== undefined && rule.v1.trim() !== "" && !Number.isNaN(a)
        ? num === a
        : String(v).toLowerCase() === (rule.v1 ?? "").toLowerCase();
    default:
      return false;
  }
}

export interface CfLook {
  bg?: string;
  bar?: { fraction: number; color: string };
}

/** What the rules give one cell; `limits` holds each bar or scale rule's minimum and maximum. */
export function cellLook(rules: CfRule[], limits: Map<string, RuleLimits | null>, r: number, c: number, v: CellValue): CfLook {
  const look: CfLook = {};
  for (const rule of rules) {
    if (!inArea(rule, r, c)) continue;
    if (rule.kind === "dataBar" || rule.kind === "colorScale") {
      const l = limits.get(rule.id);
      if (!l || typeof v !== "number") continue;
      const t = barFraction(v, l);
      if (rule.kind === "dataBar") look.bar = { fraction: t, color: rule.color || CF_DEFAULT_COLORS.dataBar };
      else look.bg = mixColors(rule.color || CF_DEFAULT_COLORS.colorScale, rule.color2 || SCALE_HIGH, t);
    } else if (matches(rule, v)) look.bg = rule.color || CF_DEFAULT_COLORS[rule.kind];
  }
  return look;
}
