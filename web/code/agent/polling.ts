// When agent runs are read again: the list every 3 s while any run in it is active, one run every
// 2 s while it is active, and never once nothing is running.
export const ACTIVE_AGENT_STATUSES: readonly string[] = ["queued", "planning", "editing", "verifying", "opening_pr"];
export const LIST_POLL_MS = 3000;
export const RUN_POLL_MS = 2000;

export const isActiveRun = (r: { status: string } | null | undefined): boolean => !!r && ACTIVE_AGENT_STATUSES.includes(r.status);

export const listPollMs = (runs: ReadonlyArray<{ status: string }> | undefined): number | false => (runs?.some(isActiveRun) ? LIST_POLL_MS : false);

export const runPollMs = (run: { status: string } | undefined): number | false => (isActiveRun(run) ? RUN_POLL_MS : false);
