// "Migration history" (polled while a job moves), a job's items, report, rollback and cancel, and the
// pending sync conflicts with their resolutions.
import { useState } from "react";
import { useInfiniteQuery, useQuery, useQueryClient } from "@tanstack/react-query";
import { CheckCircle2, Clock, XCircle } from "lucide-react";
import { saveFile } from "@/desktop/save-file";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate, formatDateTime } from "@/ui/dates";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { useOrg } from "../kit/time-api";
import {
  hrmsCancelMigration,
  hrmsDownloadMigrationReport,
  hrmsListMigrationJobs,
  hrmsMigrationItems,
  hrmsResolveSyncConflict,
  hrmsRollback,
  hrmsRollbackPreview,
  intKeys,
  refreshIntegrations,
  type SyncConflict,
} from "./api";
import {
  canCancel,
  canRollback,
  jobCounters,
  jobTitle,
  nextItemsSkip,
  pollInterval,
  rollbackCounts,
  rollbackQuestion,
  statusLabel,
  type MigrationJob,
} from "./jobs";

/** The job list, read again every 3 s while any job is still moving; no reading once the screen is gone. */
export const jobsQuery = (org: string | null, read = hrmsListMigrationJobs) => ({
  queryKey: intKeys.jobs(org),
  queryFn: read,
  refetchInterval: (q: { state: { data?: MigrationJob[] } }) => pollInterval(q.state.data),
});

export function useMigrationJobs() {
  return useQuery(jobsQuery(useOrg()));
}

function JobIcon({ status }: { status: string }) {
  if (status === "completed") return <CheckCircle2 size={16} aria-hidden className="text-primary" />;
  if (status === "failed" || status === "completed_with_errors" || status === "cancelled") return <XCircle size={16} aria-hidden className="text-error-text" />;
  return <Clock size={16} aria-hidden className="text-text-muted" />;
}

export function MigrationHistory() {
  const jobs = useMigrationJobs();
  return (
    <section className="flex flex-col gap-2" aria-label="Migration history">
      <h3 className="text-base font-semibold">Migration history</h3>
      {jobs.data?.length === 0 ? <p className="text-sm text-text-muted">No migrations yet.</p> : null}
      <ul className="flex flex-col gap-2">
        {jobs.data?.map((j) => (
          <JobRow key={j.id} job={j} />
        ))}
      </ul>
    </section>
  );
}

function JobRow({ job }: { job: MigrationJob }) {
  const qc = useQueryClient();
  const org = useOrg();
  const importer = usePermission("hrms.migration.import");
  const [items, setItems] = useState(false);
  const action = useDialogAction(true, "Couldn't change the migration");
  const report = () =>
    action.run(async () => {
      const blob = await hrmsDownloadMigrationReport(job.id);
      await saveFile(blob, `migration-${job.id}-report.csv`);
    });
  const rollback = () =>
    action.run(async () => {
      const { plan } = await hrmsRollbackPreview(job.id);
      if (!(await askConfirm({ title: "Roll back migration", text: rollbackQuestion(rollbackCounts(plan)), confirmLabel: "Roll back", destructive: true })))
        return;
      await hrmsRollback(job.id);
      await refreshIntegrations(qc, org);
    });
  const cancel = () =>
    action.run(async () => {
      await hrmsCancelMigration(job.id);
      await refreshIntegrations(qc, org);
    });
  return (
    <li className="rounded-lg border border-border p-3 text-sm" data-testid="migration-job" data-status={job.status}>
      <div className="flex flex-wrap items-center gap-2">
        <JobIcon status={job.status} />
        <span className="font-medium">{jobTitle(job)}</span>
        <span className="text-text-secondary">
          {formatDateTime(job.createdAt)} · {statusLabel(job.status)}
        </span>
        <span className="font-mono text-xs text-text-secondary">{jobCounters(job.stats ?? {})}</span>
        <div className="ml-auto flex gap-1">
          <Button size="sm" variant="ghost" aria-expanded={items} onClick={() => setItems(!items)}>
            Items
          </Button>
          <Button size="sm" variant="ghost" disabled={action.busy} onClick={() => void report()}>
            Report
          </Button>
          {importer && canRollback(job) ? (
            <Button size="sm" variant="ghost" disabled={action.busy} onClick={() => void rollback()}>
              Rollback
            </Button>
          ) : null}
          {importer && canCancel(job) ? (
            <Button size="sm" variant="ghost" disabled={action.busy} onClick={() => void cancel()}>
              Cancel
            </Button>
          ) : null}
        </div>
      </div>
      {job.error ? <p className="mt-1 text-xs text-error-text">{job.error}</p> : null}
      <ActionError text={action.error} />
      {items ? <JobItems jobId={job.id} /> : null}
    </li>
  );
}

const FILTERS = ["all", "failed", "review", "applied", "skipped", "pending"];

function JobItems({ jobId }: { jobId: string }) {
  const org = useOrg();
  const [filter, setFilter] = useState("all");
  const status = filter === "all" ? null : filter;
  const items = useInfiniteQuery({
    queryKey: intKeys.items(org, jobId, status),
    queryFn: ({ pageParam }) => hrmsMigrationItems(jobId, status, pageParam),
    initialPageParam: 0,
    getNextPageParam: (_last, pages) => nextItemsSkip(pages),
  });
  const list = items.data?.pages.flat();
  return (
    <div className="mt-2 flex flex-col gap-2" data-testid="migration-items">
      <div className="flex gap-1" role="group" aria-label="Item filter">
        {FILTERS.map((f) => (
          <Button key={f} size="sm" variant={f === filter ? "default" : "secondary"} aria-pressed={f === filter} onClick={() => setFilter(f)}>
            {f}
          </Button>
        ))}
      </div>
      {list?.length === 0 ? <p className="text-text-muted">No items.</p> : null}
      <ul className="flex flex-col divide-y divide-border">
        {list?.map((i) => (
          <li key={i.id} className="flex gap-3 py-1 text-xs" data-testid="migration-item">
            <span className="font-medium">{i.sourceKey}</span>
            {i.error ? <span className="text-error-text">{i.error}</span> : null}
            <span className="ml-auto text-text-secondary">{i.action || i.status}</span>
          </li>
        ))}
      </ul>
      {items.hasNextPage ? (
        <Button size="sm" variant="secondary" className="self-start" disabled={items.isFetchingNextPage} onClick={() => void items.fetchNextPage()}>
          Load more
        </Button>
      ) : null}
    </div>
  );
}

const RESOLUTIONS: Array<[string, string]> = [
  ["Use remote", "resolved_remote"],
  ["Keep local", "resolved_local"],
  ["Dismiss", "dismissed"],
];

export function SyncConflicts({ conflicts }: { conflicts: SyncConflict[] }) {
  const qc = useQueryClient();
  const org = useOrg();
  const manage = usePermission("hrms.sync.manage");
  const action = useDialogAction(true, "Couldn't resolve the conflict");
  if (!conflicts.length) return null;
  const resolve = (id: string, resolution: string) =>
    action.run(async () => {
      await hrmsResolveSyncConflict(id, resolution);
      await refreshIntegrations(qc, org);
    });
  return (
    <section className="flex flex-col gap-2" aria-label="Sync conflicts">
      <h3 className="text-base font-semibold">Sync conflicts ({conflicts.length})</h3>
      <ActionError text={action.error} />
      <ul className="flex flex-col gap-2">
        {conflicts.map((c) => (
          <li key={c.id} className="flex flex-wrap items-center gap-2 rounded-lg border border-border p-3 text-sm" data-testid="sync-conflict">
            <span className="font-medium">
              {c.module} · {c.externalId || "unknown record"}
            </span>
            <span className="text-text-secondary">{formatDate(c.createdAt)}</span>
            {manage ? (
              <div className="ml-auto flex gap-1">
                {RESOLUTIONS.map(([label, value]) => (
                  <Button key={value} size="sm" variant="secondary" disabled={action.busy} onClick={() => void resolve(c.id, value)}>
                    {label}
                  </Button>
                ))}
              </div>
            ) : null}
          </li>
        ))}
      </ul>
    </section>
  );
}
