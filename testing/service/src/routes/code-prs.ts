// Pull requests of a workspace's connected repository on the simulated provider: create, review,
// merge into the target, close, sync; merge readiness from a required approval, the CI runs the
// workspace's commands start when a request opens, and conflicts with the target; an AI review whose
// findings come from the changed files, their decisions, and a finding turned into a suggestion.
// Linked tasks go to review when a request opens and to done when it merges.
import type { Ctx, Reply, Request } from "../context.ts";
import { newId, now } from "../store.ts";
import { projectTables } from "./projects.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { codeTables, mayEdit, mayManage, spaceAccess, type Need } from "./code.ts";
import { repoOfWorkspace, setHeadMoved } from "./code-git.ts";
import type { CodeFile, CodeWorkspace } from "../code-seed.ts";
import { startExecution } from "./code-exec.ts";
import { treeSha, type GitRepo } from "../code-git-seed.ts";
import { findingsOf, type Finding } from "../code-review.ts";

type PrState = "draft" | "open" | "review_required" | "changes_requested" | "approved" | "merged" | "closed";
interface Reviewer {
  id: string;
  userId: string;
  state: "pending" | "approved" | "changes_requested";
}
/** A CI run: the sandbox execution a command of the workspace started for the request's latest head. */
interface CiRun {
  label: string;
  command: string;
  run: { status: string };
}
interface PullRequest {
  id: string;
  number: number;
  title: string;
  state: PrState;
  sourceBranch: string;
  targetBranch: string;
  authorId: string;
  reviewers: Reviewer[];
  taskIds: string[];
  aiReviewedAt: string | null;
  externalId: string;
  createdAt: string;
  /** The target's tree when the request opened: a file changed on both sides since then conflicts. */
  baseFiles: Map<string, string>;
  ci: CiRun[];
  findings: Finding[];
}
interface Check {
  id: string;
  label: string;
  required: boolean;
  status: "pass" | "fail" | "pending" | "na";
  detail: string;
}

let prs = new Map<string, PullRequest[]>();
type Opened = { pr: { id: string; number: number; title: string } } | { status: number; message: string | string[]; code?: string };
/** Opens a pull request as its route does (set once the routes are registered); agent runs open theirs with it. */
export let openPullRequest: (
  w: CodeWorkspace,
  userId: string,
  b: {
    title?: unknown;
    sourceBranch?: string;
    targetBranch?: string;
    reviewerIds?: unknown;
    taskIds?: unknown;
  },
) => Opened = () => {
  throw new Error("pull requests are not registered");
};
const FINISHED: PrState[] = ["merged", "closed"];

/** Merge readiness of a request on its repository at this moment. */
export function readinessOf(pr: PullRequest, repo: GitRepo) {
  if (FINISHED.includes(pr.state)) return { status: pr.state, mergeable: false, checks: [] as Check[], blockers: [] as string[] };
  const checks: Check[] = [];
  const decided = pr.reviewers.filter((r) => r.state !== "pending");
  const asked = pr.reviewers.some((r) => r.state === "changes_requested");
  checks.push({
    id: "approval",
    label: "Approval",
    required: true,
    status: asked ? "fail" : decided.some((r) => r.state === "approved") ? "pass" : "pending",
    detail: asked ? "Changes requested" : decided.length ? "Approved" : "At least one approval is required",
  });
  for (const c of pr.ci) {
    const s = c.run.status;
    const status = s === "queued" || s === "running" ? "pending" : s === "succeeded" ? "pass" : "fail";
    checks.push({ id: "ci-" + c.label, label: `CI: ${c.label}`, required: true, status, detail: c.command });
  }
  const conflicts = conflictsOf(pr, repo);
  checks.push({
    id: "conflicts",
    label: "No conflicts",
    required: true,
    status: conflicts ? (conflicts.length ? "fail" : "pass") : "na",
    detail: conflicts?.length ? conflicts.join(", ") : "",
  });
  const blockers = checks
    .filter((c) => c.required && (c.status === "fail" || c.status === "pending"))
    .map((c) =>
      c.id === "approval"
        ? c.status === "fail"
          ? "Changes requested"
          : "Approval required"
        : c.id === "conflicts"
          ? `Conflicts in ${c.detail}`
          : `${c.label} ${c.status === "fail" ? "failed" : "running"}`,
    );
  const failing = checks.some((c) => c.required && c.status === "fail");
  const status = pr.state === "draft" ? "draft" : failing ? "blocked" : blockers.length ? "pending" : "ready";
  return { status, mergeable: status === "ready", checks, blockers };
}

/** Files changed on the target since the request opened that the source changed too; null when a branch is gone. */
function conflictsOf(pr: PullRequest, repo: GitRepo): string[] | null {
  const src = repo.branches.get(pr.sourceBranch),
    tgt = repo.branches.get(pr.targetBranch);
  if (!src || !tgt) return null;
  const paths = new Set([...pr.baseFiles.keys(), ...tgt.files.keys()]);
  return [...paths]
    .filter((p) => tgt.files.get(p) !== pr.baseFiles.get(p) && src.files.get(p) !== pr.baseFiles.get(p) && src.files.get(p) !== tgt.files.get(p))
    .sort();
}

/** The state a request's reviews give it (finished and draft requests keep theirs). */
function reviewedState(pr: PullRequest): PrState {
  if (FINISHED.includes(pr.state) || pr.state === "draft") return pr.state;
  if (pr.reviewers.some((r) => r.state === "changes_requested")) return "changes_requested";
  if (pr.reviewers.some((r) => r.state === "approved")) return "approved";
  return pr.reviewers.length ? "review_required" : "open";
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  ctx.onReset(() => {
    prs = new Map();
  });
  const emit = (w: CodeWorkspace, event: string, payload: Record<string, unknown> = {}) =>
    realtimeOf(ctx).emit(event, { workspaceId: w.id, ...payload }, "code-workspace:" + w.id);
  const log = (w: CodeWorkspace, actorId: string, summary: string) => {
    w.activity.unshift({ id: newId(), actorId, summary, createdAt: now() });
    w.updatedAt = now();
  };
  const listOf = (w: CodeWorkspace) => {
    let l = prs.get(w.id);
    if (!l) prs.set(w.id, (l = []));
    return l;
  };
  const view = (pr: PullRequest, repo: GitRepo) => ({
    id: pr.id,
    number: pr.number,
    title: pr.title,
    state: pr.state,
    sourceBranch: pr.sourceBranch,
    targetBranch: pr.targetBranch,
    authorId: pr.authorId,
    reviewers: pr.reviewers,
    taskIds: pr.taskIds,
    readiness: { mergeable: readinessOf(pr, repo).mergeable },
    aiReviewedAt: pr.aiReviewedAt,
    externalId: pr.externalId,
    createdAt: pr.createdAt,
  });
  /** The workspace, its repository and (for `:pid` routes) the request, or answers itself. */
  const access = (req: Request, res: Reply, need: Need = "member") => {
    const s = spaceAccess(ctx, req, res, need);
    if (!s) return;
    const repo = repoOfWorkspace(s.w.id);
    if (!repo) return void res.error(404, "No repository is connected", "NOT_FOUND");
    return { ...s, repo };
  };
  const prAccess = (req: Request, res: Reply, need: Need = "member") => {
    const s = access(req, res, need);
    if (!s) return;
    const pr = listOf(s.w).find((p) => p.id === req.params.pid);
    if (!pr) return void res.error(404, "Pull request not found", "NOT_FOUND");
    return { ...s, pr };
  };
  const setTasks = (taskIds: string[], status: string) => {
    const tasks = projectTables().tasks;
    for (const id of taskIds) {
      const t = tasks.get(id);
      if (!t) continue;
      t.status = status;
      t.updatedAt = now();
      (t as { completedAt?: string | null }).completedAt = status === "done" ? t.updatedAt : null;
    }
  };
  /** The workspace's CI commands run in the sandbox on the source branch's files. */
  const startCi = (w: CodeWorkspace, userId: string, repo: GitRepo, pr: PullRequest) => {
    const src = repo.branches.get(pr.sourceBranch);
    const files = new Map([...(src?.files ?? [])].map(([p, content]): [string, CodeFile] => [p, { kind: "file", content, version: 1 }]));
    pr.ci = (["test", "lint", "build"] as const)
      .filter((k) => w.ciCommands[k])
      .map((k) => ({
        label: k,
        command: w.ciCommands[k]!,
        run: startExecution(w, userId, k, w.ciCommands[k]!, { files, onDone: () => emit(w, "code.pr.updated", { pullRequestId: pr.id }) }),
      }));
  };
  /** A branch got a new head: every open request from it, in any workspace on this repository, runs
   * its CI again; readiness reads only these newest runs (older ones finish unread). */
  const headMoved = (repo: GitRepo, branch: string, userId: string) => {
    for (const [wid, list] of prs) {
      const w = codeTables().get(wid);
      if (!w || repoOfWorkspace(wid) !== repo) continue;
      for (const pr of list) {
        if (FINISHED.includes(pr.state) || pr.sourceBranch !== branch) continue;
        startCi(w, userId, repo, pr);
        emit(w, "code.pr.updated", { pullRequestId: pr.id });
      }
    }
  };
  setHeadMoved(headMoved);

  const W = "/code/workspaces/:id/pull-requests";
  r.get(W, (req, res) => {
    const s = access(req, res);
    if (!s) return;
    const state = req.query.get("state");
    const open = (p: PullRequest) => !FINISHED.includes(p.state);
    const rows = listOf(s.w).filter((p) => !state || state === "all" || (state === "open" ? open(p) : p.state === state));
    res.json([...rows].sort((a, b) => b.number - a.number).map((p) => view(p, s.repo)));
  });
  openPullRequest = (w, userId, b) => {
    const repo = repoOfWorkspace(w.id);
    if (!repo) return { status: 404, message: "No repository is connected", code: "NOT_FOUND" };
    const title = typeof b.title === "string" ? b.title.trim() : "";
    if (!title) return { status: 400, message: ["title should not be empty"] };
    const src = typeof b.sourceBranch === "string" ? repo.branches.get(b.sourceBranch) : undefined;
    const tgt = typeof b.targetBranch === "string" ? repo.branches.get(b.targetBranch) : undefined;
    if (!src || !tgt) return { status: 404, message: "Branch not found", code: "NOT_FOUND" };
    if (b.sourceBranch === b.targetBranch) return { status: 400, message: ["source and target must differ"] };
    const list = listOf(w);
    if (list.some((p) => !FINISHED.includes(p.state) && p.sourceBranch === b.sourceBranch && p.targetBranch === b.targetBranch)) {
      return { status: 409, message: "A pull request for these branches is already open", code: "CONFLICT" };
    }
    const ids = (v: unknown) => (Array.isArray(v) ? [...new Set(v.filter((x): x is string => typeof x === "string"))] : []);
    const reviewerIds = ids(b.reviewerIds).filter((u) => u !== userId && w.members.some((m) => m.userId === u));
    const taskIds = ids(b.taskIds).filter((t) => w.taskLinks.some((l) => l.taskId === t));
    const number = list.reduce((n, p) => Math.max(n, p.number), 0) + 1;
    const pr: PullRequest = {
      id: newId(),
      number,
      title,
      state: "open",
      sourceBranch: b.sourceBranch!,
      targetBranch: b.targetBranch!,
      authorId: userId,
      reviewers: reviewerIds.map((u) => ({ id: newId(), userId: u, state: "pending" })),
      taskIds,
      aiReviewedAt: null,
      externalId: `https://github.com/${repo.fullName}/pull/${number}`,
      createdAt: now(),
      baseFiles: new Map(tgt.files),
      ci: [],
      findings: [],
    };
    pr.state = reviewedState(pr);
    list.push(pr);
    setTasks(taskIds, "in_review");
    startCi(w, userId, repo, pr);
    log(w, userId, `opened pull request #${number}`);
    emit(w, "code.pr.created", { pullRequestId: pr.id });
    return { pr: view(pr, repo) };
  };
  r.post(W, (req, res) => {
    const s = access(req, res, "edit");
    if (!s) return;
    const out = openPullRequest(s.w, s.user.id, req.body ?? {});
    if ("pr" in out) res.json(out.pr, 201);
    else res.error(out.status, out.message, out.code);
  });
  r.post(W + "/sync", (req, res) => {
    const s = access(req, res);
    if (!s) return;
    const list = listOf(s.w);
    // A request whose branch went away on the provider is closed there.
    for (const p of list) {
      if (!FINISHED.includes(p.state) && (!s.repo.branches.has(p.sourceBranch) || !s.repo.branches.has(p.targetBranch))) p.state = "closed";
      else p.state = reviewedState(p);
    }
    emit(s.w, "code.pr.updated");
    res.json({ synced: list.length });
  });
  r.get(W + "/:pid/readiness", (req, res) => {
    const s = prAccess(req, res);
    if (s) res.json(readinessOf(s.pr, s.repo));
  });
  r.post(W + "/:pid/review", (req, res) => {
    const s = prAccess(req, res);
    if (!s) return;
    const decision = req.body?.decision;
    if (decision !== "approved" && decision !== "changes_requested") return res.error(400, ["decision must be approved or changes_requested"]);
    if (s.pr.authorId === s.user.id) return res.error(403, "Authors can't review their own pull request", "FORBIDDEN");
    if (FINISHED.includes(s.pr.state) || s.pr.state === "draft") return res.error(409, "This pull request is not open for review", "CONFLICT");
    const mine = s.pr.reviewers.find((x) => x.userId === s.user.id);
    if (mine) mine.state = decision;
    else s.pr.reviewers.push({ id: newId(), userId: s.user.id, state: decision });
    s.pr.state = reviewedState(s.pr);
    log(s.w, s.user.id, `${decision === "approved" ? "approved" : "requested changes on"} pull request #${s.pr.number}`);
    emit(s.w, "code.pr.reviewed", { pullRequestId: s.pr.id });
    res.json(view(s.pr, s.repo));
  });
  r.post(W + "/:pid/reviewers", (req, res) => {
    const s = prAccess(req, res, "edit");
    if (!s) return;
    const ids = Array.isArray(req.body?.userIds) ? req.body.userIds.filter((u: unknown): u is string => typeof u === "string") : null;
    if (!ids) return res.error(400, ["userIds must be a list"]);
    for (const u of ids) {
      if (u !== s.pr.authorId && s.w.members.some((m) => m.userId === u) && !s.pr.reviewers.some((x) => x.userId === u)) {
        s.pr.reviewers.push({ id: newId(), userId: u, state: "pending" });
      }
    }
    s.pr.state = reviewedState(s.pr);
    emit(s.w, "code.pr.updated", { pullRequestId: s.pr.id });
    res.json(view(s.pr, s.repo));
  });
  r.post(W + "/:pid/merge", (req, res) => {
    const s = prAccess(req, res, "manage");
    if (!s) return;
    if (FINISHED.includes(s.pr.state) || s.pr.state === "draft") return res.error(409, "This pull request can't be merged", "CONFLICT");
    const ready = readinessOf(s.pr, s.repo);
    if (!ready.mergeable) return res.error(409, `Not ready to merge: ${ready.blockers.join(" · ")}`, "CONFLICT");
    const src = s.repo.branches.get(s.pr.sourceBranch)!,
      tgt = s.repo.branches.get(s.pr.targetBranch)!;
    tgt.files = new Map(src.files);
    const author = ctx.store.users.get(s.user.id);
    tgt.commits.unshift({
      sha: treeSha(tgt.files),
      message: `Merge pull request #${s.pr.number} from ${s.pr.sourceBranch}`,
      author: author ? `${author.firstName} ${author.lastName}`.trim() : s.user.id,
      date: now(),
    });
    s.pr.state = "merged";
    setTasks(s.pr.taskIds, "done");
    headMoved(s.repo, s.pr.targetBranch, s.user.id);
    log(s.w, s.user.id, `merged pull request #${s.pr.number}`);
    emit(s.w, "code.pr.merged", { pullRequestId: s.pr.id });
    res.json(view(s.pr, s.repo));
  });
  r.post(W + "/:pid/close", (req, res) => {
    const s = prAccess(req, res);
    if (!s) return;
    if (s.pr.authorId !== s.user.id && !mayManage(s.role)) return res.error(403, "Only the author or a manager can close this", "FORBIDDEN");
    if (FINISHED.includes(s.pr.state)) return res.error(409, "This pull request is already finished", "CONFLICT");
    s.pr.state = "closed";
    log(s.w, s.user.id, `closed pull request #${s.pr.number}`);
    emit(s.w, "code.pr.closed", { pullRequestId: s.pr.id });
    res.json(view(s.pr, s.repo));
  });

  // ---- AI review ---------------------------------------------------------------------------

  r.post(W + "/:pid/ai-review", (req, res) => {
    const s = prAccess(req, res);
    if (!s) return;
    const src = s.repo.branches.get(s.pr.sourceBranch),
      tgt = s.repo.branches.get(s.pr.targetBranch);
    if (!src || !tgt) return res.error(404, "Branch not found", "NOT_FOUND");
    // A re-review keeps the decisions of findings it finds again.
    const before = new Map(s.pr.findings.map((f) => [`${f.path}:${f.startLine}:${f.title}`, f]));
    s.pr.findings = findingsOf(tgt.files, src.files).map((f) => {
      const old = before.get(`${f.path}:${f.startLine}:${f.title}`);
      return old ? { ...f, id: old.id, status: old.status } : { ...f, id: newId() };
    });
    s.pr.aiReviewedAt = now();
    log(s.w, s.user.id, `ran an AI review of pull request #${s.pr.number}`);
    emit(s.w, "code.ai.review_completed", { pullRequestId: s.pr.id });
    res.json({ findings: s.pr.findings.length, aiReviewedAt: s.pr.aiReviewedAt });
  });
  r.get(W + "/:pid/findings", (req, res) => {
    const s = prAccess(req, res);
    if (!s) return;
    const status = req.query.get("status");
    res.json(s.pr.findings.filter((f) => !status || status === "all" || f.status === status));
  });
  const findingAccess = (req: Request, res: Reply, need: Need) => {
    const s = access(req, res, need);
    if (!s) return;
    for (const pr of listOf(s.w)) {
      const f = pr.findings.find((x) => x.id === req.params.fid);
      if (f) return { ...s, pr, f };
    }
    return void res.error(404, "Finding not found", "NOT_FOUND");
  };
  r.post("/code/workspaces/:id/findings/:fid/decision", (req, res) => {
    const s = findingAccess(req, res, "member");
    if (!s) return;
    const d = req.body?.decision;
    if (!["open", "resolved", "dismissed", "false_positive"].includes(d))
      return res.error(400, ["decision must be open, resolved, dismissed or false_positive"]);
    if (!mayEdit(s.w, s.role) && s.role !== "reviewer") return res.error(403, "You can't decide findings here", "FORBIDDEN");
    s.f.status = d;
    emit(s.w, "code.pr.updated", { pullRequestId: s.pr.id });
    res.json(s.f);
  });
  r.post("/code/workspaces/:id/findings/:fid/suggestion", (req, res) => {
    const s = findingAccess(req, res, "member");
    if (!s) return;
    if (s.f.suggestedFix === null) return res.error(400, ["this finding has no suggested fix"]);
    const file = s.w.files.get(s.f.path);
    if (!file || file.kind !== "file") return res.error(404, "The file is not in the workspace", "NOT_FOUND");
    const lines = file.content.split("\n");
    const x = {
      id: newId(),
      path: s.f.path,
      startLine: s.f.startLine,
      endLine: s.f.endLine,
      originalText: lines.slice(s.f.startLine - 1, s.f.endLine).join("\n"),
      proposedText: s.f.suggestedFix,
      status: "open" as const,
      createdBy: s.user.id,
      createdAt: now(),
    };
    s.w.suggestions.push(x);
    log(s.w, s.user.id, `suggested a change to ${x.path}`);
    emit(s.w, "code.suggestion.created", { path: x.path, suggestionId: x.id });
    res.json(x, 201);
  });

  // ---- control -----------------------------------------------------------------------------

  r.get("/__control/code/pull-requests", (req, res) => {
    const w = codeTables().get(req.query.get("workspaceId") ?? "");
    res.json(w ? listOf(w).map((p) => ({ id: p.id, number: p.number, state: p.state, reviewers: p.reviewers, findings: p.findings })) : []);
  });
}
