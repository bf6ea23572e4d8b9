// Employee relations (the page `relations` and the hub's tab): the cards, the tabs a user has, filters
// (anonymity included), the cases table with its pager and row menu, the side panel and the reports.
// An anonymous case names no reporter anywhere.
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Bars } from "@/ui/charts/Bars";
import { Ring } from "@/ui/charts/Ring";
import { askConfirm } from "@/ui/confirm";
import { formatDate, formatDateTime } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { clampPage, PAGE_SIZES, pageButtons, showingText } from "../kit/lists";
import { useOrg } from "../kit/time-api";
import { ActionAlert, FilterSelect, HrError, NoAccess, RowMenu, SearchBox, SectionTabs, StatCard, StatusBadge, useActionError, useMyEmployee } from "../kit/ui";
import { assignHrCase, caseKeys, closeHrCase, getHrCases, refreshCases } from "./api";
import { RaiseDialog } from "./CaseDialogs";
import { CasePanel } from "./CasePanel";
import {
  caseCards,
  CASE_STATUSES,
  department,
  filterCases,
  isOverdue,
  NO_CASE_FILTER,
  raisedBy,
  recentActivity,
  STATUS_LABEL,
  statusLabel,
  tabCases,
  tabsFor,
  typeLabel,
  type CaseFilter,
  type CaseTab,
  type HrCase,
} from "./rules";

export default function RelationsView() {
  const file = usePermission("hrms.relations.file");
  const view = usePermission("hrms.relations.view");
  const manage = usePermission("hrms.relations.manage");
  if (!file && !view && !manage)
    return <NoAccess heading="You don't have access to relations" body="Employee relations require the hrms.relations.file permission." />;
  return <Relations manager={view || manage} />;
}

function Relations({ manager }: { manager: boolean }) {
  const org = useOrg();
  const qc = useQueryClient();
  const { error, run } = useActionError(() => refreshCases(qc));
  const me = useMyEmployee();
  const self = me.data?.id ?? null;
  const cases = useQuery({ queryKey: caseKeys.list(org), queryFn: getHrCases });
  const tabs = tabsFor(manager);
  const [tab, setTab] = useState<CaseTab>(tabs[0]![0]);
  const [f, setF] = useState<CaseFilter>(NO_CASE_FILTER);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [openId, setOpenId] = useState<string | null>(null);
  const [raise, setRaise] = useState<null | "named" | "anonymous">(null);
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const all = cases.data;
  const shown = useMemo(() => filterCases(tabCases(all ?? [], tab, self), f, today, zone), [all, tab, self, f, today, zone]);
  if (cases.isError) return <HrError error={cases.error} onRetry={() => void cases.refetch()} />;
  if (!all) return <Spinner />;
  const now = new Date();
  const cards = caseCards(all, now, today, zone);
  const current = clampPage(page, size, shown.length);
  const rows = shown.slice((current - 1) * size, current * size);
  const open = all.find((c) => c.id === openId) ?? null;
  const set = (patch: Partial<CaseFilter>) => {
    setF({ ...f, ...patch });
    setPage(1);
  };
  const departments = [...new Set(all.map(department).filter((d) => d !== "—"))].sort();
  const types = [...new Set(all.map((c) => c.type))].sort();

  return (
    <div className="space-y-4 text-text" data-testid="relations">
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex-1">
          <h2 className="text-lg font-semibold">Relations</h2>
          <p className="text-sm text-text-secondary">Employee relations and case management. A safe and fair workplace for everyone.</p>
        </div>
        <Button variant="secondary" onClick={() => setRaise("anonymous")}>
          Anonymous Concern
        </Button>
        <Button onClick={() => setRaise("named")}>Raise a Concern</Button>
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
        <StatCard label="Total Cases" value={cards.total} testId="card-total">
          <div className="text-xs text-text-muted">+{cards.thisMonth} this month</div>
        </StatCard>
        <StatCard label="Open Cases" value={cards.open} testId="card-open">
          <div className="text-xs text-text-muted">Awaiting triage</div>
        </StatCard>
        <StatCard label="Under Investigation" value={cards.investigating} testId="card-investigating" />
        <StatCard label="Resolved" value={cards.resolved} testId="card-resolved">
          <div className="text-xs text-text-muted">{cards.resolvedPercent}% of cases</div>
        </StatCard>
        <StatCard label="Overdue" value={cards.overdue} testId="card-overdue">
          <div className="text-xs text-text-muted">&gt; 14 days old</div>
        </StatCard>
      </div>
      <ActionAlert text={error} />
      <SectionTabs
        label="Case lists"
        value={tab}
        onChange={(t) => {
          setTab(t);
          setPage(1);
        }}
        tabs={tabs}
      />
      {tab === "reports" ? (
        <Reports cases={all} />
      ) : (
        <>
          <div className="flex flex-wrap gap-2">
            <SearchBox label="Search cases" placeholder="Search by title, ID or employee…" value={f.search} onChange={(v) => set({ search: v })} />
            <FilterSelect
              label="Type"
              value={f.type}
              onChange={(v) => set({ type: v })}
              options={[["", "All Types"], ...types.map((t) => [t, typeLabel(t)] as const)]}
            />
            <FilterSelect
              label="Status"
              value={f.status}
              onChange={(v) => set({ status: v })}
              options={[["", "All Statuses"], ...CASE_STATUSES.map((s) => [s, STATUS_LABEL[s]!] as const)]}
            />
            <FilterSelect
              label="Priority"
              value={f.priority}
              onChange={(v) => set({ priority: v })}
              options={[
                ["", "All Priorities"],
                ["low", "Low"],
                ["medium", "Medium"],
                ["high", "High"],
                ["urgent", "Urgent"],
              ]}
            />
            <FilterSelect
              label="Department"
              value={f.department}
              onChange={(v) => set({ department: v })}
              options={[["", "All Departments"], ...departments.map((d) => [d, d] as const)]}
            />
            <FilterSelect
              label="Date range"
              value={f.range}
              onChange={(v) => set({ range: v as CaseFilter["range"] })}
              options={[
                ["", "All Dates"],
                ["7", "Last 7 days"],
                ["30", "Last 30 days"],
                ["90", "Last 90 days"],
              ]}
            />
            <FilterSelect
              label="Anonymity"
              value={f.anonymity}
              onChange={(v) => set({ anonymity: v as CaseFilter["anonymity"] })}
              options={[
                ["", "All cases"],
                ["anonymous", "Anonymous only"],
                ["named", "Named only"],
              ]}
            />
          </div>
          <div className={`grid gap-4 ${open ? "xl:grid-cols-[1fr_26rem]" : ""}`}>
            <div className="min-w-0 space-y-2">
              {shown.length === 0 ? (
                <EmptyState title="No cases" />
              ) : (
                <div className="overflow-x-auto rounded-lg border border-border">
                  <table className="w-full text-sm" data-testid="cases-table">
                    <thead className="bg-surface-elevated text-left text-xs text-text-secondary">
                      <tr>
                        {["Case ID", "Title", "Type", "Raised By", "Department", "Priority", "Status", "Raised On", ""].map((h) => (
                          <th key={h} className="px-3 py-2 font-medium">
                            {h}
                          </th>
                        ))}
                      </tr>
                    </thead>
                    <tbody>
                      {rows.map((c) => (
                        <tr key={c.id} data-testid="case-row" data-status={c.status} className="border-t border-border">
                          <td className="whitespace-nowrap px-3 py-2 font-mono text-xs">
                            <button className="hover:underline" onClick={() => setOpenId(c.id)}>
                              {c.caseRef}
                            </button>
                          </td>
                          <td className="px-3 py-2">{c.subject}</td>
                          <td className="px-3 py-2 capitalize">{typeLabel(c.type)}</td>
                          <td className="px-3 py-2">{raisedBy(c)}</td>
                          <td className="px-3 py-2">{department(c)}</td>
                          <td className="px-3 py-2 capitalize">{c.priority}</td>
                          <td className="px-3 py-2">
                            <StatusBadge status={c.status} label={statusLabel(c)} tone={isOverdue(c, now) ? "red" : undefined} />
                          </td>
                          <td className="whitespace-nowrap px-3 py-2">{formatDate(c.createdAt)}</td>
                          <td className="px-3 py-2">
                            <RowMenu
                              label={`Actions for ${c.caseRef}`}
                              items={[
                                { label: "View details", onSelect: () => setOpenId(c.id) },
                                ...(manager && self && c.status !== "closed"
                                  ? [{ label: "Assign to me", onSelect: () => void run(() => assignHrCase(c.id, self), "Couldn't assign the case.") }]
                                  : []),
                                ...(manager && c.status !== "closed"
                                  ? [
                                      {
                                        label: "Close case",
                                        onSelect: () =>
                                          void (async () => {
                                            if (await askConfirm({ title: "Close case", text: `Close case ${c.caseRef}?`, confirmLabel: "Close Case" }))
                                              await run(() => closeHrCase(c.id), "Couldn't close the case.");
                                          })(),
                                      },
                                    ]
                                  : []),
                              ]}
                            />
                          </td>
                        </tr>
                      ))}
                    </tbody>
                  </table>
                </div>
              )}
              <Pager
                page={current}
                size={size}
                sizes={PAGE_SIZES}
                total={shown.length}
                countText={showingText(current, size, shown.length)}
                buttons={pageButtons(Math.ceil(shown.length / size))}
                onPage={setPage}
                onSize={(s) => {
                  setSize(s);
                  setPage(1);
                }}
              />
            </div>
            {open && <CasePanel key={open.id} c={open} manager={manager} onClose={() => setOpenId(null)} />}
          </div>
        </>
      )}
      {raise && <RaiseDialog anonymous={raise === "anonymous"} manager={manager} onClose={() => setRaise(null)} onDone={() => void refreshCases(qc)} />}
    </div>
  );
}

function Reports({ cases }: { cases: HrCase[] }) {
  const byType = new Map<string, number>();
  for (const c of cases) byType.set(typeLabel(c.type), (byType.get(typeLabel(c.type)) ?? 0) + 1);
  const recent = recentActivity(cases, () => null);
  if (!cases.length) return <EmptyState title="No cases yet." />;
  return (
    <div className="grid gap-4 lg:grid-cols-3" data-testid="relations-reports">
      <Ring title="Cases by Type" values={[...byType.entries()]} centre={cases.length} centreLabel="Total Cases" />
      <section className="rounded-xl border border-border bg-surface p-4">
        <h2 className="mb-2 text-sm font-semibold">Cases by Status</h2>
        <Bars label="Cases by Status" rows={CASE_STATUSES.map((s) => ({ label: STATUS_LABEL[s]!, value: cases.filter((c) => c.status === s).length }))} />
      </section>
      <section className="rounded-xl border border-border bg-surface p-4">
        <h2 className="mb-2 text-sm font-semibold">Recent Activity</h2>
        {recent.length === 0 ? (
          <p className="text-sm text-text-muted">No case activity yet.</p>
        ) : (
          <ul className="space-y-1 text-sm" data-testid="recent-activity">
            {recent.map((x, i) => (
              <li key={i}>
                {x.text} <span className="text-xs text-text-muted">{formatDateTime(x.at)}</span>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
