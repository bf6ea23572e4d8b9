// "New task": every task field; the people offered are the project's members.
import { useState } from "react";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { useMilestones, useProjectPeople, useSprints, useTaskMutations, type Project } from "./api";
import { draftOf, TaskForm, taskBody } from "./TaskForm";

export function NewTaskDialog({ open, project, onClose }: { open: boolean; project: Project; onClose: () => void }) {
  const people = useProjectPeople(project);
  const [draft, setDraft] = useState(draftOf());
  const m = useTaskMutations(project.id);
  const milestones = useMilestones(open ? project.id : null).data ?? [];
  const sprints = useSprints(open ? project.id : null).data ?? [];
  const submit = () =>
    m.create.mutate(
      { ...taskBody(draft), projectId: project.id },
      {
        onSuccess: () => {
          toast.success("Task created.");
          setDraft(draftOf());
          onClose();
        },
      },
    );
  return (
    <Dialog open={open} onOpenChange={(o) => !o && onClose()} title="New task" className="w-[min(92vw,40rem)]">
      <TaskForm draft={draft} onChange={setDraft} readOnly={false} people={people} milestones={milestones} sprints={sprints} />
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button onClick={submit} disabled={!draft.title.trim() || m.create.isPending}>
          Create task
        </Button>
      </div>
    </Dialog>
  );
}
