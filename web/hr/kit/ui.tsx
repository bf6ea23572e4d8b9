// Views every HR module shares: the status badge, the error with "Retry", the no-access and
// no-record states (with the own-record gate of the self-service screens), a card of figures, the
// employee photo read from its stored file, the "Cannot delete" dialog and the pickers.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import * as Menu from "@radix-ui/react-dropdown-menu";
import { MoreVertical, UserX } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { fetchFileBlob, useBlobUrl } from "@/files";
import { Button } from "@/ui/button";
import { ActionError } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { EmptyState, ErrorPanel, Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { getRoles, hrKeys, myEmployeeQuery, STALE_MS } from "./api";
import { pageButtons, showingText } from "./lists";
import { initials, roleChoices, statusBadge, type BadgeTone } from "./records";
import type { Employee } from "./types";

const TONE: Record<BadgeTone, string> = {
  green: "bg-green-100 text-green-800 dark:bg-green-900/50 dark:text-green-200",
  amber: "bg-amber-100 text-amber-900 dark:bg-amber-900/50 dark:text-amber-200",
  red: "bg-red-100 text-red-800 dark:bg-red-900/50 dark:text-red-200",
  neutral: "bg-surface-elevated text-text-secondary",
};

/** A status in its tone; `label` words it otherwise (the grid's "No profile" of a draft), `tone` colours it otherwise. */
export function StatusBadge({ status, label, tone }: { status: string | null | undefined; label?: string; tone?: BadgeTone }) {
  const b = { ...statusBadge(status), ...(tone ? { tone } : {}) };
  return (
    <span
      data-testid="status-badge"
      data-tone={b.tone}
      className={`inline-flex items-center whitespace-nowrap rounded-full px-2 py-0.5 text-xs font-medium ${label ? "" : "capitalize"} ${TONE[b.tone]}`}
    >
      {label ?? b.label}
    </span>
  );
}

/** The shared error state: "Something went wrong", the service's words else the screen's own text, "Retry". */
export function HrError({ error, onRetry, fallback }: { error: unknown; onRetry: () => void; fallback?: string }) {
  return <ErrorPanel message={errorMessage(error, fallback)} onRetry={onRetry} />;
}

/** A screen whose view right the member lacks: its title and the right it needs. */
export function HrNoAccess({ title, text }: { title: string; text: string }) {
  return (
    <div className="mt-10 text-center" data-testid="no-access">
      <h2 className="text-base font-semibold">{title}</h2>
      <p className="mt-1 text-sm text-text-muted">{text}</p>
    </div>
  );
}

/** The state of a self-service screen for a member without an own record (`purpose`: "My Leaves"). */
export function NoEmployeeRecord({ purpose }: { purpose: string }) {
  return (
    <div data-testid="no-employee-record">
      <EmptyState icon={<UserX size={28} />} title="No employee record" description={`Request HR to add your employee details to access ${purpose}.`} />
    </div>
  );
}

/** The caller's own record (60 s fresh); `null` when the service has none, which is not an error. */
export function useMyEmployee() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery(myEmployeeQuery(org));
}

/**
 * Shows `children` with the caller's own record; while it loads a spinner, on failure the shared
 * error, and without a record the "No employee record" state.
 */
export function OwnRecord({ purpose, children }: { purpose: string; children: (me: Employee) => ReactNode }) {
  const me = useMyEmployee();
  if (me.isPending) return <Spinner />;
  if (me.isError) return <HrError error={me.error} onRetry={() => void me.refetch()} />;
  if (!me.data) return <NoEmployeeRecord purpose={purpose} />;
  return <>{children(me.data)}</>;
}

export function StatCard({ label, value, testId, children }: { label: string; value: ReactNode; testId?: string; children?: ReactNode }) {
  return (
    <div data-testid={testId} className="rounded-lg border border-border bg-surface p-4 text-text">
      <div className="text-xs font-medium uppercase tracking-wide text-text-muted">{label}</div>
      <div className="mt-1 text-2xl font-semibold tabular-nums" data-testid={testId ? `${testId}-value` : undefined}>
        {value}
      </div>
      {children}
    </div>
  );
}

/** The four figures over the onboarding and the offboarding lists. */
export function LifecycleCards({ cards }: { cards: { inProgress: number; completedThisMonth: number; scheduled: number; overdue: number } }) {
  return (
    <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
      <StatCard label="In Progress" value={cards.inProgress} testId="card-in-progress" />
      <StatCard label="Completed" value={cards.completedThisMonth} testId="card-completed">
        <div className="text-xs text-text-muted">This Month</div>
      </StatCard>
      <StatCard label="Scheduled" value={cards.scheduled} testId="card-scheduled" />
      <StatCard label="Overdue" value={cards.overdue} testId="card-overdue" />
    </div>
  );
}

export function EmployeePhoto({ name, fileId, size = 32 }: { name: string; fileId: string | null | undefined; size?: number }) {
  const blob = useBlobUrl(fileId ? `hr-photo:${fileId}` : null, (signal) => fetchFileBlob(fileId!, signal));
  const style = { width: size, height: size };
  if (blob.url) return <img src={blob.url} alt="" style={style} data-testid="employee-photo" className="shrink-0 rounded-full object-cover" />;
  return (
    <span
      style={{ ...style, fontSize: size / 2.6 }}
      aria-hidden
      className="inline-flex shrink-0 items-center justify-center rounded-full bg-primary-subtle font-semibold text-on-primary-subtle"
    >
      {initials(name) || "?"}
    </span>
  );
}

/** Says why an entry that still has employees cannot go, and who they are. */
export function CannotDeleteDialog({ title, text, names, onClose }: { title: string; text: string; names: string[]; onClose: () => void }) {
  return (
    <Dialog open title={title} onOpenChange={(o) => (o ? null : onClose())}>
      <p className="text-sm">{text}</p>
      {names.length ? (
        <ul className="mt-3 max-h-48 list-disc overflow-auto pl-5 text-sm" data-testid="assigned-list">
          {names.map((n, i) => (
            <li key={`${n}-${i}`}>{n}</li>
          ))}
        </ul>
      ) : null}
      <div className="mt-4 flex justify-end">
        <Button onClick={onClose}>Understood</Button>
      </div>
    </Dialog>
  );
}

/** A labelled select of the HR forms. */
export function Choice({
  label,
  value,
  onChange,
  options,
  disabled,
  hint,
  testId,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  options: ReadonlyArray<readonly [string, string]>;
  disabled?: boolean;
  hint?: string | null;
  testId?: string;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">{label}</span>
      <select
        aria-label={label}
        data-testid={testId}
        disabled={disabled}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="h-9 rounded-md border border-border bg-background px-2 text-sm disabled:opacity-60"
      >
        {options.map(([v, l]) => (
          <option key={v} value={v}>
            {l}
          </option>
        ))}
      </select>
      {hint ? <span className="text-xs text-text-muted">{hint}</span> : null}
    </label>
  );
}

/** The roles a login may be given ("Default role" leaves the choice to the service). */
export function RoleChoice({ value, onChange, disabled }: { value: string; onChange: (roleId: string) => void; disabled?: boolean }) {
  const org = useMainStore((s) => s.organisationId);
  const superAdmin = !!useMemberContext()?.member.isSuperAdmin;
  const roles = useQuery({ queryKey: hrKeys.roles(org), queryFn: () => getRoles(org ?? ""), enabled: !!org, staleTime: STALE_MS.catalogues });
  return (
    <Choice
      label="Role"
      value={value}
      onChange={onChange}
      disabled={disabled || roles.isPending}
      options={roleChoices(roles.data ?? [], superAdmin)}
      hint={roles.isError ? "Couldn't load the roles; the organisation's default role is used." : null}
    />
  );
}

/** An HR view shown as its own page: the content under a page header. */
/** A page of the HR area; without `title` the view inside draws its own header. */
export function HrPageFrame({ view, title, children }: { view: string; title?: string; children: ReactNode }) {
  return (
    <div data-testid="page" data-view={view} className="h-full overflow-auto p-6">
      {title ? <h1 className="mb-4 text-xl font-semibold">{title}</h1> : null}
      {children}
    </div>
  );
}

/**
 * A record's side panel beside its table. In a narrow window it sits below the table, out of sight
 * of the row that opened it, so opening it (or another record, `record`) scrolls it into view.
 */
export function SidePanel({ testId, record, children }: { testId: string; record: string; children: ReactNode }) {
  const ref = useRef<HTMLElement>(null);
  useEffect(() => {
    const el = ref.current;
    if (el && el.getBoundingClientRect().top > window.innerHeight - 96) el.scrollIntoView?.({ block: "start", behavior: "smooth" });
  }, [record]);
  return (
    <aside ref={ref} data-testid={testId} className="space-y-3 rounded-lg border border-border bg-surface p-4 text-sm">
      {children}
    </aside>
  );
}

export interface RowMenuItem {
  label: string;
  onSelect: () => void;
  disabled?: boolean;
}

/** A table row's "⋮" menu; `label` names the trigger for readers and tests. */
export function RowMenu({ label, items }: { label: string; items: readonly RowMenuItem[] }) {
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger aria-label={label} className="rounded p-1 text-text-muted hover:bg-surface-elevated">
        <MoreVertical size={16} />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content align="end" className="z-50 min-w-44 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
          {items.map((it) => (
            <Menu.Item
              key={it.label}
              disabled={it.disabled}
              onSelect={it.onSelect}
              className="cursor-pointer rounded px-2 py-1.5 outline-none data-[disabled]:cursor-default data-[highlighted]:bg-surface-elevated data-[disabled]:opacity-50"
            >
              {it.label}
            </Menu.Item>
          ))}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}

/** A page the caller's rights do not open: its heading and the permission it needs. */
export function NoAccess({ heading, body }: { heading: string; body: string }) {
  return (
    <div className="mt-10 text-center" data-testid="no-access">
      <h2 className="text-base font-semibold">{heading}</h2>
      <p className="mt-1 text-sm text-text-muted">{body}</p>
    </div>
  );
}

/** A row of tabs over a view's sections; the chosen one is marked for readers. */
export function SectionTabs<T extends string>({
  tabs,
  value,
  onChange,
  label,
}: {
  tabs: ReadonlyArray<readonly [NoInfer<T>, string]>;
  value: T;
  onChange: (t: NoInfer<T>) => void;
  label: string;
}) {
  return (
    <div role="tablist" aria-label={label} className="flex flex-wrap gap-1 border-b border-border">
      {tabs.map(([id, text]) => (
        <button
          key={id}
          role="tab"
          aria-selected={value === id}
          onClick={() => onChange(id)}
          className={`-mb-px border-b-2 px-3 py-2 text-sm ${value === id ? "border-primary font-medium text-text" : "border-transparent text-text-muted hover:text-text"}`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

/** A card figure with its quarter trend: the arrow and "{n}% vs last quarter", nothing without one. */
export function TrendCard({ label, value, trend, testId }: { label: string; value: ReactNode; trend: { text: string; up: boolean } | null; testId?: string }) {
  return (
    <StatCard label={label} value={value} testId={testId}>
      {trend && (
        <div
          className={`text-xs ${trend.up ? "text-green-700 dark:text-green-300" : "text-red-700 dark:text-red-300"}`}
          data-testid={testId ? `${testId}-trend` : undefined}
        >
          {trend.up ? "↑" : "↓"} {trend.text.replace(/^[+-]/, "")} vs last quarter
        </div>
      )}
    </StatCard>
  );
}

/** A list filter's select, named for readers by `label`. */
export function FilterSelect({
  label,
  value,
  onChange,
  options,
}: {
  label: string;
  value: string;
  onChange(v: string): void;
  options: ReadonlyArray<readonly [string, string]>;
}) {
  return (
    <select
      aria-label={label}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className="h-9 rounded-md border border-border bg-background px-2 text-sm"
    >
      {options.map(([v, l]) => (
        <option key={v} value={v}>
          {l}
        </option>
      ))}
    </select>
  );
}

/**
 * A screen's calls with their failure shown: `run` clears the last failure, keeps the service's words
 * (else `fallback`) and calls `after` (a refresh) whether the call worked or not.
 */
export function useActionError(after: () => unknown) {
  const [error, setError] = useState("");
  const run = async (call: () => Promise<unknown>, fallback: string): Promise<boolean> => {
    setError("");
    try {
      await call();
      return true;
    } catch (e) {
      setError(errorMessage(e, fallback));
      return false;
    } finally {
      void after();
    }
  };
  return { error, setError, run };
}

/** A failure's text over a screen's content; nothing without one. */
export function ActionAlert({ text }: { text: string }) {
  if (!text) return null;
  return (
    <p role="alert" className="whitespace-pre-line text-sm text-error-text">
      {text}
    </p>
  );
}

/** A list's search box, named for readers by `label`. */
export function SearchBox({ label, placeholder, value, onChange }: { label: string; placeholder: string; value: string; onChange(v: string): void }) {
  return (
    <input
      aria-label={label}
      placeholder={placeholder}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className="h-9 min-w-56 flex-1 rounded-md border border-border bg-background px-3 text-sm"
    />
  );
}

/** A dialog's control under its label (selects and text areas; inputs use the core's field). */
export function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block space-y-1 text-sm">
      <span className="font-medium">{label}</span>
      {children}
    </label>
  );
}

/** A dialog's failure text over its one action button. */
export function DialogActions({ error, busy, disabled, text, onClick }: { error: string; busy: boolean; disabled?: boolean; text: string; onClick(): void }) {
  return (
    <>
      <ActionError text={error} />
      <div className="flex justify-end">
        <Button disabled={busy || disabled} onClick={onClick}>
          {text}
        </Button>
      </div>
    </>
  );
}

/** The pager of a list with a fixed page size: "Showing a–b of n" and the page buttons, shown only when there is more than one page. */
export function FixedPager({ page, size, total, onPage }: { page: number; size: number; total: number; onPage(page: number): void }) {
  if (total <= size) return null;
  return (
    <Pager
      page={page}
      size={size}
      sizes={[size]}
      total={total}
      countText={showingText(page, size, total)}
      buttons={pageButtons(Math.ceil(total / size))}
      onPage={onPage}
      onSize={() => undefined}
    />
  );
}
