// The approval queue: tabs by decision, filters, decisions one by one or in bulk, and the detail
// panel with the post, its workflow steps and the review thread.
import { useState } from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { copyText } from "@/native/clipboard";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDateTime } from "@/ui/dates";
import { mayAct } from "./access";
import { commentOnApproval, decide, type Approval, type ApprovalStatus } from "./api";
import { approvalRows, bulkResult, mergeApprovals, NO_FILTERS, TABS, type ApprovalFilters } from "./approvals";
import { ListState, NetworkBadge, StatusPill, cardClass, fieldClass } from "./bits";
import { captionOf, displayTitle, network, platformsOf } from "./format";
import { useApprovalHistory, useCampaigns, useMemberNames, usePendingApprovals, useRefresh } from "./queries";

type Decision = "approve" | "reject" | "request-changes";

function Steps({ a, name }: { a: Approval; name: (id: string | null | undefined) => string }) {
  const p = a.post;
  const decided: Record<string, string> = { approved: "Approved", changes_requested: "Changes Requested", rejected: "Rejected" };
  const steps: Array<{ label: string; note: string; active?: boolean }> = [
    { label: "Created", note: `${name(p?.ownerId)}${p ? ` · ${formatDateTime(p.createdAt)}` : ""}` },
    { label: "Submitted for Review", note: `${name(a.requestedById)} · ${formatDateTime(a.createdAt)}` },
    { label: "Under Review", note: a.status === "pending" ? "Waiting for approval" : name(a.reviewerId), active: a.status === "pending" },
  ];
  if (a.status !== "pending") steps.push({ label: decided[a.status]!, note: a.decidedAt ? formatDateTime(a.decidedAt) : "" });
  steps.push({ label: "Scheduled for Publishing", note: p?.scheduledAt ? formatDateTime(p.scheduledAt) : "" });
  return (
    <ol aria-label="Workflow" className="space-y-1 text-xs">
      {steps.map((s) => (
        <li key={s.label} className="flex gap-2">
          <span aria-hidden className={`mt-1 h-2 w-2 shrink-0 rounded-full ${s.active ? "bg-amber-500" : "bg-primary"}`} />
          <span>
            <span className="font-medium">{s.label}</span>
            {s.note ? <span className="text-text-muted"> — {s.note}</span> : null}
          </span>
        </li>
      ))}
    </ol>
  );
}

function Detail({
  a,
  index,
  count,
  move,
  act,
}: {
  a: Approval;
  index: number;
  count: number;
  move(by: number): void;
  act(a: Approval, d: Decision, note?: string): Promise<void>;
}) {
  const member = useMemberContext()?.member;
  const refresh = useRefresh();
  const name = useMemberNames();
  const [asking, setAsking] = useState<"request-changes" | "reject" | null>(null);
  const [note, setNote] = useState("");
  const [comment, setComment] = useState("");
  const [comments, setComments] = useState(a.comments ?? []);
  const p = a.post;
  const v = p?.versions?.[0];
  const pending = a.status === "pending" && !!p;
  const mayComment = mayAct(member, "social.post.approve") || mayAct(member, "social.post.reject");
  const send = async () => {
    try {
      const c = await commentOnApproval(a.id, comment.trim());
      setComments((list) => [...list, c]);
      setComment("");
      await refresh();
    } catch (e) {
      errorToast(e);
    }
  };
  return (
    <aside aria-label="Approval details" className={`${cardClass} w-96 shrink-0 space-y-3 self-start`}>
      <div className="flex items-center justify-between text-sm">
        <Button size="icon" variant="ghost" aria-label="Previous" disabled={index <= 0} onClick={() => move(-1)}>
          <ChevronLeft size={16} />
        </Button>
        <span data-testid="approval-position">
          {index + 1} of {count}
        </span>
        <Button size="icon" variant="ghost" aria-label="Next" disabled={index >= count - 1} onClick={() => move(1)}>
          <ChevronRight size={16} />
        </Button>
      </div>
      {p ? (
        <div className="space-y-1">
          <h3 className="font-medium">
            {displayTitle(p)} <span className="text-xs text-text-muted">v{a.version}</span>
          </h3>
          <p className="whitespace-pre-wrap text-sm">{v?.caption}</p>
          {v?.hashtags?.length ? <p className="text-xs text-primary">{v.hashtags.map((h) => `#${h}`).join(" ")}</p> : null}
          <div className="flex flex-wrap gap-1">
            {platformsOf(p).map((x) => (
              <NetworkBadge key={x} provider={x} />
            ))}
          </div>
          {p.scheduledAt ? <p className="text-xs">Scheduled for {formatDateTime(p.scheduledAt)}</p> : null}
          {p.campaign ? <p className="text-xs text-text-muted">Campaign: {p.campaign.name}</p> : null}
        </div>
      ) : null}
      <Steps a={a} name={name} />
      {pending ? (
        <div className="space-y-2">
          <div className="flex flex-wrap gap-2">
            {mayAct(member, "social.post.approve") ? (
              <Button size="sm" onClick={() => void act(a, "approve")}>
                Approve
              </Button>
            ) : null}
            {mayAct(member, "social.post.reject") ? (
              <>
                <Button size="sm" variant="secondary" onClick={() => setAsking("request-changes")}>
                  Request changes
                </Button>
                <Button size="sm" variant="ghost" className="text-red-600" onClick={() => setAsking("reject")}>
                  Reject
                </Button>
              </>
            ) : null}
          </div>
          {asking ? (
            <div className="space-y-2">
              <textarea
                aria-label="Decision note"
                rows={2}
                className="w-full rounded-md border border-border bg-background p-2 text-sm"
                placeholder={asking === "reject" ? "Rejection reason…" : "What should change?"}
                value={note}
                onChange={(e) => setNote(e.target.value)}
              />
              <Button size="sm" onClick={() => void act(a, asking, note.trim() || undefined).then(() => (setAsking(null), setNote("")))}>
                Confirm {asking === "reject" ? "Reject" : "Request"}
              </Button>
            </div>
          ) : null}
        </div>
      ) : null}
      {p ? (
        <Button size="sm" variant="ghost" onClick={() => copyText(p.id).then(() => toast.success("Post ID copied"), errorToast)}>
          Copy post ID
        </Button>
      ) : null}
      <section aria-label="Comments" className="space-y-2">
        <h4 className="text-sm font-medium">Comments</h4>
        <ul className="space-y-1 text-sm">
          {comments.map((c) => (
            <li key={c.id}>
              <span className="font-medium">{name(c.authorId)}</span>: {c.body}
            </li>
          ))}
        </ul>
        {mayComment ? (
          <div className="flex gap-2">
            <input
              aria-label="Add a comment"
              placeholder="Add a comment…"
              className={`${fieldClass} w-full`}
              value={comment}
              onChange={(e) => setComment(e.target.value)}
            />
            <Button size="sm" disabled={!comment.trim()} onClick={() => void send()}>
              Comment
            </Button>
          </div>
        ) : null}
      </section>
    </aside>
  );
}

export default function Approvals() {
  const member = useMemberContext()?.member;
  const approver = mayAct(member, "social.post.approve");
  const refresh = useRefresh();
  const name = useMemberNames();
  const pendingQ = usePendingApprovals(true);
  const historyQ = useApprovalHistory();
  const campaigns = useCampaigns();
  const [tab, setTab] = useState<ApprovalStatus | "all">(approver ? "pending" : "all");
  const [filters, setFilters] = useState<ApprovalFilters>(NO_FILTERS);
  const [newestFirst, setNewestFirst] = useState(true);
  const [selected, setSelected] = useState<string[]>([]);
  const [open, setOpen] = useState<string | null>(null);
  const all = mergeApprovals(pendingQ.data ?? [], historyQ.data ?? []);
  const rows = approvalRows(all, tab, filters, newestFirst);
  const tabs = TABS.filter((t) => t.id !== "pending" || approver);
  const count = (id: ApprovalStatus | "all") => approvalRows(all, id, NO_FILTERS, true).length;
  const current = rows.findIndex((a) => a.id === open);
  const setF = (p: Partial<ApprovalFilters>) => setFilters((f) => ({ ...f, ...p }));
  const people = [...new Set(all.flatMap((a) => [a.post?.ownerId, a.post?.reviewerId ?? a.reviewerId]).filter((x): x is string => !!x))];

  const act = async (a: Approval, d: Decision, note?: string) => {
    try {
      await decide(a.postId, d, note);
      toast.success("Post updated");
    } catch (e) {
      errorToast(e);
    } finally {
      await refresh();
    }
  };
  const bulk = async (d: Decision) => {
    const targets = rows.filter((a) => selected.includes(a.id) && a.status === "pending" && a.post);
    if (!targets.length) return toast.error("Select pending posts first");
    const results = await Promise.allSettled(targets.map((a) => decide(a.postId, d)));
    const r = bulkResult(results);
    if (r.ok) toast.success(r.text);
    else toast.error(r.text);
    setSelected([]);
    await refresh();
  };

  return (
    <div className="space-y-4">
      <h2 className="text-lg font-semibold">Approvals</h2>
      <div role="tablist" aria-label="Approval status" className="flex flex-wrap gap-1 border-b border-border">
        {tabs.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            onClick={() => setTab(t.id)}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === t.id ? "border-primary font-medium text-primary" : "border-transparent text-text-secondary hover:text-text"}`}
          >
            {t.label} <span className="text-xs text-text-muted">({count(t.id)})</span>
          </button>
        ))}
      </div>
      <div className="flex flex-wrap gap-2">
        <select aria-label="Network" className={`${fieldClass} w-40`} value={filters.network} onChange={(e) => setF({ network: e.target.value })}>
          <option value="">All networks</option>
          {[...new Set(all.flatMap((a) => (a.post ? platformsOf(a.post) : [])))].map((n) => (
            <option key={n} value={n}>
              {network(n).label}
            </option>
          ))}
        </select>
        <select aria-label="Campaign" className={`${fieldClass} w-40`} value={filters.campaign} onChange={(e) => setF({ campaign: e.target.value })}>
          <option value="">All campaigns</option>
          {(campaigns.data ?? []).map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
        <select aria-label="Creator" className={`${fieldClass} w-40`} value={filters.creator} onChange={(e) => setF({ creator: e.target.value })}>
          <option value="">Any creator</option>
          {people.map((id) => (
            <option key={id} value={id}>
              {name(id)}
            </option>
          ))}
        </select>
        <select aria-label="Approver" className={`${fieldClass} w-40`} value={filters.approver} onChange={(e) => setF({ approver: e.target.value })}>
          <option value="">Any approver</option>
          {people.map((id) => (
            <option key={id} value={id}>
              {name(id)}
            </option>
          ))}
        </select>
        <input
          aria-label="Search approvals"
          placeholder="Search title or caption"
          className={`${fieldClass} w-56`}
          value={filters.search}
          onChange={(e) => setF({ search: e.target.value })}
        />
        <Button size="sm" variant="ghost" onClick={() => setNewestFirst((n) => !n)}>
          {newestFirst ? "Newest first" : "Oldest first"}
        </Button>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        {mayAct(member, "social.post.approve") ? (
          <Button size="sm" variant="secondary" onClick={() => void bulk("approve")}>
            Approve selected
          </Button>
        ) : null}
        {mayAct(member, "social.post.reject") ? (
          <>
            <Button size="sm" variant="secondary" onClick={() => void bulk("request-changes")}>
              Request changes
            </Button>
            <Button size="sm" variant="secondary" onClick={() => void bulk("reject")}>
              Reject selected
            </Button>
          </>
        ) : null}
      </div>
      <div className="flex gap-4">
        <div className="min-w-0 flex-1">
          <ListState
            loading={pendingQ.isLoading || historyQ.isLoading}
            error={pendingQ.error ?? historyQ.error}
            isEmpty={rows.length === 0}
            empty="No posts match the current filters."
          >
            <ul aria-label="Approvals" className="divide-y divide-border rounded-md border border-border">
              {rows.map((a) => (
                <li key={a.id} data-approval={a.id} className={`flex items-center gap-3 px-3 py-2 ${open === a.id ? "bg-primary-subtle" : ""}`}>
                  <input
                    type="checkbox"
                    aria-label={`Select ${a.post ? displayTitle(a.post) : a.id}`}
                    checked={selected.includes(a.id)}
                    onChange={(e) => setSelected((s) => (e.target.checked ? [...s, a.id] : s.filter((x) => x !== a.id)))}
                  />
                  <button type="button" className="min-w-0 flex-1 text-left" onClick={() => setOpen(a.id)}>
                    <p className="truncate text-sm font-medium">{a.post ? displayTitle(a.post) : "Deleted post"}</p>
                    <p className="truncate text-xs text-text-muted">
                      v{a.version} · {name(a.post?.ownerId)} · {formatDateTime(a.createdAt)}
                      {a.post ? ` · ${captionOf(a.post).slice(0, 80)}` : ""}
                    </p>
                  </button>
                  <StatusPill status={a.status} />
                </li>
              ))}
            </ul>
          </ListState>
        </div>
        {current >= 0 ? (
          <Detail
            key={rows[current]!.id}
            a={rows[current]!}
            index={current}
            count={rows.length}
            move={(by) => setOpen(rows[current + by]?.id ?? open)}
            act={act}
          />
        ) : null}
      </div>
    </div>
  );
}
