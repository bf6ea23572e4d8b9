// The hub's employee directory: search and department filter over the service's list, drafts after
// the employees, a row opening the detail or, for a draft, the form that completes it.
import { useMemo, useState } from "react";
import { Plus } from "lucide-react";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { directoryRows, draftEmployees, type DirectoryRow } from "../kit/drafts";
import { departmentName, designationName, employmentTypeLabel, fullName } from "../kit/records";
import type { DraftEmployee, Employee } from "../kit/types";
import { EmployeePhoto, HrError, StatusBadge } from "../kit/ui";
import { EmployeeDetail } from "./EmployeeDetail";
import { EmployeeFormDialog } from "./EmployeeForm";
import { useDepartments, useEmployees, useMembersWithUsers } from "./queries";

type Editing = { mode: "create" } | { mode: "edit"; employee: Employee } | { mode: "draft"; draft: DraftEmployee };

export default function DirectoryTab() {
  const [search, setSearch] = useState("");
  const [departmentId, setDepartmentId] = useState("");
  const [openId, setOpenId] = useState<string | null>(null);
  const [editing, setEditing] = useState<Editing | null>(null);
  const canCreate = usePermission("hrms.employee.create");
  const filtered = useEmployees({ search, departmentId });
  const all = useEmployees({});
  const { members, users } = useMembersWithUsers();
  const departments = useDepartments();
  const drafts = useMemo(
    () => (all.data && members.data ? draftEmployees(members.data, users.data ?? [], all.data) : []),
    [all.data, members.data, users.data],
  );
  // Until the service answers for the new text, the unfiltered list narrowed by the same rule
  // stands in, so a keystroke shows its rows at once.
  const source = useMemo(
    () => (filtered.isPlaceholderData || !filtered.data ? (all.data ?? []).filter((e) => !departmentId || e.departmentId === departmentId) : filtered.data),
    [filtered.isPlaceholderData, filtered.data, all.data, departmentId],
  );
  const rows = useMemo(() => directoryRows(source, drafts, search), [source, drafts, search]);

  if (openId) return <EmployeeDetail id={openId} onBack={() => setOpenId(null)} drafts={drafts} />;
  const failed = filtered.isError ? filtered : all.isError ? all : null;
  return (
    <div className="space-y-4" data-testid="hr-directory">
      <div className="flex flex-wrap items-center gap-2">
        <Input aria-label="Search employees" placeholder="Search employees" className="max-w-xs" value={search} onChange={(e) => setSearch(e.target.value)} />
        <select
          aria-label="Department"
          value={departmentId}
          onChange={(e) => setDepartmentId(e.target.value)}
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
        >
          <option value="">All departments</option>
          {(departments.data ?? []).map((d) => (
            <option key={d.id} value={d.id}>
              {d.name}
            </option>
          ))}
        </select>
        <div className="flex-1" />
        {canCreate ? (
          <Button onClick={() => setEditing({ mode: "create" })}>
            <Plus size={14} /> Add employee
          </Button>
        ) : null}
      </div>
      {failed ? (
        <HrError error={failed.error} onRetry={() => void failed.refetch()} />
      ) : all.isPending ? (
        <Spinner />
      ) : (
        <table className="w-full border-collapse text-sm" data-testid="directory-table">
          <thead>
            <tr className="border-b border-border text-left text-xs uppercase tracking-wide text-text-muted">
              <th className="px-3 py-2 font-medium">Name</th>
              <th className="px-3 py-2 font-medium">Designation</th>
              <th className="px-3 py-2 font-medium">Department</th>
              <th className="px-3 py-2 font-medium">Type</th>
              <th className="px-3 py-2 font-medium">Status</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <Row
                key={r.kind === "draft" ? `d-${r.draft.id}` : r.employee.id}
                row={r}
                onOpen={() => (r.kind === "draft" ? setEditing({ mode: "draft", draft: r.draft }) : setOpenId(r.employee.id))}
              />
            ))}
          </tbody>
        </table>
      )}
      {editing ? (
        <EmployeeFormDialog
          mode={editing.mode}
          employee={editing.mode === "edit" ? editing.employee : null}
          draft={editing.mode === "draft" ? editing.draft : null}
          drafts={drafts}
          onClose={() => setEditing(null)}
        />
      ) : null}
    </div>
  );
}

function Row({ row, onOpen }: { row: DirectoryRow; onOpen: () => void }) {
  const who = row.kind === "draft" ? row.draft : row.employee;
  const name = fullName(who) || who.workEmail || "Unknown";
  return (
    <tr data-testid="directory-row" data-kind={row.kind} className="cursor-pointer border-b border-border hover:bg-surface-elevated" onClick={onOpen}>
      <td className="px-3 py-2">
        <div className="flex items-center gap-2">
          <EmployeePhoto name={name} fileId={who.avatarFileId} />
          <div className="min-w-0">
            <button
              type="button"
              data-testid="row-name"
              className="truncate text-left font-medium hover:underline"
              onClick={(e) => {
                e.stopPropagation();
                onOpen();
              }}
            >
              {name}
            </button>
            <div className="truncate text-xs text-text-muted">{who.workEmail ?? ""}</div>
          </div>
        </div>
      </td>
      <td className="px-3 py-2">{row.kind === "draft" ? "—" : designationName(row.employee)}</td>
      <td className="px-3 py-2">{row.kind === "draft" ? "—" : departmentName(row.employee)}</td>
      <td className="px-3 py-2 capitalize">{row.kind === "draft" ? "—" : employmentTypeLabel(row.employee.employmentType)}</td>
      <td className="px-3 py-2">
        <StatusBadge status={row.status} />
      </td>
    </tr>
  );
}
