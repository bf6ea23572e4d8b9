// The timeline's bar card and detail panel.
import { formatDate } from "@/ui/dates";
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { Button } from "@/ui/button";
import type { Dependencies, Milestone } from "./api";
import { PRIORITY_FILTER_ORDER, PRIORITY_LABELS, STATUSES, statusLabel, type Task } from "./tasks";
import { dueText, taskProgress } from "./timeline-layout";

export function BarCard({ task, assignee, onDetails, onClose }: { task: Task; assignee: string; onDetails: () => void; onClose: () => void }) {
  const row = (k: string, v: string) => (
    <>
      <dt className="text-text-muted">{k}</dt>
      <dd>{v}</dd>
    </>
  );
  return (
    <div role="dialog" aria-label={task.title} className="absolute right-4 top-14 z-20 w-64 rounded-lg border border-border bg-surface p-3 text-sm shadow-lg">
      <div className="flex justify-between">
        <h3 className="font-semibold">{task.title}</h3>
        <button aria-label="Close card" onClick={onClose}>
          ×
        </button>
      </div>
      <dl className="mt-2 grid grid-cols-2 gap-1">
        {row("Assignee", assignee || "—")}
        {row("Start Date", formatDate(task.startDate) || "—")}
        {row("Due Date", formatDate(task.dueDate) || "—")}
        {row("Status", statusLabel(task.status))}
        {row("Progress", `${taskProgress(task, new Date())}%`)}
      </dl>
      <Button size="sm" className="mt-2" onClick={onDetails}>
        View details
      </Button>
    </div>
  );
}

export function DetailPanel({
  task,
  milestones,
  canEdit,
  onChange,
  onClose,
  files,
}: {
  task: Task;
  milestones: Milestone[];
  canEdit: boolean;
  onChange: (body: Partial<Task>) => void;
  onClose: () => void;
  files?: React.ReactNode;
}) {
  const deps = useQuery({
    queryKey: ["task-dependencies", task.id],
    queryFn: () => apiRequest<Dependencies>(`/tasks/${encodeURIComponent(task.id)}/dependencies`),
    staleTime: 60_000,
  }).data;
  const phase = milestones.find((m) => m.id === task.milestoneId)?.name ?? statusLabel(task.status);
  const links = [
    ...(deps?.dependencies ?? []).map((d) => ({ id: d.id, title: d.dependsOnTask.title, done: d.dependsOnTask.status === "done", mark: "FS" })),
    ...(deps?.blockedBy ?? []).map((d) => ({ id: d.id, title: d.task.title, done: d.task.status === "done", mark: "blocking" })),
  ];
  const due = dueText(task, new Date());
  const select = "h-8 w-full rounded-md border border-border bg-background px-2 text-sm";
  return (
    <aside aria-label="Task detail" className="w-72 shrink-0 overflow-y-auto rounded-lg border border-border p-3 text-sm">
      <div className="flex justify-between">
        <h3 className="font-semibold">{task.title}</h3>
        <button aria-label="Close details" onClick={onClose}>
          ×
        </button>
      </div>
      <p className="text-xs text-text-muted">{phase}</p>
      <p className="mt-2">
        {formatDate(task.startDate) || "—"} → {formatDate(task.dueDate) || "—"}{" "}
        {due ? <span className={due.includes("overdue") ? "text-red-500" : "text-text-muted"}>{due}</span> : null}
      </p>
      <div className="mt-2 grid grid-cols-2 gap-2">
        <select
          aria-label="Task status"
          className={select}
          disabled={!canEdit}
          value={task.status}
          onChange={(e) => onChange({ status: e.target.value as Task["status"] })}
        >
          {STATUSES.map((s) => (
            <option key={s.key} value={s.key}>
              {s.label}
            </option>
          ))}
        </select>
        <select
          aria-label="Task priority"
          className={select}
          disabled={!canEdit}
          value={task.priority}
          onChange={(e) => onChange({ priority: e.target.value as Task["priority"] })}
        >
          {PRIORITY_FILTER_ORDER.map((p) => (
            <option key={p} value={p}>
              {PRIORITY_LABELS[p]}
            </option>
          ))}
        </select>
      </div>
      <p className="mt-2">Progress {taskProgress(task, new Date())}%</p>
      <h4 className="mt-3 font-semibold">
        Dependencies <span className="font-normal text-text-muted">{links.length} task(s)</span>
      </h4>
      {links.length ? (
        <ul>
          {links.map((l) => (
            <li key={l.id + l.mark} data-dependency={l.mark}>
              {l.done ? "✓ " : ""}
              {l.title} <span className="text-xs text-text-muted">{l.mark}</span>
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-text-muted">No dependencies.</p>
      )}
      {files ? <div className="mt-3">{files}</div> : null}
    </aside>
  );
}
