// A card of a home page: its own loading and failure text, so one failing request shows only here.
import type { ReactNode } from "react";
import { Button } from "@/ui/button";

export function Section({
  title,
  testId,
  action,
  children,
  className = "",
}: {
  title: ReactNode;
  testId?: string;
  action?: ReactNode;
  children: ReactNode;
  className?: string;
}) {
  return (
    <section data-testid={testId} className={`rounded-xl border border-border bg-surface p-4 text-text shadow-sm ${className}`}>
      <header className="mb-3 flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold">{title}</h2>
        {action}
      </header>
      {children}
    </section>
  );
}

/** Loading, failure or the content of one query. */
export function QueryBody<T>({
  q,
  loading = "Loading…",
  failure = "Couldn't load this card.",
  children,
}: {
  q: { isPending: boolean; isError: boolean; data?: T; refetch: () => unknown };
  loading?: string;
  failure?: string;
  children: (data: T) => ReactNode;
}) {
  if (q.isError)
    return (
      <div role="alert" className="flex items-center justify-between gap-2 text-sm text-red-600 dark:text-red-400">
        <span>{failure}</span>
        <Button size="sm" variant="secondary" onClick={() => void q.refetch()}>
          Retry
        </Button>
      </div>
    );
  if (q.isPending || q.data === undefined) return <p className="text-sm text-text-muted">{loading}</p>;
  return <>{children(q.data)}</>;
}

export function Empty({ title, text }: { title: string; text?: string }) {
  return (
    <div className="py-2 text-sm">
      <p className="font-medium">{title}</p>
      {text ? <p className="text-text-muted">{text}</p> : null}
    </div>
  );
}

export function LinkButton({ onClick, children, testId }: { onClick: () => void; children: ReactNode; testId?: string }) {
  return (
    <button type="button" data-testid={testId} onClick={onClick} className="text-xs font-medium text-primary hover:underline">
      {children}
    </button>
  );
}
