// Rules and texts of pull requests: who may review, merge and close, and how readiness reads.
export type PrState = "draft" | "open" | "review_required" | "changes_requested" | "approved" | "merged" | "closed";
export interface PullRequest {
  id: string;
  number: number;
  title: string;
  state: PrState;
  sourceBranch: string;
  targetBranch: string;
  authorId: string;
  reviewers: Array<{ id: string; userId: string; state: string }>;
  taskIds?: string[];
  readiness: { mergeable: boolean };
  aiReviewedAt: string | null;
  externalId: string;
  createdAt: string;
}
export interface ReadinessCheck {
  id: string;
  label: string;
  required: boolean;
  status: "pass" | "fail" | "pending" | "na";
  detail: string;
}
export interface Readiness {
  status: string;
  mergeable?: boolean;
  checks: ReadinessCheck[];
  blockers: string[];
}
export interface Finding {
  id: string;
  severity: "critical" | "high" | "medium" | "low" | "info";
  title: string;
  body: string;
  path: string;
  startLine: number;
  endLine: number;
  suggestedFix: string | null;
  status: "open" | "resolved" | "dismissed" | "false_positive";
}

export const isFinished = (pr: Pick<PullRequest, "state">) => pr.state === "merged" || pr.state === "closed";
/** Open for review and merging: neither finished nor a draft. */
export const isOpen = (pr: Pick<PullRequest, "state">) => !isFinished(pr) && pr.state !== "draft";

/** The buttons of an expanded request for this user. */
export function prActions(pr: PullRequest, meId: string | null, manage: boolean) {
  const mine = pr.reviewers.find((r) => r.userId === meId)?.state;
  const review = !!meId && pr.authorId !== meId && isOpen(pr);
  return {
    review,
    approveDisabled: mine === "approved",
    changesDisabled: mine === "changes_requested",
    merge: manage && pr.readiness.mergeable && isOpen(pr),
    close: !isFinished(pr) && (manage || pr.authorId === meId),
  };
}

/** The readiness status as shown: "READY" or the status upper-cased. */
export const readinessLabel = (status: string) => status.toUpperCase();
export const blockersText = (blockers: string[]) => blockers.join(" · ");

/** Open findings first in their order, and the decided ones apart. */
export function splitFindings(all: Finding[]) {
  return { open: all.filter((f) => f.status === "open"), decided: all.filter((f) => f.status !== "open") };
}

export const STATE_LABEL: Record<PrState, string> = {
  draft: "Draft",
  open: "Open",
  review_required: "Review required",
  changes_requested: "Changes requested",
  approved: "Approved",
  merged: "Merged",
  closed: "Closed",
};
