// The approval queue's rows: the pending queue and the history merged, filtered and sorted.
import type { Approval, ApprovalStatus } from "./api";
import { captionOf, displayTitle, platformsOf } from "./format";

export const TABS: Array<{ id: ApprovalStatus | "all"; label: string }> = [
  { id: "pending", label: "Pending Review" },
  { id: "approved", label: "Approved" },
  { id: "changes_requested", label: "Changes Requested" },
  { id: "rejected", label: "Rejected" },
  { id: "all", label: "All" },
];

/** The queue and the history as one list, each approval once (the queue's copy wins). */
export function mergeApprovals(pending: Approval[], history: Approval[]): Approval[] {
  const seen = new Set(pending.map((a) => a.id));
  return [...pending, ...history.filter((a) => !seen.has(a.id))];
}

export interface ApprovalFilters {
  network: string;
  campaign: string;
  creator: string;
  approver: string;
  search: string;
}
export const NO_FILTERS: ApprovalFilters = { network: "", campaign: "", creator: "", approver: "", search: "" };

export function approvalRows(all: Approval[], tab: ApprovalStatus | "all", f: ApprovalFilters, newestFirst: boolean): Approval[] {
  const q = f.search.trim().toLowerCase();
  return all
    .filter((a) => tab === "all" || a.status === tab)
    .filter((a) => {
      const p = a.post;
      if (f.network && !(p && platformsOf(p).includes(f.network))) return false;
      if (f.campaign && p?.campaignId !== f.campaign) return false;
      if (f.creator && p?.ownerId !== f.creator) return false;
      if (f.approver && (p?.reviewerId ?? a.reviewerId) !== f.approver) return false;
      if (q && !(p && (displayTitle(p).toLowerCase().includes(q) || captionOf(p).toLowerCase().includes(q)))) return false;
      return true;
    })
    .sort((a, b) => (newestFirst ? b.createdAt.localeCompare(a.createdAt) : a.createdAt.localeCompare(b.createdAt)));
}

/** "{n} post(s) updated" or "{n} action(s) failed". */
export function bulkResult(results: PromiseSettledResult<unknown>[]): { ok: boolean; text: string } {
  const failed = results.filter((r) => r.status === "rejected").length;
  return failed ? { ok: false, text: `${failed} action(s) failed` } : { ok: true, text: `${results.length} post(s) updated` };
}
