// Turning board objects into real project tasks linked back on the board.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { boardStore } from "./store/instance";
import { plural } from "./wording";

/** Converts and links each object to its task; answers how many were made. */
export async function convertToTasks(canvasId: string, objectIds: string[], projectId: string | null): Promise<number> {
  const r = await apiRequest<{ tasks: Array<{ objectId: string; taskId: string }> }>(`/canvases/${encodeURIComponent(canvasId)}/ai/convert`, {
    method: "POST",
    body: { objectIds, target: "task", projectId },
  });
  const st = boardStore.getState();
  const update = r.tasks
    .map((t) => {
      const o = st.objects.get(t.objectId);
      return o ? { id: o.id, metadata: { ...o.metadata, taskId: t.taskId, projectId } } : null;
    })
    .filter((u): u is NonNullable<typeof u> => !!u);
  if (update.length) st.applyBatch({ update }, "link task");
  return r.tasks.length;
}

export function ConvertDialog({
  canvasId,
  objectIds,
  defaultProject,
  onClose,
}: {
  canvasId: string;
  objectIds: string[];
  defaultProject: string | null;
  onClose(): void;
}) {
  const org = useMainStore((s) => s.organisationId);
  const projects = useQuery({
    queryKey: queryKeys.projects(org),
    queryFn: () => apiRequest<Array<{ id: string; name: string }>>("/projects"),
    staleTime: 60_000,
  });
  const [projectId, setProjectId] = useState(defaultProject ?? "");
  const n = objectIds.length;
  const submit = async () => {
    try {
      const made = await convertToTasks(canvasId, objectIds, projectId);
      toast.success(`Created ${plural(made, "task")} — linked on the whiteboard`);
      onClose();
    } catch (e) {
      errorToast(e);
    }
  };
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Convert to tasks"
      description={`Create ${n} real Corvanta task${n === 1 ? "" : "s"} and link them to these objects.`}
    >
      <select
        aria-label="Project"
        value={projectId}
        onChange={(e) => setProjectId(e.target.value)}
        className="w-full rounded border border-border bg-surface p-1.5 text-sm"
      >
        <option value="">Choose a project…</option>
        {projects.data?.map((p) => (
          <option key={p.id} value={p.id}>
            {p.name}
          </option>
        ))}
      </select>
      <div className="mt-3 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!projectId} onClick={() => void submit()}>{`Create ${n} task${n === 1 ? "" : "s"}`}</Button>
      </div>
    </Dialog>
  );
}
