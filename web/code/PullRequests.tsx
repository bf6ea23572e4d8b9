// Pull requests of the connected repository: sync, the new-request form, rows, and the expanded
// request with reviews, its changed files, merge and close, merge readiness and the AI review.
import { useState } from "react";
import { openExternal } from "@/native/opener";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import type { DiffTarget } from "./DiffView";
import { useTaskLinks, type Workspace } from "./api";
import { STATUS_LETTER } from "./git";
import { useBranches, useDiff } from "./git-api";
import { usePrMutations, usePullRequests, useFindings, useReadiness } from "./pr-api";
import { blockersText, prActions, readinessLabel, splitFindings, STATE_LABEL, type Finding, type PullRequest } from "./pr-rules";
import { formatDateTime } from "@/ui/dates";

const FIELD = "min-w-0 rounded border border-border bg-surface px-1.5 py-0.5 text-xs";
const H = "text-xs font-semibold uppercase text-text-muted";
const TOGGLE = "rounded border px-1.5 py-0.5 text-xs aria-pressed:border-primary aria-pressed:bg-primary/15";

export interface PrUi {
  form: boolean;
  expanded: string | null;
}
export interface PrProps {
  w: Workspace;
  meId: string | null;
  canEdit: boolean;
  manage: boolean;
  mayDecide: boolean;
  members: Array<{ userId: string }>;
  name(id: string): string;
  ui: PrUi;
  setUi(u: PrUi): void;
  onDiff(d: DiffTarget): void;
}

export function PullRequests(p: PrProps) {
  const prs = usePullRequests(p.w.id, !!p.w.repository);
  const m = usePrMutations(p.w.id);
  const rows = prs.data ?? [];
  return (
    <section aria-label="Pull requests" className="flex flex-col gap-2">
      <div className="flex items-center gap-2">
        <h3 className={`${H} mr-auto`}>Pull requests</h3>
        <Button size="sm" variant="ghost" disabled={m.sync.isPending} onClick={() => m.sync.mutate()}>
          Sync from provider
        </Button>
        {p.canEdit && (
          <Button size="sm" variant="secondary" onClick={() => p.setUi({ ...p.ui, form: !p.ui.form })}>
            New pull request
          </Button>
        )}
      </div>
      {p.ui.form && p.canEdit && <NewRequest {...p} onDone={(id) => p.setUi({ form: false, expanded: id })} />}
      {prs.data && !rows.length && <p className="text-xs text-text-muted">No pull requests.</p>}
      {rows.map((pr) => (
        <div key={pr.id} className="rounded border border-border">
          <button
            aria-expanded={p.ui.expanded === pr.id}
            className="flex w-full flex-col items-start px-2 py-1 text-left hover:bg-surface-elevated"
            onClick={() => p.setUi({ ...p.ui, expanded: p.ui.expanded === pr.id ? null : pr.id })}
          >
            <span className="text-sm">
              <span className="text-text-muted">#{pr.number}</span> {pr.title}
            </span>
            <span className="text-xs text-text-muted">
              {STATE_LABEL[pr.state]} · {pr.sourceBranch} → {pr.targetBranch}
            </span>
          </button>
          {p.ui.expanded === pr.id && <Expanded {...p} pr={pr} />}
        </div>
      ))}
    </section>
  );
}

function NewRequest({ w, meId, members, name, onDone }: PrProps & { onDone(id: string): void }) {
  const branches = useBranches(w.id, true);
  const links = useTaskLinks(w.id);
  const m = usePrMutations(w.id);
  const [title, setTitle] = useState("");
  const [source, setSource] = useState("");
  const [target, setTarget] = useState(w.repository?.defaultBranch ?? "");
  const [reviewers, setReviewers] = useState<string[]>([]);
  const [tasks, setTasks] = useState<string[]>([]);
  const toggle = (list: string[], v: string) => (list.includes(v) ? list.filter((x) => x !== v) : [...list, v]);
  const select = (label: string, value: string, set: (v: string) => void, placeholder: string) => (
    <select aria-label={label} value={value} onChange={(e) => set(e.target.value)} className={FIELD}>
      <option value="">{placeholder}</option>
      {(branches.data ?? []).map((b) => (
        <option key={b.name} value={b.name}>
          {b.name}
        </option>
      ))}
    </select>
  );
  const create = () =>
    m.create.mutate(
      { title: title.trim(), sourceBranch: source, targetBranch: target, reviewerIds: reviewers, taskIds: tasks },
      {
        onSuccess: (pr) => {
          toast.success("Pull request created");
          onDone(pr.id);
        },
      },
    );
  return (
    <form
      aria-label="New pull request"
      className="flex flex-col gap-2 rounded border border-border p-2"
      onSubmit={(e) => {
        e.preventDefault();
        create();
      }}
    >
      <input value={title} onChange={(e) => setTitle(e.target.value)} placeholder="PR title…" aria-label="PR title" className={FIELD} />
      <div className="flex items-center gap-1">
        {select("Source branch", source, setSource, "source…")}
        <span>→</span>
        {select("Target branch", target, setTarget, "target…")}
      </div>
      <div className="flex flex-wrap gap-1" aria-label="Reviewers">
        {members
          .filter((x) => x.userId !== meId)
          .map((x) => (
            <button
              type="button"
              key={x.userId}
              aria-pressed={reviewers.includes(x.userId)}
              className={TOGGLE}
              onClick={() => setReviewers(toggle(reviewers, x.userId))}
            >
              {name(x.userId)}
            </button>
          ))}
      </div>
      {!!links.data?.length && (
        <div className="flex flex-col gap-1">
          <h4 className="text-xs font-medium">Linked tasks</h4>
          <div className="flex flex-wrap gap-1">
            {links.data.map((l) => (
              <button type="button" key={l.taskId} aria-pressed={tasks.includes(l.taskId)} className={TOGGLE} onClick={() => setTasks(toggle(tasks, l.taskId))}>
                {l.taskTitle}
              </button>
            ))}
          </div>
        </div>
      )}
      <Button size="sm" type="submit" disabled={!title.trim() || !source || !target || source === target || m.create.isPending}>
        Create PR
      </Button>
    </form>
  );
}

function Expanded({ w, pr, meId, manage, mayDecide, name, onDiff }: PrProps & { pr: PullRequest }) {
  const m = usePrMutations(w.id);
  const a = prActions(pr, meId, manage);
  const [showDiff, setShowDiff] = useState(false);
  const diff = useDiff(w.id, showDiff ? pr.targetBranch : "", showDiff ? pr.sourceBranch : "");
  return (
    <div aria-label={`Pull request #${pr.number}`} className="flex flex-col gap-2 border-t border-border p-2 text-xs">
      <div className="text-text-muted">
        by {name(pr.authorId)} · {formatDateTime(pr.createdAt)}
      </div>
      <div aria-label="Reviewers" className="flex flex-col gap-0.5">
        {pr.reviewers.length === 0 ? (
          <span className="text-text-muted">No reviewers</span>
        ) : (
          pr.reviewers.map((r) => (
            <span key={r.id}>
              {name(r.userId)} <span className="text-text-muted">{r.state.replace("_", " ")}</span>
            </span>
          ))
        )}
      </div>
      <div className="flex flex-wrap gap-1">
        {a.review && (
          <>
            <Button size="sm" disabled={a.approveDisabled || m.review.isPending} onClick={() => m.review.mutate({ pr: pr.id, decision: "approved" })}>
              Approve
            </Button>
            <Button
              size="sm"
              variant="secondary"
              disabled={a.changesDisabled || m.review.isPending}
              onClick={() => m.review.mutate({ pr: pr.id, decision: "changes_requested" })}
            >
              Request changes
            </Button>
          </>
        )}
        <Button size="sm" variant="secondary" aria-pressed={showDiff} onClick={() => setShowDiff(!showDiff)}>
          View diff
        </Button>
        {a.merge && (
          <Button size="sm" disabled={m.merge.isPending} onClick={() => m.merge.mutate(pr.id)}>
            Merge
          </Button>
        )}
        {a.close && (
          <Button size="sm" variant="ghost" disabled={m.close.isPending} onClick={() => m.close.mutate(pr.id)}>
            Close
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={() => void openExternal(pr.externalId)}>
          Open on GitHub
        </Button>
      </div>
      {showDiff && (
        <section aria-label="Changed files" className="flex flex-col">
          <span className="text-text-muted">
            {pr.targetBranch} → {pr.sourceBranch}
          </span>
          {diff.data && !diff.data.length && <span className="text-text-muted">No differences.</span>}
          {(diff.data ?? []).map((d) => (
            <button
              key={d.path}
              className="flex items-center gap-2 rounded px-1 text-left font-mono hover:bg-surface-elevated"
              onClick={() => onDiff({ path: d.path, base: pr.targetBranch, head: pr.sourceBranch })}
            >
              <span className="w-3 font-semibold">{STATUS_LETTER[d.status]}</span>
              <span className="min-w-0 flex-1 truncate">{d.path}</span>
              <span className="text-green-600">+{d.additions}</span>
              <span className="text-red-600">−{d.deletions}</span>
            </button>
          ))}
        </section>
      )}
      {pr.state !== "merged" && pr.state !== "closed" && <ReadinessView workspaceId={w.id} pr={pr.id} />}
      <AiReview workspaceId={w.id} pr={pr} mayDecide={mayDecide} />
    </div>
  );
}

function ReadinessView({ workspaceId, pr }: { workspaceId: string; pr: string }) {
  const r = useReadiness(workspaceId, pr);
  return (
    <section aria-label="Merge readiness" className="flex flex-col gap-1">
      <h4 className={H}>Merge readiness</h4>
      {r.isError ? (
        <span className="text-text-muted">Readiness unavailable</span>
      ) : !r.data ? (
        <span className="text-text-muted">Computing…</span>
      ) : (
        <>
          <span data-testid="readiness-status" className={`font-semibold ${r.data.status === "ready" ? "text-green-600" : "text-amber-600"}`}>
            {readinessLabel(r.data.status)}
          </span>
          {r.data.checks.map((c) => (
            <div key={c.id} className="flex items-center gap-1">
              <span className="min-w-0 flex-1 truncate">
                {c.label}
                {c.required && <span className="ml-1 text-[10px] text-text-muted">req</span>}
              </span>
              <span className={c.status === "pass" ? "text-green-600" : c.status === "fail" ? "text-red-600" : "text-text-muted"}>{c.status}</span>
            </div>
          ))}
          {r.data.blockers.length > 0 && (
            <p aria-label="Blockers" className="text-red-600">
              {blockersText(r.data.blockers)}
            </p>
          )}
          {r.data.status === "ready" && <p className="text-green-600">Ready for human merge decision</p>}
        </>
      )}
    </section>
  );
}

const SEVERITY: Record<Finding["severity"], string> = {
  critical: "text-red-700",
  high: "text-red-600",
  medium: "text-amber-600",
  low: "text-text-muted",
  info: "text-blue-500",
};

function AiReview({ workspaceId, pr, mayDecide }: { workspaceId: string; pr: PullRequest; mayDecide: boolean }) {
  const findings = useFindings(workspaceId, pr.id);
  const m = usePrMutations(workspaceId);
  const [showDecided, setShowDecided] = useState(false);
  const { open, decided } = splitFindings(findings.data ?? []);
  const decide = (f: Finding, decision: Finding["status"]) => m.decide.mutate({ finding: f.id, decision });
  const row = (f: Finding) => (
    <div key={f.id} aria-label={`Finding ${f.title}`} className="flex flex-col gap-0.5 rounded border border-border p-1.5">
      <div className="flex items-center gap-1">
        <span className={`font-semibold uppercase ${SEVERITY[f.severity]}`}>{f.severity}</span>
        <span className="font-medium">{f.title}</span>
      </div>
      <span className="font-mono text-text-muted">
        {f.path}:{f.startLine}
        {f.endLine !== f.startLine ? `-${f.endLine}` : ""}
      </span>
      <p>{f.body}</p>
      {f.suggestedFix !== null && <pre className="overflow-x-auto rounded bg-surface-elevated p-1 font-mono">{f.suggestedFix}</pre>}
      {mayDecide &&
        (f.status === "open" ? (
          <div className="flex flex-wrap gap-1">
            {f.suggestedFix !== null && (
              <Button size="sm" variant="secondary" onClick={() => m.suggest.mutate(f.id, { onSuccess: () => toast.success("Suggestion created") })}>
                Create suggestion
              </Button>
            )}
            <Button size="sm" variant="ghost" onClick={() => decide(f, "resolved")}>
              Resolve
            </Button>
            <Button size="sm" variant="ghost" onClick={() => decide(f, "dismissed")}>
              Dismiss
            </Button>
            <Button size="sm" variant="ghost" onClick={() => decide(f, "false_positive")}>
              False positive
            </Button>
          </div>
        ) : (
          <Button size="sm" variant="ghost" onClick={() => decide(f, "open")}>
            Reopen
          </Button>
        ))}
    </div>
  );
  return (
    <section aria-label="AI review" className="flex flex-col gap-1">
      <div className="flex items-center gap-2">
        <h4 className={`${H} mr-auto`}>AI review {open.length > 0 && <span data-testid="open-findings">{open.length}</span>}</h4>
        <Button size="sm" variant="secondary" disabled={m.aiReview.isPending} onClick={() => m.aiReview.mutate(pr.id)}>
          {pr.aiReviewedAt ? "Re-review" : "Run review"}
        </Button>
      </div>
      {!pr.aiReviewedAt ? (
        <span className="text-text-muted">Not reviewed yet.</span>
      ) : !(findings.data ?? []).length && findings.data ? (
        <span className="text-text-muted">No findings.</span>
      ) : null}
      {open.map(row)}
      {decided.length > 0 && (
        <button className="self-start text-text-muted hover:underline" onClick={() => setShowDecided(!showDecided)}>
          Show {decided.length} decided
        </button>
      )}
      {showDecided && decided.map(row)}
    </section>
  );
}
