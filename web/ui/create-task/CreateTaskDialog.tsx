// "Create task" on a message (a chat message or a meeting chat message): a project the user belongs
// to (the first chosen), the title and description the message gives, status, priority, assignee
// and dates.
import { useEffect, useMemo, useState } from "react";
import { skipToken, useQuery, useQueryClient } from "@tanstack/react-query";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { friendlyAuthMessage } from "@/api/errors";
import { queryKeys } from "@/api/query";
import { createTaskFromMessage, getProjects } from "@/api/tasks";
import { displayName, getUsers } from "@/api/users";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { TASK_PRIORITIES, TASK_STATUSES, taskBody, taskFromMessage, type TaskForm } from "./rules";

const FIELD = "h-9 w-full rounded-md border border-border bg-background px-2 text-sm";
const capital = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

function Labelled({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1 block text-xs font-medium">{label}</span>
      {children}
    </label>
  );
}

/** The message a task is made from: its id, its channel (chat only) and its text as the reader sees it. */
export interface TaskSource {
  id: string;
  channelId?: string;
  content: string;
}

export function CreateTaskDialog({ message, onClose }: { message: TaskSource | null; onClose(): void }) {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  const projects = useQuery({ queryKey: queryKeys.projects(org), queryFn: getProjects, staleTime: 60_000, enabled: !!message });
  const [form, setForm] = useState<TaskForm | null>(null);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  // A new message starts the form afresh; the first project is chosen once the list is in.
  useEffect(() => {
    if (!message) return setForm(null);
    const start = taskFromMessage(message.content);
    setForm({
      projectId: "",
      messageId: message.id,
      channelId: message.channelId ?? "",
      status: "todo",
      priority: "medium",
      assigneeId: "",
      startDate: "",
      dueDate: "",
      ...start,
    });
    setError("");
  }, [message?.id]); // eslint-disable-line react-hooks/exhaustive-deps
  const list = useMemo(() => projects.data ?? [], [projects.data]);
  useEffect(() => {
    if (form && !form.projectId && list[0]) setForm({ ...form, projectId: list[0].id });
  }, [form, list]);

  const project = list.find((p) => p.id === form?.projectId);
  const memberIds = useMemo(() => [...new Set([...(project?.ownerId ? [project.ownerId] : []), ...(project?.members ?? []).map((m) => m.userId)])], [project]);
  const sortedIds = useMemo(() => [...memberIds].sort(), [memberIds]);
  const members = useQuery({ queryKey: queryKeys.users(sortedIds), queryFn: sortedIds.length ? () => getUsers(sortedIds) : skipToken, staleTime: 60_000 });
  const nameOf = (id: string) => displayName(members.data?.find((u) => u.id === id));
  const set = (k: keyof TaskForm) => (e: { target: { value: string } }) =>
    setForm((f) => (f ? { ...f, [k]: e.target.value, ...(k === "projectId" ? { assigneeId: "" } : {}) } : f));

  const submit = async () => {
    if (!form) return;
    setBusy(true);
    setError("");
    try {
      await createTaskFromMessage(taskBody(form) as Record<string, string>);
      void qc.invalidateQueries({ queryKey: ["tasks", form.projectId] });
      toast.success("Task created in " + (project?.name || "project"));
      onClose();
    } catch (e) {
      setError(friendlyAuthMessage(e, "Couldn't create the task."));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={!!message} onOpenChange={(o) => !o && onClose()} title="Create task" description="Turn this message into a task.">
      {form && (
        <div className="space-y-3 text-sm">
          <Labelled label="Project">
            <select aria-label="Project" className={FIELD} value={form.projectId} onChange={set("projectId")}>
              {list.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
          </Labelled>
          {!projects.isPending && list.length === 0 && <div className="text-xs text-text-muted">No projects available.</div>}
          <Labelled label="Title">
            <input aria-label="Title" className={FIELD} value={form.title} onChange={set("title")} />
          </Labelled>
          <Labelled label="Description">
            <textarea
              aria-label="Description"
              className="min-h-16 w-full rounded-md border border-border bg-background p-2 text-sm"
              value={form.description}
              onChange={set("description")}
            />
          </Labelled>
          <div className="grid grid-cols-2 gap-3">
            <Labelled label="Status">
              <select aria-label="Status" className={FIELD} value={form.status} onChange={set("status")}>
                {TASK_STATUSES.map((s) => (
                  <option key={s.value} value={s.value}>
                    {s.label}
                  </option>
                ))}
              </select>
            </Labelled>
            <Labelled label="Priority">
              <select aria-label="Priority" className={FIELD} value={form.priority} onChange={set("priority")}>
                {TASK_PRIORITIES.map((p) => (
                  <option key={p} value={p}>
                    {capital(p)}
                  </option>
                ))}
              </select>
            </Labelled>
            <Labelled label="Assignee">
              <select aria-label="Assignee" className={FIELD} value={form.assigneeId} onChange={set("assigneeId")}>
                <option value="">Unassigned</option>
                {memberIds.map((id) => (
                  <option key={id} value={id}>
                    {nameOf(id)}
                  </option>
                ))}
              </select>
            </Labelled>
            <span />
            <Labelled label="Start date">
              <input type="date" aria-label="Start date" className={FIELD} value={form.startDate} onChange={set("startDate")} />
            </Labelled>
            <Labelled label="Due date">
              <input type="date" aria-label="Due date" className={FIELD} value={form.dueDate} onChange={set("dueDate")} />
            </Labelled>
          </div>
          {error && (
            <div role="alert" className="text-xs text-error-text">
              {error}
            </div>
          )}
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={onClose}>
              Cancel
            </Button>
            <Button disabled={busy || !form.projectId || !form.title.trim()} onClick={() => void submit()}>
              Create task
            </Button>
          </div>
        </div>
      )}
    </Dialog>
  );
}
