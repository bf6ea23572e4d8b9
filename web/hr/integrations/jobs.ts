// Migration jobs and integrations as the screen words them: labels, history lines and counters, the
// rollback's counts, the run confirmations, and when the job list polls.
export interface MigrationJob {
  id: string;
  source: string;
  module: string;
  dryRun: boolean;
  status: string;
  stats: Record<string, number>;
  error?: string | null;
  createdAt: string;
}

export const JOB_STATUS: Record<string, string> = {
  draft: "Draft",
  validating: "Validating",
  previewed: "Ready to run",
  queued: "Queued",
  running: "Running",
  cancelling: "Cancelling",
  cancelled: "Cancelled",
  completed: "Completed",
  completed_with_errors: "Completed with errors",
  failed: "Failed",
};
export const statusLabel = (s: string) => JOB_STATUS[s] ?? s;

const SOURCES: Record<string, string> = {
  zoho_people: "Zoho People",
  hrone: "HROne",
  keka: "Keka",
  greythr: "greytHR",
  csv: "CSV file",
  corvanta: "Corvanta",
};
export const sourceLabel = (s: string) => SOURCES[s] ?? s;

/** "CSV file → employees (dry run)". */
export const jobTitle = (j: MigrationJob) => `${sourceLabel(j.source)} → ${j.module}${j.dryRun ? " (dry run)" : ""}`;

/** "+3 · ~1 · !0 · ?2". */
export const jobCounters = (s: Record<string, number>) => `+${s.created ?? 0} · ~${s.updated ?? 0} · !${s.failed ?? 0} · ?${s.review ?? 0}`;

const ACTIVE = new Set(["queued", "running", "cancelling", "validating"]);
export const isActive = (j: Pick<MigrationJob, "status">) => ACTIVE.has(j.status);
export const POLL_MS = 3_000;
/** The job list's refetch interval: every 3 s while any job is still moving, else none. */
export const pollInterval = (jobs: readonly MigrationJob[] | undefined): number | false => (jobs?.some(isActive) ? POLL_MS : false);

/** The service answers a job's items a hundred at a time: a full last page may have more behind it. */
export const ITEMS_PAGE = 100;
/** Where the next page of items starts, or undefined when the last page was not full. */
export const nextItemsSkip = (pages: ReadonlyArray<readonly unknown[]>): number | undefined =>
  pages.length && pages[pages.length - 1]!.length === ITEMS_PAGE ? pages.reduce((n, p) => n + p.length, 0) : undefined;

export const canRollback = (j: MigrationJob) => (j.status === "completed" || j.status === "completed_with_errors") && !j.dryRun;
export const canCancel = (j: MigrationJob) => j.status === "queued" || j.status === "running";

/** The rollback plan's counts: safe = entries not needing review. */
export function rollbackCounts(plan: ReadonlyArray<{ action: string }>): { safe: number; review: number } {
  const review = plan.filter((p) => p.action === "review").length;
  return { safe: plan.length - review, review };
}
export const rollbackQuestion = ({ safe, review }: { safe: number; review: number }) =>
  `Roll back this migration? ${safe} record(s) can be safely reversed; ${review} need manual review. External provider data is never modified.`;

export const runQuestion = (dryRun: boolean, stats: Record<string, number>) =>
  dryRun
    ? "Run this validation now? No records will be written."
    : `Apply this migration? ${stats.created ?? 0} records will be created and ${stats.updated ?? 0} updated.`;

export const reviewNote = (stats: Record<string, number>) =>
  (stats.review ?? 0) > 0 || (stats.failed ?? 0) > 0
    ? `${stats.review ?? 0} record(s) need manual review (ambiguous matches are never merged automatically) and ${stats.failed ?? 0} failed validation — review items after running.`
    : null;

/** The provider card's chip: "employees: api→rw". */
export const moduleChip = (name: string, cap: { read: string; write: string }) =>
  `${name}: ${cap.read}${cap.write === "write" ? "→rw" : cap.write === "file" ? "→file" : ""}`;

export const testOutcome = (r: { ok: boolean; error?: string | null }) =>
  r.ok ? "Connectivity test passed — connection verified." : `Test failed: ${r.error || "unknown error"}`;

export const syncLine = (c: { enabled: boolean; direction: string; pollIntervalMinutes: number; lastError?: string | null } | undefined) =>
  (c?.enabled ? `Enabled · ${c.direction} · every ${c.pollIntervalMinutes}m` : "Disabled") + (c?.lastError ? ` · ${c.lastError}` : "");
