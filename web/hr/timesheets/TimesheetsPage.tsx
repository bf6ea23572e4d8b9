// The organisation's attendance as a timesheet grid: a month or a week of minutes per employee and
// day with leave, holidays and overtime, the five cards, ten rows a page, the side panel with the
// day and the period's summary, the quoted export, and the queue of access requests and corrections.
import { useMemo, useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { ChevronLeft, ChevronRight, Download } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { saveCsv, toCsv } from "@/files/csv";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askNote } from "@/ui/confirm";
import { formatDateTime } from "@/ui/dates";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { TABLE_GAPS } from "@/ui/table";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { clampPage, pageButtons, showingText } from "../kit/lists";
import { initials } from "../kit/records";
import {
  getAttendance,
  getAttendanceCorrections,
  getHolidays,
  getLeaveRequests,
  reviewAttendanceCorrection,
  TIME_STALE_MS,
  timeKeys,
  useOrg,
  useRefresh,
} from "../kit/time-api";
import { HrError, StatCard } from "../kit/ui";
import { getTimesheetAccessRequests, reviewTimesheetAccessRequest, sheetKeys, useSheetRefresh } from "./api";
import {
  csvName,
  DAY_TARGET,
  departmentOf,
  expandLeave,
  filterRows,
  GRID_PAGE,
  gridCards,
  gridCsv,
  gridRows,
  holidaysIn,
  hoursText,
  LEGEND,
  movePeriod,
  nameOf,
  periodDays,
  rowSummary,
  type CellKind,
  type GridHoliday,
  type GridLeave,
  type GridRecord,
  type GridRow,
  type Period,
} from "./grid";
import { rejectWithNote } from "./mine";

const selectClass = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const NOTE = { title: "Reject", label: "Rejection note (optional)", confirmLabel: "Reject", destructive: true };

const CELL_CLASS: Record<CellKind, string> = {
  future: "text-text-muted",
  absent: "bg-red-100 text-red-800 dark:bg-red-900/50 dark:text-red-200",
  leave: "bg-purple-100 text-purple-800 dark:bg-purple-900/50 dark:text-purple-200",
  wfh: "bg-sky-100 text-sky-800 dark:bg-sky-900/50 dark:text-sky-200",
  half: "bg-amber-100 text-amber-900 dark:bg-amber-900/50 dark:text-amber-200",
  work: "bg-green-100 text-green-800 dark:bg-green-900/50 dark:text-green-200",
  overtime: "bg-orange-200 text-orange-900 dark:bg-orange-900/60 dark:text-orange-100",
  none: "text-text-muted",
  holiday: "bg-pink-100 text-pink-800 dark:bg-pink-900/50 dark:text-pink-200",
  off: "bg-surface-elevated text-text-secondary",
  blank: "text-text-muted",
};

const weekdayOf = (d: string) => new Date(`${d}T12:00:00Z`).toLocaleDateString("en-US", { weekday: "short", timeZone: "UTC" });
const longDay = (d: string) =>
  new Date(`${d}T12:00:00Z`).toLocaleDateString("en-US", { weekday: "long", day: "numeric", month: "long", year: "numeric", timeZone: "UTC" });
const clock = (v: string | null | undefined) => (v ? formatDateTime(v) : "—");

function NoAccess() {
  return (
    <div className="mt-10 text-center" data-testid="no-access">
      <h2 className="text-base font-semibold">You don&apos;t have access to timesheets</h2>
      <p className="mt-1 text-sm text-text-muted">The timesheet grid requires the hrms.attendance.view permission.</p>
    </div>
  );
}

function SidePanel({
  row,
  dayIndex,
  days,
  leaveName,
  holidayName,
  onDay,
}: {
  row: GridRow | undefined;
  dayIndex: number;
  days: readonly string[];
  leaveName: string | undefined;
  holidayName: string | undefined;
  onDay(i: number): void;
}) {
  const [tab, setTab] = useState<"day" | "summary">("day");
  if (!row) {
    return (
      <aside className="w-full shrink-0 rounded-xl border border-border bg-surface p-4 text-sm text-text-muted lg:w-80" data-testid="grid-panel">
        Select a day cell
      </aside>
    );
  }
  const day = days[dayIndex]!;
  const cell = row.cells[dayIndex]!;
  const rec = row.records.get(day);
  const summary = rowSummary(row);
  return (
    <aside className="w-full shrink-0 rounded-xl border border-border bg-surface p-4 text-sm lg:w-80" data-testid="grid-panel">
      <div className="flex items-center gap-2">
        <span className="flex h-8 w-8 items-center justify-center rounded-full bg-primary-subtle text-xs font-medium">{initials(nameOf(row.employee))}</span>
        <div>
          <div className="font-medium">{nameOf(row.employee)}</div>
          <div className="text-xs text-text-muted">{departmentOf(row.employee) || "—"}</div>
        </div>
      </div>
      <div role="tablist" aria-label="Day details" className="mt-3 flex gap-1 border-b border-border">
        {(
          [
            ["day", "Day View"],
            ["summary", "Summary"],
          ] as const
        ).map(([k, label]) => (
          <button
            key={k}
            type="button"
            role="tab"
            aria-selected={tab === k}
            onClick={() => setTab(k)}
            className={`-mb-px border-b-2 px-2 py-1.5 text-xs ${tab === k ? "border-primary font-medium" : "border-transparent text-text-secondary"}`}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "day" ? (
        <div className="mt-3 flex flex-col gap-2" data-testid="day-view">
          <div className="flex items-center justify-between">
            <Button size="icon" variant="ghost" aria-label="Previous day" disabled={dayIndex === 0} onClick={() => onDay(dayIndex - 1)}>
              <ChevronLeft size={14} />
            </Button>
            <span className="font-medium" data-testid="day-view-date">
              {longDay(day)}
            </span>
            <Button size="icon" variant="ghost" aria-label="Next day" disabled={dayIndex >= days.length - 1} onClick={() => onDay(dayIndex + 1)}>
              <ChevronRight size={14} />
            </Button>
          </div>
          <div className="flex justify-between">
            <span className="text-text-muted">Total Hours</span>
            <span>{hoursText(cell.minutes)}</span>
          </div>
          {rec ? (
            <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
              <dt className="text-text-muted">Checked in</dt>
              <dd>{clock(rec.checkInAt)}</dd>
              <dt className="text-text-muted">Checked out</dt>
              <dd>{clock(rec.checkOutAt)}</dd>
              <dt className="text-text-muted">Worked</dt>
              <dd>{hoursText(cell.minutes)}</dd>
              <dt className="text-text-muted">Status</dt>
              <dd className="capitalize">{(rec.status ?? "—").replace(/_/g, " ")}</dd>
              {rec.presenceStatus ? (
                <>
                  <dt className="text-text-muted">Presence</dt>
                  <dd className="capitalize">{rec.presenceStatus.replace(/_/g, " ")}</dd>
                </>
              ) : null}
              <dt className="text-text-muted">Activity</dt>
              <dd>{`Attendance recorded${rec.createdAt ? ` · ${formatDateTime(rec.createdAt)}` : ""}`}</dd>
            </dl>
          ) : leaveName ? (
            <p>{"On leave" + " — " + leaveName}</p>
          ) : holidayName ? (
            <p>{"Holiday" + " — " + holidayName}</p>
          ) : (
            <p className="text-text-muted">No timesheet entries for this day.</p>
          )}
        </div>
      ) : (
        <dl className="mt-3 grid grid-cols-[1fr_auto] gap-y-1" data-testid="summary-view">
          <dt className="text-text-muted">Hours in period</dt>
          <dd>{summary.hours}</dd>
          <dt className="text-text-muted">Days logged</dt>
          <dd>{summary.logged}</dd>
          <dt className="text-text-muted">Avg. per logged day</dt>
          <dd>{summary.average}</dd>
          <dt className="text-text-muted">Leave days in period</dt>
          <dd>{summary.leaveDays}</dd>
        </dl>
      )}
    </aside>
  );
}

function Approvals() {
  const org = useOrg();
  const manageSheets = usePermission("hrms.timesheet.manage");
  const approveCorrections = usePermission("hrms.attendance.approve");
  const refreshSheets = useSheetRefresh();
  const refreshTime = useRefresh();
  const access = useQuery({
    queryKey: [...sheetKeys.accessQueue(org), "pending"],
    queryFn: () => getTimesheetAccessRequests("pending"),
    enabled: manageSheets,
  });
  const corrections = useQuery({
    queryKey: timeKeys.corrections(org, "pending"),
    queryFn: () => getAttendanceCorrections("pending"),
    staleTime: TIME_STALE_MS.corrections,
  });
  const act = useMutation({
    mutationFn: (call: () => Promise<unknown>) => call(),
    meta: { suppressErrorToast: true },
    onError: (e) => toast.error(errorMessage(e)),
  });
  const requests = manageSheets ? (access.data ?? []) : [];
  const fixes = corrections.data ?? [];
  const name = (e: { firstName?: string | null; lastName?: string | null }) => [e.firstName ?? "", e.lastName ?? ""].join(" ").trim();
  const local = (v: string | null | undefined) => (v ? formatDateTime(v) : "—");
  if (!requests.length && !fixes.length) {
    if ((manageSheets && access.isPending) || corrections.isPending) return <Spinner />;
    return (
      <div className="py-10 text-center" data-testid="approvals-empty">
        <p className="font-medium">No pending approvals</p>
        <p className="text-sm text-text-muted">Timesheet access and correction requests will appear here.</p>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-4" data-testid="grid-approvals">
      {manageSheets && (
        <section className="rounded-xl border border-border bg-surface p-4" data-testid="access-requests">
          <h2 className="mb-2 text-sm font-semibold">Timesheet access requests</h2>
          <table className={`w-full text-sm ${TABLE_GAPS}`}>
            <thead>
              <tr className="text-left text-text-muted">
                {["Employee", "Requested window", "Reason", "Requested", ""].map((h) => (
                  <th key={h} className="py-1 font-medium">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {requests.map((r) => (
                <tr key={r.id} className="border-t border-border" data-testid="access-request-row">
                  <td className="py-1">{name(r.employee)}</td>
                  <td className="whitespace-nowrap">{`${r.fromDate} – ${r.toDate}`}</td>
                  <td>{r.reason || "—"}</td>
                  <td className="whitespace-nowrap">{r.createdAt.slice(0, 10)}</td>
                  <td className="whitespace-nowrap text-right">
                    <Button
                      size="sm"
                      variant="secondary"
                      disabled={act.isPending}
                      onClick={() => act.mutate(() => reviewTimesheetAccessRequest(r.id, "approved").then(() => refreshSheets("access")))}
                    >
                      Approve
                    </Button>{" "}
                    <Button
                      size="sm"
                      variant="ghost"
                      disabled={act.isPending}
                      onClick={() =>
                        void rejectWithNote(
                          () => askNote(NOTE),
                          (note) => act.mutateAsync(() => reviewTimesheetAccessRequest(r.id, "rejected", note).then(() => refreshSheets("access"))),
                        )
                      }
                    >
                      Reject
                    </Button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          {!requests.length && <p className="text-sm text-text-muted">No pending access requests.</p>}
        </section>
      )}
      <section className="rounded-xl border border-border bg-surface p-4" data-testid="correction-requests">
        <h2 className="mb-2 text-sm font-semibold">Attendance corrections</h2>
        <table className={`w-full text-sm ${TABLE_GAPS}`}>
          <thead>
            <tr className="text-left text-text-muted">
              {["Employee", "Date", "Requested check-in", "Requested check-out", "Reason", ""].map((h) => (
                <th key={h} className="py-1 font-medium">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {fixes.map((c) => (
              <tr key={c.id} className="border-t border-border" data-testid="grid-correction-row">
                <td className="py-1">{c.employeeName || c.employeeId}</td>
                <td className="whitespace-nowrap">{c.date.slice(0, 10)}</td>
                <td className="whitespace-nowrap">{local(c.requestedCheckInAt)}</td>
                <td className="whitespace-nowrap">{local(c.requestedCheckOutAt)}</td>
                <td>{c.reason || "—"}</td>
                <td className="whitespace-nowrap text-right">
                  {approveCorrections && (
                    <>
                      <Button
                        size="sm"
                        variant="secondary"
                        disabled={act.isPending}
                        onClick={() => act.mutate(() => reviewAttendanceCorrection(c.id, "approve").then(() => refreshTime("correction-review")))}
                      >
                        Approve
                      </Button>{" "}
                      <Button
                        size="sm"
                        variant="ghost"
                        disabled={act.isPending}
                        onClick={() =>
                          void rejectWithNote(
                            () => askNote(NOTE),
                            (note) => act.mutateAsync(() => reviewAttendanceCorrection(c.id, "reject", note).then(() => refreshTime("correction-review"))),
                          )
                        }
                      >
                        Reject
                      </Button>
                    </>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {!fixes.length && <p className="text-sm text-text-muted">No pending corrections.</p>}
      </section>
    </div>
  );
}

export interface GridData {
  employees: Parameters<typeof gridRows>[0]["employees"];
  records: readonly GridRecord[];
  leave: readonly GridLeave[];
  holidays: readonly GridHoliday[];
}

/** The grid's screen over loaded data; the page hands it the service's answers. */
export function TimesheetGrid({
  data,
  period,
  anchor,
  today,
  pending,
  onPeriod,
  onAnchor,
  approvals,
}: {
  data: GridData;
  period: Period;
  anchor: string;
  today: string;
  pending: number;
  onPeriod(p: Period): void;
  onAnchor(day: string): void;
  approvals?: React.ReactNode;
}) {
  const [department, setDepartment] = useState("");
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(1);
  const [tab, setTab] = useState<"grid" | "approvals">("grid");
  const [picked, setPicked] = useState<{ employeeId: string; day: string } | null>(null);
  const { days, label } = useMemo(() => periodDays(period, anchor), [period, anchor]);
  // The cells of every employee are worked out once per period and data; filters and pages only slice them.
  const rows = useMemo(
    () => gridRows({ employees: data.employees, records: data.records, leave: data.leave, holidays: data.holidays, days, today, now: new Date() }),
    [data, days, today],
  );
  const filtered = useMemo(() => filterRows(rows, department, search), [rows, department, search]);
  const cards = useMemo(() => gridCards(filtered, days, data.leave, pending), [filtered, days, data.leave, pending]);
  const leaveByDay = useMemo(() => expandLeave(data.leave), [data.leave]);
  const holidays = useMemo(() => holidaysIn(data.holidays, days), [data.holidays, days]);
  const departments = useMemo(() => [...new Set(rows.map((r) => departmentOf(r.employee)).filter(Boolean))].sort(), [rows]);
  const current = clampPage(page, GRID_PAGE, filtered.length);
  const shown = filtered.slice((current - 1) * GRID_PAGE, current * GRID_PAGE);
  const selectedRow = picked ? rows.find((r) => r.employee.id === picked.employeeId) : undefined;
  const dayIndex = picked ? days.indexOf(picked.day) : -1;
  const exportCsv = async () => {
    const { header, rows: lines } = gridCsv(filtered, days);
    await saveCsv(toCsv(header, lines, { quoting: "always" }) + "\n", csvName(days));
  };
  const move = (step: -1 | 1) => {
    onAnchor(movePeriod(period, anchor, step));
    setPicked(null);
  };

  return (
    <div className="flex min-h-0 flex-col gap-4" data-testid="timesheet-grid-page">
      <header className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex flex-wrap items-center gap-2">
          <div role="group" aria-label="Period" className="flex rounded-md border border-border">
            {(["month", "week"] as const).map((p) => (
              <button
                key={p}
                type="button"
                aria-pressed={period === p}
                onClick={() => {
                  onPeriod(p);
                  setPicked(null);
                }}
                className={`px-3 py-1.5 text-sm capitalize ${period === p ? "bg-primary text-white" : "text-text-secondary"}`}
              >
                {p}
              </button>
            ))}
          </div>
          <Button size="sm" variant="secondary" onClick={() => onAnchor(today)}>
            Today
          </Button>
          <Button size="icon" variant="ghost" aria-label="Previous period" onClick={() => move(-1)}>
            <ChevronLeft size={16} />
          </Button>
          <span className="min-w-44 text-center font-medium" data-testid="period-label">
            {label}
          </span>
          <Button size="icon" variant="ghost" aria-label="Next period" onClick={() => move(1)}>
            <ChevronRight size={16} />
          </Button>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <select
            aria-label="Department"
            className={selectClass}
            value={department}
            onChange={(e) => {
              setDepartment(e.target.value);
              setPage(1);
            }}
          >
            <option value="">All departments</option>
            {departments.map((d) => (
              <option key={d}>{d}</option>
            ))}
          </select>
          <Button variant="secondary" disabled={!filtered.length} onClick={() => void exportCsv()}>
            <Download size={14} /> Export
          </Button>
        </div>
      </header>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
        <StatCard label="Total Hours" value={`${cards.totalHours}h`} testId="card-total-hours">
          <div className="mt-1 text-xs text-text-muted">{period === "month" ? `in ${label}` : "selected week"}</div>
        </StatCard>
        <StatCard label="Overtime Hours" value={hoursText(cards.overtimeMinutes)} testId="card-overtime">
          <div className="mt-1 text-xs text-text-muted">{"beyond " + DAY_TARGET / 60 + "h/day"}</div>
        </StatCard>
        <StatCard label="Active Employees" value={cards.active} testId="card-active">
          <div className="mt-1 text-xs text-text-muted">{`of ${cards.of} in filter`}</div>
        </StatCard>
        <StatCard label="Leave Days" value={cards.leaveDays} testId="card-leave">
          <div className="mt-1 text-xs text-text-muted">approved, in period</div>
        </StatCard>
        <StatCard label="Pending Approval" value={cards.pending} testId="card-pending">
          <div className="mt-1 text-xs text-text-muted">corrections &amp; access requests</div>
        </StatCard>
      </div>
      <div role="tablist" aria-label="Timesheet views" className="flex gap-1 border-b border-border">
        {(
          [
            ["grid", "Timesheet"],
            ["approvals", `Approvals (${pending})`],
          ] as const
        ).map(([k, l]) => (
          <button
            key={k}
            type="button"
            role="tab"
            aria-selected={tab === k}
            onClick={() => setTab(k)}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === k ? "border-primary font-medium text-text" : "border-transparent text-text-secondary hover:text-text"}`}
          >
            {l}
          </button>
        ))}
      </div>
      {tab === "approvals" ? (
        approvals
      ) : (
        <div className="flex min-h-0 flex-col gap-3 lg:flex-row">
          <section className="min-w-0 flex-1 rounded-xl border border-border bg-surface p-3" data-testid="grid-section">
            <div className="mb-2 flex flex-wrap items-center justify-between gap-2">
              <div className="w-60">
                <Input
                  aria-label="Search employee"
                  placeholder="Search employee..."
                  value={search}
                  onChange={(e) => {
                    setSearch(e.target.value);
                    setPage(1);
                  }}
                />
              </div>
              <ul className="flex flex-wrap gap-2 text-xs" aria-label="Legend">
                {LEGEND.map(([text, kind]) => (
                  <li key={kind} className="flex items-center gap-1">
                    <span className={`inline-block h-3 w-3 rounded-sm border border-border ${CELL_CLASS[kind]}`} />
                    {text}
                  </li>
                ))}
              </ul>
            </div>
            <div className="overflow-x-auto" data-testid="grid-scroller">
              <table className="border-separate border-spacing-0 text-xs" data-testid="timesheet-grid">
                <thead>
                  <tr>
                    <th className="sticky left-0 z-10 min-w-48 bg-surface px-2 py-1 text-left font-medium text-text-muted">Employee</th>
                    {days.map((d) => (
                      <th
                        key={d}
                        data-day={d}
                        aria-current={d === today ? "date" : undefined}
                        className={`min-w-11 px-1 py-1 text-center font-medium ${d === today ? "rounded-t bg-primary text-white" : "text-text-muted"}`}
                      >
                        <div>{weekdayOf(d)}</div>
                        <div>{d.slice(8, 10)}</div>
                      </th>
                    ))}
                    <th className="px-2 py-1 text-right font-medium text-text-muted">Total</th>
                  </tr>
                </thead>
                <tbody>
                  {shown.map((r) => (
                    <tr key={r.employee.id} data-testid="grid-row" data-employee={nameOf(r.employee)}>
                      <td className="sticky left-0 z-10 border-t border-border bg-surface px-2 py-1">
                        <div className="flex items-center gap-2">
                          <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-primary-subtle text-[10px] font-medium">
                            {initials(nameOf(r.employee))}
                          </span>
                          <div className="min-w-0">
                            <div className="truncate font-medium">{nameOf(r.employee)}</div>
                            <div className="truncate text-text-muted">{departmentOf(r.employee) || "—"}</div>
                          </div>
                        </div>
                      </td>
                      {r.cells.map((c, i) => {
                        const on = picked?.employeeId === r.employee.id && picked.day === days[i];
                        return (
                          <td key={days[i]} className="border-t border-border p-0.5">
                            <button
                              type="button"
                              data-testid="grid-cell"
                              data-day={days[i]}
                              data-kind={c.kind}
                              title={c.title}
                              aria-label={`${nameOf(r.employee)} ${days[i]}: ${c.text}`}
                              aria-pressed={on}
                              onClick={() => setPicked({ employeeId: r.employee.id, day: days[i]! })}
                              className={`h-8 w-full rounded text-center ${CELL_CLASS[c.kind]} ${on ? "ring-2 ring-primary" : ""} ${days[i] === today ? "outline outline-1 outline-primary" : ""}`}
                            >
                              {c.text}
                            </button>
                          </td>
                        );
                      })}
                      <td className="border-t border-border px-2 py-1 text-right font-medium" data-testid="grid-total">
                        {hoursText(r.total)}
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
            {!filtered.length && <p className="py-6 text-center text-sm text-text-muted">No employees match the current filters.</p>}
            {filtered.length > 0 && (
              <div className="mt-3">
                <Pager
                  page={current}
                  size={GRID_PAGE}
                  sizes={[GRID_PAGE]}
                  total={filtered.length}
                  countText={showingText(current, GRID_PAGE, filtered.length)}
                  buttons={pageButtons(Math.ceil(filtered.length / GRID_PAGE))}
                  onPage={setPage}
                  onSize={() => undefined}
                />
              </div>
            )}
          </section>
          <SidePanel
            row={selectedRow}
            dayIndex={dayIndex < 0 ? 0 : dayIndex}
            days={days}
            leaveName={selectedRow && dayIndex >= 0 ? leaveByDay.get(`${selectedRow.employee.id}|${days[dayIndex]}`) : undefined}
            holidayName={dayIndex >= 0 ? holidays.get(days[dayIndex]!) : undefined}
            onDay={(i) => setPicked((p) => (p ? { ...p, day: days[i]! } : p))}
          />
        </div>
      )}
    </div>
  );
}

function Timesheets() {
  const org = useOrg();
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const manageSheets = usePermission("hrms.timesheet.manage");
  const [period, setPeriod] = useState<Period>("month");
  const [anchor, setAnchor] = useState(today);
  const { days } = periodDays(period, anchor);
  const from = days[0]!;
  const to = days[days.length - 1]!;
  const employees = useQuery({ queryKey: hrKeys.employees(org, {}), queryFn: () => getEmployees({}), staleTime: STALE_MS.employees });
  const records = useQuery({
    queryKey: timeKeys.attendance(org, { from, to }),
    queryFn: () => getAttendance({ from, to }),
    staleTime: TIME_STALE_MS.attendance,
  });
  const leave = useQuery({
    queryKey: timeKeys.requests(org, { status: "approved" }),
    queryFn: () => getLeaveRequests({ status: "approved" }),
    staleTime: TIME_STALE_MS.requests,
  });
  const holidays = useQuery({ queryKey: timeKeys.holidays(org), queryFn: getHolidays, staleTime: TIME_STALE_MS.holidays });
  const corrections = useQuery({
    queryKey: timeKeys.corrections(org, "pending"),
    queryFn: () => getAttendanceCorrections("pending"),
    staleTime: TIME_STALE_MS.corrections,
  });
  const access = useQuery({
    queryKey: [...sheetKeys.accessQueue(org), "pending"],
    queryFn: () => getTimesheetAccessRequests("pending"),
    enabled: manageSheets,
  });
  const people = useMemo(() => (employees.data ?? []).filter((e) => e.status !== "terminated"), [employees.data]);
  const data = useMemo<GridData>(
    () => ({ employees: people, records: records.data ?? [], leave: leave.data ?? [], holidays: holidays.data ?? [] }),
    [people, records.data, leave.data, holidays.data],
  );
  const failed = [employees, records, leave, holidays].find((q) => q.isError);
  if (failed) return <HrError error={failed.error} onRetry={() => void failed.refetch()} />;
  if (employees.isPending || records.isPending || leave.isPending || holidays.isPending) return <Spinner />;
  const pending = (corrections.data?.length ?? 0) + (manageSheets ? (access.data?.length ?? 0) : 0);
  return (
    <TimesheetGrid
      data={data}
      period={period}
      anchor={anchor}
      today={today}
      pending={pending}
      onPeriod={setPeriod}
      onAnchor={setAnchor}
      approvals={<Approvals />}
    />
  );
}

/** The `timesheets` page. */
export default function TimesheetsPage() {
  const allowed = usePermission("hrms.attendance.view");
  return (
    <div data-testid="page" data-view="timesheets" className="h-full overflow-auto p-6">
      <h1 className="mb-4 text-xl font-semibold">Timesheets</h1>
      {allowed ? <Timesheets /> : <NoAccess />}
    </div>
  );
}
