// Data validation: number ranges refuse out-of-range entries; lists come from items or a range.
import { parseCellName } from "../formula/refs";
import { isNumericText } from "../formula/values";
import type { ValidationRule } from "../model/structures";

/** The message refusing an entry, or null when it may be written. */
export function checkEntry(rule: ValidationRule | undefined, text: string): string | null {
  if (!rule || rule.kind !== "number" || text.startsWith("=") || !isNumericText(text)) return null;
  const v = Number(text.trim());
  if (rule.min != null && v < rule.min) return `Value must be ≥ ${rule.min}`;
  if (rule.max != null && v > rule.max) return `Value must be ≤ ${rule.max}`;
  return null;
}

const LIST_CAP = 500;

/** A list rule's choices: a range without commas lists distinct displayed values, else the items. */
export function listOptions(options: string, shown: (r: number, c: number) => string): string[] {
  const t = options.trim();
  const m = !t.includes(",") ? /^([^:]+):([^:]+)$/.exec(t) : null;
  const a = m && parseCellName(m[1]);
  const b = m && parseCellName(m[2]);
  if (a && b) {
    const out = new Set<string>();
    for (let r = Math.min(a.r, b.r); r <= Math.max(a.r, b.r); r++) {
      for (let c = Math.min(a.c, b.c); c <= Math.max(a.c, b.c); c++) {
        const v = shown(r, c);
        if (v !== "") out.add(v);
        if (out.size >= LIST_CAP) return [...out];
      }
    }
    return [...out];
  }
  return t
    .split(",")
    .map((s) => s.trim())
    .filter(Boolean);
}

export const isChecked = (v: string) => v.trim().toUpperCase() === "TRUE";
