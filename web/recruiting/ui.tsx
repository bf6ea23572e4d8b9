// Small pieces every recruiting screen uses: labelled selects and text areas, figure cards, tab
// rows, the pager, and a list's loading and failure states.
import { useId, type ReactNode, type SelectHTMLAttributes, type TextareaHTMLAttributes } from "react";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { Pager as CorePager } from "@/ui/pager";
import { pageButtons, PAGE_SIZES, showingText } from "./pager";

export const INPUT = "h-9 w-full rounded-md border border-border bg-background px-3 text-sm outline-none focus:ring-2 focus:ring-primary";

export function SelectField({
  label,
  options,
  error,
  placeholder,
  ...rest
}: SelectHTMLAttributes<HTMLSelectElement> & { label: string; options: Array<[string, string]>; error?: string; placeholder?: string }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <select id={id} className={INPUT} aria-invalid={!!error} {...rest}>
        {placeholder !== undefined ? <option value="">{placeholder}</option> : null}
        {options.map(([v, l]) => (
          <option key={v} value={v}>
            {l}
          </option>
        ))}
      </select>
      <FieldError text={error} />
    </div>
  );
}

export function TextArea({ label, ...rest }: TextareaHTMLAttributes<HTMLTextAreaElement> & { label: string }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <textarea
        id={id}
        rows={3}
        className="w-full rounded-md border border-border bg-background px-3 py-2 text-sm outline-none focus:ring-2 focus:ring-primary"
        {...rest}
      />
    </div>
  );
}

export function PageFrame({ testId, title, subtitle, children }: { testId: string; title: string; subtitle: string; children: ReactNode }) {
  return (
    <div data-testid={testId} className="space-y-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">{title}</h1>
        <p className="text-sm text-text-muted">{subtitle}</p>
      </header>
      {children}
    </div>
  );
}

export const FieldError = ({ text }: { text?: string }) =>
  text ? (
    <p role="alert" className="text-xs text-red-500">
      {text}
    </p>
  ) : null;

export function StatCard({ label, value, note, testId }: { label: string; value: ReactNode; note?: ReactNode; testId?: string }) {
  return (
    <div data-testid={testId} className="rounded-lg border border-border bg-surface p-4">
      <p className="text-xs text-text-muted">{label}</p>
      <p className="mt-1 text-2xl font-semibold">{value}</p>
      {note ? <p className="mt-1 text-xs text-text-muted">{note}</p> : null}
    </div>
  );
}

export function TabRow<T extends string>({ tabs, value, onChange, label }: { tabs: Array<[T, string]>; value: T; onChange(v: T): void; label: string }) {
  return (
    <div role="tablist" aria-label={label} className="flex flex-wrap gap-1 border-b border-border">
      {tabs.map(([v, l]) => (
        <button
          key={v}
          role="tab"
          type="button"
          aria-selected={v === value}
          onClick={() => onChange(v)}
          className={`px-3 py-2 text-sm ${v === value ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
        >
          {l}
        </button>
      ))}
    </div>
  );
}

/** Pages of 10, 25 or 50 with the count line and recruiting's page buttons. */
export function Pager({
  page,
  size,
  total,
  noun,
  onPage,
  onSize,
}: {
  page: number;
  size: number;
  total: number;
  noun: string;
  onPage(p: number): void;
  onSize(s: number): void;
}) {
  const last = Math.max(1, Math.ceil(total / size));
  return (
    <CorePager
      page={page}
      size={size}
      sizes={PAGE_SIZES}
      total={total}
      countText={showingText(page, size, total, noun)}
      buttons={pageButtons(page, last)}
      onPage={onPage}
      onSize={onSize}
    />
  );
}

/** A list's body: skeleton while loading, the failure with "Retry", else the children. */
export function ListState({
  q,
  failure,
  children,
}: {
  q: { isPending: boolean; isError: boolean; refetch(): unknown };
  failure: string;
  children: () => ReactNode;
}) {
  if (q.isError) return <ErrorPanel title={failure} message="Check your connection and try again." onRetry={() => void q.refetch()} />;
  if (q.isPending) return <SkeletonRows rows={4} />;
  return <>{children()}</>;
}
