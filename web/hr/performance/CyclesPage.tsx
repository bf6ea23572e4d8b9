// The page `performance-reviews`: the cards, "Current Cycle Progress", "Reviews Needing Attention",
// "Quick Actions" and the cycle table, whose shown status reads the dates (an active cycle past its
// end shows "Completed" here and offers "Activate"). Reviews are grouped by cycle once per list.
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { useOrg } from "../kit/time-api";
import { FixedPager, HrPageFrame, RowMenu, StatCard } from "../kit/ui";
import { cyclePageReads, refreshPerf, updateReviewCycle } from "./api";
import { AssignDialog, CycleDialog, useCycles } from "./PerformanceDialogs";
import {
  CYCLE_PAGE,
  CYCLE_SORTS,
  CYCLE_TABS,
  CYCLE_TARGET,
  cycleConfirmation,
  cycleDescription,
  cycleFigures,
  cyclePeriod,
  cycleProgress,
  cycleTable,
  currentCycle,
  daysLeftText,
  name,
  needingAttention,
  pageCards,
  pageCycleMenu,
  REVIEW_STATUS,
  reviewsByCycle,
  shownCycleStatus,
  type Cycle,
  type CycleAction,
  type CycleSort,
  type CycleTab,
} from "./rules";

const day = (d: string) => formatDate(d);

export default function CyclesPage() {
  const allowed = usePermission("hrms.performance.view");
  return (
    <HrPageFrame view="performance-reviews" title="Performance Review Cycle">
      <p className="-mt-3 mb-4 text-sm text-text-secondary">Plan, manage and track performance reviews across the organization.</p>
      {allowed ? (
        <CyclesBody />
      ) : (
        <div className="rounded-lg border border-border p-6 text-center">
          <p className="font-medium">You don't have access to performance</p>
          <p className="text-sm text-text-secondary">Performance reviews require the hrms.performance.view permission.</p>
        </div>
      )}
    </HrPageFrame>
  );
}

function CyclesBody() {
  const org = useOrg();
  const qc = useQueryClient();
  const manage = usePermission("hrms.performance.manage");
  const reads = cyclePageReads(org);
  const cycles = useCycles();
  const employees = useQuery(reads.employees);
  const reviews = useQuery(reads.reviews);
  const [tab, setTab] = useState<CycleTab>("All Cycles");
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<CycleSort>("Latest");
  const [page, setPage] = useState(1);
  const [dialog, setDialog] = useState<null | "cycle" | "assign">(null);
  const [error, setError] = useState("");
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const all = useMemo(() => reviews.data ?? [], [reviews.data]);
  const byCycle = useMemo(() => reviewsByCycle(all), [all]);
  const rows = useMemo(
    () => (cycles.data ?? []).map((c) => ({ cycle: c, shown: shownCycleStatus(c, today), description: cycleDescription(c, day) })),
    [cycles.data, today],
  );
  const staffCount = (employees.data ?? []).filter((e) => e.status !== "terminated").length;
  // Figures over every review are worked out when the reviews change, not at each keystroke or page.
  const cards = useMemo(() => pageCards(all, staffCount), [all, staffCount]);
  const attention = useMemo(() => needingAttention(all), [all]);
  if (cycles.isError)
    return (
      <div className="rounded-lg border border-border p-6 text-center text-sm">
        <p>Couldn't load review cycles.</p>
        <Button className="mt-2" onClick={() => void cycles.refetch()}>
          Retry
        </Button>
      </div>
    );
  const current = currentCycle(cycles.data ?? [], today);
  const figures = current ? cycleFigures(byCycle.get(current.id) ?? [], staffCount) : null;
  const table = cycleTable(rows, tab, search, sort);
  const pages = Math.max(1, Math.ceil(table.rows.length / CYCLE_PAGE));
  const at = Math.min(page, pages);
  const shown = table.rows.slice((at - 1) * CYCLE_PAGE, at * CYCLE_PAGE);
  const move = async (c: Cycle, a: CycleAction) => {
    const ask = cycleConfirmation(a, c.name);
    if (ask && !(await askConfirm({ title: `${a} cycle`, text: ask, confirmLabel: a }))) return;
    setError("");
    try {
      await updateReviewCycle(c.id, CYCLE_TARGET[a]);
      await refreshPerf(qc, "cycle");
    } catch (e) {
      setError(errorMessage(e, "Couldn't change the cycle."));
    }
  };
  return (
    <div className="space-y-4 text-text" data-testid="performance-reviews">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <StatCard label="Total Employees" value={cards.employees}>
          in this organisation
        </StatCard>
        <StatCard label="Reviews In Progress" value={cards.inProgress.n}>
          {cards.inProgress.share}% of reviews
        </StatCard>
        <StatCard label="Completed Reviews" value={cards.completed.n}>
          {cards.completed.share}% of reviews
        </StatCard>
        <StatCard label="Pending Reviews" value={cards.pending.n}>
          {cards.pending.share}% of reviews
        </StatCard>
      </div>
      <div className="grid gap-3 md:grid-cols-3">
        <section className="rounded-lg border border-border bg-surface p-4" aria-label="Current Cycle Progress" data-testid="current-cycle">
          <h2 className="font-semibold">Current Cycle Progress</h2>
          {current && figures ? (
            <>
              <p className="text-sm font-medium">{current.name}</p>
              <Ring completed={figures.completed} inProgress={figures.inProgress} notStarted={figures.notStarted} centre={`${figures.inProgressShare}%`} />
              <ul className="text-xs text-text-secondary">
                <li>Completed: {figures.completed}</li>
                <li>In progress: {figures.inProgress}</li>
                <li>Not started: {figures.notStarted}</li>
              </ul>
              <p className="text-sm">{daysLeftText(current.endDate, new Date(), zone)}</p>
            </>
          ) : (
            <>
              <p className="text-sm">No review cycles yet</p>
              <p className="text-xs text-text-secondary">Create a review cycle to start tracking progress.</p>
            </>
          )}
        </section>
        <section className="rounded-lg border border-border bg-surface p-4" aria-label="Reviews Needing Attention">
          <h2 className="font-semibold">
            Reviews Needing Attention <span className="text-xs text-text-secondary">{attention.length} open</span>
          </h2>
          {attention.length ? (
            attention.map((r) => (
              <div key={r.id} className="flex justify-between text-sm">
                <span>{name(r.employee)}</span>
                <span className="text-text-secondary">{REVIEW_STATUS[r.status]}</span>
              </div>
            ))
          ) : (
            <p className="text-sm text-text-muted">No pending or in-progress reviews.</p>
          )}
        </section>
        <section className="rounded-lg border border-border bg-surface p-4" aria-label="Quick Actions">
          <h2 className="font-semibold">Quick Actions</h2>
          {manage ? (
            <div className="flex flex-col gap-2 pt-2">
              <Button onClick={() => setDialog("cycle")}>Create New Cycle</Button>
              <Button variant="secondary" onClick={() => setDialog("assign")}>
                Assign Review
              </Button>
            </div>
          ) : (
            <p className="text-sm text-text-muted">Cycle management requires the hrms.performance.manage permission.</p>
          )}
        </section>
      </div>
      <section className="space-y-2 rounded-lg border border-border bg-surface p-4" aria-label="Review cycles">
        <div role="tablist" aria-label="Cycle status" className="flex flex-wrap gap-2 border-b border-border">
          {CYCLE_TABS.map((t) => (
            <button
              key={t}
              role="tab"
              aria-selected={tab === t}
              className={`px-3 py-1.5 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
              onClick={() => {
                setTab(t);
                setPage(1);
              }}
            >
              {t} ({table.counts[t]})
            </button>
          ))}
        </div>
        <div className="flex gap-2">
          <input
            aria-label="Search cycles"
            placeholder="Search cycles…"
            value={search}
            onChange={(e) => {
              setSearch(e.target.value);
              setPage(1);
            }}
            className="h-9 flex-1 rounded-md border border-border bg-background px-2 text-sm"
          />
          <select
            aria-label="Sort"
            value={sort}
            onChange={(e) => setSort(e.target.value as CycleSort)}
            className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          >
            {CYCLE_SORTS.map((s) => (
              <option key={s}>{s}</option>
            ))}
          </select>
        </div>
        {cycles.data && !rows.length && <p className="text-sm text-text-muted">No review cycles yet.</p>}
        {rows.length > 0 && !table.rows.length && <p className="text-sm text-text-muted">No cycles match this filter.</p>}
        {shown.length > 0 && (
          <table className="w-full text-sm">
            <thead className="text-left text-text-secondary">
              <tr>
                <th>Cycle</th>
                <th>Period</th>
                <th>Participants</th>
                <th>Progress</th>
                <th>Status</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {shown.map(({ cycle: c, shown: s, description }) => {
                const list = byCycle.get(c.id) ?? [];
                const menu = manage ? pageCycleMenu(s) : [];
                return (
                  <tr key={c.id} className="border-t border-border" data-testid="cycle-row" data-shown={s}>
                    <td className="py-1.5">
                      <div className="font-medium">{c.name}</div>
                      <div className="text-xs text-text-secondary">{description}</div>
                    </td>
                    <td>{cyclePeriod(c, day)}</td>
                    <td>{list.length}</td>
                    <td>{cycleProgress(list)}%</td>
                    <td>{s}</td>
                    <td className="text-right">
                      {menu.length > 0 && <RowMenu label={`Actions for ${c.name}`} items={menu.map((a) => ({ label: a, onSelect: () => void move(c, a) }))} />}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
        <FixedPager page={at} size={CYCLE_PAGE} total={table.rows.length} onPage={setPage} />
        {error && (
          <p role="alert" className="text-xs text-error-text">
            {error}
          </p>
        )}
      </section>
      {dialog === "cycle" && <CycleDialog onClose={() => setDialog(null)} />}
      {dialog === "assign" && <AssignDialog managerOnly onClose={() => setDialog(null)} />}
    </div>
  );
}

/** A three-colour ring: completed, in progress, not started, with the in-progress share in the centre. */
function Ring({ completed, inProgress, notStarted, centre }: { completed: number; inProgress: number; notStarted: number; centre: string }) {
  const total = completed + inProgress + notStarted || 1;
  const r = 30;
  const c = 2 * Math.PI * r;
  const parts = [
    [completed, "stroke-success"],
    [inProgress, "stroke-primary"],
    [notStarted, "stroke-text-muted"],
  ] as const;
  let offset = 0;
  return (
    <svg viewBox="0 0 80 80" className="my-2 h-24 w-24" role="img" aria-label={`In progress ${centre}`}>
      {parts.map(([n, cls], i) => {
        const len = (n / total) * c;
        const el = (
          <circle
            key={i}
            cx="40"
            cy="40"
            r={r}
            fill="none"
            strokeWidth="10"
            className={cls}
            strokeDasharray={`${len} ${c - len}`}
            strokeDashoffset={-offset}
            transform="rotate(-90 40 40)"
          />
        );
        offset += len;
        return el;
      })}
      <text x="40" y="44" textAnchor="middle" className="fill-current text-xs">
        {centre}
      </text>
    </svg>
  );
}
