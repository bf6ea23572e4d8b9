// Small pieces every screen of the workspace draws: the drawn avatar (never a remote image: account
// pictures live on the networks' hosts, which the window's policy blocks), network badges, status
// pills and the list states.
import type { ReactNode } from "react";
import { avatarGradient, initials, network, statusText } from "./format";

export function Avatar({ name, size = 32 }: { name: string; size?: number }) {
  return (
    <span
      aria-hidden
      className="inline-flex shrink-0 items-center justify-center rounded-full font-semibold text-white"
      style={{ width: size, height: size, fontSize: size * 0.38, background: avatarGradient(name) }}
    >
      {initials(name)}
    </span>
  );
}

export function NetworkBadge({ provider }: { provider: string }) {
  const n = network(provider);
  return (
    <span className="inline-flex items-center gap-1 rounded-full border border-border px-2 py-0.5 text-xs" data-provider={provider}>
      <span aria-hidden className="inline-block h-2 w-2 rounded-full ring-1 ring-border" style={{ background: n.colour }} />
      {n.label}
    </span>
  );
}

const TONE: Record<string, string> = {
  published: "bg-green-500/15 text-green-700 dark:text-green-300",
  approved: "bg-green-500/15 text-green-700 dark:text-green-300",
  scheduled: "bg-blue-500/15 text-blue-700 dark:text-blue-300",
  pending_approval: "bg-amber-500/15 text-amber-700 dark:text-amber-300",
  pending: "bg-amber-500/15 text-amber-700 dark:text-amber-300",
  changes_requested: "bg-orange-500/15 text-orange-700 dark:text-orange-300",
  failed: "bg-red-500/15 text-red-700 dark:text-red-300",
  rejected: "bg-red-500/15 text-red-700 dark:text-red-300",
  partially_failed: "bg-red-500/15 text-red-700 dark:text-red-300",
};

export function StatusPill({ status }: { status: string }) {
  return (
    <span className={`rounded-full px-2 py-0.5 text-xs capitalize ${TONE[status] ?? "bg-surface-elevated text-text-secondary"}`}>{statusText(status)}</span>
  );
}

/** "Loading…", the error's message, the empty text, or the content. */
export function ListState({
  loading,
  error,
  empty,
  isEmpty,
  children,
}: {
  loading: boolean;
  error: unknown;
  empty: string;
  isEmpty: boolean;
  children: ReactNode;
}) {
  if (loading) return <p className="p-4 text-sm text-text-muted">Loading…</p>;
  if (error)
    return (
      <p role="alert" className="p-4 text-sm text-red-600">
        {error instanceof Error && error.message ? error.message : "Something went wrong"}
      </p>
    );
  if (isEmpty) return <p className="p-4 text-sm text-text-muted">{empty}</p>;
  return <>{children}</>;
}

/** A field's look; its width is the caller's. */
export const fieldClass = "h-9 rounded-md border border-border bg-background px-3 text-sm text-text";
export const cardClass = "rounded-lg border border-border bg-surface p-4";

export function Section({ title, actions, children }: { title: string; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="space-y-4">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">{title}</h2>
        {actions ? <div className="flex flex-wrap items-center gap-2">{actions}</div> : null}
      </header>
      {children}
    </section>
  );
}
