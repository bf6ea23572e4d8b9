// The benefit dialogs My Benefits and HR's page share: file a claim and add a dependent (both on the
// active enrollments given), enroll, and HR's plan editor. Each shows the call's failure text.
import { useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { Choice } from "../kit/ui";
import { addBenefitDependent, createBenefitPlan, enrollBenefit, submitBenefitClaim, updateBenefitPlan, type FullEnrollment, type Plan } from "./api";
import { RELATIONSHIPS, typeName } from "./rules";

const PLAN_TYPES = ["health_insurance", "life_insurance", "retirement", "meal", "transport", "wellness", "custom"];

interface Props {
  onClose(): void;
  onDone(): void;
}

function Frame({ title, description, onClose, children }: { title: string; description: string; onClose(): void; children: ReactNode }) {
  return (
    <Dialog open title={title} description={description} onOpenChange={(o) => !o && onClose()}>
      <div className="space-y-3">{children}</div>
    </Dialog>
  );
}

function Send({ label, busy, disabled, run }: { label: string; busy: boolean; disabled: boolean; run(): void }) {
  return (
    <div className="flex justify-end pt-1">
      <Button disabled={busy || disabled} onClick={run}>
        {label}
      </Button>
    </div>
  );
}

const planChoices = (list: readonly FullEnrollment[]) => list.map((e) => [e.id, e.plan?.name ?? e.id] as const);

export function ClaimDialog({ active, initial, onClose, onDone }: Props & { active: FullEnrollment[]; initial: string | null }) {
  const [enrollmentId, setEnrollmentId] = useState(initial ?? active[0]?.id ?? "");
  const [amount, setAmount] = useState("");
  const [description, setDescription] = useState("");
  const action = useDialogAction(true, "Couldn't submit the claim.");
  const run = () =>
    void action.run(async () => {
      await submitBenefitClaim({ enrollmentId, amount: Number(amount), description: description.trim() });
      onDone();
      onClose();
    });
  return (
    <Frame title="File a claim" description="File a claim against one of your active enrollments." onClose={onClose}>
      <Choice label="Plan" value={enrollmentId} onChange={setEnrollmentId} options={planChoices(active)} />
      <Field label="Amount" type="number" min={0} step={0.01} value={amount} onChange={(e) => setAmount(e.target.value)} />
      <Field label="Description" placeholder="e.g. Hospitalization — family" value={description} onChange={(e) => setDescription(e.target.value)} />
      <ActionError text={action.error} />
      <Send label="Submit claim" busy={action.busy} disabled={!enrollmentId || amount === "" || Number(amount) < 0 || !description.trim()} run={run} />
    </Frame>
  );
}

export function DependentDialog({ active, initial, onClose, onDone }: Props & { active: FullEnrollment[]; initial?: string | null }) {
  const [enrollmentId, setEnrollmentId] = useState(initial ?? active[0]?.id ?? "");
  const [name, setName] = useState("");
  const [relationship, setRelationship] = useState("Spouse");
  const [dateOfBirth, setDateOfBirth] = useState("");
  const action = useDialogAction(true, "Couldn't add the dependent.");
  const run = () =>
    void action.run(async () => {
      await addBenefitDependent(enrollmentId, { name: name.trim(), relationship, ...(dateOfBirth ? { dateOfBirth } : {}) });
      onDone();
      onClose();
    });
  return (
    <Frame title="Add dependent" description="Add a family member to one of your active enrollments." onClose={onClose}>
      <Choice label="Plan" value={enrollmentId} onChange={setEnrollmentId} options={planChoices(active)} />
      <Field label="Full name *" value={name} onChange={(e) => setName(e.target.value)} />
      <Choice label="Relationship" value={relationship} onChange={setRelationship} options={RELATIONSHIPS.map((r) => [r, r] as const)} />
      <Field label="Date of birth" type="date" value={dateOfBirth} onChange={(e) => setDateOfBirth(e.target.value)} />
      <ActionError text={action.error} />
      <Send label="Add dependent" busy={action.busy} disabled={!enrollmentId || !name.trim()} run={run} />
    </Frame>
  );
}

/** HR enrolls anyone they reach ("Myself" leaves the employee to the service: the caller). */
export function EnrollDialog({ plans, onClose, onDone }: Props & { plans: Plan[] }) {
  const org = useOrg();
  const employees = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees });
  const [planId, setPlanId] = useState("");
  const [employeeId, setEmployeeId] = useState("");
  const action = useDialogAction(true, "Couldn't enroll.");
  const run = () =>
    void action.run(async () => {
      await enrollBenefit(planId, employeeId || undefined);
      onDone();
      onClose();
    });
  return (
    <Frame title="Enroll" description="Enroll an employee in a benefit plan." onClose={onClose}>
      <Choice
        label="Plan"
        value={planId}
        onChange={setPlanId}
        options={[["", "Select plan"], ...plans.filter((p) => p.isActive).map((p) => [p.id, p.name] as const)]}
      />
      <Choice
        label="Employee"
        value={employeeId}
        onChange={setEmployeeId}
        options={[["", "Myself"], ...(employees.data ?? []).filter((e) => e.status === "active").map((e) => [e.id, fullName(e)] as const)]}
      />
      <ActionError text={action.error} />
      <Send label="Enroll" busy={action.busy} disabled={!planId} run={run} />
    </Frame>
  );
}

export function PlanDialog({ plan, onClose, onDone }: Props & { plan: Plan | null }) {
  const [name, setName] = useState(plan?.name ?? "");
  const [type, setType] = useState(plan?.type ?? "health_insurance");
  const [provider, setProvider] = useState(plan?.provider ?? "");
  const [description, setDescription] = useState(plan?.description ?? "");
  const [employee, setEmployee] = useState(String(plan?.employeeContribution ?? 0));
  const [employer, setEmployer] = useState(String(plan?.employerContribution ?? 0));
  const [isActive, setActive] = useState(plan?.isActive ?? true);
  const action = useDialogAction(true, "Couldn't save the plan.");
  const amounts = [employee, employer].map((v) => (v.trim() === "" ? 0 : Number(v)));
  const run = () =>
    void action.run(async () => {
      const body = {
        name: name.trim(),
        type,
        provider: provider.trim(),
        description: description.trim(),
        employeeContribution: amounts[0]!,
        employerContribution: amounts[1]!,
      };
      await (plan ? updateBenefitPlan(plan.id, { ...body, isActive }) : createBenefitPlan(body));
      onDone();
      onClose();
    });
  return (
    <Frame title={plan ? "Edit plan" : "New plan"} description="A benefit employees can enroll in, with the monthly contributions." onClose={onClose}>
      <Field label="Name" value={name} onChange={(e) => setName(e.target.value)} />
      <Choice label="Type" value={type} onChange={setType} options={PLAN_TYPES.map((t) => [t, typeName(t)] as const)} />
      <Field label="Provider" value={provider} onChange={(e) => setProvider(e.target.value)} />
      <Field label="Description" value={description} onChange={(e) => setDescription(e.target.value)} />
      <div className="grid grid-cols-2 gap-3">
        <Field label="Employee contribution" type="number" min={0} value={employee} onChange={(e) => setEmployee(e.target.value)} />
        <Field label="Employer contribution" type="number" min={0} value={employer} onChange={(e) => setEmployer(e.target.value)} />
      </div>
      {plan && (
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={isActive} onChange={(e) => setActive(e.target.checked)} /> Active
        </label>
      )}
      <ActionError text={action.error} />
      <Send label="Save" busy={action.busy} disabled={!name.trim() || amounts.some((v) => !Number.isFinite(v) || v < 0)} run={run} />
    </Frame>
  );
}
