// Workflow definitions: one button per entity type with its count, the first workflow of the chosen
// type with its steps and settings, and the editor. A workflow with pending requests offers no delete.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Plus, Trash2 } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { HrError, RowMenu, StatusBadge } from "../kit/ui";
import { deleteWorkflow, refreshApprovals, saveWorkflow, setWorkflowActive, useWorkflows, type Workflow } from "./api";
import { approverLabel, entityLabel, entityTypesOf, workflowBody, type StepDraft, type WorkflowDraft } from "./rules";

const selectClass = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const KINDS: Array<[StepDraft["approverKind"], string]> = [
  ["manager", "Requester's manager"],
  ["employee", "Specific employee"],
  ["role", "Role"],
];
const roleStep = (): StepDraft => ({ label: "", approverKind: "role", approverRef: "" });

function draftOf(w: Workflow | null, entityType: string, addStep: boolean): WorkflowDraft {
  if (!w) return { name: "", entityType, description: "", conditions: "", steps: [{ label: "Manager", approverKind: "manager", approverRef: "" }] };
  const steps = w.steps.map((s) => ({ label: s.label, approverKind: s.approverKind, approverRef: s.approverRef ?? "" }));
  return {
    name: w.name,
    entityType: w.entityType,
    description: w.description ?? "",
    conditions: w.conditions?.length ? JSON.stringify(w.conditions) : "",
    steps: addStep ? [...steps, roleStep()] : steps,
  };
}

function WorkflowEditor({
  workflow,
  entityType,
  types,
  addStep,
  onClose,
}: {
  workflow: Workflow | null;
  entityType: string;
  types: Array<[string, string]>;
  addStep: boolean;
  onClose(saved: boolean): void;
}) {
  const [w, setW] = useState<WorkflowDraft>(() => draftOf(workflow, entityType, addStep));
  const [invalid, setInvalid] = useState("");
  const { busy, error, run } = useDialogAction(true, "Couldn't save the workflow.");
  const setStep = (i: number, patch: Partial<StepDraft>) => setW((x) => ({ ...x, steps: x.steps.map((s, j) => (j === i ? { ...s, ...patch } : s)) }));
  const save = () => {
    const b = workflowBody(w, !workflow);
    if (!b.ok) return setInvalid(b.error);
    setInvalid("");
    void run(async () => {
      await saveWorkflow(workflow?.id ?? null, b.body);
      onClose(true);
    });
  };
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && !busy && onClose(false)}
      title={workflow ? "Edit approval workflow" : "New approval workflow"}
      description="Runs when a matching request is submitted. Steps run in order."
      className="w-[min(92vw,38rem)]"
    >
      <form
        className="flex max-h-[70vh] flex-col gap-3 overflow-auto pr-1"
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <label className="flex flex-col gap-1 text-sm">
          <span>Workflow name</span>
          <Input value={w.name} onChange={(e) => setW({ ...w, name: e.target.value })} />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span>Entity type</span>
          <select className={selectClass} disabled={!!workflow} value={w.entityType} onChange={(e) => setW({ ...w, entityType: e.target.value })}>
            {types.map(([k, l]) => (
              <option key={k} value={k}>
                {l}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span>Description (optional)</span>
          <Input value={w.description} onChange={(e) => setW({ ...w, description: e.target.value })} />
        </label>
        <div className="flex flex-col gap-2">
          <span className="text-sm font-medium">Steps</span>
          {w.steps.map((s, i) => (
            <div key={i} className="flex flex-wrap items-center gap-2 rounded-md border border-border p-2" data-testid="workflow-step">
              <div className="min-w-40 flex-1">
                <Input
                  aria-label={`Step ${i + 1} label`}
                  placeholder={`Step ${i + 1} label`}
                  value={s.label}
                  onChange={(e) => setStep(i, { label: e.target.value })}
                />
              </div>
              <select
                aria-label={`Step ${i + 1} approver`}
                className={selectClass}
                value={s.approverKind}
                onChange={(e) => setStep(i, { approverKind: e.target.value as StepDraft["approverKind"] })}
              >
                {KINDS.map(([k, l]) => (
                  <option key={k} value={k}>
                    {l}
                  </option>
                ))}
              </select>
              {s.approverKind !== "manager" && (
                <div className="w-36">
                  <Input
                    aria-label={s.approverKind === "employee" ? `Step ${i + 1} employee ID` : `Step ${i + 1} role name`}
                    placeholder={s.approverKind === "employee" ? "Employee ID" : "Role name"}
                    value={s.approverRef}
                    onChange={(e) => setStep(i, { approverRef: e.target.value })}
                  />
                </div>
              )}
              {w.steps.length > 1 && (
                <Button
                  size="icon"
                  variant="ghost"
                  aria-label={`Remove step ${i + 1}`}
                  onClick={() => setW({ ...w, steps: w.steps.filter((_, j) => j !== i) })}
                >
                  <Trash2 size={14} />
                </Button>
              )}
            </div>
          ))}
          <Button variant="secondary" size="sm" onClick={() => setW({ ...w, steps: [...w.steps, roleStep()] })}>
            <Plus size={14} /> Add step
          </Button>
        </div>
        <label className="flex flex-col gap-1 text-sm">
          <span>Conditions (optional JSON — only requests matching all conditions use this workflow)</span>
          <textarea
            className="min-h-16 rounded-md border border-border bg-background p-2 font-mono text-xs"
            placeholder='[{"path":"entity.amount","op":"gt","value":50000}]'
            value={w.conditions}
            onChange={(e) => setW({ ...w, conditions: e.target.value })}
          />
        </label>
        <ActionError text={invalid || error} />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !w.name.trim()}>
            {busy ? "Saving…" : workflow ? "Save workflow" : "Create workflow"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

export function Workflows({ requestTypes }: { requestTypes: ReadonlyArray<{ entityType: string }> }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const manage = usePermission("hrms.approval.manage");
  const workflows = useWorkflows();
  const [type, setType] = useState("requisition");
  const [editing, setEditing] = useState<{ workflow: Workflow | null; addStep: boolean } | null>(null);
  if (workflows.isPending) return <Spinner />;
  if (workflows.isError) return <HrError error={workflows.error} onRetry={() => void workflows.refetch()} />;
  const types = entityTypesOf(workflows.data, requestTypes);
  const ofType = workflows.data.filter((w) => w.entityType === type);
  const first = ofType[0];
  const label = entityLabel(type);
  const act = async (call: () => Promise<unknown>) => {
    try {
      await call();
      await refreshApprovals(qc, org);
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't change the workflow."));
    }
  };
  return (
    <div className="flex flex-col gap-4" data-testid="workflow-definitions">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="text-base font-semibold">Approval Workflows</h2>
          <p className="text-sm text-text-muted">Configure multi-step approval workflows for different HR processes.</p>
        </div>
        {manage && (
          <Button onClick={() => setEditing({ workflow: null, addStep: false })}>
            <Plus size={14} /> Create Workflow
          </Button>
        )}
      </div>
      <div className="flex flex-wrap gap-2" role="group" aria-label="Entity types">
        {types.map(([k, l]) => (
          <Button key={k} size="sm" variant={k === type ? "default" : "secondary"} aria-pressed={k === type} onClick={() => setType(k)}>
            {`${l} (${workflows.data.filter((w) => w.entityType === k).length})`}
          </Button>
        ))}
      </div>
      {!first ? (
        <div className="py-10 text-center">
          <p className="font-medium">{`No ${label} workflow`}</p>
          <p className="text-sm text-text-muted">
            {manage ? "Create a workflow so matching requests route through ordered approver steps." : "No workflow is configured for this request type."}
          </p>
        </div>
      ) : (
        <section className="rounded-xl border border-border bg-surface p-4" data-testid="workflow-card">
          <div className="flex flex-wrap items-start justify-between gap-2">
            <div>
              <div className="flex items-center gap-2">
                <h3 className="font-semibold">{first.name}</h3>
                <StatusBadge status={first.isActive ? "active" : "inactive"} label={first.isActive ? "Active" : "Inactive"} />
              </div>
              <p className="text-sm text-text-muted">
                {`${first.steps.length} approval step(s) · ${first.conditions?.length ? "Applies when conditions match" : "Applies to all employees"}`}
              </p>
              {first.description ? <p className="text-sm">{first.description}</p> : null}
            </div>
            {manage && (
              <div className="flex items-center gap-2">
                <Button size="sm" variant="secondary" onClick={() => setEditing({ workflow: first, addStep: false })}>
                  Edit
                </Button>
                <Button size="sm" variant="secondary" onClick={() => setEditing({ workflow: first, addStep: true })}>
                  Add Step
                </Button>
                <RowMenu
                  label={`More for ${first.name}`}
                  items={[
                    { label: first.isActive ? "Deactivate" : "Activate", onSelect: () => void act(() => setWorkflowActive(first.id, !first.isActive)) },
                    ...(first._count.instances
                      ? []
                      : [
                          {
                            label: "Delete",
                            onSelect: async () => {
                              if (await askConfirm({ title: "Delete workflow", text: `Delete "${first.name}"?`, confirmLabel: "Delete", destructive: true }))
                                await act(() => deleteWorkflow(first.id));
                            },
                          },
                        ]),
                  ]}
                />
              </div>
            )}
          </div>
          <ol className="mt-3 flex flex-col gap-2">
            {first.steps.map((s, n) => (
              <li key={s.id} className="flex items-center gap-3 text-sm" data-testid="definition-step">
                <span className="inline-flex h-6 w-6 items-center justify-center rounded-full bg-primary-subtle text-xs font-semibold text-on-primary-subtle">
                  {n + 1}
                </span>
                <span className="font-medium">{s.label}</span>
                <span className="text-text-muted">{approverLabel(s)}</span>
              </li>
            ))}
          </ol>
          <h4 className="mt-4 text-sm font-semibold">Workflow Settings</h4>
          <dl className="mt-1 grid grid-cols-2 gap-x-4 gap-y-1 text-sm md:grid-cols-3" data-testid="workflow-settings">
            {(
              [
                ["Applies To", first.conditions?.length ? "Matching conditions" : "All employees"],
                ["Steps", String(first.steps.length)],
                ["Pending Requests", String(first._count.instances)],
                ["Conditions", first.conditions?.length ? `${first.conditions.length} rule(s)` : "—"],
                ["Status", first.isActive ? "Active" : "Inactive"],
                ["Entity Type", label],
              ] as const
            ).map(([k, v]) => (
              <div key={k}>
                <dt className="text-xs text-text-muted">{k}</dt>
                <dd>{v}</dd>
              </div>
            ))}
          </dl>
          {ofType.length > 1 && (
            <p className="mt-3 text-xs text-text-muted">{`+ ${ofType.length - 1} more workflow(s) for ${label}s — the first match runs.`}</p>
          )}
        </section>
      )}
      {editing && (
        <WorkflowEditor
          workflow={editing.workflow}
          entityType={type}
          types={types}
          addStep={editing.addStep}
          onClose={(saved) => {
            setEditing(null);
            if (saved) void refreshApprovals(qc, org);
          }}
        />
      )}
    </div>
  );
}
