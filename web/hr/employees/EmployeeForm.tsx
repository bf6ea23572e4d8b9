// The employee form for adding, editing and completing a draft. A failed save keeps the dialog
// open with everything typed.
import { useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { uploadFile } from "@/desktop/upload";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { createEmployee, refreshAfter, updateEmployee } from "../kit/api";
import {
  buildSalary,
  canSave,
  chooseDepartment,
  createBody,
  CURRENCIES,
  designationsFor,
  editBody,
  EMPLOYMENT_TYPES,
  formFromDraft,
  formFromEmployee,
  emptyForm,
  GENDER_CHOICES,
  linkMember,
  statusChoices,
  statusLock,
  type EmployeeForm,
} from "../kit/form";
import { designationTitle, fullName } from "../kit/records";
import type { DraftEmployee, Employee } from "../kit/types";
import { Choice, EmployeePhoto } from "../kit/ui";
import { useDepartments, useDesignations, useEmployees, useMe } from "./queries";

const TITLES = {
  create: ["Add employee", "Create a new employee record.", "Add employee"],
  edit: ["Edit employee", "Update this employee's record.", "Save changes"],
  draft: ["Edit draft employee", "Complete this employee's record.", "Save changes"],
} as const;

export function EmployeeFormDialog({
  mode,
  employee,
  draft,
  drafts,
  onClose,
}: {
  mode: "create" | "edit" | "draft";
  employee: Employee | null;
  draft: DraftEmployee | null;
  drafts: DraftEmployee[];
  onClose: () => void;
}) {
  const org = useMainStore((s) => s.organisationId);
  const me = useMe()?.id;
  const qc = useQueryClient();
  const seesPay = usePermission("hrms.payroll.view");
  const [f, setF] = useState<EmployeeForm>(() => (employee ? formFromEmployee(employee) : draft ? formFromDraft(draft) : emptyForm()));
  const [saving, setSaving] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const departments = useDepartments();
  const designations = useDesignations();
  const everyone = useEmployees({});
  const set = (patch: Partial<EmployeeForm>) => setF((x) => ({ ...x, ...patch }));
  const [title, description, action] = TITLES[mode];
  const creating = mode !== "edit";
  const showLink = mode !== "draft" && !employee?.userId;
  const lock = statusLock(employee);

  async function pickPhoto(file: File | undefined) {
    if (!file || !file.type.startsWith("image/")) return;
    setUploading(true);
    setError(null);
    try {
      const resourceId = employee?.userId || draft?.userId || f.userId || me || "";
      const rec = await uploadFile(file, { resourceType: "avatar", resourceId });
      set({ avatarFileId: rec.id });
    } catch (e) {
      setError(errorMessage(e, "Couldn't upload the photo."));
    } finally {
      setUploading(false);
    }
  }

  async function save() {
    setSaving(true);
    setError(null);
    try {
      if (mode === "edit" && employee) await updateEmployee(employee.id, editBody(f, employee, seesPay));
      else await createEmployee(createBody(f, seesPay));
      await refreshAfter(qc, "employee", org);
      onClose();
    } catch (e) {
      setError(errorMessage(e, "Couldn't save the employee."));
    } finally {
      setSaving(false);
    }
  }

  const text = (label: string, key: keyof EmployeeForm, more: Record<string, unknown> = {}) => (
    <Field label={label} value={String(f[key])} onChange={(e) => set({ [key]: e.target.value } as Partial<EmployeeForm>)} {...more} />
  );
  const salaryShown = seesPay;
  const managers = (everyone.data ?? []).filter((e) => e.id !== employee?.id);
  return (
    <Dialog open title={title} description={description} onOpenChange={(o) => (o ? null : onClose())} className="w-[min(94vw,46rem)]">
      <form
        data-testid="employee-form"
        className="max-h-[70vh] space-y-4 overflow-auto pr-1"
        onSubmit={(e) => {
          e.preventDefault();
          if (canSave(f, saving)) void save();
        }}
      >
        <div className="flex items-center gap-3">
          <EmployeePhoto name={`${f.firstName} ${f.lastName}`} fileId={f.avatarFileId || null} size={48} />
          <div>
            <div className="text-sm font-medium">Profile photo</div>
            <div className="text-xs text-text-muted">Optional image shown across chat, calls, and HR.</div>
          </div>
          <input
            ref={fileInput}
            type="file"
            accept="image/*"
            className="hidden"
            data-testid="photo-input"
            onChange={(e) => void pickPhoto(e.target.files?.[0])}
          />
          <Button type="button" variant="secondary" size="sm" disabled={uploading} onClick={() => fileInput.current?.click()}>
            {uploading ? "Uploading…" : f.avatarFileId ? "Change" : "Upload"}
          </Button>
        </div>
        {showLink ? (
          <Choice
            label={`${creating ? "Member" : "Link member account"} (optional)`}
            value={f.userId}
            onChange={(v) => setF((x) => linkMember(x, drafts.find((d) => d.userId === v) ?? null, creating))}
            options={[["", "No linked member"], ...drafts.map((d) => [d.userId, `${fullName(d)} (${d.workEmail ?? ""})`] as const)]}
          />
        ) : null}
        <div className="grid gap-3 sm:grid-cols-2">
          {text("First name *", "firstName", { required: true })}
          {text("Last name *", "lastName", { required: true })}
          <div className="sm:col-span-2">
            {text("Work email", "workEmail", { type: "email" })}
            {f.userId ? (
              <p className="mt-1 text-xs text-text-muted">
                Directory email for this organisation — the member's sign-in credential is managed from member admin actions.
              </p>
            ) : null}
          </div>
          {text("Personal email", "personalEmail", { type: "email" })}
          {text("Phone", "phone")}
          {text("Date of birth", "dateOfBirth", { type: "date" })}
          <Choice
            label="Department"
            value={f.departmentId}
            onChange={(v) => setF((x) => chooseDepartment(x, v, designations.data ?? []))}
            options={[["", "None"], ...(departments.data ?? []).map((d) => [d.id, d.name] as const)]}
          />
          <Choice
            label="Designation"
            value={f.designationId}
            onChange={(v) => set({ designationId: v })}
            options={[["", "None"], ...designationsFor(designations.data ?? [], f.departmentId).map((d) => [d.id, designationTitle(d)] as const)]}
          />
          {text("Joining date", "joiningDate", { type: "date" })}
          <Choice label="Employment type" value={f.employmentType} onChange={(v) => set({ employmentType: v })} options={EMPLOYMENT_TYPES} />
          {text("Employee number", "employeeNumber")}
          <Choice label="Gender" value={f.gender} onChange={(v) => set({ gender: v })} options={[["", "None"], ...GENDER_CHOICES]} />
          <div className="sm:col-span-2">{text("Address", "address")}</div>
          {text("Emergency contact", "emergencyContactName")}
          {text("Emergency phone", "emergencyContactPhone")}
          <Choice
            label="Manager"
            value={f.managerEmployeeId}
            onChange={(v) => set({ managerEmployeeId: v })}
            options={[["", "None"], ...managers.map((m) => [m.id, fullName(m)] as const)]}
          />
          {mode === "edit" ? (
            <Choice
              label="Status"
              value={f.status}
              onChange={(v) => set({ status: v })}
              options={statusChoices(employee)}
              disabled={lock.locked}
              hint={lock.hint}
            />
          ) : null}
        </div>
        {salaryShown ? (
          <fieldset className="grid gap-3 rounded-md border border-border p-3 sm:grid-cols-2" data-testid="salary-fields">
            <legend className="px-1 text-sm font-medium">Salary</legend>
            {text("Base salary", "base", { note: "(payroll)", inputMode: "decimal", placeholder: "e.g. 150000" })}
            <Choice label="Salary currency" value={f.currency} onChange={(v) => set({ currency: v })} options={CURRENCIES.map((c) => [c, c] as const)} />
            {text("HRA", "hra", { inputMode: "decimal", placeholder: "e.g. 150000" })}
            {text("Special allowance", "specialAllowance", { inputMode: "decimal", placeholder: "e.g. 150000" })}
            {text("Other allowances", "otherAllowances", { inputMode: "decimal", placeholder: "e.g. 150000" })}
            {text("Monthly professional tax", "professionalTax", { inputMode: "decimal", placeholder: "e.g. 150000" })}
            {text("Annual taxable deductions", "annualTaxableDeductions", { inputMode: "decimal", placeholder: "e.g. 150000" })}
            <div className="flex flex-col justify-end gap-1 text-sm">
              <label className="flex items-center gap-2">
                <input type="checkbox" checked={f.pfEnabled} onChange={(e) => set({ pfEnabled: e.target.checked })} /> Enroll in Provident Fund (PF)
              </label>
              <label className="flex items-center gap-2">
                <input type="checkbox" checked={f.esiEnabled} onChange={(e) => set({ esiEnabled: e.target.checked })} /> Enroll in Employee State Insurance
                (ESI)
              </label>
            </div>
            {f.base.trim() && !buildSalary(f, true) ? (
              <p className="text-xs text-text-muted sm:col-span-2">A base salary above 0 sets up pay; otherwise none is kept.</p>
            ) : null}
          </fieldset>
        ) : null}
        {creating ? (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={f.startOnboarding} onChange={(e) => set({ startOnboarding: e.target.checked })} />
            Start onboarding checklist for this hire <span className="text-text-muted">(leave off for existing staff)</span>
          </label>
        ) : null}
        {error ? (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!canSave(f, saving)}>
            {action}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
