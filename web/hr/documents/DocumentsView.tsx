// The document vault (hub tab and page `documents`): the four cards, the view tabs, the filters, the
// table with its row menus, selection and pager, bulk delete, and the detail panel. What a user may do
// with a document follows his rights and, without them, his own record and his own uploads.
import { useMemo, useRef, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Trash2, Upload } from "lucide-react";
import { getMe } from "@/api/auth";
import { errorMessage } from "@/api/errors";
import { queryKeys } from "@/api/query";
import { getDisplayTimeZone } from "@/api/timezone";
import { uploadFile } from "@/desktop/upload";
import { downloadStoredFile } from "@/desktop/save-file";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Input } from "@/ui/input";
import { EmptyState, Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { TABLE_GAPS } from "@/ui/table";
import { deleteEmployeeDocument, getDepartments, getEmployeeDocuments, getEmployees, hrKeys, refreshAfter, STALE_MS, uploadEmployeeDocument } from "../kit/api";
import { clampPage, pageButtons, PAGE_SIZES, runBulk, showingText } from "../kit/lists";
import { fullName } from "../kit/records";
import { EmployeePhoto, HrError, NoEmployeeRecord, RowMenu, StatCard, useMyEmployee } from "../kit/ui";
import { DocumentPanel } from "./DocumentPanel";
import { EditDocumentDialog, UploadDocumentDialog } from "./dialogs";
import {
  bulkDeleteShown,
  byCategory,
  capitalise,
  cards,
  categoryChoices,
  categoryColour,
  EXPIRING_DAYS,
  filterRows,
  mayDelete,
  mayVersion,
  mayWrite,
  NO_FILTERS,
  stateLabel,
  toRows,
  versionBody,
  viewRows,
  type Filters,
  type Rights,
  type Row,
  type VaultDocument,
  type ViewTab,
} from "./rules";

const selectClass = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const TABS: Array<[ViewTab, string]> = [
  ["all", "All Documents"],
  ["category", "By Category"],
  ["expiring", "Expiring Soon"],
  ["expired", "Expired"],
  ["recent", "Recently Updated"],
];
const STATUS_CHOICES: Array<[Filters["status"], string]> = [
  ["", "All Status"],
  ["valid", "Valid"],
  ["expiring", "Expiring soon"],
  ["expired", "Expired"],
  ["superseded", "Superseded"],
  ["archived", "Archived"],
];
const EXPIRY_CHOICES: Array<[Filters["expiry"], string]> = [
  ["", "Expiry Date"],
  ["30", "Expires in 30 days"],
  ["90", "Expires in 90 days"],
  ["expired", "Already expired"],
  ["none", "No expiry"],
];
export const COLOUR_CLASS: Record<string, string> = {
  blue: "bg-blue-100 text-blue-800 dark:bg-blue-900/50 dark:text-blue-200",
  teal: "bg-teal-100 text-teal-800 dark:bg-teal-900/50 dark:text-teal-200",
  purple: "bg-purple-100 text-purple-800 dark:bg-purple-900/50 dark:text-purple-200",
  green: "bg-green-100 text-green-800 dark:bg-green-900/50 dark:text-green-200",
  red: "bg-red-100 text-red-800 dark:bg-red-900/50 dark:text-red-200",
  amber: "bg-amber-100 text-amber-900 dark:bg-amber-900/50 dark:text-amber-200",
  pink: "bg-pink-100 text-pink-800 dark:bg-pink-900/50 dark:text-pink-200",
  indigo: "bg-indigo-100 text-indigo-800 dark:bg-indigo-900/50 dark:text-indigo-200",
  cyan: "bg-cyan-100 text-cyan-800 dark:bg-cyan-900/50 dark:text-cyan-200",
  lime: "bg-lime-100 text-lime-800 dark:bg-lime-900/50 dark:text-lime-200",
  orange: "bg-orange-100 text-orange-800 dark:bg-orange-900/50 dark:text-orange-200",
};
const STATE_TONE: Record<string, string> = {
  valid: "text-green-700 dark:text-green-300",
  expiring: "text-amber-700 dark:text-amber-300",
  expired: "text-red-700 dark:text-red-300",
  superseded: "text-text-muted",
  archived: "text-text-muted",
};

export function CategoryBadge({ category }: { category: string | null | undefined }) {
  const c = category || "other";
  return <span className={`inline-flex rounded-full px-2 py-0.5 text-xs font-medium capitalize ${COLOUR_CLASS[categoryColour(c)]}`}>{c}</span>;
}

export const day = (v: string | null | undefined) => (v ? formatDate(v.slice(0, 10)) : "—");
export const employeeName = (d: VaultDocument) => (d.employee ? fullName(d.employee) : "—");

/** The vault's rights as one value for the rules. */
export function useVaultRights(): Rights & { viewEmployees: boolean } {
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const own = useMyEmployee();
  return {
    userId: me.data?.id ?? null,
    ownEmployeeId: own.data?.id ?? null,
    upload: usePermission("hrms.document.upload"),
    del: usePermission("hrms.document.delete"),
    viewEmployees: usePermission("hrms.employee.view"),
  };
}

/** A new version of a document: the file is stored, then posted as superseding the old one. */
export async function uploadVersion(old: VaultDocument, file: File): Promise<void> {
  const stored = await uploadFile(file, { resourceType: "hrms_document", resourceId: old.employeeId });
  await uploadEmployeeDocument(versionBody(old, stored.id, file.name));
}

export function DocumentsPage() {
  return (
    <div data-testid="page" data-view="documents" className="h-full overflow-auto p-6 text-text">
      <DocumentsView />
    </div>
  );
}

export default function DocumentsView() {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const rights = useVaultRights();
  const own = useMyEmployee();
  const zone = getDisplayTimeZone();
  const docs = useQuery({ queryKey: hrKeys.documents(org, ""), queryFn: () => getEmployeeDocuments(""), staleTime: 60_000 });
  const staff = useQuery({
    queryKey: hrKeys.employees(org, {}),
    queryFn: () => getEmployees({}),
    staleTime: STALE_MS.employees,
    enabled: rights.viewEmployees,
  });
  const departments = useQuery({ queryKey: hrKeys.departments(org), queryFn: getDepartments, staleTime: STALE_MS.catalogues, enabled: rights.viewEmployees });
  const [filters, setFilters] = useState<Filters>(NO_FILTERS);
  const [tab, setTab] = useState<ViewTab>("all");
  const [page, setPage] = useState(1);
  const [size, setSize] = useState<number>(PAGE_SIZES[0]);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [openId, setOpenId] = useState<string | null>(null);
  const [uploading, setUploading] = useState(false);
  const [editing, setEditing] = useState<VaultDocument | null>(null);
  const [moreFilters, setMoreFilters] = useState(false);
  const versionInput = useRef<HTMLInputElement>(null);
  const versionOf = useRef<VaultDocument | null>(null);

  const list = useMemo(() => (docs.data ?? []) as unknown as VaultDocument[], [docs.data]);
  // The derived states and search text are worked out once per list, not per keystroke.
  const rows = useMemo(() => toRows(list, new Date(), zone), [list, zone]);
  const figures = useMemo(() => cards(rows, new Date(), zone), [rows, zone]);
  const filtered = useMemo(() => filterRows(rows, filters), [rows, filters]);
  const shown = useMemo(() => viewRows(filtered, tab), [filtered, tab]);
  const categories = useMemo(() => categoryChoices(list), [list]);

  if (own.isPending) return <Spinner />;
  if (!own.data && !rights.viewEmployees) return <NoEmployeeRecord purpose="your documents" />;

  const setFilter = (patch: Partial<Filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const current = clampPage(page, size, shown.length);
  const pageRows = shown.slice((current - 1) * size, current * size);
  const byId = new Map(list.map((d) => [d.id, d]));
  const selectedDocs = [...selected].map((id) => byId.get(id)).filter((d): d is VaultDocument => !!d);
  const open = openId ? (byId.get(openId) ?? null) : null;
  const counts = { expiring: filtered.filter((r) => r.state.state === "expiring").length, expired: filtered.filter((r) => r.state.state === "expired").length };

  async function refresh() {
    await refreshAfter(qc, "document", org);
  }

  async function remove(d: VaultDocument): Promise<boolean> {
    if (!(await askConfirm({ title: `Delete ${d.name || "this document"}?`, confirmLabel: "Delete", destructive: true }))) return false;
    try {
      await deleteEmployeeDocument(d.id);
      setSelected((s) => new Set([...s].filter((x) => x !== d.id)));
      await refresh();
      return true;
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't delete the document."));
      return false;
    }
  }

  async function bulkDelete() {
    const ids = selectedDocs.map((d) => d.id);
    if (!(await askConfirm({ title: `Delete ${ids.length} ${ids.length === 1 ? "document" : "documents"}?`, confirmLabel: "Delete", destructive: true })))
      return;
    const result = await runBulk(ids, deleteEmployeeDocument, "Couldn't delete the document.");
    // What failed stays selected, each with the service's reason; the rest are gone.
    for (const f of result.failed) toast.error(`${byId.get(f.id)?.name ?? "A document"}: ${f.message}`);
    setSelected(new Set(result.failed.map((f) => f.id)));
    await refresh();
  }

  function download(d: VaultDocument) {
    void downloadStoredFile(d.fileId, d.file?.originalName || d.name || "document", "Download failed.");
  }

  function newVersion(d: VaultDocument) {
    versionOf.current = d;
    versionInput.current?.click();
  }

  async function versionPicked(file: File | undefined) {
    const old = versionOf.current;
    if (!file || !old) return;
    try {
      await uploadVersion(old, file);
      await refresh();
    } catch {
      toast.error("The upload failed — please try again.");
    }
  }

  const menu = (d: VaultDocument) => [
    { label: "View details", onSelect: () => setOpenId(d.id) },
    { label: "Download", onSelect: () => download(d) },
    ...(mayWrite(d, rights) ? [{ label: "Edit", onSelect: () => setEditing(d) }] : []),
    ...(mayVersion(d, rights) ? [{ label: "Upload new version", onSelect: () => newVersion(d) }] : []),
    ...(mayDelete(d, rights) ? [{ label: "Delete", onSelect: () => void remove(d) }] : []),
  ];

  const toggle = (id: string, on: boolean) => setSelected((s) => new Set(on ? [...s, id] : [...s].filter((x) => x !== id)));
  const table = (rs: Row[]) => (
    <table className={`w-full text-left text-sm ${TABLE_GAPS}`} data-testid="documents-table">
      <thead className="text-xs text-text-muted">
        <tr>
          <th className="w-8 py-2">
            <input
              type="checkbox"
              aria-label="Select all"
              checked={rs.length > 0 && rs.every((r) => selected.has(r.doc.id))}
              onChange={(e) =>
                setSelected((s) => new Set(e.target.checked ? [...s, ...rs.map((r) => r.doc.id)] : [...s].filter((x) => !rs.some((r) => r.doc.id === x))))
              }
            />
          </th>
          <th>Employee</th>
          <th>Document Name</th>
          <th>Category</th>
          <th>Expiry Date</th>
          <th>Status</th>
          <th>Version</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {rs.map(({ doc: d, state }) => (
          <tr key={d.id} className="border-t border-border" data-testid="document-row" data-name={d.name ?? ""}>
            <td className="py-2">
              <input
                type="checkbox"
                aria-label={`Select ${d.name ?? "document"}`}
                checked={selected.has(d.id)}
                onChange={(e) => toggle(d.id, e.target.checked)}
              />
            </td>
            <td>
              <div className="flex items-center gap-2">
                <EmployeePhoto name={employeeName(d)} fileId={d.employee?.avatarFileId} size={28} />
                <div className="min-w-0">
                  <div className="truncate font-medium">{employeeName(d)}</div>
                  <div className="truncate text-xs text-text-muted">{d.employee?.workEmail ?? ""}</div>
                </div>
              </div>
            </td>
            <td>
              <button type="button" className="text-left font-medium hover:underline" onClick={() => setOpenId(d.id)}>
                {d.name || "Document"}
              </button>
              <div className="text-xs text-text-muted">Added {day(d.createdAt)}</div>
            </td>
            <td>
              <CategoryBadge category={d.category} />
            </td>
            <td>{day(d.expiresAt)}</td>
            <td className={STATE_TONE[state.state]} data-testid="document-state">
              {stateLabel(state)}
            </td>
            <td>v{d.version ?? 1}</td>
            <td>
              <RowMenu label={`Actions for ${d.name ?? "document"}`} items={menu(d)} />
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );

  return (
    <div className="space-y-4" data-testid="documents-vault">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">Documents</h1>
          <p className="text-sm text-text-muted">Employee document vault. Manage, track expiry and versions.</p>
          <p className="text-xs text-text-muted">Secure documents. Compliant workplace. People first.</p>
        </div>
        <div className="flex gap-2">
          {bulkDeleteShown(selectedDocs, rights) ? (
            <Button variant="secondary" onClick={() => void bulkDelete()}>
              <Trash2 size={14} /> Delete ({selectedDocs.length})
            </Button>
          ) : null}
          <Button onClick={() => setUploading(true)}>
            <Upload size={14} /> Upload Document
          </Button>
        </div>
      </header>
      <input
        ref={versionInput}
        type="file"
        aria-label="New version file"
        className="hidden"
        onChange={(e) => {
          void versionPicked(e.target.files?.[0]);
          e.target.value = "";
        }}
      />
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        <StatCard label="Total Documents" value={figures.total} testId="card-total">
          {figures.thisMonth > 0 ? <span className="text-xs text-green-700 dark:text-green-300">+{figures.thisMonth} this month</span> : null}
        </StatCard>
        <StatCard label="Employees" value={figures.employees} testId="card-employees">
          {rights.viewEmployees && staff.data ? <span className="text-xs text-text-muted">of {staff.data.length}</span> : null}
        </StatCard>
        <StatCard label="Expiring Soon" value={figures.expiring} testId="card-expiring">
          <span className="text-xs text-text-muted">within {EXPIRING_DAYS} days</span>
        </StatCard>
        <StatCard label="Expired Documents" value={figures.expired} testId="card-expired">
          {figures.expired > 0 ? <span className="text-xs text-red-700 dark:text-red-300">Requires action</span> : null}
        </StatCard>
      </div>
      <div role="tablist" aria-label="Document views" className="flex flex-wrap gap-1 border-b border-border">
        {TABS.map(([id, label]) => (
          <button
            key={id}
            role="tab"
            type="button"
            aria-selected={tab === id}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === id ? "border-primary font-medium" : "border-transparent text-text-muted hover:text-text"}`}
            onClick={() => {
              setTab(id);
              setPage(1);
            }}
          >
            {id === "expiring" ? `${label} (${counts.expiring})` : id === "expired" ? `${label} (${counts.expired})` : label}
          </button>
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Input
          aria-label="Search documents"
          placeholder="Search by employee, document name…"
          className="max-w-xs"
          value={filters.search}
          onChange={(e) => setFilter({ search: e.target.value })}
        />
        {rights.viewEmployees ? (
          <select aria-label="Department" className={selectClass} value={filters.departmentId} onChange={(e) => setFilter({ departmentId: e.target.value })}>
            <option value="">All Departments</option>
            {(departments.data ?? []).map((d) => (
              <option key={d.id} value={d.id}>
                {d.name}
              </option>
            ))}
          </select>
        ) : null}
        <select aria-label="Category" className={selectClass} value={filters.category} onChange={(e) => setFilter({ category: e.target.value })}>
          <option value="">All Categories</option>
          {categories.map((c) => (
            <option key={c} value={c}>
              {capitalise(c)}
            </option>
          ))}
        </select>
        <select aria-label="Status" className={selectClass} value={filters.status} onChange={(e) => setFilter({ status: e.target.value as Filters["status"] })}>
          {STATUS_CHOICES.map(([v, l]) => (
            <option key={v} value={v}>
              {l}
            </option>
          ))}
        </select>
        <select aria-label="Expiry" className={selectClass} value={filters.expiry} onChange={(e) => setFilter({ expiry: e.target.value as Filters["expiry"] })}>
          {EXPIRY_CHOICES.map(([v, l]) => (
            <option key={v} value={v}>
              {l}
            </option>
          ))}
        </select>
        <Button variant="ghost" size="sm" aria-expanded={moreFilters} onClick={() => setMoreFilters((m) => !m)}>
          More Filters
        </Button>
        {moreFilters ? (
          <select
            aria-label="Visibility"
            className={selectClass}
            value={filters.visibility}
            onChange={(e) => setFilter({ visibility: e.target.value as Filters["visibility"] })}
          >
            <option value="">Any visibility</option>
            <option value="employee">Visible to employee</option>
            <option value="hr_only">HR only</option>
          </select>
        ) : null}
      </div>
      <div className="flex gap-4">
        <div className="min-w-0 flex-1">
          {docs.isPending ? (
            <Spinner />
          ) : docs.isError ? (
            <HrError error={docs.error} onRetry={() => void docs.refetch()} />
          ) : !list.length ? (
            <EmptyState title="No documents" description="Upload the first document using the button above." />
          ) : !shown.length ? (
            <p className="py-6 text-center text-sm text-text-muted">No documents match the current filters.</p>
          ) : tab === "category" ? (
            <div className="space-y-4">
              {byCategory(shown).map((g) => (
                <section key={g.category} data-testid="category-group">
                  <h3 className="mb-1 flex items-center gap-2 text-sm font-semibold">
                    <CategoryBadge category={g.category} />
                    <span className="font-normal text-text-muted">{g.count}</span>
                  </h3>
                  {table(g.rows)}
                </section>
              ))}
            </div>
          ) : (
            <div className="space-y-2">
              {table(pageRows)}
              <Pager
                page={current}
                size={size}
                sizes={PAGE_SIZES}
                total={shown.length}
                countText={showingText(current, size, shown.length)}
                buttons={pageButtons(Math.ceil(shown.length / size))}
                sizeLabel={(n) => `${n} / page`}
                onPage={setPage}
                onSize={(n) => {
                  setSize(n);
                  setPage(1);
                }}
              />
            </div>
          )}
        </div>
        {open ? (
          <DocumentPanel
            doc={open}
            all={list}
            rights={rights}
            people={staff.data ?? []}
            onClose={() => setOpenId(null)}
            onDownload={() => download(open)}
            onEdit={() => setEditing(open)}
            onDelete={async () => {
              if (await remove(open)) setOpenId(null);
            }}
          />
        ) : null}
      </div>
      {uploading ? <UploadDocumentDialog rights={rights} employees={staff.data ?? []} onClose={() => setUploading(false)} /> : null}
      {editing ? <EditDocumentDialog doc={editing} rights={rights} onClose={() => setEditing(null)} /> : null}
    </div>
  );
}
