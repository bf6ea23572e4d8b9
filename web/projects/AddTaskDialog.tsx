// "Add Task" on the personal board: the task is assigned to me; picked files are uploaded one
// after another once the task exists, and failures are counted.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { apiRequest } from "@/api/client";
import { uploadFile } from "@/desktop/upload";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import type { Project } from "./api";
import { PRIORITY_FILTER_ORDER, PRIORITY_LABELS, STATUSES, type Task, type TaskPriority, type TaskStatus } from "./tasks";
import { plural } from "./wording";

const FIELD = "h-9 w-full rounded-md border border-border bg-background px-2 text-sm";

export function AddTaskDialog({
  projects,
  me,
  preset,
  onClose,
}: {
  projects: Project[];
  me: string | null;
  preset: { status: TaskStatus; priority: TaskPriority };
  onClose: () => void;
}) {
  const qc = useQueryClient();
  const [projectId, setProjectId] = useState(projects[0]?.id ?? "");
  const [title, setTitle] = useState("");
  const [status, setStatus] = useState<TaskStatus>(preset.status);
  const [priority, setPriority] = useState<TaskPriority>(preset.priority);
  const [dueDate, setDueDate] = useState("");
  const [description, setDescription] = useState("");
  const [files, setFiles] = useState<File[]>([]);
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (!projectId || !title.trim() || busy) return;
    setBusy(true);
    let task: Task;
    try {
      task = await apiRequest<Task>("/tasks", {
        method: "POST",
        body: { projectId, title: title.trim(), description: description.trim() || null, status, priority, dueDate: dueDate || null, assigneeId: me },
      });
    } catch {
      setBusy(false);
      toast.error("Failed to create task");
      return;
    }
    let failed = 0;
    for (const file of files) {
      try {
        const rec = await uploadFile(file, {
          resourceType: "project",
          resourceId: projectId,
          metadata: { projectName: projects.find((p) => p.id === projectId)?.name },
        });
        await apiRequest(`/tasks/${encodeURIComponent(task.id)}/attachments`, { method: "POST", body: { fileId: rec.id } });
      } catch {
        failed += 1;
      }
    }
    if (failed) toast.error(`${failed} attachment${plural(failed)} failed to upload.`);
    toast.success("Task created.");
    void qc.invalidateQueries({ queryKey: ["tasks", projectId] });
    void qc.invalidateQueries({ queryKey: ["project-activity", projectId] });
    onClose();
  };
  const label = (text: string, el: React.ReactNode) => (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">{text}</span>
      {el}
    </label>
  );
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Add Task" description="Create a task assigned to you in one of your projects.">
      <div className="flex flex-col gap-3">
        {label(
          "Project *",
          <select className={FIELD} value={projectId} onChange={(e) => setProjectId(e.target.value)}>
            {projects.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>,
        )}
        {label("Title *", <input className={FIELD} value={title} onChange={(e) => setTitle(e.target.value)} />)}
        <div className="grid grid-cols-3 gap-2">
          {label(
            "Status",
            <select className={FIELD} value={status} onChange={(e) => setStatus(e.target.value as TaskStatus)}>
              {STATUSES.map((s) => (
                <option key={s.key} value={s.key}>
                  {s.label}
                </option>
              ))}
            </select>,
          )}
          {label(
            "Priority",
            <select className={FIELD} value={priority} onChange={(e) => setPriority(e.target.value as TaskPriority)}>
              {PRIORITY_FILTER_ORDER.map((p) => (
                <option key={p} value={p}>
                  {PRIORITY_LABELS[p]}
                </option>
              ))}
            </select>,
          )}
          {label("Due date", <input type="date" className={FIELD} value={dueDate} onChange={(e) => setDueDate(e.target.value)} />)}
        </div>
        {label("Description", <textarea className={`${FIELD} h-20 py-1`} value={description} onChange={(e) => setDescription(e.target.value)} />)}
        {label("Attachments", <input type="file" multiple onChange={(e) => setFiles([...(e.target.files ?? [])])} />)}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!projectId || !title.trim() || busy} onClick={() => void submit()}>
            Create task
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
