// The full-screen department and designation lists: search, status, creation date and (for
// designations) department filters, rows per page, selection of the current page and bulk delete.
import { useEffect, useMemo, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { cannotDeleteManyText, type CatalogueKind } from "../kit/assigned";
import { deleteDepartment, deleteDesignation, refreshAfter } from "../kit/api";
import { clampPage, pageButtons, PAGE_SIZES, runBulk, showingText } from "../kit/lists";
import type { Department, Designation } from "../kit/types";
import { CannotDeleteDialog, HrError, StatusBadge } from "../kit/ui";
import { useDepartments, useDesignations, useEmployees } from "../employees/queries";
import { DepartmentDialog, DesignationDialog, useDeleteEntry, type Refusal } from "./dialogs";
import { employeeCount, entryName, filterEntries, keepListed, splitForDelete, toggleAll, type CatalogueFilters, type Entry } from "./rules";

const TEXT = {
  department: {
    title: "Department List",
    add: "Add New Department",
    col: "Department",
    none: "No departments yet.",
    noMatch: "No departments match the selected filters.",
  },
  designation: {
    title: "Designation List",
    add: "Add New Designation",
    col: "Designation",
    none: "No designations yet.",
    noMatch: "No designations match the selected filters.",
  },
} as const;

export function CataloguePage({ kind }: { kind: CatalogueKind }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const t = TEXT[kind];
  const canCreate = usePermission(`hrms.${kind}.create`);
  const canEdit = usePermission(`hrms.${kind}.edit`);
  const canDelete = usePermission(`hrms.${kind}.delete`);
  const departments = useDepartments();
  const designations = useDesignations();
  const list = kind === "department" ? departments : designations;
  const employees = useEmployees({}, usePermission("hrms.employee.view"));
  const [filters, setFilters] = useState<CatalogueFilters>({ search: "", status: "all", created: 0, departmentId: "" });
  const [page, setPage] = useState(1);
  const [size, setSize] = useState<number>(10);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [editing, setEditing] = useState<Entry | "new" | null>(null);
  const [refusal, setRefusal] = useState<Refusal | null>(null);
  const [busy, setBusy] = useState(false);
  const single = useDeleteEntry(kind, employees.data ?? []);
  const all = useMemo(() => (list.data ?? []) as Entry[], [list.data]);
  const rows = useMemo(() => filterEntries(kind, all, filters, new Date(), getDisplayTimeZone()), [kind, all, filters]);
  const shownPage = clampPage(page, size, rows.length);
  const pageRows = rows.slice((shownPage - 1) * size, shownPage * size);
  useEffect(() => setSelected((s) => (s.size ? keepListed(s, all) : s)), [all]);
  const filter = (patch: Partial<CatalogueFilters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const deptName = (id: string | null | undefined) => departments.data?.find((d) => d.id === id)?.name ?? "—";

  async function bulkDelete() {
    const chosen = all.filter((e) => selected.has(e.id));
    const { free, held } = splitForDelete(kind, chosen, employees.data ?? []);
    setBusy(true);
    const result = await runBulk(
      free.map((e) => e.id),
      (id) => (kind === "department" ? deleteDepartment(id) : deleteDesignation(id)),
      `Couldn't delete the ${kind}.`,
    );
    setBusy(false);
    setSelected((s) => new Set([...s].filter((id) => !result.done.includes(id))));
    await refreshAfter(qc, kind, org);
    if (held.length)
      setRefusal({
        title: kind === "department" ? "Cannot delete departments" : "Cannot delete designations",
        text: cannotDeleteManyText(kind, held.length),
        names: held.map((h) => `${entryName(kind, h.entry)} — ${h.count} employee(s)`),
      });
    // A refusal of the service names the entry and keeps it selected for another try.
    for (const f of result.failed)
      toast.error(
        `${entryName(
          kind,
          all.find((e) => e.id === f.id)!,
        )} — ${f.message}`,
      );
  }

  if (list.isPending) return <Spinner />;
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;
  const pageIds = pageRows.map((e) => e.id);
  const allOnPage = pageIds.length > 0 && pageIds.every((id) => selected.has(id));
  return (
    <div data-testid="page" data-view={`${kind}s`} className="h-full overflow-auto p-6">
      <div className="mb-4 flex items-center justify-between">
        <h1 className="text-xl font-semibold">{t.title}</h1>
        <div className="flex gap-2">
          {canDelete && selected.size ? (
            <Button variant="secondary" disabled={busy} onClick={() => void bulkDelete()}>
              <Trash2 size={14} /> {`Delete (${selected.size})`}
            </Button>
          ) : null}
          {canCreate ? (
            <Button onClick={() => setEditing("new")}>
              <Plus size={14} /> {t.add}
            </Button>
          ) : null}
        </div>
      </div>
      <div className="mb-3 flex flex-wrap items-center gap-2">
        <Input aria-label="Search" placeholder="Search" className="max-w-xs" value={filters.search} onChange={(e) => filter({ search: e.target.value })} />
        {kind === "designation" ? (
          <select
            aria-label="Department"
            className="h-9 rounded-md border border-border bg-background px-2 text-sm"
            value={filters.departmentId}
            onChange={(e) => filter({ departmentId: e.target.value })}
          >
            <option value="">All departments</option>
            {(departments.data ?? []).map((d) => (
              <option key={d.id} value={d.id}>
                {d.name}
              </option>
            ))}
          </select>
        ) : null}
        <select
          aria-label="Select Status"
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          value={filters.status}
          onChange={(e) => filter({ status: e.target.value as CatalogueFilters["status"] })}
        >
          <option value="all">All</option>
          <option value="active">Active</option>
          <option value="inactive">Inactive</option>
        </select>
        <label className="flex items-center gap-1 text-sm">
          Sort By :
          <select
            aria-label="Sort By"
            className="h-9 rounded-md border border-border bg-background px-2 text-sm"
            value={filters.created}
            onChange={(e) => filter({ created: Number(e.target.value) as CatalogueFilters["created"] })}
          >
            <option value={0}>All time</option>
            <option value={7}>Last 7 days</option>
            <option value={30}>Last 30 days</option>
            <option value={90}>Last 90 days</option>
          </select>
        </label>
      </div>
      <table className="w-full text-sm" data-testid="catalogue-table">
        <thead>
          <tr className="border-b border-border text-left text-xs uppercase tracking-wide text-text-muted">
            <th className="w-8 px-3 py-2">
              <input type="checkbox" aria-label="Select all" checked={allOnPage} onChange={() => setSelected((s) => toggleAll(s, pageIds))} />
            </th>
            <th className="px-3 py-2 font-medium">{t.col}</th>
            {kind === "designation" ? <th className="px-3 py-2 font-medium">Department</th> : null}
            <th className="px-3 py-2 font-medium">No of Employees</th>
            <th className="px-3 py-2 font-medium">Status</th>
            <th className="px-3 py-2" />
          </tr>
        </thead>
        <tbody>
          {pageRows.map((e) => {
            const name = entryName(kind, e);
            return (
              <tr key={e.id} data-testid="catalogue-row" className="border-b border-border">
                <td className="px-3 py-2">
                  <input
                    type="checkbox"
                    aria-label={`Select ${name}`}
                    checked={selected.has(e.id)}
                    onChange={() =>
                      setSelected((s) => {
                        const n = new Set(s);
                        if (n.has(e.id)) n.delete(e.id);
                        else n.add(e.id);
                        return n;
                      })
                    }
                  />
                </td>
                <td className="px-3 py-2 font-medium">{name}</td>
                {kind === "designation" ? (
                  <td className="px-3 py-2">{(e as Designation).departmentName || deptName((e as Designation).departmentId)}</td>
                ) : null}
                <td className="px-3 py-2 tabular-nums">{employeeCount(kind, e, employees.data ?? [])}</td>
                <td className="px-3 py-2">
                  <StatusBadge status={e.isActive === false ? "inactive" : "active"} />
                </td>
                <td className="whitespace-nowrap px-3 py-2 text-right">
                  {canEdit ? (
                    <Button size="icon" variant="ghost" aria-label={`Edit ${name}`} onClick={() => setEditing(e)}>
                      <Pencil size={14} />
                    </Button>
                  ) : null}
                  {canDelete ? (
                    <Button size="icon" variant="ghost" aria-label={`Delete ${name}`} onClick={() => void single.remove(e)}>
                      <Trash2 size={14} />
                    </Button>
                  ) : null}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {rows.length === 0 ? <p className="p-6 text-center text-sm text-text-muted">{all.length ? t.noMatch : t.none}</p> : null}
      <div className="mt-3">
        <Pager
          page={shownPage}
          size={size}
          sizes={PAGE_SIZES}
          total={rows.length}
          countText={showingText(shownPage, size, rows.length)}
          buttons={pageButtons(Math.ceil(rows.length / size))}
          onPage={setPage}
          onSize={(s) => {
            setSize(s);
            setPage(1);
          }}
        />
      </div>
      {editing && kind === "department" ? (
        <DepartmentDialog department={editing === "new" ? null : (editing as Department)} onClose={() => setEditing(null)} />
      ) : null}
      {editing && kind === "designation" ? (
        <DesignationDialog
          designation={editing === "new" ? null : (editing as Designation)}
          departments={departments.data ?? []}
          onClose={() => setEditing(null)}
        />
      ) : null}
      {single.dialog}
      {refusal ? <CannotDeleteDialog {...refusal} onClose={() => setRefusal(null)} /> : null}
    </div>
  );
}
