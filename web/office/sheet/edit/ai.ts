// AI assistance for the sheet: the request texts and the formula taken from an answer.
export const SHEET_AI_SYSTEM =
  "You are a spreadsheet assistant. The formula engine supports arithmetic and comparison operators, absolute or relative cell references, ranges, and SUM, SUMIF, SUMPRODUCT, AVERAGE, AVG, MIN, MAX, COUNT, COUNTA, COUNTIF, PRODUCT, INT, RAND, RANDBETWEEN, ABS, SQRT, POWER, MOD, ROUND, ROUNDUP, ROUNDDOWN, IF, AND, OR and NOT. When asked for a formula, output only the formula starting with = and nothing else.";
export const EXPLAIN_PROMPT = "Explain what the selected spreadsheet range contains. Answer concisely in plain text — patterns, totals, anything notable.";
export const suggestPrompt = (cell: string) =>
  `Suggest a formula for the active cell ${cell} based on the selected data. Return only the formula starting with =.`;

/** "Active cell: {cell}. Selected range {range} as TSV:" and up to 30 rows × 15 columns. */
export function sourceText(cell: string, range: string, rows: string[][]): string {
  const tsv = rows
    .slice(0, 30)
    .map((r) => r.slice(0, 15).join("\t"))
    .join("\n");
  return `Active cell: ${cell}. Selected range ${range} as TSV:\n${tsv}`;
}

const TRAILING = new Set([".", ",", ";", ":", "!", "?", ")", "]"]);

function unbalanced(s: string, open: string, close: string): boolean {
  let depth = 0;
  for (const ch of s) depth += ch === open ? 1 : ch === close ? -1 : 0;
  return depth < 0;
}

/**
 * The formula in an answer: the first line containing "=", from the "=" on, without backticks and
 * trailing punctuation (a closing bracket only when it has no opening partner); null when it does
 * not start with "=" and a letter, digit, "_" or "(".
 */
export function extractFormula(answer: string): string | null {
  const line = answer.split(/\r?\n/).find((l) => l.includes("="));
  if (!line) return null;
  let f = line.slice(line.indexOf("=")).replace(/`/g, "").trim();
  while (f.length) {
    const last = f[f.length - 1];
    if (!TRAILING.has(last)) break;
    if (last === ")" && !unbalanced(f, "(", ")")) break;
    if (last === "]" && !unbalanced(f, "[", "]")) break;
    f = f.slice(0, -1).trimEnd();
  }
  return /^=[A-Za-z0-9_(]/.test(f) ? f : null;
}
