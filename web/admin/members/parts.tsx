// Small pieces the directory's list and detail share.
import { STATUS_LABELS, type DirectoryRow } from "./directory";

export const dateText = (v: string | null | undefined) =>
  v ? new Date(v).toLocaleDateString(undefined, { day: "numeric", month: "short", year: "numeric" }) : "—";

const STATUS_PILL: Record<string, string> = {
  active: "bg-emerald-500/15 text-emerald-700 dark:text-emerald-300",
  inactive: "bg-slate-500/15 text-slate-600 dark:text-slate-300",
  on_leave: "bg-amber-500/15 text-amber-700 dark:text-amber-300",
  terminated: "bg-red-500/15 text-red-700 dark:text-red-300",
  invited: "bg-sky-500/15 text-sky-700 dark:text-sky-300",
};

export function StatusPill({ row }: { row: DirectoryRow }) {
  return (
    <span className={`whitespace-nowrap rounded-full px-2 py-0.5 text-xs font-medium ${STATUS_PILL[row.status]}`} data-testid="member-status">
      {STATUS_LABELS[row.status]}
    </span>
  );
}
