// Onboarding's dialogs: "Start onboarding" (alumni, new hire, create record), the template editor
// and the template list, and "Convert to employee".
import { useQuery } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { errorMessage } from "@/api/errors";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { createEmployee, getRoles, hrKeys, inviteEmployee } from "../kit/api";
import {
  convertOnboardingInstance,
  createOnboardingInstance,
  createOnboardingTemplate,
  deleteOnboardingTemplate,
  updateOnboardingTemplate,
  useAlumni,
  useLifecycleRefresh,
  useTemplates,
} from "../kit/lifecycle";
import { designationTitle, fullName } from "../kit/records";
import { Choice } from "../kit/ui";
import { useDepartments, useDesignations, useEmployees, useMembersWithUsers } from "../employees/queries";
import {
  alumniEligible,
  alumniOptionLabel,
  displayName,
  emptyStartForm,
  roleChoices,
  splitName,
  startPaths,
  startView,
  submitStart,
  templateBody,
  templateCountText,
  templateSavable,
  withEmails,
  type OnboardingInstance,
  type OnboardingTemplate,
  type StartForm,
  type TemplateRow,
} from "./rules";

const TYPES: Array<readonly [string, string]> = [
  ["", "—"],
  ["full_time", "Full time"],
  ["part_time", "Part time"],
  ["contract", "Contract"],
  ["intern", "Intern"],
];
const GENDERS: Array<readonly [string, string]> = [
  ["", "—"],
  ["female", "Female"],
  ["male", "Male"],
  ["other", "Other"],
];

function Text({
  label,
  value,
  onChange,
  placeholder,
  type = "text",
  note,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  placeholder?: string;
  type?: string;
  note?: ReactNode;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">{label}</span>
      <Input aria-label={label} type={type} placeholder={placeholder} value={value} onChange={(e) => onChange(e.target.value)} />
      {note ? <span className="text-xs text-text-muted">{note}</span> : null}
    </label>
  );
}

function useRoles() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: hrKeys.roles(org), queryFn: () => getRoles(org ?? ""), staleTime: 60_000, enabled: !!org }).data ?? [];
}

/** Department and designation pickers: changing the department clears the designation. */
function PlacePickers({ f, set }: { f: StartForm; set: (p: Partial<StartForm>) => void }) {
  const deps = useDepartments().data ?? [];
  const des = (useDesignations().data ?? []).filter((d) => !d.departmentId || d.departmentId === f.departmentId);
  return (
    <>
      <Choice
        label="Department"
        value={f.departmentId}
        onChange={(v) => set({ departmentId: v, designationId: "" })}
        options={[["", "None"], ...deps.map((d) => [d.id, d.name] as const)]}
      />
      <Choice
        label="Designation"
        value={f.designationId}
        onChange={(v) => set({ designationId: v })}
        options={[["", "None"], ...des.map((d) => [d.id, designationTitle(d)] as const)]}
      />
    </>
  );
}

export function StartDialog({ onClose }: { onClose: () => void }) {
  const canCreate = usePermission("hrms.employee.create");
  const refresh = useLifecycleRefresh();
  const alumni = useAlumni().data ?? [];
  const templates = (useTemplates().data ?? []).filter((t) => t.isActive !== false);
  const roles = roleChoices(useRoles());
  const paths = startPaths(canCreate);
  const [f, setF] = useState<StartForm>(() => emptyStartForm(canCreate ? "new" : "alumni"));
  const [busy, setBusy] = useState(false);
  const set = (p: Partial<StartForm>) => setF((x) => ({ ...x, ...p }));
  const v = startView(f);
  const chosen = alumni.find((a) => a.id === f.alumniId);
  const submit = async () => {
    setBusy(true);
    const done = await submitStart(f, chosen, {
      createEmployee: (b) => createEmployee(b),
      startOnboarding: (b) => createOnboardingInstance(b),
      inviteEmployee: (id, b) => inviteEmployee(id, b),
      toast: (kind, text) => (kind === "error" ? toast.error(text) : toast.success(text)),
    });
    setBusy(false);
    await refresh("onboarding-start");
    if (done) onClose();
  };
  const roleField = v.showRole ? (
    <Choice
      label="Organisation role"
      value={f.roleId}
      onChange={(roleId) => set({ roleId })}
      options={[["", f.path === "alumni" ? "Select a role…" : "Employee (default)"], ...roles.map((r) => [r.id, r.label] as const)]}
      hint={
        f.path === "alumni"
          ? "Their login is re-enabled and provisioned under this role when the rehire starts."
          : v.roleNeedsEmail
            ? "Add an email to send their login invite with this role."
            : null
      }
    />
  ) : null;
  return (
    <Dialog open title={v.title} description={v.description} onOpenChange={(o) => (o ? null : onClose())} className="max-h-[90vh] overflow-auto">
      <div className="flex flex-col gap-3" data-testid="start-onboarding">
        {f.path !== "record" && paths.length > 1 ? (
          <div className="flex gap-2" role="radiogroup">
            {paths.map((p) => (
              <Button
                key={p}
                size="sm"
                variant={f.path === p ? "default" : "secondary"}
                onClick={() => setF({ ...emptyStartForm(p), templateId: f.templateId, startDate: f.startDate })}
              >
                {p === "alumni" ? "Alumni" : "New hire"}
              </Button>
            ))}
          </div>
        ) : null}
        {f.path === "alumni" ? (
          <>
            <Choice
              label="Alumni"
              value={f.alumniId}
              onChange={(alumniId) => set({ alumniId })}
              options={[["", "Select alumni…"], ...alumni.map((a) => [a.id, alumniOptionLabel(a)] as const)]}
            />
            {chosen ? (
              <>
                <Text
                  label="New employee code *"
                  value={f.employeeNumber}
                  onChange={(employeeNumber) => set({ employeeNumber })}
                  placeholder={chosen.employee.employeeNumber ? `Previous: ${chosen.employee.employeeNumber}` : "e.g. EMP-1042"}
                />
                <p className="text-xs text-text-muted">
                  {alumniEligible(chosen)
                    ? "Rehire — a new Active profile is created with this code; the terminated record stays as history."
                    : "This alumni record isn't marked eligible for rehire — enable it on their Alumni record first."}
                </p>
                <Text
                  label="New work email"
                  value={f.newWorkEmail}
                  onChange={(newWorkEmail) => set({ newWorkEmail })}
                  placeholder={chosen.employee.workEmail ? `Previous: ${chosen.employee.workEmail}` : "name@company.com"}
                />
                <Text
                  label="New personal email"
                  value={f.newPersonalEmail}
                  onChange={(newPersonalEmail) => set({ newPersonalEmail })}
                  placeholder={chosen.employee.personalEmail ? `Previous: ${chosen.employee.personalEmail}` : "name@example.com"}
                  note="Leave blank to reuse the emails on the terminated record — a new work email also becomes their sign-in address."
                />
                <label className="flex items-center gap-2 text-sm">
                  <input type="checkbox" checked={f.skipChecklist} onChange={(e) => set({ skipChecklist: e.target.checked })} /> Skip the checklist{" "}
                  <span className="text-text-muted">(already onboarded)</span>
                </label>
                {roleField}
              </>
            ) : null}
            {canCreate ? (
              <button className="self-start text-sm text-primary underline" onClick={() => setF(emptyStartForm("record"))}>
                Not listed? Create a record
              </button>
            ) : null}
          </>
        ) : (
          <>
            <div className="grid grid-cols-2 gap-2">
              <Text label="First name *" value={f.firstName} onChange={(firstName) => set({ firstName })} />
              <Text label="Last name *" value={f.lastName} onChange={(lastName) => set({ lastName })} />
              <Text label="Work email" type="email" value={f.workEmail} onChange={(workEmail) => setF(withEmails(f, { workEmail }))} />
              <Text label="Personal email" type="email" value={f.personalEmail} onChange={(personalEmail) => setF(withEmails(f, { personalEmail }))} />
              <PlacePickers f={f} set={set} />
              <Text label="Joining date" type="date" value={f.joiningDate} onChange={(joiningDate) => set({ joiningDate })} />
              <Choice label="Employment type" value={f.employmentType} onChange={(employmentType) => set({ employmentType })} options={TYPES} />
              <Choice label="Gender" value={f.gender} onChange={(gender) => set({ gender })} options={GENDERS} />
            </div>
            {v.showInvite ? (
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" disabled={!v.inviteEnabled} checked={f.sendInvite} onChange={(e) => set({ sendInvite: e.target.checked })} /> Send login
                invite <span className="text-text-muted">{v.inviteHint}</span>
              </label>
            ) : null}
            {roleField}
            {f.path === "record" ? (
              <button className="self-start text-sm text-primary underline" onClick={() => setF(emptyStartForm("alumni"))}>
                Pick an alumni record
              </button>
            ) : null}
          </>
        )}
        {v.showTemplate ? (
          <div className="grid grid-cols-2 gap-2">
            <Choice
              label="Template"
              value={f.templateId}
              onChange={(templateId) => set({ templateId })}
              options={[["", "Default"], ...templates.map((t) => [t.id, t.name] as const)]}
            />
            <Text label="Start date" type="date" value={f.startDate} onChange={(startDate) => set({ startDate })} />
          </div>
        ) : null}
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!v.enabled || busy} onClick={() => void submit()}>
          {v.button}
        </Button>
      </div>
    </Dialog>
  );
}

const rowOf = (t: OnboardingTemplate["tasks"][number]): TemplateRow => ({
  title: t.title,
  category: t.category ?? "",
  description: t.description ?? "",
  dueDays: t.dueDaysOffset == null ? "" : String(t.dueDaysOffset),
});

export function TemplateEditor({ template, onClose }: { template: OnboardingTemplate | null; onClose: () => void }) {
  const refresh = useLifecycleRefresh();
  const [name, setName] = useState(template?.name ?? "");
  const [description, setDescription] = useState(template?.description ?? "");
  const [rows, setRows] = useState<TemplateRow[]>(() => [...(template?.tasks ?? [])].sort((a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0)).map(rowOf));
  const [busy, setBusy] = useState(false);
  const edit = (i: number, p: Partial<TemplateRow>) => setRows((r) => r.map((x, j) => (j === i ? { ...x, ...p } : x)));
  const save = async () => {
    setBusy(true);
    try {
      const body = templateBody(name, description, rows);
      await (template ? updateOnboardingTemplate(template.id, body) : createOnboardingTemplate(body));
      await refresh("onboarding");
      onClose();
    } catch {
      toast.error("Couldn't save the template — please try again.");
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      title={template ? "Edit template" : "New template"}
      description="Templates define the checklist applied to new joiners."
      onOpenChange={(o) => (o ? null : onClose())}
      className="max-h-[90vh] overflow-auto"
    >
      <div className="flex flex-col gap-3" data-testid="template-editor">
        <Text label="Name *" value={name} onChange={setName} />
        <Text label="Description" value={description} onChange={setDescription} />
        <div className="flex items-center justify-between">
          <span className="text-sm font-medium">Tasks</span>
          <Button size="sm" variant="secondary" onClick={() => setRows([...rows, { title: "", category: "", description: "", dueDays: "" }])}>
            Add task
          </Button>
        </div>
        {rows.length ? (
          rows.map((r, i) => (
            <div key={i} className="grid grid-cols-[1fr_8rem_6rem_auto] items-end gap-2 rounded-md border border-border p-2" data-testid="template-task">
              <Text label="Task title *" value={r.title} onChange={(title) => edit(i, { title })} />
              <Text label="Category" value={r.category} onChange={(category) => edit(i, { category })} />
              <Text label="Due in N days" type="number" value={r.dueDays} onChange={(dueDays) => edit(i, { dueDays })} />
              <Button size="icon" variant="ghost" aria-label="Remove task" onClick={() => setRows(rows.filter((_, j) => j !== i))}>
                ×
              </Button>
              <div className="col-span-4">
                <Text label="Description" value={r.description} onChange={(description) => edit(i, { description })} />
              </div>
            </div>
          ))
        ) : (
          <p className="text-sm text-text-muted">No tasks yet — add the first checklist item.</p>
        )}
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!templateSavable(name, rows) || busy} onClick={() => void save()}>
          {template ? "Save changes" : "Create template"}
        </Button>
      </div>
    </Dialog>
  );
}

export async function removeTemplate(t: OnboardingTemplate, refresh: ReturnType<typeof useLifecycleRefresh>) {
  if (!(await askConfirm({ title: "Delete template", text: `Delete template "${t.name}"?`, confirmLabel: "Delete", destructive: true }))) return;
  try {
    await deleteOnboardingTemplate(t.id);
    await refresh("onboarding");
  } catch (e) {
    toast.error(errorMessage(e));
  }
}

/** The templates as a list with edit and delete for managers. */
export function TemplateList({ manage, onEdit }: { manage: boolean; onEdit: (t: OnboardingTemplate | null) => void }) {
  const templates = useTemplates();
  const refresh = useLifecycleRefresh();
  const list = templates.data ?? [];
  if (!list.length) return <p className="text-sm text-text-muted">No templates yet.</p>;
  return (
    <table className="w-full text-sm" data-testid="templates-table">
      <thead>
        <tr className="border-b border-border text-left text-xs uppercase text-text-muted">
          <th className="px-2 py-1.5 font-medium">Name</th>
          <th className="px-2 py-1.5 font-medium">Tasks</th>
          <th className="px-2 py-1.5 font-medium">Status</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {list.map((t) => (
          <tr key={t.id} className="border-b border-border" data-testid="template-row">
            <td className="px-2 py-1.5 font-medium">{t.name}</td>
            <td className="px-2 py-1.5">{t.tasks.length}</td>
            <td className="px-2 py-1.5">{t.isActive === false ? "Inactive" : "Active"}</td>
            <td className="px-2 py-1.5 text-right">
              {manage ? (
                <>
                  <Button size="sm" variant="ghost" onClick={() => onEdit(t)}>
                    Edit
                  </Button>
                  <Button size="sm" variant="ghost" onClick={() => void removeTemplate(t, refresh)}>
                    Delete
                  </Button>
                </>
              ) : null}
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** "Onboarding templates" of the page: each template's count and state. */
export function TemplatesDialog({ manage, onClose }: { manage: boolean; onClose: () => void }) {
  const list = useTemplates().data ?? [];
  const [editing, setEditing] = useState<OnboardingTemplate | null | "new">(null);
  return (
    <Dialog
      open
      title="Onboarding templates"
      description="Checklists applied when a new joiner starts onboarding."
      onOpenChange={(o) => (o ? null : onClose())}
    >
      <ul className="space-y-1 text-sm">
        {list.length ? (
          list.map((t) => (
            <li key={t.id} className="flex items-center justify-between">
              <span>
                <span className="font-medium">{t.name}</span> <span className="text-text-muted">{templateCountText(t)}</span>
              </span>
              {manage ? (
                <Button size="sm" variant="ghost" onClick={() => setEditing(t)}>
                  Edit
                </Button>
              ) : null}
            </li>
          ))
        ) : (
          <li className="text-text-muted">No templates yet — the default checklist is used.</li>
        )}
      </ul>
      <div className="mt-4 flex justify-end gap-2">
        {manage ? <Button onClick={() => setEditing("new")}>New template</Button> : null}
        <Button variant="ghost" onClick={onClose}>
          Close
        </Button>
      </div>
      {editing ? <TemplateEditor template={editing === "new" ? null : editing} onClose={() => setEditing(null)} /> : null}
    </Dialog>
  );
}

export function ConvertDialog({ x, onClose }: { x: OnboardingInstance; onClose: () => void }) {
  const refresh = useLifecycleRefresh();
  const { members, users } = useMembersWithUsers();
  const employees = useEmployees().data ?? [];
  const split = splitName(x.candidateName);
  const [f, setF] = useState({
    userId: "",
    firstName: split.firstName,
    lastName: split.lastName,
    workEmail: x.candidateEmail ?? "",
    personalEmail: "",
    phone: "",
    departmentId: "",
    designationId: "",
    managerEmployeeId: "",
    joiningDate: x.startDate?.slice(0, 10) ?? "",
    employmentType: "",
    employeeNumber: "",
    gender: "",
  });
  const [busy, setBusy] = useState(false);
  const set = (p: Partial<typeof f>) => setF((v) => ({ ...v, ...p }));
  const people = (members.data ?? []).map((m) => {
    const u = (users.data ?? []).find((y) => y.id === m.userId) ?? m.user;
    const name = u ? [u.firstName ?? "", u.lastName ?? ""].join(" ").trim() : "";
    return [m.userId, name ? `${name} (${u?.email ?? ""})` : (u?.email ?? m.userId)] as const;
  });
  const submit = async () => {
    setBusy(true);
    try {
      await convertOnboardingInstance(x.id, Object.fromEntries(Object.entries(f).filter(([, v]) => v.trim() !== "")));
      await refresh("convert");
      onClose();
    } catch {
      toast.error("Couldn't convert this onboarding — please try again.");
    } finally {
      setBusy(false);
    }
  };
  const asForm = { ...emptyStartForm("new"), departmentId: f.departmentId, designationId: f.designationId };
  return (
    <Dialog
      open
      title="Convert to employee"
      description={`Create an employee record for ${x.candidateName?.trim() || "this candidate"}.`}
      onOpenChange={(o) => (o ? null : onClose())}
      className="max-h-[90vh] overflow-auto"
    >
      <div className="grid grid-cols-2 gap-2" data-testid="convert-dialog">
        <div className="col-span-2">
          <Choice label="Organisation user *" value={f.userId} onChange={(userId) => set({ userId })} options={[["", "Select a user…"], ...people]} />
        </div>
        <Text label="First name *" value={f.firstName} onChange={(firstName) => set({ firstName })} />
        <Text label="Last name *" value={f.lastName} onChange={(lastName) => set({ lastName })} />
        <Text label="Work email" value={f.workEmail} onChange={(workEmail) => set({ workEmail })} />
        <Text label="Personal email" value={f.personalEmail} onChange={(personalEmail) => set({ personalEmail })} />
        <Text label="Phone" value={f.phone} onChange={(phone) => set({ phone })} />
        <PlacePickers f={asForm} set={(p) => set({ departmentId: p.departmentId ?? f.departmentId, designationId: p.designationId ?? "" })} />
        <Choice
          label="Manager"
          value={f.managerEmployeeId}
          onChange={(managerEmployeeId) => set({ managerEmployeeId })}
          options={[["", "None"], ...employees.map((e) => [e.id, fullName(e)] as const)]}
        />
        <Text label="Joining date" type="date" value={f.joiningDate} onChange={(joiningDate) => set({ joiningDate })} />
        <Choice label="Employment type" value={f.employmentType} onChange={(employmentType) => set({ employmentType })} options={TYPES} />
        <Text label="Employee number" value={f.employeeNumber} onChange={(employeeNumber) => set({ employeeNumber })} />
        <Choice label="Gender" value={f.gender} onChange={(gender) => set({ gender })} options={GENDERS} />
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!f.userId || !f.firstName.trim() || !f.lastName.trim() || busy} onClick={() => void submit()}>
          Convert
        </Button>
      </div>
    </Dialog>
  );
}

export const canConvert = (x: OnboardingInstance) => x.status === "pending" && x.sourceType === "interview";
export { displayName };
