// Pieces the sections share: titled cards, the placeholder card, link cards, figure cards and a
// form's failure line.
import { useState, type ReactNode } from "react";
import { ChevronRight } from "lucide-react";
import { Badge } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { countLine, pageOf, tablePageButtons } from "./table-rules";

export function AdminCard({
  title,
  description,
  badge,
  action,
  children,
  testId,
}: {
  title: string;
  description?: ReactNode;
  badge?: ReactNode;
  action?: ReactNode;
  children?: ReactNode;
  testId?: string;
}) {
  return (
    <section className="rounded-lg border border-border bg-surface p-4 text-text" aria-label={title} data-testid={testId}>
      <div className="mb-3 flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h2 className="flex items-center gap-2 text-base font-semibold">
            {title}
            {badge}
          </h2>
          {description ? <p className="mt-0.5 text-sm text-text-muted">{description}</p> : null}
        </div>
        {action}
      </div>
      {children}
    </section>
  );
}

export const DEFAULT_PLACEHOLDER = "No service endpoint exists for this yet — the UI is intentionally inert until the API contract is implemented.";

/** A feature the service does not offer yet. */
export function PlaceholderCard({ title, text = DEFAULT_PLACEHOLDER }: { title: string; text?: string }) {
  return (
    <AdminCard title={title} badge={<Badge variant="secondary">Requires backend integration</Badge>} testId="placeholder-card">
      <p className="text-sm text-text-muted">{text}</p>
    </AdminCard>
  );
}

export function LinkCard({ title, description, onOpen }: { title: string; description: string; onOpen(): void }) {
  return (
    <button
      type="button"
      onClick={onOpen}
      className="flex items-center justify-between gap-3 rounded-lg border border-border bg-surface p-4 text-left hover:bg-surface-elevated"
    >
      <span className="min-w-0">
        <span className="block text-sm font-semibold">{title}</span>
        <span className="block text-sm text-text-muted">{description}</span>
      </span>
      <ChevronRight size={16} className="shrink-0 text-text-muted" />
    </button>
  );
}

/** A figure: its value ("—" while the source is missing), a hint, and a target when it has one. */
export function FigureCard({ label, value, hint, onOpen }: { label: string; value: ReactNode; hint?: string; onOpen?: () => void }) {
  const body = (
    <>
      <span className="block text-xs font-medium text-text-muted">{label}</span>
      <span className="block text-2xl font-semibold" data-testid="figure-value">
        {value}
      </span>
      {hint ? <span className="block text-xs text-text-muted">{hint}</span> : null}
    </>
  );
  const cls = "flex flex-col gap-1 rounded-lg border border-border bg-surface p-4 text-left";
  return onOpen ? (
    <button type="button" className={`${cls} hover:bg-surface-elevated`} onClick={onOpen} data-testid="figure" aria-label={label}>
      {body}
    </button>
  ) : (
    <div className={cls} data-testid="figure" aria-label={label}>
      {body}
    </div>
  );
}

export function FormError({ text }: { text: string | null }) {
  return text ? (
    <p role="alert" className="text-sm text-red-600 dark:text-red-400">
      {text}
    </p>
  ) : null;
}

export function FormNote({ text }: { text: string | null }) {
  return text ? (
    <p role="status" className="text-sm text-green-700 dark:text-green-400">
      {text}
    </p>
  ) : null;
}

/** A short list's pages of five, with the shared pager under it. */
export function useFivePages<T>(rows: readonly T[]) {
  const [page, setPage] = useState(1);
  const shown = pageOf(rows, page, 5);
  const pager =
    rows.length > 5 ? (
      <Pager
        page={shown.page}
        size={5}
        sizes={[5]}
        total={rows.length}
        countText={countLine(shown.page, 5, rows.length)}
        buttons={tablePageButtons(shown.page, shown.last)}
        onPage={setPage}
        onSize={() => undefined}
      />
    ) : null;
  return { rows: shown.rows, pager };
}
