// The paging rule of the directory and the asset register: the first four page numbers and no
// more (later pages are reached through "next"), and the "Showing … entries" line.
import type { PageButton } from "@/ui/pager";

export const LIST_PAGE_SIZES = [10, 25, 50] as const;

/** Page numbers 1 to 4, fewer when the list has fewer pages. */
export function listPageButtons(total: number, size: number): PageButton[] {
  const last = Math.max(1, Math.ceil(total / size));
  return Array.from({ length: Math.min(4, last) }, (_, i) => i + 1);
}

/** "Showing {a} to {b} of {n} entries"; an empty list shows 0 to 0. */
export function entriesLine(page: number, size: number, total: number): string {
  const a = total ? (page - 1) * size + 1 : 0;
  return `Showing ${a} to ${Math.min(page * size, total)} of ${total} entries`;
}
