// A list's pager: the count line, rows per page, and previous/next around the page buttons. Which
// pages get a button is each area's own rule; the caller hands the buttons in.
import { ChevronLeft, ChevronRight } from "lucide-react";
import { Button } from "./button";

/** A page number, or "…" where pages are skipped. */
export type PageButton = number | "…";

export function Pager({
  page,
  size,
  sizes,
  total,
  countText,
  buttons,
  sizeLabel = (s) => String(s),
  onPage,
  onSize,
}: {
  page: number;
  size: number;
  sizes: readonly number[];
  total: number;
  countText: string;
  buttons: readonly PageButton[];
  /** How a page size is worded in the choice. */
  sizeLabel?(size: number): string;
  onPage(p: number): void;
  onSize(s: number): void;
}) {
  const last = Math.max(1, Math.ceil(total / size));
  return (
    <div className="flex flex-wrap items-center justify-between gap-2 text-sm" data-testid="pager">
      <span>{countText}</span>
      <div className="flex items-center gap-1">
        <select
          aria-label="Rows per page"
          className="h-8 rounded-md border border-border bg-background px-2"
          value={size}
          onChange={(e) => onSize(Number(e.target.value))}
        >
          {sizes.map((s) => (
            <option key={s} value={s}>
              {sizeLabel(s)}
            </option>
          ))}
        </select>
        <Button size="sm" variant="ghost" aria-label="Previous page" disabled={page <= 1} onClick={() => onPage(page - 1)}>
          <ChevronLeft size={14} />
        </Button>
        {buttons.map((b, i) =>
          b === "…" ? (
            <span key={`gap${i}`} className="px-1">
              …
            </span>
          ) : (
            <Button key={b} size="sm" variant={b === page ? "default" : "ghost"} aria-current={b === page ? "page" : undefined} onClick={() => onPage(b)}>
              {b}
            </Button>
          ),
        )}
        <Button size="sm" variant="ghost" aria-label="Next page" disabled={page >= last} onClick={() => onPage(page + 1)}>
          <ChevronRight size={14} />
        </Button>
      </div>
    </div>
  );
}
