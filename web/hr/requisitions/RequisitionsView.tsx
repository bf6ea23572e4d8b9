// Job requisitions: the five cards with their quarter trends, the tabs, the filters, the table with
// its row menus, selection, pager and CSV export, the three insight panels of the first tab, and the
// detail panel. One action table drives both the row menu and the panel's footer, and every action
// waits while any requisition call is out.
import { memo, useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowDownRight, ArrowUpRight, Download, Plus } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { dayOf, getDisplayTimeZone } from "@/api/timezone";
import { saveCsv, toCsv } from "@/files/csv";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { formatDate } from "@/ui/dates";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { TABLE_GAPS } from "@/ui/table";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { clampPage, pageButtons, PAGE_SIZES, showingText } from "../kit/lists";
import { fullName } from "../kit/records";
import { HrError, HrNoAccess, RowMenu, StatCard, StatusBadge, useMyEmployee } from "../kit/ui";
import { getRequisitions, refreshRequisitions, reqKeys, runRequisitionAction, useApprovalInstances } from "./api";
import { NewRequisitionDialog } from "./NewRequisitionDialog";
import { RequisitionPanel } from "./RequisitionPanel";
import {
  cardFigures,
  CSV_HEADER,
  csvRows,
  EMPLOYMENT_TYPES,
  employmentLabel,
  filterRequisitions,
  hiringProgress,
  NO_FILTERS,
  openingsByDepartment,
  recentActivity,
  requisitionActions,
  requisitionRef,
  STATUSES,
  statusLabel,
  type DateFilter,
  type Filters,
  type Requisition,
  type RequisitionAction,
} from "./rules";

type TabKey = "all" | "mine" | "pending" | "open" | "closed" | "hold";
const TABS: Array<[TabKey, string, (r: Requisition, me: string | null) => boolean]> = [
  ["all", "All Requisitions", () => true],
  ["mine", "My Requests", (r, me) => !!me && r.hiringManagerEmployeeId === me],
  ["pending", "Pending Approval", (r) => r.status === "submitted"],
  ["open", "Open Positions", (r) => r.status === "open" || r.status === "approved"],
  ["closed", "Closed", (r) => r.status === "closed"],
  ["hold", "On Hold", (r) => r.status === "on_hold"],
];
const DATES: Array<[DateFilter, string]> = [
  ["", "Any target date"],
  ["overdue", "Overdue"],
  ["next30", "Next 30 days"],
  ["next90", "Next 90 days"],
  ["quarter", "This quarter"],
];
const selectClass = "h-9 rounded-md border border-border bg-background px-2 text-sm";

// The cards and the insights read the whole list, not the filters: a filter change skips them.
const Cards = memo(function Cards({ list }: { list: Requisition[] }) {
  const zone = getDisplayTimeZone();
  // A filter change repaints the table only: the cards read the whole list.
  const figures = useMemo(() => cardFigures(list, dayOf(new Date(), zone)!, zone), [list, zone]);
  return (
    <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
      {figures.map((c) => (
        <StatCard key={c.key} label={c.title} value={c.count} testId={`card-${c.key}`}>
          {c.trend ? (
            <div className="mt-1 flex items-center gap-1 text-xs text-text-secondary">
              {c.trend.up ? <ArrowUpRight size={12} aria-label="up" /> : <ArrowDownRight size={12} aria-label="down" />}
              {c.trend.text}
            </div>
          ) : null}
        </StatCard>
      ))}
    </div>
  );
});

const Insights = memo(function Insights({ list, employees }: { list: Requisition[]; employees: Map<string, string> }) {
  const allowed = usePermission("hrms.approval.view");
  const instances = useApprovalInstances();
  const shown = allowed ? (instances.data ?? null) : null;
  const openings = useMemo(() => openingsByDepartment(list), [list]);
  const progress = useMemo(() => hiringProgress(list), [list]);
  const activity = useMemo(() => recentActivity(list, shown, (id) => employees.get(id) ?? ""), [list, shown, employees]);
  return (
    <div className="grid gap-3 lg:grid-cols-3" data-testid="requisition-insights">
      <section className="rounded-xl border border-border bg-surface p-4" data-testid="openings-by-department">
        {openings.total === 0 ? (
          <>
            <h2 className="mb-2 text-sm font-semibold">Openings by Department</h2>
            <p className="text-sm text-text-muted">No open roles across live requisitions.</p>
          </>
        ) : (
          <>
            <Ring title="Openings by Department" values={openings.rows.map((x) => [x.name, x.count])} centre={openings.total} centreLabel="open roles" />
            <ul className="mt-2 flex flex-col gap-1 text-sm">
              {openings.rows.map((x) => (
                <li key={x.name} className="flex justify-between gap-2">
                  <span>{x.name}</span>
                  <span>{`${x.count} · ${x.share}%`}</span>
                </li>
              ))}
            </ul>
          </>
        )}
      </section>
      <section className="rounded-xl border border-border bg-surface p-4" data-testid="hiring-progress">
        <h2 className="mb-2 text-sm font-semibold">Hiring Progress</h2>
        {progress ? (
          <ul className="flex flex-col gap-1 text-sm">
            <li className="flex justify-between gap-2">
              <span>Filled positions</span>
              <span>{`${progress.filled} (${progress.pct}%)`}</span>
            </li>
            <li className="flex justify-between gap-2">
              <span>Open positions</span>
              <span>{`${progress.open} (${100 - progress.pct}%)`}</span>
            </li>
          </ul>
        ) : (
          <p className="text-sm text-text-muted">No headcount planned on live requisitions.</p>
        )}
      </section>
      <section className="rounded-xl border border-border bg-surface p-4" data-testid="recent-activity">
        <h2 className="mb-2 text-sm font-semibold">Recent Activity</h2>
        {activity.length ? (
          <table className={`w-full text-xs ${TABLE_GAPS}`}>
            <thead>
              <tr className="text-left text-text-muted">
                <th className="font-medium">Date</th>
                <th className="font-medium">Action</th>
                <th className="font-medium">Details</th>
                <th className="font-medium">By</th>
              </tr>
            </thead>
            <tbody>
              {activity.map((a, n) => (
                <tr key={n} className="align-top">
                  <td className="whitespace-nowrap">{formatDate(a.at)}</td>
                  <td>{a.action}</td>
                  <td>{a.details}</td>
                  <td>{a.by}</td>
                </tr>
              ))}
            </tbody>
          </table>
        ) : (
          <p className="text-sm text-text-muted">No requisition activity yet.</p>
        )}
      </section>
    </div>
  );
});

function Requisitions() {
  const org = useMainStore((s) => s.organisationId);
  const go = useMainStore((s) => s.setActiveView);
  const qc = useQueryClient();
  const canCreate = usePermission("hrms.requisition.create");
  const canApprove = usePermission("hrms.requisition.approve");
  const canManage = usePermission("hrms.requisition.manage");
  const staff = usePermission("hrms.employee.view");
  const can = (p: string) =>
    p === "hrms.requisition.create" ? canCreate : p === "hrms.requisition.approve" ? canApprove : p === "hrms.requisition.manage" && canManage;
  const list = useQuery({ queryKey: reqKeys.list(org), queryFn: getRequisitions, staleTime: 60_000 });
  const me = useMyEmployee();
  const employees = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees, enabled: staff });
  const [tab, setTab] = useState<TabKey>("all");
  const [filters, setFilters] = useState<Filters>(NO_FILTERS);
  const [more, setMore] = useState(false);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState<number>(10);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [openId, setOpenId] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [pending, setPending] = useState(0);
  const zone = getDisplayTimeZone();
  const thisYear = new Date().getFullYear();
  const all = useMemo(() => list.data ?? [], [list.data]);
  const myId = me.data?.id ?? null;
  const filtered = useMemo(() => {
    const match = TABS.find(([k]) => k === tab)![2];
    return filterRequisitions(
      all.filter((r) => match(r, myId)),
      filters,
      new Date(),
      zone,
      thisYear,
    );
  }, [all, tab, myId, filters, zone, thisYear]);
  const userNames = useMemo(() => new Map((employees.data ?? []).filter((e) => e.userId).map((e) => [e.userId!, fullName(e)])), [employees.data]);
  const departments = useMemo(
    () => [...new Map(all.filter((r) => r.departmentId).map((r) => [r.departmentId!, r.department?.name ?? r.departmentId!]))],
    [all],
  );
  const locations = useMemo(() => [...new Map(all.filter((r) => r.locationId).map((r) => [r.locationId!, r.location?.name ?? r.locationId!]))], [all]);

  if (list.isPending) return <Spinner />;
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;

  const current = clampPage(page, size, filtered.length);
  const shown = filtered.slice((current - 1) * size, current * size);
  const busy = pending > 0;
  const open = openId ? all.find((r) => r.id === openId) : undefined;
  const setFilter = (patch: Partial<Filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const act = async (r: Requisition, a: RequisitionAction) => {
    setPending((n) => n + 1);
    try {
      if (await runRequisitionAction(r, a)) await refreshRequisitions(qc, org);
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't update the requisition."));
    } finally {
      setPending((n) => n - 1);
    }
  };
  const exportCsv = async () => {
    const text = toCsv(CSV_HEADER, csvRows(filtered, thisYear), { quoting: "always" }) + "\n";
    await saveCsv(text, "requisitions.csv");
  };
  const allShownSelected = shown.length > 0 && shown.every((r) => selected.has(r.id));

  return (
    <div className="flex flex-col gap-4" data-testid="requisitions">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">Requisitions</h1>
          <p className="text-sm text-text-secondary">Create hiring requests, track approvals and manage open positions.</p>
          <p className="text-xs text-text-muted">Right people. Right opportunities. Build stronger teams.</p>
        </div>
        <div className="flex gap-2">
          <Button variant="secondary" disabled={!filtered.length} onClick={() => void exportCsv()}>
            <Download size={14} /> Export
          </Button>
          {canCreate && (
            <Button onClick={() => setCreating(true)}>
              <Plus size={14} /> New Requisition
            </Button>
          )}
        </div>
      </header>
      <Cards list={all} />
      <div role="tablist" aria-label="Requisition lists" className="flex flex-wrap gap-1 border-b border-border">
        {TABS.map(([k, label]) => (
          <button
            key={k}
            type="button"
            role="tab"
            aria-selected={tab === k}
            onClick={() => {
              setTab(k);
              setPage(1);
            }}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === k ? "border-primary font-medium text-text" : "border-transparent text-text-secondary hover:text-text"}`}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-2" data-testid="requisition-filters">
        <div className="w-64">
          <Input
            aria-label="Search requisitions"
            placeholder="Search by title, department…"
            value={filters.search}
            onChange={(e) => setFilter({ search: e.target.value })}
          />
        </div>
        <select aria-label="Department" className={selectClass} value={filters.departmentId} onChange={(e) => setFilter({ departmentId: e.target.value })}>
          <option value="">All Departments</option>
          {departments.map(([id, name]) => (
            <option key={id} value={id}>
              {name}
            </option>
          ))}
        </select>
        <select aria-label="Status" className={selectClass} value={filters.status} onChange={(e) => setFilter({ status: e.target.value })}>
          <option value="">All Statuses</option>
          {STATUSES.map((s) => (
            <option key={s} value={s}>
              {statusLabel(s)}
            </option>
          ))}
        </select>
        <select aria-label="Location" className={selectClass} value={filters.locationId} onChange={(e) => setFilter({ locationId: e.target.value })}>
          <option value="">All Locations</option>
          {locations.map(([id, name]) => (
            <option key={id} value={id}>
              {name}
            </option>
          ))}
        </select>
        <select aria-label="Target start" className={selectClass} value={filters.date} onChange={(e) => setFilter({ date: e.target.value as DateFilter })}>
          {DATES.map(([v, l]) => (
            <option key={v} value={v}>
              {l}
            </option>
          ))}
        </select>
        <Button variant="ghost" aria-expanded={more} onClick={() => setMore(!more)}>
          More Filters
        </Button>
        {more && (
          <select
            aria-label="Employment type"
            className={selectClass}
            value={filters.employmentType}
            onChange={(e) => setFilter({ employmentType: e.target.value })}
          >
            <option value="">All employment types</option>
            {EMPLOYMENT_TYPES.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        )}
      </div>
      {selected.size > 0 && (
        <div>
          <Button size="sm" variant="secondary" onClick={() => setSelected(new Set())}>
            {`Clear selection (${selected.size})`}
          </Button>
        </div>
      )}
      <div className="flex min-h-0 gap-3">
        <div className="min-w-0 flex-1 overflow-x-auto">
          {filtered.length === 0 ? (
            all.length === 0 ? (
              <div className="py-10 text-center">
                <p className="font-medium">No job requisitions</p>
                <p className="text-sm text-text-muted">Create a requisition to request hiring approval — once approved it posts to the interview pipeline.</p>
              </div>
            ) : (
              <p className="py-10 text-center text-sm text-text-muted">No requisitions match the current filters.</p>
            )
          ) : (
            <table className={`w-full text-sm ${TABLE_GAPS}`} data-testid="requisition-table">
              <thead>
                <tr className="border-b border-border text-left text-text-muted">
                  <th className="py-2 pl-2">
                    <input
                      type="checkbox"
                      aria-label="Select all requisitions"
                      checked={allShownSelected}
                      onChange={() => {
                        const next = new Set(selected);
                        for (const r of shown) {
                          if (allShownSelected) next.delete(r.id);
                          else next.add(r.id);
                        }
                        setSelected(next);
                      }}
                    />
                  </th>
                  {["Title", "Department", "Location", "Type", "Headcount", "Filled", "Target Start", "Status", "Actions"].map((h) => (
                    <th key={h} className="py-2 font-medium">
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {shown.map((r) => {
                  const ref = requisitionRef(r, thisYear);
                  const actions = requisitionActions(r, can);
                  return (
                    <tr
                      key={r.id}
                      className={`border-b border-border ${openId === r.id ? "bg-primary-subtle/40" : ""}`}
                      data-testid="requisition-row"
                      data-id={r.id}
                    >
                      <td className="py-2 pl-2">
                        <input
                          type="checkbox"
                          aria-label={`Select ${ref}`}
                          checked={selected.has(r.id)}
                          onChange={() => {
                            const next = new Set(selected);
                            if (next.has(r.id)) next.delete(r.id);
                            else next.add(r.id);
                            setSelected(next);
                          }}
                        />
                      </td>
                      <td className="py-2">
                        <button type="button" className="text-left font-medium hover:underline" onClick={() => setOpenId(r.id)}>
                          {r.title}
                        </button>
                        <div className="text-xs text-text-muted">{ref}</div>
                      </td>
                      <td>{r.department?.name ?? "—"}</td>
                      <td>{r.location?.name ?? "—"}</td>
                      <td className="whitespace-nowrap">{employmentLabel(r.employmentType)}</td>
                      <td>{r.headcount}</td>
                      <td>{r.filledCount}</td>
                      <td className="whitespace-nowrap">{r.targetStartDate ? formatDate(r.targetStartDate) : "—"}</td>
                      <td>
                        <StatusBadge status={r.status} label={statusLabel(r.status)} />
                      </td>
                      <td className="text-right">
                        <RowMenu
                          label={`Actions for ${ref}`}
                          items={[
                            { label: "View details", onSelect: () => setOpenId(r.id) },
                            ...actions.map((a) => ({ label: a.menu, disabled: busy, onSelect: () => void act(r, a) })),
                            ...(r.jobOpeningId ? [{ label: "View job opening", onSelect: () => go("interview", { interviewTab: "jobs" }) }] : []),
                          ]}
                        />
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )}
          {filtered.length > 0 && (
            <div className="mt-3">
              <Pager
                page={current}
                size={size}
                sizes={PAGE_SIZES}
                total={filtered.length}
                countText={showingText(current, size, filtered.length)}
                buttons={pageButtons(Math.ceil(filtered.length / size))}
                sizeLabel={(s) => `${s} / page`}
                onPage={setPage}
                onSize={(s) => {
                  setSize(s);
                  setPage(1);
                }}
              />
            </div>
          )}
        </div>
        {open && (
          <RequisitionPanel
            r={open}
            reference={requisitionRef(open, thisYear)}
            actions={requisitionActions(open, can)}
            busy={busy}
            onAction={(a) => void act(open, a)}
            onClose={() => setOpenId(null)}
          />
        )}
      </div>
      {tab === "all" && <Insights list={all} employees={userNames} />}
      {creating && (
        <NewRequisitionDialog
          onClose={(created) => {
            setCreating(false);
            if (created) void refreshRequisitions(qc, org);
          }}
        />
      )}
    </div>
  );
}

/** The hub's `requisitions` tab (it draws its own header). */
export default function RequisitionsTab() {
  const allowed = usePermission("hrms.requisition.view");
  return allowed ? (
    <Requisitions />
  ) : (
    <HrNoAccess title="You don't have access to requisitions" text="Job requisitions require the hrms.requisition.view permission." />
  );
}

/** The `requisitions` page: the same content, bare. */
export function RequisitionsPage() {
  return (
    <div data-testid="page" data-view="requisitions" className="h-full overflow-auto p-6">
      <RequisitionsTab />
    </div>
  );
}
