// The page `payroll`: for payroll staff (manage or process) the chosen period's cards, its "Payroll
// Status" stepper, the cost trend and the net pay by department, then the tabs "Employees",
// "Approvals ({n})" and "Periods" with the payslip panel; for everyone else My Payroll.
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Ring } from "@/ui/charts/Ring";
import { Button } from "@/ui/button";
import { Pager } from "@/ui/pager";
import { formatDate } from "@/ui/dates";
import { formatCompactMoney, formatMoney } from "../kit/money";
import { getHrmsOverview, hrKeys, STALE_MS } from "../kit/api";
import { useOrg } from "../kit/time-api";
import { HrError, StatCard, StatusBadge } from "../kit/ui";
import { getPayrollPeriods, getPayrollSummary, getPayslips, PAY_STALE_MS, payKeys } from "./api";
import { savePeriodCsv, useActiveEmployees, usePageActions, usePayrollRights } from "./actions";
import { amounts, dayCounts, deductionRows, deductionsBySum, earningRows, panelStatus, payrollPageButtons, type Payslip } from "./figures";
import MyPayroll from "./MyPayroll";
import { RunPayrollDialog } from "./RunPayrollDialog";
import {
  costTrend,
  departmentSlices,
  needsAction,
  pageActions,
  pendingCard,
  periodLabel,
  processedCard,
  RING_COLOURS,
  stepper,
  trendBars,
  type Period,
  type Rights,
  type SummaryRow,
} from "./rules";

const PAGE = 8;
const inr = (v: number | null | undefined, currency?: string | null) => (v === null || v === undefined ? "—" : formatMoney(v, currency));
type Tab = "Employees" | "Approvals" | "Periods";

export default function PayrollPage() {
  const rights = usePayrollRights();
  const staff = rights.manage || rights.process;
  return (
    <div data-testid="page" data-view="payroll" className="h-full overflow-auto p-6 text-text">
      {staff ? (
        <AdminPayroll rights={rights} />
      ) : (
        <>
          <h1 className="mb-4 text-xl font-semibold">My Payroll</h1>
          <MyPayroll />
        </>
      )}
    </div>
  );
}

function AdminPayroll({ rights }: { rights: Rights }) {
  const org = useOrg();
  const periods = useQuery({ queryKey: payKeys.periods(org), queryFn: getPayrollPeriods, staleTime: PAY_STALE_MS.periods });
  const summary = useQuery({ queryKey: payKeys.summary(org), queryFn: getPayrollSummary, staleTime: PAY_STALE_MS.summary });
  const overview = useQuery({ queryKey: hrKeys.overview(org), queryFn: getHrmsOverview, staleTime: STALE_MS.overview });
  // The employees are counted here only when the overview has no figure for them.
  const employees = useActiveEmployees(overview.isError || (overview.isSuccess && typeof overview.data?.totalEmployees !== "number"));
  const [chosen, setChosen] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const [tab, setTab] = useState<Tab>("Employees");
  const period = periods.data?.find((p) => p.id === chosen) ?? periods.data?.[0];
  const slips = useQuery({
    queryKey: payKeys.payslips(org, { periodId: period?.id }),
    queryFn: () => getPayslips({ periodId: period!.id }),
    staleTime: PAY_STALE_MS.payslips,
    enabled: !!period,
  });
  const header = (
    <div className="mb-4 flex flex-wrap items-center gap-3">
      <h1 className="text-xl font-semibold">Payroll</h1>
      <span className="ml-auto" />
      {period && (
        <select
          aria-label="Payroll period"
          className="rounded border border-border bg-surface px-2 py-1 text-sm"
          value={period.id}
          onChange={(e) => setChosen(e.target.value)}
        >
          {(periods.data ?? []).map((p) => (
            <option key={p.id} value={p.id}>
              {periodLabel(p)}
            </option>
          ))}
        </select>
      )}
      <Button onClick={() => setRunning(true)}>Run Payroll</Button>
      <RunPayrollDialog open={running} onClose={() => setRunning(false)} periods={periods.data ?? []} rights={rights} />
    </div>
  );
  if (periods.isError)
    return (
      <>
        {header}
        <HrError error={periods.error} onRetry={() => void periods.refetch()} />
      </>
    );
  if (periods.data && !period)
    return (
      <>
        {header}
        <div className="py-8 text-center">
          <p className="font-medium">No payroll periods</p>
          <p className="text-sm text-text-secondary">Payroll periods appear once payroll is configured.</p>
        </div>
      </>
    );
  if (!period) return header;
  const row = summary.data?.find((s) => s.periodId === period.id);
  const active = overview.data?.totalEmployees ?? employees.list.data?.length ?? 0;
  const count = slips.data?.length ?? 0;
  const processed = processedCard(period.status, count, active);
  const pending = pendingCard(active, count);
  const trend = costTrend(summary.data ?? [], period.id);
  const approvals = (periods.data ?? []).filter((p) => needsAction(p.status));
  const rowsOf = (list: readonly Period[], dates: boolean) => (
    <PeriodTable
      list={list}
      summary={summary.data ?? []}
      rights={rights}
      dates={dates}
      onOpen={
        dates
          ? (p) => {
              setChosen(p.id);
              setTab("Employees");
            }
          : undefined
      }
    />
  );
  return (
    <div className="space-y-6">
      {header}
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard label="Total Employees" value={active} testId="card-employees">
          <div className="text-xs text-text-secondary">{active} active</div>
        </StatCard>
        <StatCard label="Total Payroll Cost" value={formatMoney(row?.grossTotal ?? 0, "INR")} testId="card-cost">
          {trend && (
            <div className="text-xs text-text-secondary" data-testid="cost-trend">
              {trend}
            </div>
          )}
        </StatCard>
        <StatCard label="Processed" value={processed.value} testId="card-processed">
          <div className="text-xs text-text-secondary">{processed.subtitle}</div>
        </StatCard>
        <StatCard label="Pending" value={pending.value} testId="card-pending">
          <div className="text-xs text-text-secondary">{pending.subtitle}</div>
        </StatCard>
      </div>
      <div className="grid gap-4 xl:grid-cols-3">
        <section className="rounded-xl border border-border bg-surface p-4">
          <h2 className="mb-3 text-sm font-semibold">Payroll Status</h2>
          <ol className="space-y-2 text-sm" data-testid="payroll-stepper">
            {stepper(period.status).map((s, i) => (
              <li key={s.label} data-testid="step" data-state={s.state} className="flex items-center gap-3">
                <span
                  aria-hidden
                  className={`flex h-6 w-6 items-center justify-center rounded-full text-xs font-semibold ${
                    s.state === "Completed"
                      ? "bg-badge-success text-white"
                      : s.state === "In Progress"
                        ? "bg-primary text-on-primary"
                        : "bg-surface-elevated text-text-secondary"
                  }`}
                >
                  {s.state === "Completed" ? "✓" : i + 1}
                </span>
                <span className="flex-1 font-medium">{s.label}</span>
                <span className="text-xs text-text-secondary">{s.state}</span>
              </li>
            ))}
          </ol>
        </section>
        <CostTrend rows={summary.data ?? []} />
        {count === 0 ? (
          <section className="rounded-xl border border-border bg-surface p-4">
            <h2 className="mb-2 text-sm font-semibold">Cost by Department</h2>
            <p className="text-sm text-text-secondary">No payslips in this period.</p>
          </section>
        ) : (
          <DepartmentRing slips={slips.data ?? []} />
        )}
      </div>
      <div role="tablist" className="flex gap-2 border-b border-border">
        {(["Employees", "Approvals", "Periods"] as const).map((t) => (
          <button
            key={t}
            role="tab"
            aria-selected={tab === t}
            className={`px-3 py-2 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
            onClick={() => setTab(t)}
          >
            {t === "Approvals" ? `Approvals (${approvals.length})` : t}
          </button>
        ))}
      </div>
      {tab === "Employees" &&
        (slips.isError ? (
          <HrError error={slips.error} onRetry={() => void slips.refetch()} />
        ) : (
          <EmployeesTab key={period.id} period={period} slips={slips.data} rights={rights} />
        ))}
      {tab === "Approvals" &&
        (approvals.length ? (
          rowsOf(approvals, false)
        ) : (
          <div className="py-8 text-center">
            <p className="font-medium">Nothing to action</p>
            <p className="text-sm text-text-secondary">Payroll periods needing processing, approval, or disbursement appear here.</p>
          </div>
        ))}
      {tab === "Periods" && rowsOf(periods.data ?? [], true)}
    </div>
  );
}

function CostTrend({ rows }: { rows: readonly SummaryRow[] }) {
  const bars = trendBars(rows);
  return (
    <section className="rounded-xl border border-border bg-surface p-4" data-testid="cost-trend-chart">
      <h2 className="text-sm font-semibold">Payroll Cost Trend</h2>
      <p className="mb-3 text-xs text-text-secondary">Net pay per period</p>
      {bars.length === 0 ? (
        <p className="text-sm text-text-secondary">No processed payroll yet.</p>
      ) : (
        <div className="flex h-40 items-end gap-2" role="img" aria-label="Net pay per period">
          {bars.map((b, i) => (
            <div key={b.periodId} className="flex h-full flex-1 flex-col items-center justify-end gap-1" data-testid="trend-bar">
              {i === bars.length - 1 && <span className="text-xs font-medium tabular-nums">{formatCompactMoney(b.net, "INR")}</span>}
              <div className="w-full rounded-t bg-primary" style={{ height: `${b.height}%` }} title={formatMoney(b.net, "INR")} />
              <span className="text-xs text-text-secondary">{b.label}</span>
            </div>
          ))}
        </div>
      )}
    </section>
  );
}

function DepartmentRing({ slips }: { slips: readonly Payslip[] }) {
  const slices = departmentSlices(slips);
  const total = slices.reduce((a, s) => a + s.amount, 0);
  return (
    <Ring
      title="Cost by Department"
      testId="department-ring"
      values={slices.map((s) => [s.name, s.amount])}
      colours={RING_COLOURS}
      centre={formatCompactMoney(total, "INR")}
      centreLabel="Net pay"
      legendValue={(_, i) => `${slices[i]!.percent}%`}
    />
  );
}

function PeriodTable({
  list,
  summary,
  rights,
  dates,
  onOpen,
}: {
  list: readonly Period[];
  summary: readonly SummaryRow[];
  rights: Rights;
  dates: boolean;
  onOpen?: (p: Period) => void;
}) {
  const { nameOf } = useActiveEmployees();
  const { pending, act } = usePageActions(nameOf);
  return (
    <table className="w-full text-sm [&_td]:px-2 [&_th]:px-2" data-testid={dates ? "periods-table" : "approvals-table"}>
      <thead className="text-left text-xs text-text-secondary">
        <tr>
          <th className="py-2">Period</th>
          {dates && <th>Dates</th>}
          <th>Headcount</th>
          <th>Gross</th>
          <th>Net</th>
          <th>Status</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {list.map((p) => {
          const s = summary.find((x) => x.periodId === p.id);
          return (
            <tr
              key={p.id}
              data-testid="period-row"
              data-status={p.status}
              className={`border-t border-border ${onOpen ? "cursor-pointer hover:bg-surface-elevated" : ""}`}
              onClick={onOpen ? () => onOpen(p) : undefined}
            >
              <td className="py-2 font-medium">{periodLabel(p)}</td>
              {dates && (
                <td>
                  {formatDate(p.startDate)} – {formatDate(p.endDate)}
                </td>
              )}
              <td className="tabular-nums">{s?.headcount ?? 0}</td>
              <td className="tabular-nums">{inr(s?.grossTotal ?? 0)}</td>
              <td className="tabular-nums">{inr(s?.netTotal ?? 0)}</td>
              <td>
                <StatusBadge status={p.status} />
              </td>
              <td className="text-right" onClick={(e) => e.stopPropagation()}>
                <span className="inline-flex flex-wrap justify-end gap-1">
                  {pageActions(p.status, rights).map((a) => (
                    <Button key={a} size="sm" variant="secondary" disabled={!!pending} onClick={() => void act(p, a)}>
                      {a}
                    </Button>
                  ))}
                </span>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

function EmployeesTab({ period, slips, rights }: { period: Period; slips: readonly Payslip[] | undefined; rights: Rights }) {
  const [search, setSearch] = useState("");
  const [department, setDepartment] = useState("");
  const [page, setPage] = useState(1);
  const [open, setOpen] = useState<Payslip | null>(null);
  const departments = useMemo(() => [...new Set((slips ?? []).map((s) => s.departmentName || "—"))].sort(), [slips]);
  const needle = search.trim().toLowerCase();
  const shown = (slips ?? []).filter(
    (s) =>
      (!department || (s.departmentName || "—") === department) &&
      (!needle || [s.employeeName ?? "", s.employeeNumber ?? ""].some((t) => t.toLowerCase().includes(needle))),
  );
  const pages = Math.max(1, Math.ceil(shown.length / PAGE));
  const at = Math.min(page, pages);
  const slice = shown.slice((at - 1) * PAGE, at * PAGE);
  if (slips && slips.length === 0)
    return (
      <div className="py-8 text-center">
        <p className="font-medium">No payslips</p>
        <p className="text-sm text-text-secondary">Payslips appear after this payroll run is processed.</p>
      </div>
    );
  return (
    <div className="space-y-3">
      <div className="flex flex-wrap items-center gap-2">
        <input
          aria-label="Search employees"
          placeholder="Search by name or employee number"
          className="w-72 rounded border border-border bg-surface px-2 py-1 text-sm"
          value={search}
          onChange={(e) => {
            setSearch(e.target.value);
            setPage(1);
          }}
        />
        <select
          aria-label="Department"
          className="rounded border border-border bg-surface px-2 py-1 text-sm"
          value={department}
          onChange={(e) => {
            setDepartment(e.target.value);
            setPage(1);
          }}
        >
          <option value="">All departments</option>
          {departments.map((d) => (
            <option key={d} value={d}>
              {d}
            </option>
          ))}
        </select>
        {rights.export && period.status !== "draft" && (
          <Button size="sm" variant="secondary" className="ml-auto" onClick={() => void savePeriodCsv(period)}>
            Export
          </Button>
        )}
      </div>
      {shown.length === 0 ? (
        <p className="py-6 text-center text-sm text-text-secondary">No employees match this filter.</p>
      ) : (
        <table className="w-full text-sm [&_td]:px-2 [&_th]:px-2" data-testid="payslip-table">
          <thead className="text-left text-xs text-text-secondary">
            <tr>
              {["Employee", "Department", "Designation", "Employment Type", "Gross", "Deductions", "Net Pay", "Status"].map((h) => (
                <th key={h} className="py-2">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {slice.map((s) => (
              <tr key={s.id} data-testid="payslip-row" className="cursor-pointer border-t border-border hover:bg-surface-elevated" onClick={() => setOpen(s)}>
                <td className="py-2">
                  <div className="font-medium">{s.employeeName || s.employeeId}</div>
                  {s.employeeNumber && <div className="text-xs text-text-secondary">#{s.employeeNumber}</div>}
                </td>
                <td>{s.departmentName || "—"}</td>
                <td>{s.designationTitle || "—"}</td>
                <td className="capitalize">{(s.employmentType ?? "—").replace(/_/g, " ")}</td>
                <td className="tabular-nums">{inr(amounts(s).gross, s.currency)}</td>
                <td className="tabular-nums">{inr(deductionsBySum(s), s.currency)}</td>
                <td className="tabular-nums">{inr(amounts(s).net, s.currency)}</td>
                <td>
                  <StatusBadge status={s.status} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {shown.length > 0 && (
        <Pager
          page={at}
          size={PAGE}
          sizes={[PAGE]}
          total={shown.length}
          countText={`Showing ${(at - 1) * PAGE + 1}–${Math.min(at * PAGE, shown.length)} of ${shown.length} employees`}
          buttons={payrollPageButtons(pages)}
          onPage={setPage}
          onSize={() => undefined}
        />
      )}
      {open && <PayslipPanel slip={open} period={period} onClose={() => setOpen(null)} />}
    </div>
  );
}

function PayslipPanel({ slip, period, onClose }: { slip: Payslip; period: Period; onClose(): void }) {
  const a = amounts(slip);
  const money = (v: number | null) => inr(v, slip.currency);
  const section = (title: string, rows: Array<{ key: string; label: string; amount: number }>, total: number | null, totalLabel: string) => (
    <section className="space-y-1">
      <h3 className="font-medium">{title}</h3>
      {rows.map((r) => (
        <div key={r.key} className="flex justify-between">
          <span>{r.label}</span>
          <span className="tabular-nums">{money(r.amount)}</span>
        </div>
      ))}
      <div className="flex justify-between border-t border-border pt-1 font-medium">
        <span>{totalLabel}</span>
        <span className="tabular-nums">{money(total)}</span>
      </div>
    </section>
  );
  return (
    <aside
      role="dialog"
      aria-label="Payslip"
      data-testid="payslip-panel"
      className="fixed inset-y-0 right-0 z-40 w-[min(92vw,26rem)] space-y-4 overflow-auto border-l border-border bg-surface p-5 text-sm text-text shadow-xl"
    >
      <div className="flex items-start justify-between gap-2">
        <div>
          <h2 className="text-lg font-semibold">{slip.employeeName || slip.employeeId}</h2>
          <p className="text-text-secondary">
            {periodLabel(period)} · {[slip.departmentName, slip.designationTitle].filter(Boolean).join(" · ") || "—"}
          </p>
        </div>
        <Button size="sm" variant="ghost" onClick={onClose}>
          Close
        </Button>
      </div>
      <StatusBadge status={panelStatus(slip.status)} />
      {section("Earnings", earningRows(slip), a.gross, "Gross")}
      {section("Deductions", deductionRows(slip), deductionsBySum(slip), "Total Deductions")}
      {dayCounts(slip).map((d) => (
        <div key={d.label} className="flex justify-between">
          <span>{d.label}</span>
          <span>{d.value}</span>
        </div>
      ))}
      <div className="flex justify-between text-base font-semibold" data-testid="panel-net">
        <span>Net Pay</span>
        <span className="tabular-nums">{money(a.net)}</span>
      </div>
    </aside>
  );
}
