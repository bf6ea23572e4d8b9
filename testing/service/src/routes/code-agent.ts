// Agent runs of a workspace, simulated: a run walks queued → planning → editing → verifying →
// opening_pr (when asked) → completed on timers, one phase per step delay. It really changes one
// file (as an accepted suggestion does), runs the checks in the simulated sandbox and opens a pull
// request through the pull-request code on a branch of its own. No model, no process.
import type { Ctx, Reply, Request } from "../context.ts";
import { newId, now } from "../store.ts";
import { codeTables, spaceAccess, writeLines, type Need } from "./code.ts";
import { repoOfWorkspace } from "./code-git.ts";
import { startExecution } from "./code-exec.ts";
import { openPullRequest } from "./code-prs.ts";
import type { CodeWorkspace } from "../code-seed.ts";
import { treeSha } from "../code-git-seed.ts";
import { ACTIVE_STATUSES, branchName, headline, noteLine, phasesOf, targetFile, type AgentStatus } from "../code-agent-sim.ts";

type StepStatus = "running" | "done" | "failed" | "skipped";
interface Step {
  id: string;
  title: string;
  detail: string;
  status: StepStatus;
  metadata: { path: string | null };
}
interface AgentRun {
  id: string;
  workspaceId: string;
  prompt: string;
  taskId: string | null;
  createPr: boolean;
  status: AgentStatus;
  branch: string | null;
  filesChanged: number;
  pullRequestId: string | null;
  error: string | null;
  summary: string | null;
  steps: Step[];
  startedBy: string;
  createdAt: string;
  updatedAt: string;
  /** The file it changes, the failure it was told to meet, and the timer of its next phase. */
  path: string | null;
  failWith: string | null;
  timer: NodeJS.Timeout | null;
}

const DEFAULT_STEP_MS = 1200;
export const AGENT_FAIL_DEFAULT = "The agent could not plan this change";
let runs = new Map<string, AgentRun>();
let stepMs = DEFAULT_STEP_MS;
let failNext: string | null = null;

export function register(ctx: Ctx): void {
  const r = ctx.router;
  ctx.onReset(() => {
    for (const x of runs.values()) if (x.timer) clearTimeout(x.timer);
    runs = new Map();
    stepMs = DEFAULT_STEP_MS;
    failNext = null;
  });
  const log = (w: CodeWorkspace, actorId: string, summary: string) => {
    w.activity.unshift({ id: newId(), actorId, summary, createdAt: now() });
    w.updatedAt = now();
  };
  const view = (x: AgentRun) => ({
    id: x.id,
    prompt: x.prompt,
    status: x.status,
    branch: x.branch,
    filesChanged: x.filesChanged,
    pullRequestId: x.pullRequestId,
    error: x.error,
    summary: x.summary,
    steps: x.steps,
    taskId: x.taskId,
    createPr: x.createPr,
    startedBy: x.startedBy,
    createdAt: x.createdAt,
    updatedAt: x.updatedAt,
  });
  const active = (x: AgentRun) => ACTIVE_STATUSES.includes(x.status);
  const running = (x: AgentRun) => x.steps.find((s) => s.status === "running");
  const step = (x: AgentRun, title: string, detail = "", path: string | null = null) => {
    const s: Step = { id: newId(), title, detail, status: "running", metadata: { path } };
    x.steps.push(s);
    return s;
  };
  const settle = (s: Step, status: StepStatus, detail?: string) => {
    s.status = status;
    if (detail !== undefined) s.detail = detail;
  };
  /** Runs `fn` after the step delay unless the run ended (cancelled) or its workspace went away meanwhile. */
  const later = (x: AgentRun, fn: (w: CodeWorkspace) => void) => {
    x.timer = setTimeout(() => {
      x.timer = null;
      const w = codeTables().get(x.workspaceId);
      if (active(x) && w) fn(w);
    }, stepMs);
    x.timer.unref();
  };
  const finish = (x: AgentRun, w: CodeWorkspace, status: "completed" | "failed" | "cancelled", o: { error?: string; summary?: string } = {}) => {
    if (x.timer) clearTimeout(x.timer);
    x.timer = null;
    x.status = status;
    x.error = o.error ?? null;
    x.summary = o.summary ?? null;
    x.updatedAt = now();
    log(w, x.startedBy, `agent run ${status}: ${headline(x.prompt, 60)}`);
  };
  /** The error is the run's; the step keeps its own detail so the error is not shown twice. */
  const fail = (x: AgentRun, w: CodeWorkspace, s: Step, error: string) => {
    settle(s, "failed");
    finish(x, w, "failed", { error });
  };
  /** Moves the run to its next status and schedules the work of that phase. */
  const next = (x: AgentRun, w: CodeWorkspace) => {
    const order = phasesOf(x.createPr);
    const to = order[order.indexOf(x.status) + 1]!;
    if (to === "completed") return finish(x, w, "completed", { summary: summaryOf(x) });
    x.status = to;
    x.updatedAt = now();
    (({ planning: plan, editing: edit, verifying: verify, opening_pr: openPr }) as Partial<Record<AgentStatus, (x: AgentRun, w: CodeWorkspace) => void>>)[to]?.(
      x,
      w,
    );
  };
  const summaryOf = (x: AgentRun) => {
    const pr = x.steps.find((s) => s.title === "Open pull request");
    return [`Changed ${x.path} for “${headline(x.prompt, 60)}”.`, "Checks passed.", pr?.status === "done" ? `Opened ${pr.detail} from ${x.branch}.` : ""]
      .filter(Boolean)
      .join(" ");
  };

  const plan = (x: AgentRun) => {
    const s = step(x, "Plan the change", "Reading the workspace");
    later(x, (w) => {
      if (x.failWith) return fail(x, w, s, x.failWith);
      x.path = targetFile(w.files, x.prompt);
      if (!x.path) return fail(x, w, s, "No file in this workspace can take the change");
      settle(s, "done", `Change ${x.path}, then run the checks`);
      next(x, w);
    });
  };
  const edit = (x: AgentRun) => {
    const s = step(x, `Edit ${x.path}`, "Writing the change", x.path);
    later(x, (w) => {
      const f = w.files.get(x.path!);
      if (!f || f.kind !== "file") return fail(x, w, s, `${x.path} is no longer in the workspace`);
      const first = f.content.split("\n")[0]!;
      writeLines(w, x.path!, 1, 1, noteLine(x.path!, x.prompt) + "\n" + first, x.startedBy);
      x.filesChanged = 1;
      settle(s, "done", "1 line added");
      next(x, w);
    });
  };
  const verify = (x: AgentRun, w: CodeWorkspace) => {
    const command = w.ciCommands.test ?? "npm test";
    const s = step(x, "Run checks", command);
    later(x, () => {
      startExecution(w, x.startedBy, "test", command, {
        onDone: (run) => {
          if (!active(x)) return;
          if (run.status !== "succeeded") return fail(x, w, s, `Checks failed: ${command} ended ${run.status}`);
          settle(s, "done", `${command} passed`);
          next(x, w);
        },
      });
    });
  };
  const openPr = (x: AgentRun) => {
    const s = step(x, "Open pull request", x.branch ?? "");
    later(x, (w) => {
      const repo = repoOfWorkspace(w.id);
      if (!repo) {
        settle(s, "skipped", "No repository is connected");
        return next(x, w);
      }
      const target = w.defaultBranch && repo.branches.has(w.defaultBranch) ? w.defaultBranch : repo.defaultBranch;
      const base = repo.branches.get(target)!;
      // The branch is the target with only the changed file replaced, so the request shows just that.
      const files = new Map(base.files);
      const f = w.files.get(x.path!);
      if (f?.kind === "file") files.set(x.path!, f.content);
      const title = `Agent: ${headline(x.prompt, 60)}`;
      repo.branches.set(x.branch!, { files, commits: [{ sha: treeSha(files), message: title, author: "Corvanta agent", date: now() }, ...base.commits] });
      const out = openPullRequest(w, x.startedBy, { title, sourceBranch: x.branch!, targetBranch: target, taskIds: x.taskId ? [x.taskId] : [] });
      if (!("pr" in out)) return fail(x, w, s, Array.isArray(out.message) ? out.message.join(", ") : out.message);
      x.pullRequestId = out.pr.id;
      settle(s, "done", `pull request #${out.pr.number}`);
      next(x, w);
    });
  };

  const W = "/code/workspaces/:id/agent-runs";
  const runOf = (req: Request, res: Reply, need: Need) => {
    const s = spaceAccess(ctx, req, res, need);
    if (!s) return;
    const x = runs.get(req.params.runId!);
    if (!x || x.workspaceId !== s.w.id) return void res.error(404, "Agent run not found", "NOT_FOUND");
    return { ...s, x };
  };
  r.get(W, (req, res) => {
    const s = spaceAccess(ctx, req, res);
    if (!s) return;
    const take = Math.min(100, Math.max(1, Number(req.query.get("take")) || 20));
    res.json(
      [...runs.values()]
        .filter((x) => x.workspaceId === s.w.id)
        .reverse()
        .slice(0, take)
        .map(view),
    );
  });
  r.get(W + "/:runId", (req, res) => {
    const s = runOf(req, res, "member");
    if (s) res.json(view(s.x));
  });
  r.post(W, (req, res) => {
    const s = spaceAccess(ctx, req, res, "edit");
    if (!s) return;
    const policy = ctx.store.organisations.get(s.orgId)?.aiPolicy;
    if (policy && (policy.aiEnabled === false || policy.externalProcessingAllowed === false || policy.codeAssistant === false)) {
      return res.error(403, "AI processing is disabled for this organisation", "FORBIDDEN");
    }
    const b = req.body ?? {};
    const prompt = typeof b.prompt === "string" ? b.prompt.trim() : "";
    if (!prompt) return res.error(400, ["prompt should not be empty"]);
    if (prompt.length > 4000) return res.error(400, ["prompt must be at most 4000 characters"]);
    const taskId = typeof b.taskId === "string" && b.taskId ? b.taskId : null;
    if (taskId && !s.w.taskLinks.some((l) => l.taskId === taskId)) return res.error(400, ["taskId must be a task linked to this workspace"]);
    const createPr = b.createPr !== false;
    const id = newId();
    const x: AgentRun = {
      id,
      workspaceId: s.w.id,
      prompt,
      taskId,
      createPr,
      status: "queued",
      branch: createPr ? branchName(prompt, id) : null,
      filesChanged: 0,
      pullRequestId: null,
      error: null,
      summary: null,
      steps: [],
      startedBy: s.user.id,
      createdAt: now(),
      updatedAt: now(),
      path: null,
      failWith: failNext,
      timer: null,
    };
    failNext = null;
    runs.set(id, x);
    log(s.w, s.user.id, `started an agent run: ${headline(prompt, 60)}`);
    later(x, (w) => next(x, w));
    res.json(view(x), 201);
  });
  r.post(W + "/:runId/cancel", (req, res) => {
    const s = runOf(req, res, "edit");
    if (!s) return;
    if (!active(s.x)) return res.error(409, "This run has finished", "CONFLICT");
    const cur = running(s.x);
    if (cur) settle(cur, "skipped", "Cancelled");
    finish(s.x, s.w, "cancelled");
    res.json(view(s.x));
  });

  // ---- control -----------------------------------------------------------------------------

  // {ms}: how long each phase takes, for phases that start from now on.
  r.post("/__control/code/agent/step-delay", (req, res) => {
    if (typeof req.body?.ms === "number" && req.body.ms >= 0) stepMs = req.body.ms;
    res.json({ ms: stepMs });
  });
  // {error?}: the next run fails while planning, with this error.
  r.post("/__control/code/agent/fail", (req, res) => {
    failNext = typeof req.body?.error === "string" && req.body.error ? req.body.error : AGENT_FAIL_DEFAULT;
    res.json({ error: failNext });
  });
}
