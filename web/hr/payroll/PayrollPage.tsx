// The page `payroll`: for payroll staff (manage or process) the period's cards and its "Payroll Status"
// stepper; for everyone else My Payroll.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { usePermission } from "@/shell/member-context";
import { formatMoney } from "../kit/money";
import { getHrmsOverview, hrKeys, STALE_MS } from "../kit/api";
import { useOrg } from "../kit/time-api";
import { HrError, StatCard } from "../kit/ui";
import { getPayrollPeriods, getPayrollSummary, getPayslips, PAY_STALE_MS, payKeys } from "./api";
import MyPayroll from "./MyPayroll";
import { costTrend, departmentSlices, pendingCard, periodLabel, processedCard, stepper } from "./rules";

export default function PayrollPage() {
  const manage = usePermission("hrms.payroll.manage");
  const process = usePermission("hrms.payroll.process");
  const staff = manage || process;
  return (
    <div data-testid="page" data-view="payroll" className="h-full overflow-auto p-6 text-text">
      <h1 className="mb-4 text-xl font-semibold">{staff ? "Payroll" : "My Payroll"}</h1>
      {staff ? <AdminPayroll /> : <MyPayroll />}
    </div>
  );
}

function AdminPayroll() {
  const org = useOrg();
  const periods = useQuery({ queryKey: payKeys.periods(org), queryFn: getPayrollPeriods, staleTime: PAY_STALE_MS.periods });
  const summary = useQuery({ queryKey: payKeys.summary(org), queryFn: getPayrollSummary, staleTime: PAY_STALE_MS.summary });
  const overview = useQuery({ queryKey: hrKeys.overview(org), queryFn: getHrmsOverview, staleTime: STALE_MS.overview });
  const [chosen, setChosen] = useState<string | null>(null);
  const period = periods.data?.find((p) => p.id === chosen) ?? periods.data?.[0];
  const slips = useQuery({
    queryKey: payKeys.payslips(org, { periodId: period?.id }),
    queryFn: () => getPayslips({ periodId: period!.id }),
    staleTime: PAY_STALE_MS.payslips,
    enabled: !!period,
  });
  if (periods.isError) return <HrError error={periods.error} onRetry={() => void periods.refetch()} />;
  if (periods.data && !period)
    return (
      <div className="py-8 text-center">
        <p className="font-medium">No payroll periods</p>
        <p className="text-sm text-text-secondary">Payroll periods appear once payroll is configured.</p>
      </div>
    );
  if (!period) return null;
  const row = summary.data?.find((s) => s.periodId === period.id);
  const active = overview.data?.totalEmployees ?? 0;
  const count = slips.data?.length ?? 0;
  const processed = processedCard(period.status, count, active);
  const pending = pendingCard(active, count);
  const trend = costTrend(summary.data ?? [], period.id);
  return (
    <div className="space-y-6">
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
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard label="Total Employees" value={active}>
          <div className="text-xs text-text-secondary">{active} active</div>
        </StatCard>
        <StatCard label="Total Payroll Cost" value={formatMoney(row?.grossTotal ?? 0, "INR")}>
          {trend && <div className="text-xs text-text-secondary">{trend}</div>}
        </StatCard>
        <StatCard label="Processed" value={processed.value} testId="card-processed">
          <div className="text-xs text-text-secondary">{processed.subtitle}</div>
        </StatCard>
        <StatCard label="Pending" value={pending.value} testId="card-pending">
          <div className="text-xs text-text-secondary">{pending.subtitle}</div>
        </StatCard>
      </div>
      <section className="rounded border border-border bg-surface p-4">
        <h3 className="mb-3 font-medium">Payroll Status</h3>
        <ol className="grid grid-cols-4 gap-2 text-sm" data-testid="payroll-stepper">
          {stepper(period.status).map((s) => (
            <li key={s.label} data-testid="step" data-state={s.state} className="rounded border border-border p-2">
              <div className="font-medium">{s.label}</div>
              <div className="text-xs text-text-secondary">{s.state}</div>
            </li>
          ))}
        </ol>
      </section>
      <section className="rounded border border-border bg-surface p-4">
        <h3 className="mb-3 font-medium">Cost by Department</h3>
        {count === 0 ? (
          <p className="text-sm text-text-secondary">No payslips in this period.</p>
        ) : (
          departmentSlices(slips.data ?? []).map((s) => (
            <div key={s.name} className="flex items-center gap-2 text-sm">
              <span className="inline-block h-3 w-3 rounded-full" style={{ background: s.colour }} />
              <span className="flex-1">{s.name}</span>
              <span className="tabular-nums">{formatMoney(s.amount, "INR")}</span>
              <span className="w-10 text-right">{s.percent}%</span>
            </div>
          ))
        )}
      </section>
    </div>
  );
}
