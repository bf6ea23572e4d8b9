// Compensation's dialogs: a new revision, a structure with its component lines, an assignment of a
// structure to an employee, a component and an increment cycle. Each shows the call's failure text.
import { useState, type ReactNode } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field, Input } from "@/ui/input";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { Choice } from "../kit/ui";
import {
  compKeys,
  createCompensationCycle,
  createCompensationRevision,
  createSalaryAssignment,
  createSalaryComponent,
  createSalaryStructure,
  getCompensationCycles,
  getSalaryComponents,
  refreshComp,
  updateCompensationCycle,
  updateSalaryComponent,
  updateSalaryStructure,
  type Component,
  type Cycle,
  type Structure,
} from "./api";
import { canCreate, revisionBody, structureLines, type RevisionForm, type StructureLine } from "./rules";

const REVISION_TYPES = ["increment", "promotion", "transfer", "bonus", "correction"] as const;
const COMPUTATION_CHOICES = [
  ["fixed", "fixed"],
  ["percent_of_ctc", "% of CTC"],
  ["percent_of_basic", "% of basic"],
] as const;

function useEmployeeChoices(): Array<readonly [string, string]> {
  const org = useOrg();
  const list = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees });
  return [["", "Select employee"], ...(list.data ?? []).filter((e) => e.status !== "terminated").map((e) => [e.id, fullName(e) || e.id] as const)];
}

function Frame({ title, description, onClose, children }: { title: string; description: string; onClose(): void; children: ReactNode }) {
  return (
    <Dialog open title={title} description={description} onOpenChange={(o) => !o && onClose()} className="max-h-[90vh] overflow-auto">
      <div className="space-y-3">{children}</div>
    </Dialog>
  );
}

function Actions({ busy, disabled, label, onClose, onSave }: { busy: boolean; disabled: boolean; label: string; onClose(): void; onSave(): void }) {
  return (
    <div className="flex justify-end gap-2 pt-2">
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button disabled={busy || disabled} onClick={onSave}>
        {label}
      </Button>
    </div>
  );
}

const EMPTY_REVISION: RevisionForm = {
  employeeId: "",
  type: "increment",
  cycleId: "",
  bonusAmount: "",
  base: "",
  hra: "",
  special: "",
  other: "",
  effectiveDate: "",
  reason: "",
};

export function RevisionDialog({ onClose }: { onClose(): void }) {
  const org = useOrg();
  const qc = useQueryClient();
  const employees = useEmployeeChoices();
  const cycles = useQuery({ queryKey: compKeys.cycles(org), queryFn: getCompensationCycles });
  const [f, setF] = useState(EMPTY_REVISION);
  const set = (k: keyof RevisionForm) => (v: string) => setF((x) => ({ ...x, [k]: v }));
  const action = useDialogAction(true, "Couldn't create the revision.");
  const money = (label: string, k: keyof RevisionForm) => (
    <Field label={label} type="number" min={0} step="0.01" value={f[k]} onChange={(e) => set(k)(e.target.value)} />
  );
  return (
    <Frame title="New compensation revision" description="Propose an increment, promotion, transfer, bonus or salary correction." onClose={onClose}>
      <Choice label="Employee" value={f.employeeId} onChange={set("employeeId")} options={employees} />
      <Choice label="Type" value={f.type} onChange={set("type")} options={REVISION_TYPES.map((t) => [t, t] as const)} />
      <Choice
        label="Increment cycle"
        value={f.cycleId}
        onChange={set("cycleId")}
        options={[["", "None"], ...(cycles.data ?? []).map((c) => [c.id, c.name] as const)]}
      />
      {f.type === "bonus" ? (
        money("Bonus amount *", "bonusAmount")
      ) : (
        <div className="grid grid-cols-2 gap-3">
          {money("Base *", "base")}
          {money("HRA", "hra")}
          {money("Special allowance", "special")}
          {money("Other allowances", "other")}
        </div>
      )}
      <Field label="Effective date" type="date" value={f.effectiveDate} onChange={(e) => set("effectiveDate")(e.target.value)} />
      <Field label="Reason" value={f.reason} onChange={(e) => set("reason")(e.target.value)} />
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!canCreate(f)}
        label="Create draft"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            await createCompensationRevision(revisionBody(f));
            await refreshComp(qc, "revision");
            onClose();
          })
        }
      />
    </Frame>
  );
}

const linesOf = (s: Structure | null): StructureLine[] =>
  s?.components.map((l) => ({ componentId: l.componentId, computation: l.computation as StructureLine["computation"], value: String(l.value) })) ?? [
    { componentId: "", computation: "fixed", value: "" },
  ];

export function StructureDialog({ structure, onClose }: { structure: Structure | null; onClose(): void }) {
  const org = useOrg();
  const qc = useQueryClient();
  const components = useQuery({ queryKey: compKeys.components(org), queryFn: getSalaryComponents });
  const [name, setName] = useState(structure?.name ?? "");
  const [description, setDescription] = useState(structure?.description ?? "");
  const [lines, setLines] = useState(() => linesOf(structure));
  const action = useDialogAction(true, "Couldn't save the structure.");
  const active = (components.data ?? []).filter((c) => c.isActive);
  const edit = (i: number, patch: Partial<StructureLine>) => setLines((ls) => ls.map((l, j) => (j === i ? { ...l, ...patch } : l)));
  const sent = structureLines(lines);
  return (
    <Frame
      title={structure ? "Edit structure" : "New structure"}
      description="Pick components and how each is computed against the monthly CTC."
      onClose={onClose}
    >
      <Field label="Name" placeholder="Engineering — IC" value={name} onChange={(e) => setName(e.target.value)} />
      <Field label="Description" value={description} onChange={(e) => setDescription(e.target.value)} />
      <div className="space-y-2" data-testid="structure-lines">
        {lines.length === 0 && <p className="text-sm text-text-secondary">Add at least one component line.</p>}
        {lines.map((l, i) => (
          <div key={i} className="flex items-center gap-2" data-testid="structure-line">
            <select
              aria-label={`Component ${i + 1}`}
              className="h-9 flex-1 rounded-md border border-border bg-background px-2 text-sm"
              value={l.componentId}
              onChange={(e) => edit(i, { componentId: e.target.value })}
            >
              <option value="">Component</option>
              {active.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
            <select
              aria-label={`Computation ${i + 1}`}
              className="h-9 rounded-md border border-border bg-background px-2 text-sm"
              value={l.computation}
              onChange={(e) => edit(i, { computation: e.target.value as StructureLine["computation"] })}
            >
              {COMPUTATION_CHOICES.map(([v, t]) => (
                <option key={v} value={v}>
                  {t}
                </option>
              ))}
            </select>
            <Input aria-label={`Value ${i + 1}`} type="number" min={0} className="w-28" value={l.value} onChange={(e) => edit(i, { value: e.target.value })} />
            <Button size="sm" variant="ghost" aria-label={`Remove line ${i + 1}`} onClick={() => setLines((ls) => ls.filter((_, j) => j !== i))}>
              ×
            </Button>
          </div>
        ))}
        <Button size="sm" variant="secondary" onClick={() => setLines((ls) => [...ls, { componentId: "", computation: "fixed", value: "" }])}>
          Add
        </Button>
      </div>
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!name.trim() || sent.length === 0}
        label="Save"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            const body = { name: name.trim(), description: description.trim(), components: sent };
            await (structure ? updateSalaryStructure(structure.id, body) : createSalaryStructure(body));
            await refreshComp(qc, "structure");
            onClose();
          })
        }
      />
    </Frame>
  );
}

export function AssignmentDialog({ structures, onClose }: { structures: Structure[]; onClose(): void }) {
  const qc = useQueryClient();
  const employees = useEmployeeChoices();
  const [employeeId, setEmployeeId] = useState("");
  const [structureId, setStructureId] = useState("");
  const [ctc, setCtc] = useState("");
  const [from, setFrom] = useState("");
  const action = useDialogAction(true, "Couldn't assign the structure.");
  return (
    <Frame title="Assign salary structure" description="Computes the employee's salary from the structure and records a salary revision." onClose={onClose}>
      <Choice label="Employee" value={employeeId} onChange={setEmployeeId} options={employees} />
      <Choice
        label="Structure"
        value={structureId}
        onChange={setStructureId}
        options={[["", "Select structure"], ...structures.map((s) => [s.id, s.name] as const)]}
      />
      <Field label="Monthly CTC *" type="number" min={0} value={ctc} onChange={(e) => setCtc(e.target.value)} />
      <Field label="Effective from *" type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!employeeId || !structureId || !ctc.trim() || !from}
        label="Assign"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            await createSalaryAssignment({ employeeId, structureId, ctcMonthly: Number(ctc), effectiveFrom: from });
            await refreshComp(qc, "assignment");
            onClose();
          })
        }
      />
    </Frame>
  );
}

export function ComponentDialog({ component, onClose }: { component: Component | null; onClose(): void }) {
  const qc = useQueryClient();
  const [name, setName] = useState(component?.name ?? "");
  const [code, setCode] = useState(component?.code ?? "");
  const [type, setType] = useState<string>(component?.type ?? "earning");
  const [taxable, setTaxable] = useState(component?.taxable ?? true);
  const [isActive, setActive] = useState(component?.isActive ?? true);
  const action = useDialogAction(true, "Couldn't save the component.");
  return (
    <Frame
      title={component ? "Edit component" : "New salary component"}
      description="Reusable earning or deduction used inside salary structures."
      onClose={onClose}
    >
      <Field label="Name" placeholder="Basic" value={name} onChange={(e) => setName(e.target.value)} />
      <Field label="Code" placeholder="BASIC" value={code} readOnly={!!component} onChange={(e) => setCode(e.target.value)} />
      <Choice
        label="Type"
        value={type}
        onChange={setType}
        options={[
          ["earning", "earning"],
          ["deduction", "deduction"],
        ]}
      />
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={taxable} onChange={(e) => setTaxable(e.target.checked)} /> Taxable
      </label>
      {component && (
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={isActive} onChange={(e) => setActive(e.target.checked)} /> Active
        </label>
      )}
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!name.trim() || !code.trim()}
        label="Save"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            if (component) await updateSalaryComponent(component.id, { name: name.trim(), type, taxable, isActive });
            else await createSalaryComponent({ name: name.trim(), code: code.trim(), type, taxable });
            await refreshComp(qc, "component");
            onClose();
          })
        }
      />
    </Frame>
  );
}

export function CycleDialog({ cycle, onClose }: { cycle: Cycle | null; onClose(): void }) {
  const qc = useQueryClient();
  const [name, setName] = useState(cycle?.name ?? "");
  const [startDate, setStart] = useState("");
  const [endDate, setEnd] = useState("");
  const [status, setStatus] = useState(cycle?.status ?? "open");
  const [budget, setBudget] = useState(cycle?.budgetAmount != null ? String(cycle.budgetAmount) : "");
  const [notes, setNotes] = useState(cycle?.notes ?? "");
  const action = useDialogAction(true, "Couldn't save the cycle.");
  const budgetAmount = budget.trim() === "" ? null : Number(budget);
  return (
    <Frame
      title={cycle ? "Edit increment cycle" : "New increment cycle"}
      description="Cycles group compensation revisions for a review round."
      onClose={onClose}
    >
      <Field label="Name" placeholder="FY27 annual increments" value={name} onChange={(e) => setName(e.target.value)} />
      {cycle ? (
        <Choice
          label="Status"
          value={status}
          onChange={setStatus}
          options={[
            ["open", "open"],
            ["in_review", "in review"],
            ["closed", "closed"],
          ]}
        />
      ) : (
        <div className="grid grid-cols-2 gap-3">
          <Field label="Start date" type="date" value={startDate} onChange={(e) => setStart(e.target.value)} />
          <Field label="End date" type="date" value={endDate} onChange={(e) => setEnd(e.target.value)} />
        </div>
      )}
      <Field label="Budget" type="number" min={0} value={budget} onChange={(e) => setBudget(e.target.value)} />
      <Field label="Notes" value={notes} onChange={(e) => setNotes(e.target.value)} />
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!name.trim()}
        label="Save"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            if (cycle) await updateCompensationCycle(cycle.id, { name: name.trim(), status, budgetAmount, notes: notes.trim() });
            else
              await createCompensationCycle({ name: name.trim(), startDate: startDate || null, endDate: endDate || null, budgetAmount, notes: notes.trim() });
            await refreshComp(qc, "cycle");
            onClose();
          })
        }
      />
    </Frame>
  );
}
