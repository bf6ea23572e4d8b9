// The task side sheet: read-only without the edit right; Escape closes it.
import * as D from "@radix-ui/react-dialog";
import { useEffect, useState } from "react";
import { displayName } from "@/api/users";
import { copyText } from "@/native/clipboard";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { useActivity, useMilestones, useProjectPeople, useSprints, useTaskMutations, useUsers, type Project } from "./api";
import { shortTaskId, taskLink, type Task } from "./tasks";
import { draftOf, TaskForm, taskBody, type TaskDraft } from "./TaskForm";
import { TaskAttachments } from "./TaskAttachments";
import { actionBlanks } from "./wording";

export function TaskSheet({ task, project, onClose }: { task: Task | null; project: Project; onClose: () => void }) {
  const mc = useMemberContext();
  const canEdit = !!mc?.can("collaboration.task.edit");
  const canDelete = !!mc?.can("collaboration.task.delete");
  const canCreate = !!mc?.can("collaboration.task.create");
  const [draft, setDraft] = useState<TaskDraft>(draftOf(task ?? undefined));
  const [copied, setCopied] = useState(false);
  // Reset for another task or a newer version of it, not for a refetch of the same one (it would drop the edits).
  // eslint-disable-next-line react-hooks/exhaustive-deps -- keyed on the task's id and version on purpose
  useEffect(() => setDraft(draftOf(task ?? undefined)), [task?.id, task?.updatedAt]);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(t);
  }, [copied]);
  const m = useTaskMutations(project.id);
  const milestones = useMilestones(project.id).data ?? [];
  const sprints = useSprints(project.id).data ?? [];
  const activity = (useActivity(project.id).data?.items ?? []).filter((a) => a.resourceId === task?.id).slice(0, 8);
  const users = useUsers([...project.members.map((x) => x.userId), ...activity.map((a) => a.actorId)]).data ?? [];
  const people = useProjectPeople(project);
  if (!task) return null;

  const save = () => {
    if (!draft.title.trim()) return;
    m.update.mutate({ id: task.id, body: taskBody(draft) }, { onSuccess: () => toast.success("Task updated.") });
  };
  const setStatus = (status: Task["status"]) => m.update.mutate({ id: task.id, body: { status } });
  const duplicate = () =>
    m.create.mutate(
      { ...taskBody(draftOf(task)), projectId: project.id, title: `${task.title} (copy)` },
      { onSuccess: () => toast.success("Task duplicated.") },
    );
  const copyLink = () =>
    copyText(taskLink(project.id, task.id)).then(
      () => setCopied(true),
      (e) => errorToast(e),
    );
  const remove = () => m.remove.mutate(task.id, { onSuccess: onClose });

  return (
    <D.Root open onOpenChange={(o) => !o && onClose()}>
      <D.Portal>
        <D.Overlay className="fixed inset-0 z-40 bg-black/30" />
        <D.Content
          className="fixed right-0 top-0 z-50 flex h-full w-[min(100vw,30rem)] flex-col gap-4 overflow-y-auto border-l border-border bg-surface p-5 text-text shadow-xl"
          aria-label="Task details"
        >
          <div>
            <div className="text-xs text-text-muted">{shortTaskId(task.id)}</div>
            <D.Title className="text-lg font-semibold">Task details</D.Title>
            <D.Description className="text-sm text-text-muted">Update task details, workflow state, and linked activity.</D.Description>
          </div>
          <TaskForm draft={draft} onChange={setDraft} readOnly={!canEdit} people={people} milestones={milestones} sprints={sprints} />
          <div className="flex flex-wrap gap-2">
            {canEdit && (
              <Button onClick={save} disabled={!draft.title.trim() || m.update.isPending}>
                Update
              </Button>
            )}
            {canEdit &&
              (task.status === "done" ? (
                <Button variant="secondary" onClick={() => setStatus("todo")}>
                  Reopen
                </Button>
              ) : (
                <Button variant="secondary" onClick={() => setStatus("done")}>
                  Mark complete
                </Button>
              ))}
            {canCreate && (
              <Button variant="secondary" onClick={duplicate}>
                Duplicate
              </Button>
            )}
            <Button variant="secondary" onClick={copyLink}>
              {copied ? "Copied" : "Copy link"}
            </Button>
            {canDelete && (
              <Button variant="ghost" onClick={remove}>
                Delete
              </Button>
            )}
          </div>
          <TaskAttachments taskId={task.id} project={project} canEdit={canEdit} />
          <section>
            <h3 className="mb-1 text-sm font-semibold">Activity</h3>
            <ul className="space-y-1 text-sm">
              {activity.map((a) => (
                <li key={a.id}>
                  {actionBlanks(a.action)} by {displayName(users.find((u) => u.id === a.actorId))}
                </li>
              ))}
            </ul>
          </section>
        </D.Content>
      </D.Portal>
    </D.Root>
  );
}
