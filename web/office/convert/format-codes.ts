// Number formats between the spreadsheet's catalogue and the format codes of workbook files.
import type { FormatCode } from "../sheet/format/number-format";

const RUPEE = "₹";
export const WRITTEN_CODES: Record<FormatCode, string | null> = {
  general: null,
  number: "#,##0.00",
  number0: "#,##0",
  currency: `"${RUPEE}"#,##0.00`,
  currency_usd: `"$"#,##0.00`,
  accounting: `_("${RUPEE}"* #,##0.00_);_("${RUPEE}"* (#,##0.00);_("${RUPEE}"* "-"??_);_(@_)`,
  percent: "0.00%",
  percent0: "0%",
  date: "dd/mm/yyyy",
  time: "hh:mm:ss",
  datetime: "dd/mm/yyyy hh:mm:ss",
  scientific: "0.00E+00",
  fraction: "# ?/?",
  text: "@",
};

/** The code written for a catalogue code; null for general and unknown codes. */
export const writtenCode = (fmt: string | undefined): string | null => (fmt && fmt in WRITTEN_CODES ? WRITTEN_CODES[fmt as FormatCode] : null);

/**
 * The catalogue code for a workbook's format code: undefined is general; `unknown` marks a code
 * the catalogue has nothing for (counted as an issue).
 */
export function catalogueCode(code: string | null | undefined): { fmt?: FormatCode; unknown?: true } {
  const c = (code ?? "").toLowerCase();
  if (c === "" || c === "general") return {};
  const date = /[yd]/.test(c);
  const time = /[hs]/.test(c) || (date && /m:|:m/.test(c));
  if (date && time) return { fmt: "datetime" };
  if (date) return { fmt: "date" };
  if (time) return { fmt: "time" };
  if (c.includes("e+") || c.includes("e-")) return { fmt: "scientific" };
  if (c.includes("%")) return { fmt: c.includes("0.0") ? "percent" : "percent0" };
  if (/[₹$€£]/.test(c)) return { fmt: c.includes("$") ? "currency_usd" : "currency" };
  if (c.includes("?/?")) return { fmt: "fraction" };
  if (c.trim() === "@") return { fmt: "text" };
  if (/[0#]/.test(c)) return { fmt: (c.match(/0/g)?.length ?? 0) >= 2 ? "number" : "number0" };
  return { unknown: true };
}
