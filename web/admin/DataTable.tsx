// The sections' table: search over a per-table text, sort by a header (ascending, descending, off),
// pages of 10 to 100 rows, a column chooser, and CSV export of the visible columns of every
// filtered row. Our own small component: the sections need little, and a library would be most
// of the page's weight.
import { useMemo, useState, type ReactNode } from "react";
import { ArrowDown, ArrowUp, Columns3, Download } from "lucide-react";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { Pager } from "@/ui/pager";
import { TABLE_GAPS } from "@/ui/table";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { saveCsv, toCsv } from "@/files/csv";
import { countLine, filterAndSort, nextSort, pageOf, ROWS_PER_PAGE, tablePageButtons, visibleColumns, type SortState } from "./table-rules";

export interface Column<T> {
  id: string;
  header: string;
  cell(row: T): ReactNode;
  /** The value sorted by and exported; a column without one is not sortable and exports its text. */
  value?(row: T): string | number | null | undefined;
  /** Actions and the like: never sorted or exported. */
  plain?: boolean;
}

export interface DataTableProps<T> {
  /** Names the export ("{name}.csv") and the test hooks. */
  name: string;
  columns: readonly Column<T>[];
  rows: readonly T[] | undefined;
  rowKey(row: T): string;
  loading?: boolean;
  failed?: boolean;
  onRetry?(): void;
  /** The text searched; without it the table has no search field. */
  searchText?(row: T): string;
  searchPlaceholder?: string;
  emptyTitle: string;
  emptyHint?: string;
  toolbar?: ReactNode;
}

/** Rows the export writes: the header and the value (else nothing) of each visible, exportable column. */
export function tableCsv<T>(columns: readonly Column<T>[], rows: readonly T[]): string {
  const cols = columns.filter((c) => !c.plain);
  return toCsv(
    cols.map((c) => c.header),
    rows.map((r) => cols.map((c) => (c.value ? c.value(r) : null))),
  );
}

export function DataTable<T>({
  name,
  columns,
  rows,
  rowKey,
  loading,
  failed,
  onRetry,
  searchText,
  searchPlaceholder = "Search",
  emptyTitle,
  emptyHint,
  toolbar,
}: DataTableProps<T>) {
  const [needle, setNeedle] = useState("");
  const [sort, setSort] = useState<SortState | null>(null);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState<number>(10);
  const [hidden, setHidden] = useState<ReadonlySet<string>>(new Set());
  const [choosing, setChoosing] = useState(false);

  const shownColumns = useMemo(() => visibleColumns(columns, hidden), [columns, hidden]);
  // The search text of every row is worked out once per list, not on every keystroke.
  const texts = useMemo(() => (rows && searchText ? new Map(rows.map((r) => [r, searchText(r)])) : null), [rows, searchText]);
  const filtered = useMemo(() => {
    if (!rows) return [];
    const byId = new Map(columns.map((c) => [c.id, c]));
    return filterAndSort(
      rows,
      needle,
      (r) => texts?.get(r) ?? "",
      sort,
      (r, col) => byId.get(col)?.value?.(r),
    );
  }, [rows, needle, texts, sort, columns]);
  const shown = pageOf(filtered, page, size);

  const exportAll = () => void saveCsv(tableCsv(shownColumns, filtered), `${name}.csv`);

  return (
    <div className="flex flex-col gap-2" data-testid={`table-${name}`}>
      <div className="flex flex-wrap items-center gap-2">
        {searchText ? (
          <Input
            aria-label={searchPlaceholder}
            placeholder={searchPlaceholder}
            className="max-w-xs"
            value={needle}
            onChange={(e) => (setNeedle(e.target.value), setPage(1))}
          />
        ) : null}
        <div className="ml-auto flex items-center gap-2">
          {toolbar}
          <div className="relative">
            <Button variant="secondary" size="sm" aria-expanded={choosing} onClick={() => setChoosing((c) => !c)}>
              <Columns3 size={14} /> Columns
            </Button>
            {choosing ? (
              <div
                role="group"
                aria-label="Columns"
                className="absolute right-0 z-20 mt-1 flex min-w-44 flex-col gap-1 rounded-md border border-border bg-surface p-2 shadow-lg"
              >
                {columns.map((c) => (
                  <label key={c.id} className="flex items-center gap-2 text-sm">
                    <input
                      type="checkbox"
                      checked={!hidden.has(c.id)}
                      onChange={() =>
                        setHidden((h) => {
                          const next = new Set(h);
                          if (next.has(c.id)) next.delete(c.id);
                          else next.add(c.id);
                          return next;
                        })
                      }
                    />
                    {c.header || c.id}
                  </label>
                ))}
              </div>
            ) : null}
          </div>
          <Button variant="secondary" size="sm" disabled={!filtered.length} onClick={exportAll}>
            <Download size={14} /> Export
          </Button>
        </div>
      </div>
      {failed ? (
        <ErrorPanel title="Couldn't load this data." onRetry={onRetry ? () => onRetry() : undefined} />
      ) : loading || !rows ? (
        <div data-testid="table-loading">
          <SkeletonRows rows={4} />
        </div>
      ) : !filtered.length ? (
        <div className="flex flex-col items-center gap-1 p-8 text-center" data-testid="table-empty">
          <p className="text-sm font-semibold">{emptyTitle}</p>
          {emptyHint ? <p className="text-sm text-text-muted">{emptyHint}</p> : null}
        </div>
      ) : (
        <>
          <div className="overflow-x-auto">
            <table className={`w-full text-left text-sm ${TABLE_GAPS}`}>
              <thead>
                <tr className="border-b border-border text-xs text-text-muted">
                  {shownColumns.map((c) => {
                    const dir = sort?.column === c.id ? sort.dir : null;
                    return (
                      <th key={c.id} className="py-2 font-medium" aria-sort={dir === "asc" ? "ascending" : dir === "desc" ? "descending" : undefined}>
                        {c.value && !c.plain ? (
                          <button
                            type="button"
                            className="inline-flex items-center gap-1 hover:text-text"
                            onClick={() => (setSort((s) => nextSort(s, c.id)), setPage(1))}
                          >
                            {c.header}
                            {dir === "asc" ? <ArrowUp size={12} /> : dir === "desc" ? <ArrowDown size={12} /> : null}
                          </button>
                        ) : (
                          c.header
                        )}
                      </th>
                    );
                  })}
                </tr>
              </thead>
              <tbody>
                {shown.rows.map((r) => (
                  <tr key={rowKey(r)} className="border-b border-border last:border-0" data-testid="table-row">
                    {shownColumns.map((c) => (
                      <td key={c.id} className="py-2 align-middle">
                        {c.cell(r)}
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <Pager
            page={shown.page}
            size={size}
            sizes={ROWS_PER_PAGE}
            sizeLabel={(n) => `${n} rows`}
            total={filtered.length}
            countText={countLine(shown.page, size, filtered.length)}
            buttons={tablePageButtons(shown.page, shown.last)}
            onPage={setPage}
            onSize={(s) => (setSize(s), setPage(1))}
          />
        </>
      )}
    </div>
  );
}
