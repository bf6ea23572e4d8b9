// The HR manager's landing page: each list read on its own with its own retry, the figures of the
// organisation's day, the brief and check-in panels lent by the home area, cards that open their views.
import { useMemo, useState, type ReactNode } from "react";
import { useQuery, type UseQueryResult } from "@tanstack/react-query";
import { queryKeys } from "@/api/query";
import { getMe } from "@/api/auth";
import { dayIn, getDisplayTimeZone, hourIn } from "@/api/timezone";
import { RegisteredPanel } from "@/shell/panel-registry";
import { registerViewReads, useFirstReadsTogether } from "@/shell/view-reads";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { formatDate } from "@/ui/dates";
import { useOrg } from "../kit/time-api";
import { HrError } from "../kit/ui";
import {
  ageOf,
  approvalRows,
  attendanceTrend,
  currentCycle,
  cycleProgress,
  greeting,
  latestPeriod,
  leaveByType,
  onLeaveToday,
  openTickets,
  peopleActivity,
  pendingCorrections,
  pendingLeave,
  PERIODS,
  rate,
  presentOn,
  recommendation,
  summaryPoints,
  taskIcon,
  totalEmployees,
  upcomingTasks,
  type DashEmployee,
} from "./figures";
import { dashboardReads, startDashboardReads } from "./reads";

const RING_COLOURS = ["#6366f1", "#22c55e", "#f59e0b", "#0ea5e9", "#ef4444", "#a855f7"];

const organisationDay = () => dayIn(new Date(), getDisplayTimeZone() || "UTC");

// Entering the view starts the lists before the page renders.
registerViewReads("hr-dashboard", (entry) => startDashboardReads(entry, organisationDay()));

/** What a panel shows of a list's read: kept while the read's state stays, so a panel is drawn again only when its own lists change. */
interface ListState {
  status: UseQueryResult<unknown>["status"];
  error: Error | null;
  refetch(): unknown;
}
function useListState(q: UseQueryResult<unknown>): ListState {
  return useMemo(() => ({ status: q.status, error: q.error, refetch: q.refetch }), [q.status, q.error, q.refetch]);
}

/** What a list shows while the page's first answers are held back: still loading, with the list's own retry. */
function held(q: Pick<UseQueryResult<unknown>, "refetch">): UseQueryResult<unknown> {
  // Only what the page reads: spreading the result would subscribe the page to every change of it.
  return {
    status: "pending",
    isPending: true,
    isSuccess: false,
    isError: false,
    data: undefined,
    error: null,
    refetch: q.refetch,
  } as unknown as UseQueryResult<unknown>;
}

/** A panel with its own state: a retry when its list failed, "…" while loading. */
function Panel({ title, q, children, testId, action }: { title: string; q: ListState[]; children: ReactNode; testId: string; action?: ReactNode }) {
  const failed = q.find((x) => x.status === "error");
  return (
    <section data-testid={testId} className="space-y-2 rounded-xl border border-border bg-surface p-4 text-sm text-text">
      <header className="flex items-center">
        <h2 className="flex-1 font-semibold">{title}</h2>
        {action}
      </header>
      {failed ? (
        <HrError error={failed.error} onRetry={() => q.forEach((x) => x.status === "error" && void x.refetch())} />
      ) : q.some((x) => x.status === "pending") ? (
        <p className="text-text-secondary">…</p>
      ) : (
        children
      )}
    </section>
  );
}

export default function HrDashboardPage() {
  const org = useOrg();
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const go = useMainStore((s) => s.setActiveView);
  const zone = getDisplayTimeZone();
  const now = new Date();
  const today = dayIn(now, zone || "UTC");
  const [period, setPeriod] = useState<number | null>(30);

  const reads = dashboardReads(org, today);
  const lists = [
    useQuery(reads.employees),
    useQuery(reads.overview),
    useQuery(reads.analytics),
    useQuery(reads.leaves),
    useQuery(reads.corrections),
    useQuery(reads.attendance),
    useQuery(reads.tickets),
    useQuery(reads.cycles),
    useQuery(reads.reviews),
    useQuery(reads.todos),
    useQuery(reads.periods),
  ] as const;
  // The first answers are drawn together: each one alone would lay out and paint the whole page again.
  const shown = useFirstReadsTogether(lists.some((q) => q.isPending));
  const [employees, overview, analytics, leaves, corrections, attendance, tickets, cycles, reviews, todos, periods] = shown
    ? lists
    : (lists.map(held) as unknown as typeof lists);

  const total = totalEmployees(overview.data?.totalEmployees, analytics.data?.headcount, employees.data);
  // Each list's answer draws the page again: the figures are worked out again only from the lists they read.
  const pendLeave = useMemo(() => pendingLeave(leaves.data ?? []), [leaves.data]);
  const todayLeave = useMemo(() => onLeaveToday(leaves.data ?? [], today), [leaves.data, today]);
  const pendCorr = useMemo(() => pendingCorrections(corrections.data ?? []), [corrections.data]);
  const approvals = pendLeave.length + pendCorr.length;
  const todayRate = rate(presentOn(attendance.data ?? [], today), total);
  const trend = useMemo(() => attendanceTrend(attendance.data ?? [], today, total), [attendance.data, today, total]);
  const cycle = useMemo(() => currentCycle(cycles.data ?? []), [cycles.data]);
  const progress = useMemo(() => cycleProgress(cycle, reviews.data ?? []), [cycle, reviews.data]);
  const pay = latestPeriod(periods.data ?? []);
  const facts = {
    approvals,
    onLeave: todayLeave.length,
    cycle,
    openReviews: progress.pending + progress.submitted,
    period: pay,
    employees: total,
    attendanceRate: todayRate,
  };
  const upcomingReviews = analytics.data?.lifecycle?.upcomingReviews ?? progress.total;
  const first = me.data?.firstName || "there";
  const settled = [employees, overview, analytics, leaves, corrections, attendance, tickets, cycles, reviews, todos, periods].every((q) => !q.isPending);
  const loading = (q: UseQueryResult<unknown>) => (q.isPending ? "…" : q.isError ? "—" : null);
  const leavesState = useListState(leaves);
  const correctionsState = useListState(corrections);
  const attendanceState = useListState(attendance);
  const cyclesState = useListState(cycles);
  const reviewsState = useListState(reviews);
  const todosState = useListState(todos);
  const employeesState = useListState(employees);
  const points = summaryPoints(facts);
  const advice = recommendation(facts);
  const pointsKey = points.join("\n");
  // The home area's panels are drawn again only when the brief's figures change, not on every answer.
  const brief = useMemo(
    () => <RegisteredPanel name="home.daily-brief" props={{ fallback: pointsKey ? pointsKey.split("\n") : [], recommendation: advice }} />,
    [pointsKey, advice],
  );
  const checkIn = useMemo(() => <RegisteredPanel name="home.check-in" />, []);

  // The panels below are kept while their own lists and figures stay, so one list's answer draws only its panels.
  const leavePanel = useMemo(
    () => (
      <Panel title="Leave Overview" q={[leavesState]} testId="leave-overview">
        {todayLeave.length === 0 ? (
          <p className="text-text-secondary">Nobody is on leave today.</p>
        ) : (
          <Ring
            title="On Leave Today"
            values={leaveByType(todayLeave).map((x) => [x.name, x.count])}
            centre={todayLeave.length}
            centreLabel="On Leave Today"
            colours={RING_COLOURS}
          />
        )}
      </Panel>
    ),
    [leavesState, todayLeave],
  );
  const trendPanel = useMemo(
    () => (
      <Panel title="Attendance Trend" q={[attendanceState]} testId="attendance-trend">
        <div className="flex h-32 items-end gap-2">
          {trend.map((d) => (
            <div key={d.day} className="flex flex-1 flex-col items-center gap-1">
              <div className="w-full rounded-t bg-primary" ref={(el) => void (el && (el.style.height = `${d.height}%`))} title={`${d.rate}%`} />
              <span className="text-xs text-text-secondary">{d.weekday}</span>
            </div>
          ))}
        </div>
      </Panel>
    ),
    [attendanceState, trend],
  );
  const cyclePanel = useMemo(
    () => (
      <Panel title="Performance Cycle" q={[cyclesState, reviewsState]} testId="performance-cycle">
        {cycle ? (
          <Ring
            title={cycle.name}
            values={[
              ["Completed", progress.completed + progress.submitted],
              ["Pending", progress.pending],
            ]}
            centre={`${progress.percent}%`}
            centreLabel="Completed"
          />
        ) : (
          <p className="text-text-secondary">No active cycle.</p>
        )}
      </Panel>
    ),
    [cyclesState, reviewsState, cycle, progress],
  );
  const approvalsPanel = useMemo(
    () => (
      <Panel
        title="Pending Approvals"
        q={[leavesState, correctionsState]}
        testId="pending-approvals"
        action={
          <Button size="sm" variant="ghost" onClick={() => go("approvals")}>
            View All
          </Button>
        }
      >
        {approvalRows(leaves.data ?? [], corrections.data ?? []).length === 0 ? (
          <p className="text-text-secondary">Nothing waiting for approval.</p>
        ) : (
          <table className="w-full text-xs">
            <tbody>
              {approvalRows(leaves.data ?? [], corrections.data ?? []).map((r) => (
                <tr key={r.ref} data-testid="approval-row" className="border-t border-border">
                  <td className="py-1 font-mono">{r.ref}</td>
                  <td>{r.type}</td>
                  <td>{r.employee}</td>
                  <td>{r.dates}</td>
                  <td>{r.status}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </Panel>
    ),
    [leavesState, correctionsState, leaves.data, corrections.data, go],
  );
  const tasksPanel = useMemo(
    () => (
      <Panel title="Upcoming HR Tasks" q={[todosState]} testId="hr-tasks">
        {upcomingTasks((todos.data ?? []).filter((t) => !t.completed)).length === 0 ? (
          <p className="text-text-secondary">No open tasks.</p>
        ) : (
          <ul className="space-y-1">
            {upcomingTasks((todos.data ?? []).filter((t) => !t.completed)).map((t) => (
              <li key={t.id} className="flex gap-2" data-icon={taskIcon(t.title)}>
                <span className="flex-1">{t.title}</span>
                <span className="text-xs text-text-secondary">{t.dueDate ? formatDate(t.dueDate) : "No date"}</span>
              </li>
            ))}
          </ul>
        )}
      </Panel>
    ),
    [todosState, todos.data],
  );
  const activityPanel = useMemo(
    () => (
      <Panel title="Recent People Activity" q={[employeesState, leavesState]} testId="people-activity">
        {(() => {
          const at = new Date();
          const list = peopleActivity((employees.data ?? []) as DashEmployee[], leaves.data ?? [], reviews.data ?? [], period, at);
          return list.length === 0 ? (
            <p className="text-text-secondary">No recent people activity.</p>
          ) : (
            <ul className="space-y-1">
              {list.map((a, i) => (
                <li key={i} className="flex gap-2">
                  <span className="flex-1">
                    <b>{a.who}</b> {a.what}
                  </span>
                  <span className="text-xs text-text-secondary">{ageOf(a.at, at)}</span>
                </li>
              ))}
            </ul>
          );
        })()}
      </Panel>
    ),
    [employeesState, leavesState, employees.data, leaves.data, reviews.data, period],
  );
  const card = (label: string, value: ReactNode, sub: string, onOpen: () => void, testId: string) => (
    <button
      key={label}
      type="button"
      data-testid={testId}
      onClick={onOpen}
      className="rounded-lg border border-border bg-surface p-4 text-left text-text hover:bg-surface-muted"
    >
      <div className="text-xs font-medium uppercase tracking-wide text-text-muted">{label}</div>
      <div className="mt-1 text-2xl font-semibold tabular-nums">{value}</div>
      <div className="text-xs text-text-secondary">{sub}</div>
    </button>
  );

  return (
    <div data-testid="page" data-view="hr-dashboard" data-settled={settled} className="h-full space-y-4 overflow-auto p-6 text-text">
      <header className="flex flex-wrap items-end gap-3">
        <div className="flex-1">
          <h1 className="text-xl font-semibold">
            {greeting(hourIn(now, zone))}, {first}
          </h1>
          <p className="text-sm text-text-secondary">Here's what you need to know about your people today.</p>
        </div>
        <span className="text-sm text-text-secondary">{formatDate(today)}</span>
        <select
          aria-label="Period"
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          value={String(period)}
          onChange={(e) => setPeriod(e.target.value === "null" ? null : Number(e.target.value))}
        >
          {PERIODS.map((p) => (
            <option key={p.label} value={String(p.days)}>
              {p.label}
            </option>
          ))}
        </select>
      </header>
      <div className="grid gap-4 xl:grid-cols-3">
        <div className="xl:col-span-2">
          {brief}
          <p data-testid="hr-recommendation" className="mt-2 text-sm">
            {advice}
          </p>
        </div>
        <div className="space-y-4">
          <section className="rounded-xl border border-border bg-surface p-4 text-sm" data-testid="quick-actions">
            <h2 className="mb-2 font-semibold">Quick Actions</h2>
            <div className="grid grid-cols-2 gap-2">
              {(
                [
                  ["Approve Leave", () => go("leaves")],
                  ["Run Payroll", () => go("payroll")],
                  ["Start Review Cycle", () => go("hrms", { hrmsTab: "performance" })],
                  ["Add Employee", () => go("employees")],
                  ["Manage Policies", () => go("leaves")],
                  ["View Reports", () => go("hrms", { hrmsTab: "analytics" })],
                ] as Array<[string, () => void]>
              ).map(([l, fn]) => (
                <Button key={l} size="sm" variant="secondary" onClick={fn}>
                  {l}
                </Button>
              ))}
            </div>
          </section>
          {checkIn}
        </div>
      </div>
      <div className="grid gap-3 sm:grid-cols-3 xl:grid-cols-6">
        {card("Total Employees", loading(employees) ?? total, `+${analytics.data?.recentHires ?? 0} recent hires`, () => go("employees"), "card-total")}
        {card("On Leave Today", loading(leaves) ?? todayLeave.length, "approved for today", () => go("leaves"), "card-leave")}
        {card(
          "Attendance Rate",
          loading(attendance) ?? `${todayRate}%`,
          `${presentOn(attendance.data ?? [], today)} present today`,
          () => go("attendance"),
          "card-attendance",
        )}
        {card("Open Tickets (HR)", loading(tickets) ?? openTickets(tickets.data ?? []), "awaiting resolution", () => go("tickets"), "card-tickets")}
        {card(
          "Upcoming Reviews",
          loading(cycles) ?? upcomingReviews,
          cycle ? `in ${cycle.name}` : "no active cycle",
          () => go("hrms", { hrmsTab: "performance" }),
          "card-reviews",
        )}
        {card("Pending Approvals", loading(leaves) ?? approvals, "need action", () => go("approvals"), "card-approvals")}
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        {leavePanel}
        {trendPanel}
        {cyclePanel}
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        {approvalsPanel}
        {tasksPanel}
        {activityPanel}
      </div>
    </div>
  );
}
