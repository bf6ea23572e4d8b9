// The right panel's Agent tab: a new run (prompt, linked task, branch and pull request), the
// selected run with its steps, and the recent runs. A step that names a file opens it in the editor.
import { CheckCircle2, GitPullRequest, Loader2, MinusCircle, XCircle } from "lucide-react";
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { getMyContext } from "@/api/orgs";
import { aiAllowed } from "@/api/permissions";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { useTaskLinks } from "../api";
import { useAgentMutations, useAgentRun, useAgentRuns, type AgentRun, type AgentStatus, type AgentStep } from "../agent-api";
import { isActiveRun } from "./polling";

const FIELD = "min-w-0 rounded border border-border bg-surface px-1.5 py-1 text-xs";
const H = "text-xs font-semibold uppercase text-text-muted";
export const STATUS_LABELS: Record<AgentStatus, string> = {
  queued: "Queued",
  planning: "Planning",
  editing: "Editing",
  verifying: "Verifying",
  opening_pr: "Opening PR",
  completed: "Completed",
  failed: "Failed",
  cancelled: "Cancelled",
};
const STATUS_TONE: Partial<Record<AgentStatus, string>> = { completed: "text-green-600", failed: "text-red-500", cancelled: "text-text-muted" };
const label = (s: string) => STATUS_LABELS[s as AgentStatus] ?? s;

export function AgentPanel({ workspaceId, canEdit, onOpen }: { workspaceId: string; canEdit: boolean; onOpen(path: string): void }) {
  const runs = useAgentRuns(workspaceId);
  const [selected, setSelected] = useState<string | null>(null);
  return (
    <div className="flex flex-col gap-3 p-3 text-sm">
      {canEdit && <NewRun workspaceId={workspaceId} onStarted={setSelected} />}
      {selected && <SelectedRun workspaceId={workspaceId} runId={selected} canEdit={canEdit} onOpen={onOpen} />}
      <section aria-label="Runs" className="flex flex-col gap-1">
        <h3 className={H}>Runs</h3>
        {runs.data && runs.data.length === 0 && (
          <p className="text-xs text-text-muted">
            No agent runs yet. Describe a task above — the agent plans, edits, runs checks and can open a PR for review.
          </p>
        )}
        {(runs.data ?? []).map((r) => (
          <RunRow key={r.id} r={r} on={r.id === selected} onClick={() => setSelected(r.id)} />
        ))}
      </section>
    </div>
  );
}

/** Whether the organisation's AI policy lets agents run (the member context the shell already holds). */
function useAgentAllowed(): boolean {
  const O = useMainStore((s) => s.organisationId);
  const context = useQuery({ queryKey: queryKeys.meContext(O), queryFn: () => getMyContext(O!), enabled: !!O, staleTime: 5 * 60_000, retry: 1 });
  return !context.data || aiAllowed(context.data, "codeAssistant");
}

function NewRun({ workspaceId, onStarted }: { workspaceId: string; onStarted(id: string): void }) {
  const links = useTaskLinks(workspaceId);
  const { start } = useAgentMutations(workspaceId);
  const allowed = useAgentAllowed();
  const [prompt, setPrompt] = useState("");
  const [taskId, setTaskId] = useState("");
  const [createPr, setCreatePr] = useState(true);
  const submit = () => {
    if (!prompt.trim() || !allowed) return;
    start.mutate(
      { prompt: prompt.trim(), taskId: taskId || null, createPr },
      {
        onSuccess: (r) => {
          setPrompt("");
          onStarted(r.id);
        },
      },
    );
  };
  return (
    <form
      aria-label="New agent run"
      className="flex flex-col gap-1.5"
      onSubmit={(e) => {
        e.preventDefault();
        submit();
      }}
    >
      <h3 className={H}>New agent run</h3>
      <textarea
        value={prompt}
        onChange={(e) => setPrompt(e.target.value)}
        rows={3}
        aria-label="Prompt"
        className={FIELD}
        placeholder="Describe the change, e.g. “Implement password reset using the existing mail service”"
      />
      <select aria-label="Task" value={taskId} onChange={(e) => setTaskId(e.target.value)} className={FIELD}>
        <option value="">No linked task</option>
        {(links.data ?? []).map((l) => (
          <option key={l.taskId} value={l.taskId}>
            {l.taskTitle || l.taskId}
          </option>
        ))}
      </select>
      <label className="flex items-center gap-1.5 text-xs">
        <input type="checkbox" checked={createPr} onChange={(e) => setCreatePr(e.target.checked)} />
        Create branch + pull request
      </label>
      <Button size="sm" type="submit" disabled={!prompt.trim() || start.isPending || !allowed}>
        Run agent
      </Button>
    </form>
  );
}

function SelectedRun({ workspaceId, runId, canEdit, onOpen }: { workspaceId: string; runId: string; canEdit: boolean; onOpen(path: string): void }) {
  const run = useAgentRun(workspaceId, runId);
  const { cancel } = useAgentMutations(workspaceId);
  const r = run.data;
  if (!r) return <p className="text-xs text-text-muted">Loading run…</p>;
  const active = isActiveRun(r);
  return (
    <section aria-label="Agent run" className="flex flex-col gap-1.5 rounded border border-border p-2 text-xs">
      <div className="flex items-center gap-2">
        <span data-testid="agent-run-status" className={`font-semibold ${STATUS_TONE[r.status] ?? "text-primary"}`}>
          {label(r.status)}
        </span>
        {r.branch && (
          <span title={r.branch} className="min-w-0 truncate font-mono text-text-muted">
            {r.branch}
          </span>
        )}
        {active && canEdit && (
          <Button size="sm" variant="secondary" className="ml-auto" disabled={cancel.isPending} onClick={() => cancel.mutate(r.id)}>
            Cancel
          </Button>
        )}
      </div>
      <p className="whitespace-pre-wrap text-text-muted">{r.prompt}</p>
      {r.error && (
        <p role="alert" className="text-red-500">
          {r.error}
        </p>
      )}
      {r.steps.length > 0 && (
        <ol aria-label="Steps" className="flex flex-col gap-1">
          {r.steps.map((s) => (
            <StepRow key={s.id} s={s} onOpen={onOpen} />
          ))}
        </ol>
      )}
      {active && (
        <p className="flex items-center gap-1 text-text-muted">
          <Loader2 size={12} className="animate-spin" />
          Working…
        </p>
      )}
      {r.summary && <p className="whitespace-pre-wrap">{r.summary}</p>}
    </section>
  );
}

function StepIcon({ status }: { status: string }) {
  if (status === "running") return <Loader2 size={12} className="mt-0.5 shrink-0 animate-spin text-primary" />;
  if (status === "failed") return <XCircle size={12} className="mt-0.5 shrink-0 text-red-500" />;
  if (status === "skipped") return <MinusCircle size={12} className="mt-0.5 shrink-0 text-text-muted" />;
  return <CheckCircle2 size={12} className="mt-0.5 shrink-0 text-green-600" />;
}

function StepRow({ s, onOpen }: { s: AgentStep; onOpen(path: string): void }) {
  const path = s.metadata?.path;
  return (
    <li data-status={s.status} className="flex items-start gap-1.5">
      <StepIcon status={s.status} />
      <div className="min-w-0">
        {path ? (
          <button className="text-left font-medium text-primary hover:underline" onClick={() => onOpen(path)}>
            {s.title}
          </button>
        ) : (
          <span className="font-medium">{s.title}</span>
        )}
        {s.detail && <div className="break-words text-text-muted">{s.detail}</div>}
      </div>
    </li>
  );
}

function RunRow({ r, on, onClick }: { r: AgentRun; on: boolean; onClick(): void }) {
  return (
    <button
      aria-pressed={on}
      onClick={onClick}
      className="flex flex-col gap-0.5 rounded px-2 py-1.5 text-left text-xs hover:bg-surface-elevated aria-pressed:bg-surface-elevated"
    >
      <span className="line-clamp-2 w-full">{r.prompt}</span>
      <span className="flex items-center gap-1 text-text-muted">
        <span className={STATUS_TONE[r.status] ?? "text-primary"}>{label(r.status)}</span>
        <span>
          · {r.filesChanged} file{r.filesChanged === 1 ? "" : "s"}
        </span>
        {r.pullRequestId && (
          <span
            role="img"
            title="Pull request opened"
            aria-label="Pull request opened"
            className="ml-auto flex items-center gap-0.5 rounded bg-surface-elevated px-1"
          >
            <GitPullRequest size={11} />
            PR
          </span>
        )}
      </span>
    </button>
  );
}
