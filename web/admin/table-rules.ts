// The shared table's rules: the sort cycle, search, sort and paging, and which page buttons show.
import type { PageButton } from "@/ui/pager";

export type SortDir = "asc" | "desc";
export interface SortState {
  column: string;
  dir: SortDir;
}

export const ROWS_PER_PAGE = [10, 25, 50, 100] as const;

/** A header click: ascending, then descending, then off; another column starts ascending. */
export function nextSort(current: SortState | null, column: string): SortState | null {
  if (!current || current.column !== column) return { column, dir: "asc" };
  return current.dir === "asc" ? { column, dir: "desc" } : null;
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

/** Numbers by value, everything else as text; empty values last either way. */
export function compareValues(a: unknown, b: unknown): number {
  const ea = a === null || a === undefined || a === "";
  const eb = b === null || b === undefined || b === "";
  if (ea || eb) return ea === eb ? 0 : ea ? 1 : -1;
  if (typeof a === "number" && typeof b === "number") return a - b;
  return collator.compare(String(a), String(b));
}

/** Rows whose search text holds the needle (case-blind), sorted by the column's value when asked. */
export function filterAndSort<T>(
  rows: readonly T[],
  needle: string,
  text: (row: T) => string,
  sort: SortState | null,
  value?: (row: T, column: string) => unknown,
): T[] {
  const n = needle.trim().toLowerCase();
  const kept = n ? rows.filter((r) => text(r).toLowerCase().includes(n)) : rows.slice();
  if (!sort || !value) return kept;
  const sign = sort.dir === "asc" ? 1 : -1;
  // Decorate once: a comparator that reads the value on every call doubles the work over 10,000 rows.
  const keyed = kept.map((r, i) => ({ r, i, v: value(r, sort.column) }));
  keyed.sort((x, y) => {
    const c = compareValues(x.v, y.v);
    // Empty values stay last in both directions; ties keep their order.
    const empty = x.v === null || x.v === undefined || x.v === "" || y.v === null || y.v === undefined || y.v === "";
    return (empty ? c : sign * c) || x.i - y.i;
  });
  return keyed.map((k) => k.r);
}

/** The page's rows and the page actually shown (a page past the end shows the last). */
export function pageOf<T>(rows: readonly T[], page: number, size: number): { rows: T[]; page: number; last: number } {
  const last = Math.max(1, Math.ceil(rows.length / size));
  const p = Math.min(Math.max(1, page), last);
  return { rows: rows.slice((p - 1) * size, p * size), page: p, last };
}

/** The first and last pages and the current one with its neighbours, "…" where pages are skipped. */
export function tablePageButtons(current: number, last: number): PageButton[] {
  const pages = [...new Set([1, current - 1, current, current + 1, last])].filter((p) => p >= 1 && p <= last).sort((a, b) => a - b);
  const out: PageButton[] = [];
  pages.forEach((p, i) => {
    if (i > 0 && p - pages[i - 1]! > 1) out.push("…");
    out.push(p);
  });
  return out;
}

/** "Showing 11–20 of 23". */
export function countLine(page: number, size: number, total: number): string {
  const first = total ? (page - 1) * size + 1 : 0;
  return `Showing ${first}–${Math.min(page * size, total)} of ${total}`;
}

/** The columns kept: the chosen ones in the table's order. */
export const visibleColumns = <C extends { id: string }>(columns: readonly C[], hidden: ReadonlySet<string>) => columns.filter((c) => !hidden.has(c.id));
