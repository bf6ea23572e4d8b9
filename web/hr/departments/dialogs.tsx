// The department and designation dialogs, and the delete that refuses entries still held.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { useMainStore } from "@/store/main";
import { errorToast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { assignedEmployees, cannotDeleteText, employeeLabel, type CatalogueKind } from "../kit/assigned";
import { createDepartment, createDesignation, deleteDepartment, deleteDesignation, refreshAfter, updateDepartment, updateDesignation } from "../kit/api";
import { designationTitle } from "../kit/records";
import type { Department, Designation, Employee } from "../kit/types";
import { CannotDeleteDialog, Choice } from "../kit/ui";
import { departmentBody, designationBody, employeeCount, entryName, type Entry } from "./rules";

function Footer({
  saving,
  disabled,
  action,
  onCancel,
  error,
}: {
  saving: boolean;
  disabled: boolean;
  action: string;
  onCancel: () => void;
  error: string | null;
}) {
  return (
    <>
      {error ? (
        <p role="alert" className="text-sm text-red-600">
          {error}
        </p>
      ) : null}
      <div className="flex justify-end gap-2">
        <Button type="button" variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit" disabled={disabled || saving}>
          {action}
        </Button>
      </div>
    </>
  );
}

function useSave(kind: CatalogueKind, onDone: () => void) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (call: () => Promise<unknown>) => {
    setSaving(true);
    setError(null);
    try {
      await call();
      await refreshAfter(qc, kind, org);
      onDone();
    } catch (e) {
      setError(errorMessage(e, `Couldn't save the ${kind}.`));
    } finally {
      setSaving(false);
    }
  };
  return { saving, error, run };
}

export function DepartmentDialog({ department, onClose }: { department: Department | null; onClose: () => void }) {
  const editing = !!department;
  const [d, setD] = useState({ name: department?.name ?? "", description: department?.description ?? "", isActive: department?.isActive !== false });
  const { saving, error, run } = useSave("department", onClose);
  return (
    <Dialog
      open
      title={editing ? "Edit department" : "Create department"}
      description="Departments group employees for reporting and scoping."
      onOpenChange={(o) => (o ? null : onClose())}
    >
      <form
        className="space-y-3"
        onSubmit={(e) => {
          e.preventDefault();
          if (d.name.trim()) void run(() => (editing ? updateDepartment(department.id, departmentBody(d, true)) : createDepartment(departmentBody(d, false))));
        }}
      >
        <Field label="Name *" value={d.name} onChange={(e) => setD({ ...d, name: e.target.value })} />
        <Field label="Description" value={d.description} onChange={(e) => setD({ ...d, description: e.target.value })} />
        {editing ? (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={d.isActive} onChange={(e) => setD({ ...d, isActive: e.target.checked })} /> Active
          </label>
        ) : null}
        <Footer saving={saving} disabled={!d.name.trim()} action={editing ? "Save" : "Create"} onCancel={onClose} error={error} />
      </form>
    </Dialog>
  );
}

export function DesignationDialog({ designation, departments, onClose }: { designation: Designation | null; departments: Department[]; onClose: () => void }) {
  const editing = !!designation;
  const [d, setD] = useState({
    title: designation ? designationTitle(designation) : "",
    departmentId: designation?.departmentId ?? "",
    level: designation?.level ?? "",
    isActive: designation?.isActive !== false,
  });
  const { saving, error, run } = useSave("designation", onClose);
  return (
    <Dialog
      open
      title={editing ? "Edit designation" : "Create designation"}
      description="Designations describe job titles and levels."
      onOpenChange={(o) => (o ? null : onClose())}
    >
      <form
        className="space-y-3"
        onSubmit={(e) => {
          e.preventDefault();
          if (d.title.trim())
            void run(() => (editing ? updateDesignation(designation.id, designationBody(d, true)) : createDesignation(designationBody(d, false))));
        }}
      >
        <Field label="Title *" value={d.title} onChange={(e) => setD({ ...d, title: e.target.value })} />
        <Choice
          label="Department"
          value={d.departmentId}
          onChange={(v) => setD({ ...d, departmentId: v })}
          options={[["", "No department"], ...departments.map((x) => [x.id, x.name] as const)]}
        />
        <Field label="Level" placeholder="e.g. L3, Senior" value={d.level} onChange={(e) => setD({ ...d, level: e.target.value })} />
        {editing ? (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={d.isActive} onChange={(e) => setD({ ...d, isActive: e.target.checked })} /> Active
          </label>
        ) : null}
        <Footer saving={saving} disabled={!d.title.trim()} action={editing ? "Save" : "Create"} onCancel={onClose} error={error} />
      </form>
    </Dialog>
  );
}

export type Refusal = { title: string; text: string; names: string[] };

/** Deletes an entry at once, or answers why it may not go (no call is made then). */
export function useDeleteEntry(kind: CatalogueKind, employees: readonly Employee[]) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [refusal, setRefusal] = useState<Refusal | null>(null);
  const remove = async (e: Entry) => {
    const count = employeeCount(kind, e, employees);
    if (count > 0) {
      setRefusal({
        title: `Cannot delete ${kind}`,
        text: cannotDeleteText(entryName(kind, e), count),
        names: assignedEmployees(employees, kind, e.id).map(employeeLabel),
      });
      return;
    }
    try {
      await (kind === "department" ? deleteDepartment(e.id) : deleteDesignation(e.id));
      await refreshAfter(qc, kind, org);
    } catch (err) {
      errorToast(err, `Couldn't delete the ${kind}.`);
    }
  };
  const dialog = refusal ? <CannotDeleteDialog {...refusal} onClose={() => setRefusal(null)} /> : null;
  return { remove, dialog };
}
