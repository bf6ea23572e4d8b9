// Page buttons: every page when 7 or fewer; otherwise the ends, their neighbours and the pages
// around the current one, each once and within 1…last, with "…" only where pages are skipped.
import type { PageButton } from "@/ui/pager";

export function pageButtons(current: number, last: number): PageButton[] {
  if (last <= 7) return Array.from({ length: Math.max(last, 0) }, (_, i) => i + 1);
  const wanted = [1, 2, current - 1, current, current + 1, last - 1, last].map((n) => Math.min(Math.max(n, 1), last));
  const pages = [...new Set(wanted)].sort((a, b) => a - b);
  const out: PageButton[] = [];
  pages.forEach((p, i) => {
    if (i > 0 && p - pages[i - 1]! > 1) out.push("…");
    out.push(p);
  });
  return out;
}

export const PAGE_SIZES = [10, 25, 50];

/** "Showing first–last of n " + noun. */
export function showingText(page: number, size: number, total: number, noun: string): string {
  const first = total ? (page - 1) * size + 1 : 0;
  return `Showing ${first}–${Math.min(page * size, total)} of ${total} ${noun}`;
}
