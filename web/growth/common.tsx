// Pieces every growth screen uses: the coloured badge, the fit badge, the one link of the area,
// the failed-load panel and the pager.
import type { ReactNode } from "react";
import type { UseQueryResult } from "@tanstack/react-query";
import { openExternal } from "@/native/opener";
import { errorMessage } from "@/api/errors";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { linkTarget } from "./nav";
import { fitText, fitBand, type Tone } from "./vocab";

const TONES: Record<Tone, string> = {
  neutral: "bg-surface-elevated text-text border border-border",
  blue: "bg-blue-600 text-white",
  purple: "bg-purple-600 text-white",
  amber: "bg-amber-500 text-black",
  green: "bg-green-600 text-white",
  red: "bg-red-600 text-white",
};
export function ToneBadge({ tone, children, title }: { tone: Tone; children: ReactNode; title?: string }) {
  return (
    <span title={title} className={`inline-flex items-center whitespace-nowrap rounded-full px-2 py-0.5 text-xs font-medium ${TONES[tone]}`}>
      {children}
    </span>
  );
}
export const FitBadge = ({ score, withScore = true }: { score: number; withScore?: boolean }) => (
  <ToneBadge tone={fitBand(score).tone}>{fitText(score, withScore)}</ToneBadge>
);
/** A fit badge that opens the companies of that fit or better. */
export const FitLink = ({ score }: { score: number }) => (
  <GrowthLink href={`/companies?icpMin=${fitBand(score).floor}`} className="no-underline" title={`Companies of ${fitBand(score).label} or better`}>
    <FitBadge score={score} withScore={false} />
  </GrowthLink>
);

/**
 * The area's one link: an internal path opens its tab, an outside web, mail or phone address goes to
 * the system's handler, anything else (a script address from scraped data) is shown as plain text.
 */
export function GrowthLink({
  href,
  children,
  className = "",
  title,
}: {
  href: string | null | undefined;
  children?: ReactNode;
  className?: string;
  title?: string;
}) {
  const setTab = useMainStore((s) => s.setGrowthTab);
  const to = linkTarget(href);
  const label = children ?? href ?? "";
  if (to.kind === "text") return <span className={className}>{label}</span>;
  return (
    <a
      title={title}
      href={to.kind === "external" ? to.url : "#"}
      className={`text-primary hover:underline ${className}`}
      onClick={(e) => {
        e.preventDefault();
        if (to.kind === "tab") setTab(to.tab);
        else void openExternal(to.url);
      }}
    >
      {label}
    </a>
  );
}

export function LoadFailed({ error, retry }: { error: unknown; retry: () => void }) {
  return <ErrorPanel message={errorMessage(error, "Check your connection and try again.")} onRetry={retry} />;
}

/**
 * A read's content once it is in: the failure with its retry while nothing was read yet, a skeleton
 * while loading, then `children` with the data (a refetch that fails keeps the data shown).
 */
export function Read<T>({ query, rows, children }: { query: UseQueryResult<T>; rows: number; children: (data: T) => ReactNode }) {
  if (query.isError && !query.data) return <LoadFailed error={query.error} retry={() => void query.refetch()} />;
  if (!query.data) return <SkeletonRows rows={rows} />;
  return <>{children(query.data)}</>;
}

export function Pager({ page, totalPages, onPage, busy }: { page: number; totalPages: number; onPage: (p: number) => void; busy?: boolean }) {
  return (
    <div className="flex items-center gap-2 text-sm">
      <Button size="sm" variant="secondary" disabled={page <= 1} onClick={() => onPage(page - 1)}>
        Previous
      </Button>
      <span aria-live="polite">
        Page {page} of {Math.max(1, totalPages)}
        {busy ? " …" : ""}
      </span>
      <Button size="sm" variant="secondary" disabled={page >= totalPages} onClick={() => onPage(page + 1)}>
        Next
      </Button>
    </div>
  );
}

export const SELECT = "h-9 rounded-md border border-border bg-background px-2 text-sm text-text";
export const Label = ({ children }: { children: ReactNode }) => <span className="text-xs font-medium text-text-muted">{children}</span>;
export function Chip({ on, onClick, children, disabled }: { on: boolean; onClick: () => void; children: ReactNode; disabled?: boolean }) {
  return (
    <button
      type="button"
      aria-pressed={on}
      disabled={disabled}
      onClick={onClick}
      className={`rounded-full border px-2.5 py-1 text-xs disabled:opacity-60 ${on ? "border-primary bg-primary text-on-primary" : "border-border bg-surface text-text"}`}
    >
      {children}
    </button>
  );
}
