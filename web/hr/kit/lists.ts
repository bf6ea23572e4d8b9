// List rules of the HR pages: which page buttons the core pager shows, the count line, rows per page,
// and deleting or completing several entries one call at a time.
import type { PageButton } from "@/ui/pager";
import { errorMessage } from "@/api/errors";

export const PAGE_SIZES = [10, 25, 50] as const;

/** Pages 1–4, then "…" only when pages are skipped, then the last page once. */
export function pageButtons(pages: number): PageButton[] {
  const n = Math.max(1, Math.floor(pages));
  const head = Array.from({ length: Math.min(4, n) }, (_, i) => i + 1);
  if (n <= 4) return head;
  return n === 5 ? [...head, 5] : [...head, "…", n];
}

export function showingText(page: number, size: number, total: number): string {
  if (total === 0) return "Showing 0 of 0";
  const a = (page - 1) * size + 1;
  return `Showing ${a}–${Math.min(total, page * size)} of ${total}`;
}

/** A page number kept inside the list after it shrank. */
export const clampPage = (page: number, size: number, total: number) => Math.min(Math.max(1, page), Math.max(1, Math.ceil(total / size)));

export interface BulkResult {
  done: string[];
  failed: Array<{ id: string; message: string }>;
}

/**
 * Runs the call for each id in turn (never two at once, so the service sees the order the user
 * chose). A failure is kept with the service's message and the rest still run.
 */
export async function runBulk(ids: readonly string[], call: (id: string) => Promise<unknown>, fallback: string): Promise<BulkResult> {
  const out: BulkResult = { done: [], failed: [] };
  for (const id of ids) {
    try {
      await call(id);
      out.done.push(id);
    } catch (e) {
      out.failed.push({ id, message: errorMessage(e, fallback) });
    }
  }
  return out;
}
