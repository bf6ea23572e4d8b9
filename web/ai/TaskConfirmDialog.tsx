// Confirming a task the assistant's answer suggests, before anything is created.
import { useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { friendlyAuthMessage } from "@/api/errors";
import { queryKeys } from "@/api/query";
import { getOrganisations } from "@/api/orgs";
import { useMainStore } from "@/store/main";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";

export function TaskConfirmDialog({
  projects,
  title,
  description,
  onClose,
}: {
  projects: Array<{ id: string; name: string }>;
  title: string;
  description: string;
  onClose: () => void;
}) {
  const O = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000 });
  const [projectId, setProjectId] = useState(projects[0]?.id ?? "");
  const [error, setError] = useState<string | null>(null);
  const create = useMutation({
    mutationFn: () => apiRequest("/tasks", { method: "POST", body: { projectId, title, description } }),
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: ["tasks", projectId] });
      onClose();
    },
    onError: (e) => setError(friendlyAuthMessage(e, "Couldn't create the task.")),
  });
  const orgName = (orgs.data ?? []).find((o) => o.id === O)?.name ?? "Current organisation";
  const row = (label: string, value: React.ReactNode) => (
    <div className="grid grid-cols-[7rem_1fr] gap-2 py-1 text-sm">
      <dt className="text-text-muted">{label}</dt>
      <dd className="whitespace-pre-wrap break-words">{value}</dd>
    </div>
  );
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Confirm AI action"
      description="The assistant wants to make a change in your workspace. Review it before anything is created."
    >
      <dl data-testid="task-confirm">
        {row("Action", "Create task")}
        {row("Organisation", orgName)}
        {row(
          "Project",
          <select
            aria-label="Project"
            value={projectId}
            onChange={(e) => setProjectId(e.target.value)}
            className="rounded border border-border bg-surface px-2 py-1"
          >
            {projects.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>,
        )}
        {row("Status", "Backlog")}
        {row("Title", title)}
        {row("Description", <span className="block max-h-40 overflow-y-auto">{description}</span>)}
      </dl>
      {error ? (
        <p role="alert" className="mt-2 text-sm text-red-600">
          {error}
        </p>
      ) : null}
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button
          disabled={create.isPending || !projectId}
          onClick={() => {
            setError(null);
            create.mutate();
          }}
        >
          {create.isPending ? "Creating…" : "Confirm"}
        </Button>
      </div>
    </Dialog>
  );
}
