// The page `attendance` ("Overall Attendance"): the period, five cards, the trend, distribution and
// department rates, the pending corrections with approve / reject, and every employee's day.
import { useMemo, useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { Check, X } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { dayIn, getDisplayTimeZone, withinLastDays } from "@/api/timezone";
import { saveCsv } from "@/files/csv";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { StackedBars } from "@/ui/charts/SeriesChart";
import { formatTime } from "@/ui/dates";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { getEmployees, getHrmsOverview, hrKeys, STALE_MS } from "../kit/api";
import { pageButtons, PAGE_SIZES, showingText } from "../kit/lists";
import {
  getAttendance,
  getAttendanceCorrections,
  getLeaveRequests,
  reviewAttendanceCorrection,
  TIME_STALE_MS,
  timeKeys,
  useOrg,
  useRefresh,
} from "../kit/time-api";
import { HrError, StatCard, StatusBadge } from "../kit/ui";
import { useSecondClock } from "./MyAttendance";
import {
  counted,
  countsOn,
  departmentRates,
  employeeRows,
  exportText,
  periodDays,
  periodRange,
  picture,
  share,
  STATUSES,
  trendLabels,
  trendSeries,
  workingText,
  type PeriodKind,
  type TableFilter,
} from "./overall";
import type { Range } from "./rules";

const COLOURS: Record<string, string> = { Present: "#16a34a", Absent: "#dc2626", "On Leave": "#6366f1", Late: "#d97706" };
const PERIODS: Array<[PeriodKind, string]> = [
  ["today", "Today"],
  ["week", "This Week"],
  ["month", "This Month"],
  ["custom", "Custom Range"],
];
const shortDate = (d: string) =>
  new Intl.DateTimeFormat("en-GB", { day: "2-digit", month: "short", year: "numeric", timeZone: "UTC" }).format(new Date(`${d}T00:00:00Z`));
const dayLabel = (d: string) => new Intl.DateTimeFormat("en-GB", { day: "numeric", month: "short", timeZone: "UTC" }).format(new Date(`${d}T00:00:00Z`));

export default function OverallAttendancePage() {
  const org = useOrg();
  const zone = getDisplayTimeZone();
  const now = useSecondClock();
  const today = dayIn(now, zone);
  const [kind, setKind] = useState<PeriodKind>("month");
  const [custom, setCustom] = useState<Range>({ from: today, to: today });
  const range = periodRange(kind, today, custom);
  const employees = useQuery({ queryKey: hrKeys.employees(org, {}), queryFn: () => getEmployees({}), staleTime: STALE_MS.employees });
  const overview = useQuery({ queryKey: hrKeys.overview(org), queryFn: getHrmsOverview, staleTime: STALE_MS.overview });
  const records = useQuery({
    queryKey: timeKeys.attendance(org, { from: range.from, to: range.to }),
    queryFn: () => getAttendance({ from: range.from, to: range.to }),
    staleTime: TIME_STALE_MS.attendance,
  });
  const leaves = useQuery({
    queryKey: timeKeys.requests(org, { status: "approved" }),
    queryFn: () => getLeaveRequests({ status: "approved" }),
    staleTime: TIME_STALE_MS.requests,
  });
  const failed = [employees, records, leaves].find((q) => q.isError);
  const body = failed ? (
    <HrError error={failed.error} onRetry={() => void failed.refetch()} />
  ) : employees.isPending || records.isPending || leaves.isPending ? (
    <Spinner />
  ) : (
    <Overall
      now={now}
      today={today}
      zone={zone}
      range={range}
      employees={employees.data ?? []}
      totalEmployees={overview.data?.totalEmployees}
      records={records.data ?? []}
      leaves={leaves.data ?? []}
      onPeriod={setKind}
    />
  );
  return (
    <div data-testid="page" data-view="attendance" className="h-full overflow-auto p-6">
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">Overall Attendance</h1>
        <div className="flex flex-wrap items-center gap-2 text-sm">
          <select
            aria-label="Period"
            className="h-9 rounded-md border border-border bg-background px-2"
            value={kind}
            onChange={(e) => setKind(e.target.value as PeriodKind)}
          >
            {PERIODS.map(([k, l]) => (
              <option key={k} value={k}>
                {l}
              </option>
            ))}
          </select>
          {kind === "custom" ? (
            <>
              <Input
                type="date"
                aria-label="Start date"
                className="w-36!"
                value={custom.from}
                onChange={(e) => setCustom((c) => ({ ...c, from: e.target.value }))}
              />
              <Input type="date" aria-label="End date" className="w-36!" value={custom.to} onChange={(e) => setCustom((c) => ({ ...c, to: e.target.value }))} />
            </>
          ) : null}
          <span className="text-text-secondary" data-testid="period-text">
            {shortDate(range.from)} – {shortDate(range.to)}
          </span>
        </div>
      </div>
      {body}
    </div>
  );
}

function Overall({
  now,
  today,
  zone,
  range,
  employees: all,
  totalEmployees,
  records,
  leaves,
  onPeriod,
}: {
  now: Date;
  today: string;
  zone: string | null;
  range: Range;
  employees: import("../kit/types").Employee[];
  totalEmployees: number | undefined;
  records: import("./rules").AttendanceRecord[];
  leaves: import("../leave/rules").LeaveRequest[];
  onPeriod(k: PeriodKind): void;
}) {
  const employees = useMemo(() => counted(all), [all]);
  const days = useMemo(() => periodDays(range, today), [range, today]);
  const p = useMemo(() => picture(employees, records, leaves, days, zone), [employees, records, leaves, days, zone]);
  const [filter, setFilter] = useState<TableFilter>({ search: "", department: "", location: "", status: "" });
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const last = days.length - 1;
  const todayCounts = last >= 0 ? countsOn(p, last) : { Present: 0, Absent: 0, Late: 0, "On Leave": 0 };
  const total = totalEmployees ?? employees.length;
  const joined = employees.filter((e) => withinLastDays(e.joiningDate, 30, now, zone)).length;
  const series = useMemo(() => trendSeries(p), [p]);
  const rates = useMemo(() => departmentRates(employees, p), [employees, p]);
  const rows = useMemo(() => employeeRows(employees, p, filter), [employees, p, filter]);
  const departments = useMemo(
    () => [...new Set(employees.map((e) => e.department?.name || e.departmentName).filter((d): d is string => !!d))].sort(),
    [employees],
  );
  const locations = useMemo(() => [...new Set(employees.map((e) => e.address?.trim()).filter((d): d is string => !!d))].sort(), [employees]);
  const pages = Math.max(1, Math.ceil(rows.length / size));
  const current = Math.min(page, pages);
  const shown = rows.slice((current - 1) * size, current * size);
  const change = (patch: Partial<TableFilter>) => {
    setFilter((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  async function exportCsv() {
    const saved = await saveCsv(
      exportText(rows, now, (iso) => (iso ? formatTime(iso) : "")),
      `attendance-${today}.csv`,
    );
    if (saved) toast.success("Export saved");
  }
  const maxDay = Math.max(0, ...days.map((_, i) => STATUSES.reduce((s, k) => s + (series[k][i] ?? 0), 0)));
  return (
    <div className="space-y-6" data-testid="overall-attendance">
      <div className="flex justify-end">
        <Button variant="secondary" onClick={() => void exportCsv()}>
          Export
        </Button>
      </div>
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-5">
        <StatCard label="Total Employees" value={total} testId="card-total">
          <div className="text-xs text-text-muted">{joined ? `+${joined} joined in last 30 days` : "Active employees"}</div>
        </StatCard>
        {(
          [
            ["Present Today", "Present"],
            ["Absent Today", "Absent"],
            ["Late Today", "Late"],
            ["On Leave Today", "On Leave"],
          ] as const
        ).map(([label, k]) => (
          <StatCard key={k} label={label} value={todayCounts[k]} testId={`card-${k.replace(" ", "-").toLowerCase()}`}>
            <div className="text-xs text-text-muted">{share(todayCounts[k], total)}</div>
          </StatCard>
        ))}
      </div>
      <div className="grid gap-4 xl:grid-cols-3">
        <section className="rounded-lg border border-border bg-surface p-4 xl:col-span-2" data-testid="trend">
          <h2 className="mb-2 text-sm font-semibold">Attendance Trend</h2>
          {days.length ? (
            <>
              <div className="flex gap-2">
                <div className="flex flex-col justify-between text-[10px] text-text-muted" aria-hidden>
                  <span>{maxDay}</span>
                  <span>{Math.round(maxDay / 2)}</span>
                  <span>0</span>
                </div>
                <StackedBars
                  label="Attendance Trend"
                  series={STATUSES.map((s) => ({ name: s, colour: COLOURS[s]!, values: series[s] }))}
                  labels={trendLabels(days, dayLabel)}
                />
              </div>
              <ul className="mt-2 flex flex-wrap gap-3 text-xs">
                {STATUSES.map((s) => (
                  <li key={s} className="flex items-center gap-1">
                    <span className="inline-block h-2 w-2 rounded-full" style={{ background: COLOURS[s] }} />
                    {s}
                  </li>
                ))}
              </ul>
            </>
          ) : (
            <p className="text-sm text-text-muted">No data in this range.</p>
          )}
        </section>
        <Ring
          title="Attendance Distribution"
          testId="distribution"
          values={STATUSES.map((s) => [`${s} ${share(todayCounts[s], employees.length)}`, todayCounts[s]] as [string, number])}
          colours={STATUSES.map((s) => COLOURS[s]!)}
          centre={employees.length}
          centreLabel="Employees"
        />
      </div>
      <div className="grid gap-4 xl:grid-cols-2">
        <section className="rounded-lg border border-border bg-surface p-4" data-testid="department-rates">
          <div className="mb-2 flex items-center justify-between">
            <h2 className="text-sm font-semibold">Department-wise Attendance</h2>
            <Button size="sm" variant="ghost" onClick={() => useMainStore.getState().setActiveView("departments")}>
              View All
            </Button>
          </div>
          {rates.length ? (
            <ul className="space-y-2 text-sm">
              {rates.map((r) => (
                <li key={r.name}>
                  <div className="flex justify-between">
                    <span>
                      {r.name} <span className="text-text-muted">({r.employees})</span>
                    </span>
                    <span className="tabular-nums">{r.percent}%</span>
                  </div>
                  <div className="mt-1 h-1.5 rounded-full bg-surface-elevated">
                    <div className="h-1.5 rounded-full bg-green-600" style={{ width: `${r.percent}%` }} />
                  </div>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-sm text-text-muted">No departments yet.</p>
          )}
        </section>
        <CorrectionsQueue />
      </div>
      <section className="rounded-lg border border-border bg-surface p-4">
        <div className="mb-3 flex flex-wrap items-center gap-2 text-sm">
          <Input
            aria-label="Search employees"
            placeholder="Search employees..."
            className="w-56!"
            value={filter.search}
            onChange={(e) => change({ search: e.target.value })}
          />
          <select
            aria-label="Department"
            className="h-9 rounded-md border border-border bg-background px-2"
            value={filter.department}
            onChange={(e) => change({ department: e.target.value })}
          >
            <option value="">All Departments</option>
            {departments.map((d) => (
              <option key={d}>{d}</option>
            ))}
          </select>
          {locations.length > 1 ? (
            <select
              aria-label="Location"
              className="h-9 rounded-md border border-border bg-background px-2"
              value={filter.location}
              onChange={(e) => change({ location: e.target.value })}
            >
              <option value="">All Locations</option>
              {locations.map((d) => (
                <option key={d}>{d}</option>
              ))}
            </select>
          ) : null}
          <select
            aria-label="Status"
            className="h-9 rounded-md border border-border bg-background px-2"
            value={filter.status}
            onChange={(e) => change({ status: e.target.value })}
          >
            <option value="">All Status</option>
            {["Present", "Absent", "Late", "On Leave"].map((s) => (
              <option key={s}>{s}</option>
            ))}
          </select>
          <Button size="sm" variant="ghost" onClick={() => change({ search: "", department: "", location: "", status: "" })}>
            Clear
          </Button>
          {PERIODS.slice(0, 3).map(([k, l]) => (
            <Button key={k} size="sm" variant="secondary" onClick={() => onPeriod(k)}>
              {l}
            </Button>
          ))}
        </div>
        {rows.length === 0 ? (
          <p className="py-6 text-center text-sm text-text-muted">No employees found.</p>
        ) : (
          <div className="overflow-x-auto">
            <table className="w-full text-sm" data-testid="employee-table">
              <thead className="text-left text-xs text-text-muted">
                <tr>
                  {["Employee", "Employee ID", "Department", "Location", "Status (Today)", "Check In", "Check Out", "Working Hours", "Actions"].map((h) => (
                    <th key={h} className="whitespace-nowrap px-3 py-2 font-medium">
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {shown.map((r) => (
                  <tr key={r.employee.id} className="border-t border-border" data-testid="employee-row">
                    <td className="px-3 py-2 font-medium">{r.name}</td>
                    <td className="px-3 py-2">{r.number || "—"}</td>
                    <td className="px-3 py-2">{r.department}</td>
                    <td className="max-w-48 truncate px-3 py-2">{r.location || "—"}</td>
                    <td className="px-3 py-2">
                      <StatusBadge status={r.status} />
                    </td>
                    <td className="whitespace-nowrap px-3 py-2">{r.record?.checkInAt ? formatTime(r.record.checkInAt) : "—"}</td>
                    <td className="whitespace-nowrap px-3 py-2">{r.record?.checkOutAt ? formatTime(r.record.checkOutAt) : "—"}</td>
                    <td className="whitespace-nowrap px-3 py-2 tabular-nums">{workingText(r.record, now)}</td>
                    <td className="px-3 py-2">
                      <Button size="sm" variant="ghost" onClick={() => useMainStore.getState().setActiveView("employee-detail", { employeeId: r.employee.id })}>
                        View employee
                      </Button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
        <div className="mt-3">
          <Pager
            page={current}
            size={size}
            sizes={PAGE_SIZES}
            total={rows.length}
            countText={showingText(current, size, rows.length)}
            buttons={pageButtons(pages)}
            sizeLabel={(s) => `Show ${s} per page`}
            onPage={setPage}
            onSize={(s) => {
              setSize(s);
              setPage(1);
            }}
          />
        </div>
      </section>
    </div>
  );
}

function CorrectionsQueue() {
  const org = useOrg();
  const refresh = useRefresh();
  const mayApprove = usePermission("hrms.attendance.approve");
  const q = useQuery({
    queryKey: timeKeys.corrections(org, "pending"),
    queryFn: () => getAttendanceCorrections("pending"),
    staleTime: TIME_STALE_MS.corrections,
  });
  const review = useMutation({
    mutationFn: ({ id, action }: { id: string; action: "approve" | "reject" }) => reviewAttendanceCorrection(id, action),
    meta: { suppressErrorToast: true },
    onSuccess: () => refresh("correction-review"),
    onError: (e) => toast.error(errorMessage(e)),
  });
  const list = q.data ?? [];
  const local = (v: string | null | undefined) => (v ? v.slice(11, 16) : "—");
  return (
    <section className="rounded-lg border border-border bg-surface p-4" data-testid="corrections-queue">
      <div className="mb-2 flex items-center justify-between">
        <h2 className="text-sm font-semibold">Pending Attendance Corrections</h2>
        <span className="text-xs text-text-muted">{list.length} pending</span>
      </div>
      {q.isError ? (
        <HrError error={q.error} onRetry={() => void q.refetch()} />
      ) : list.length === 0 ? (
        <p className="text-sm text-text-muted">{q.isPending ? "Loading…" : "No pending corrections."}</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-sm">
            <thead className="text-left text-xs text-text-muted">
              <tr>
                {["Employee", "Date", "Requested In", "Requested Out", "Reason", "Status", "Actions"].map((h) => (
                  <th key={h} className="whitespace-nowrap px-2 py-1 font-medium">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {list.map((c) => (
                <tr key={c.id} className="border-t border-border" data-testid="correction-row">
                  <td className="px-2 py-1">{c.employeeName || c.employeeId}</td>
                  <td className="whitespace-nowrap px-2 py-1">{c.date.slice(0, 10)}</td>
                  <td className="px-2 py-1">{local(c.requestedCheckInAt)}</td>
                  <td className="px-2 py-1">{local(c.requestedCheckOutAt)}</td>
                  <td className="max-w-40 truncate px-2 py-1">{c.reason}</td>
                  <td className="px-2 py-1">
                    <StatusBadge status={c.status} />
                  </td>
                  <td className="whitespace-nowrap px-2 py-1">
                    {mayApprove ? (
                      <>
                        <Button
                          size="icon"
                          variant="ghost"
                          aria-label={`Approve correction of ${c.employeeName}`}
                          disabled={review.isPending}
                          onClick={() => review.mutate({ id: c.id, action: "approve" })}
                        >
                          <Check size={16} />
                        </Button>
                        <Button
                          size="icon"
                          variant="ghost"
                          aria-label={`Reject correction of ${c.employeeName}`}
                          disabled={review.isPending}
                          onClick={() => review.mutate({ id: c.id, action: "reject" })}
                        >
                          <X size={16} />
                        </Button>
                      </>
                    ) : (
                      "—"
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
