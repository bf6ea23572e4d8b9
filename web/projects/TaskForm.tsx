// The task fields shared by the side sheet and the new-task dialog.
import type { ReactNode } from "react";
import type { Milestone, Sprint } from "./api";
import { STATUSES, type Task } from "./tasks";

export interface TaskDraft {
  title: string;
  description: string;
  status: Task["status"];
  priority: Task["priority"];
  assigneeId: string;
  startDate: string;
  dueDate: string;
  milestoneId: string;
  sprintId: string;
}

export const draftOf = (t?: Partial<Task>): TaskDraft => ({
  title: t?.title ?? "",
  description: t?.description ?? "",
  status: t?.status ?? "todo",
  priority: t?.priority ?? "medium",
  assigneeId: t?.assigneeId ?? "",
  startDate: (t?.startDate ?? "").slice(0, 10),
  dueDate: (t?.dueDate ?? "").slice(0, 10),
  milestoneId: t?.milestoneId ?? "",
  sprintId: t?.sprintId ?? "",
});

/** What Save sends: trimmed texts, empty ids and dates as null. */
export function taskBody(d: TaskDraft) {
  const orNull = (s: string) => (s ? s : null);
  return {
    title: d.title.trim(),
    description: d.description.trim() || null,
    status: d.status,
    priority: d.priority,
    assigneeId: orNull(d.assigneeId),
    startDate: orNull(d.startDate),
    dueDate: orNull(d.dueDate),
    milestoneId: orNull(d.milestoneId),
    sprintId: orNull(d.sprintId),
  };
}

const field = "mt-1 w-full rounded-md border border-border bg-surface px-2 py-1.5 text-sm text-text disabled:opacity-70";

function L({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block text-xs font-medium text-text-muted">
      {label}
      {children}
    </label>
  );
}

export function TaskForm({
  draft,
  onChange,
  readOnly,
  people,
  milestones,
  sprints,
}: {
  draft: TaskDraft;
  onChange: (d: TaskDraft) => void;
  readOnly: boolean;
  people: Array<{ id: string; name: string }>;
  milestones: Milestone[];
  sprints: Sprint[];
}) {
  const set =
    <K extends keyof TaskDraft>(k: K) =>
    (e: { target: { value: string } }) =>
      onChange({ ...draft, [k]: e.target.value });
  return (
    <div className="grid grid-cols-2 gap-3">
      <div className="col-span-2">
        <L label="Title">
          <input className={field} value={draft.title} onChange={set("title")} disabled={readOnly} />
        </L>
      </div>
      <div className="col-span-2">
        <L label="Description">
          <textarea className={field} rows={3} value={draft.description} onChange={set("description")} disabled={readOnly} />
        </L>
      </div>
      <L label="Status">
        <select className={field} value={draft.status} onChange={set("status")} disabled={readOnly}>
          {STATUSES.map((s) => (
            <option key={s.key} value={s.key}>
              {s.label}
            </option>
          ))}
        </select>
      </L>
      <L label="Priority">
        <select className={field} value={draft.priority} onChange={set("priority")} disabled={readOnly}>
          {["low", "medium", "high", "urgent"].map((p) => (
            <option key={p} value={p}>
              {p[0]!.toUpperCase() + p.slice(1)}
            </option>
          ))}
        </select>
      </L>
      <L label="Assignee">
        <select className={field} value={draft.assigneeId} onChange={set("assigneeId")} disabled={readOnly}>
          <option value="">Unassigned</option>
          {people.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </L>
      <L label="Milestone">
        <select className={field} value={draft.milestoneId} onChange={set("milestoneId")} disabled={readOnly}>
          <option value="">No milestone</option>
          {milestones.map((m) => (
            <option key={m.id} value={m.id}>
              {m.name}
            </option>
          ))}
        </select>
      </L>
      <L label="Start date">
        <input type="date" className={field} value={draft.startDate} onChange={set("startDate")} disabled={readOnly} />
      </L>
      <L label="Due date">
        <input type="date" className={field} value={draft.dueDate} onChange={set("dueDate")} disabled={readOnly} />
      </L>
      <L label="Sprint">
        <select className={field} value={draft.sprintId} onChange={set("sprintId")} disabled={readOnly}>
          <option value="">No sprint</option>
          {sprints.map((s) => (
            <option key={s.id} value={s.id}>
              {s.name}
            </option>
          ))}
        </select>
      </L>
    </div>
  );
}
