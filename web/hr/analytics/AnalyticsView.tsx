// HR analytics: the eight cards, headcount by department with the status badges, leave usage,
// attendance, payroll (or pending onboarding) and the drill-down of a domain.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { usePermission } from "@/shell/member-context";
import { getDepartments, hrKeys } from "../kit/api";
import { useOrg } from "../kit/time-api";
import { HrError, StatCard, StatusBadge } from "../kit/ui";
import { analyticsKeys, ANALYTICS_STALE_MS, DOMAINS, getAnalyticsDomain, getHrmsAnalytics, type DomainFilter } from "./api";
import { drillEntries, figureText, payrollTotal, spacedKey, workTime } from "./format";

const FIELD = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const Panel = ({ title, children, testId }: { title: string; children: React.ReactNode; testId?: string }) => (
  <section data-testid={testId} className="space-y-2 rounded-xl border border-border bg-surface p-4 text-sm">
    <h3 className="font-semibold">{title}</h3>
    {children}
  </section>
);

function Bar({ label, value, max, suffix = "" }: { label: string; value: number; max: number; suffix?: string }) {
  return (
    <div className="space-y-0.5">
      <div className="flex justify-between text-xs">
        <span>{label}</span>
        <span className="tabular-nums">
          {value}
          {suffix}
        </span>
      </div>
      <div className="h-2 rounded bg-surface-muted">
        <div className="h-2 rounded bg-primary" ref={(el) => void (el && (el.style.width = `${max ? Math.round((value / max) * 100) : 0}%`))} />
      </div>
    </div>
  );
}

function DrillDown() {
  const org = useOrg();
  const departments = useQuery({ queryKey: hrKeys.departments(org), queryFn: getDepartments });
  const [domain, setDomain] = useState("workforce");
  const [f, setF] = useState<DomainFilter>({});
  const drill = useQuery({ queryKey: analyticsKeys.domain(org, domain, f), queryFn: () => getAnalyticsDomain(domain, f), staleTime: ANALYTICS_STALE_MS });
  return (
    <Panel title="Domain drill-down" testId="drill-down">
      <div className="flex flex-wrap gap-2">
        <select aria-label="Domain" className={FIELD} value={domain} onChange={(e) => setDomain(e.target.value)}>
          {DOMAINS.map((d) => (
            <option key={d} value={d}>
              {d}
            </option>
          ))}
        </select>
        <select
          aria-label="Department"
          className={FIELD}
          value={f.departmentId ?? ""}
          onChange={(e) => setF({ ...f, departmentId: e.target.value || undefined })}
        >
          <option value="">All departments</option>
          {(departments.data ?? []).map((d) => (
            <option key={d.id} value={d.id}>
              {d.name}
            </option>
          ))}
        </select>
        <input type="date" aria-label="From" className={FIELD} value={f.from ?? ""} onChange={(e) => setF({ ...f, from: e.target.value || undefined })} />
        <input type="date" aria-label="To" className={FIELD} value={f.to ?? ""} onChange={(e) => setF({ ...f, to: e.target.value || undefined })} />
      </div>
      {drill.isError && <HrError error={drill.error} onRetry={() => void drill.refetch()} />}
      {drill.data && (
        <dl className="grid gap-2 sm:grid-cols-2 lg:grid-cols-3">
          {drillEntries(drill.data).map((e) => (
            <div key={e.key} data-testid="drill-entry" className="rounded-md border border-border p-2">
              <dt className="text-xs capitalize text-text-secondary">{e.key}</dt>
              <dd>
                {e.kind === "figure" && <span className="font-medium tabular-nums">{e.text}</span>}
                {e.kind === "map" && (
                  <span className="flex flex-wrap gap-1">
                    {e.badges.map((b) => (
                      <StatusBadge key={b} status="info" label={b} tone="neutral" />
                    ))}
                  </span>
                )}
                {e.kind === "list" && (
                  <ul className="list-disc pl-4 text-xs">
                    {e.items.map((it, i) => (
                      <li key={i}>{it}</li>
                    ))}
                  </ul>
                )}
              </dd>
            </div>
          ))}
        </dl>
      )}
    </Panel>
  );
}

export default function AnalyticsView() {
  const org = useOrg();
  const allowed = usePermission("hrms.analytics.view");
  const a = useQuery({ queryKey: analyticsKeys.summary(org), queryFn: getHrmsAnalytics, staleTime: ANALYTICS_STALE_MS, enabled: allowed });
  if (!allowed)
    return (
      <div className="p-6 text-center text-text">
        <h2 className="font-semibold">You don't have access to HR analytics</h2>
        <p className="text-sm text-text-secondary">Analytics requires the hrms.analytics.view permission.</p>
      </div>
    );
  if (a.isError) return <HrError error={a.error} fallback="Couldn't load analytics — please try again." onRetry={() => void a.refetch()} />;
  const d = a.data;
  const v = (n: number | undefined) => (d ? figureText(n ?? 0) : "…");
  const maxDept = Math.max(0, ...(d?.byDepartment ?? []).map((x) => x.count));
  const maxLeave = Math.max(0, ...(d?.leave.usageByType ?? []).map((x) => Math.max(x.entitled, x.used)));
  return (
    <div className="space-y-4 text-text" data-testid="hr-analytics-view">
      <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-4">
        <StatCard label="Headcount" value={v(d?.headcount)} />
        <StatCard label="Recent hires" value={v(d?.recentHires)} />
        <StatCard label="Terminations" value={v(d?.terminations)} />
        <StatCard label="Pending leave requests" value={v(d?.leave.pendingRequests)} />
        <StatCard label="Active onboarding" value={v(d?.lifecycle.activeOnboarding)} />
        <StatCard label="Active offboarding" value={v(d?.lifecycle.activeOffboarding)} />
        <StatCard label="Upcoming reviews" value={v(d?.lifecycle.upcomingReviews)} />
        <StatCard label="Goals at risk" value={d ? `${d.goals.atRisk} / ${d.goals.onTrack + d.goals.atRisk}` : "…"} />
      </div>
      {d && (
        <div className="grid gap-4 lg:grid-cols-2">
          <Panel title="Headcount by department">
            {d.byDepartment.length === 0 && <p className="text-text-secondary">No department data.</p>}
            {d.byDepartment.map((x) => (
              <Bar key={x.id} label={x.name} value={x.count} max={maxDept} />
            ))}
            <div className="flex flex-wrap gap-1 pt-1">
              {Object.entries(d.byStatus).map(([s, n]) => (
                <StatusBadge key={s} status={s} label={`${spacedKey(s.replace(/_/g, " "))}: ${n}`} />
              ))}
            </div>
          </Panel>
          <Panel title="Leave usage by type">
            <p className="text-xs text-text-secondary">{d.leave.approvedThisMonth} approved this month</p>
            {d.leave.usageByType.length === 0 && <p className="text-text-secondary">No leave usage data.</p>}
            {d.leave.usageByType.map((x) => (
              <Bar key={x.name} label={x.name} value={x.used} max={maxLeave} suffix={` / ${x.entitled}`} />
            ))}
          </Panel>
          <Panel title="Attendance">
            <div className="grid grid-cols-3 gap-2">
              <div>
                <div className="text-xs text-text-secondary">Present today</div>
                {figureText(d.attendance.presentToday)}
              </div>
              <div>
                <div className="text-xs text-text-secondary">Avg work time (30d)</div>
                {workTime(d.attendance.avgWorkMinutes30d)}
              </div>
              <div>
                <div className="text-xs text-text-secondary">Pending corrections</div>
                {figureText(d.attendance.pendingCorrections)}
              </div>
            </div>
          </Panel>
          {d.payroll ? (
            <Panel title="Payroll" testId="analytics-payroll">
              <div className="grid grid-cols-2 gap-2">
                <div>
                  <div className="text-xs text-text-secondary">Last period status</div>
                  <span className="capitalize">{d.payroll.lastPeriodStatus.replace(/_/g, " ")}</span>
                </div>
                <div>
                  <div className="text-xs text-text-secondary">Total net (last period)</div>
                  <span data-testid="payroll-total">{payrollTotal(d.payroll.totalNetLastPeriod, d.payroll.currency)}</span>
                </div>
              </div>
            </Panel>
          ) : (
            <Panel title="Pending onboarding">
              <div className="text-2xl font-semibold">{d.lifecycle.pendingOnboarding}</div>
              <p className="text-xs text-text-secondary">Awaiting conversion or start.</p>
            </Panel>
          )}
        </div>
      )}
      <DrillDown />
    </div>
  );
}
