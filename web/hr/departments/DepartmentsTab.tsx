// The hub's "Departments": department cards and the designations table, each with the actions the
// member's rights allow.
import { useState } from "react";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Spinner } from "@/ui/misc";
import { designationTitle } from "../kit/records";
import type { Department, Designation } from "../kit/types";
import { HrError } from "../kit/ui";
import { useDepartments, useDesignations, useEmployees } from "../employees/queries";
import { DepartmentDialog, DesignationDialog, useDeleteEntry } from "./dialogs";

export default function DepartmentsTab() {
  const can = {
    newDepartment: usePermission("hrms.department.create"),
    editDepartment: usePermission("hrms.department.edit"),
    deleteDepartment: usePermission("hrms.department.delete"),
    newDesignation: usePermission("hrms.designation.create"),
    editDesignation: usePermission("hrms.designation.edit"),
    deleteDesignation: usePermission("hrms.designation.delete"),
    seeDesignations: usePermission("hrms.designation.view"),
    seeEmployees: usePermission("hrms.employee.view"),
  };
  const departments = useDepartments();
  const designations = useDesignations();
  const employees = useEmployees({}, can.seeEmployees);
  const [department, setDepartment] = useState<Department | null | "new">(null);
  const [designation, setDesignation] = useState<Designation | null | "new">(null);
  const delDepartment = useDeleteEntry("department", employees.data ?? []);
  const delDesignation = useDeleteEntry("designation", employees.data ?? []);
  if (departments.isPending) return <Spinner />;
  if (departments.isError) return <HrError error={departments.error} onRetry={() => void departments.refetch()} />;
  const deptName = (id: string | null | undefined) => departments.data.find((d) => d.id === id)?.name ?? "—";
  return (
    <div className="space-y-8">
      <section>
        <div className="mb-3 flex items-center justify-between">
          <h2 className="text-base font-semibold">Departments</h2>
          {can.newDepartment ? (
            <Button size="sm" onClick={() => setDepartment("new")}>
              <Plus size={14} /> New department
            </Button>
          ) : null}
        </div>
        <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3" data-testid="department-cards">
          {departments.data.map((d) => {
            const n = d.memberCount ?? 0;
            return (
              <div key={d.id} data-testid="department-card" className="rounded-lg border border-border bg-surface p-4">
                <div className="flex items-start justify-between gap-2">
                  <div className="min-w-0">
                    <div className="truncate font-medium">{d.name}</div>
                    <div className="text-xs text-text-muted">{`${n} ${n === 1 ? "member" : "members"}`}</div>
                  </div>
                  <div className="flex shrink-0 gap-1">
                    {can.editDepartment ? (
                      <Button size="icon" variant="ghost" aria-label={`Edit ${d.name}`} onClick={() => setDepartment(d)}>
                        <Pencil size={14} />
                      </Button>
                    ) : null}
                    {can.deleteDepartment ? (
                      <Button size="icon" variant="ghost" aria-label={`Delete ${d.name}`} onClick={() => void delDepartment.remove(d)}>
                        <Trash2 size={14} />
                      </Button>
                    ) : null}
                  </div>
                </div>
                {d.description ? <p className="mt-2 text-sm text-text-secondary">{d.description}</p> : null}
              </div>
            );
          })}
        </div>
      </section>
      {can.seeDesignations ? (
        <section>
          <div className="mb-3 flex items-center justify-between">
            <h2 className="text-base font-semibold">Designations</h2>
            {can.newDesignation ? (
              <Button size="sm" onClick={() => setDesignation("new")}>
                <Plus size={14} /> New designation
              </Button>
            ) : null}
          </div>
          {designations.isError ? (
            <HrError error={designations.error} onRetry={() => void designations.refetch()} />
          ) : (
            <table className="w-full text-sm" data-testid="designations-table">
              <thead>
                <tr className="border-b border-border text-left text-xs uppercase tracking-wide text-text-muted">
                  <th className="px-3 py-2 font-medium">Title</th>
                  <th className="px-3 py-2 font-medium">Department</th>
                  <th className="px-3 py-2 font-medium">Employees</th>
                  <th className="px-3 py-2 font-medium">Level</th>
                  <th className="px-3 py-2" />
                </tr>
              </thead>
              <tbody>
                {(designations.data ?? []).map((g) => (
                  <tr key={g.id} className="border-b border-border">
                    <td className="px-3 py-2">
                      {designationTitle(g)}
                      {g.isActive === false ? <span className="ml-1 text-text-muted">(inactive)</span> : null}
                    </td>
                    <td className="px-3 py-2">{g.departmentName || deptName(g.departmentId)}</td>
                    <td className="px-3 py-2 tabular-nums">{g.memberCount ?? 0}</td>
                    <td className="px-3 py-2">{g.level || "—"}</td>
                    <td className="px-3 py-2 text-right">
                      {can.editDesignation || can.newDesignation ? (
                        <Button size="icon" variant="ghost" aria-label={`Edit ${designationTitle(g)}`} onClick={() => setDesignation(g)}>
                          <Pencil size={14} />
                        </Button>
                      ) : null}
                      {can.deleteDesignation ? (
                        <Button size="icon" variant="ghost" aria-label={`Delete ${designationTitle(g)}`} onClick={() => void delDesignation.remove(g)}>
                          <Trash2 size={14} />
                        </Button>
                      ) : null}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </section>
      ) : null}
      {department ? <DepartmentDialog department={department === "new" ? null : department} onClose={() => setDepartment(null)} /> : null}
      {designation ? (
        <DesignationDialog designation={designation === "new" ? null : designation} departments={departments.data} onClose={() => setDesignation(null)} />
      ) : null}
      {delDepartment.dialog}
      {delDesignation.dialog}
    </div>
  );
}
