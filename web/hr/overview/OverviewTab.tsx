// The hub's "HR Overview": the four figures, headcount by department, and the two queues, each
// behind the right that decides its entries.
import type { ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Bars } from "@/ui/charts/Bars";
import { Spinner } from "@/ui/misc";
import { getAttendanceCorrections, getHrmsOverview, getLeaveRequests, hrKeys, OVERVIEW_RETRY, STALE_MS } from "../kit/api";
import { HrError, StatCard, StatusBadge } from "../kit/ui";
import type { LeaveRequest } from "../kit/types";
import { formatDate } from "@/ui/dates";

const QUEUE = 5;
const leaveType = (l: LeaveRequest) => (typeof l.leaveType === "object" ? l.leaveType?.name : l.leaveType) || l.leaveTypeName || "Leave";
const day = (s: string) => formatDate(s);

export default function OverviewTab() {
  const org = useMainStore((s) => s.organisationId);
  const approvesLeave = usePermission("hrms.leave.approve");
  const approvesAttendance = usePermission("hrms.attendance.approve");
  const overview = useQuery({ queryKey: hrKeys.overview(org), queryFn: getHrmsOverview, staleTime: STALE_MS.overview, retry: OVERVIEW_RETRY });
  const leave = useQuery({
    queryKey: hrKeys.leaveRequests(org, "pending"),
    queryFn: () => getLeaveRequests("pending"),
    staleTime: STALE_MS.employees,
    enabled: approvesLeave,
  });
  const corrections = useQuery({
    queryKey: hrKeys.corrections(org, "pending"),
    queryFn: () => getAttendanceCorrections("pending"),
    staleTime: STALE_MS.employees,
    enabled: approvesAttendance,
  });
  if (overview.isPending) return <Spinner />;
  if (overview.isError)
    return <HrError error={overview.error} fallback="Couldn't load the overview — please try again." onRetry={() => void overview.refetch()} />;
  const o = overview.data;
  return (
    <div className="space-y-6" data-testid="hr-overview">
      <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
        <StatCard label="Total employees" value={o.totalEmployees} testId="card-total" />
        <StatCard label="Present today" value={o.presentToday} testId="card-present" />
        <StatCard label="Pending leave approvals" value={o.pendingLeaveRequests} testId="card-leave" />
        <StatCard label="Pending corrections" value={o.pendingCorrections} testId="card-corrections" />
      </div>
      {o.byDepartment.length ? (
        <section className="rounded-lg border border-border bg-surface p-4">
          <h2 className="mb-3 text-sm font-semibold">Headcount by department</h2>
          <Bars rows={o.byDepartment.map((d) => ({ label: d.name, value: d.count }))} label="Headcount by department" testId="headcount" />
        </section>
      ) : null}
      <div className="grid gap-4 lg:grid-cols-2">
        {approvesLeave ? (
          <Queue title="Pending leave requests" empty="No pending leave requests." query={leave} testId="queue-leave">
            {(leave.data ?? []).slice(0, QUEUE).map((l) => (
              <li key={l.id} className="flex items-center justify-between gap-3 py-2">
                <div className="min-w-0">
                  <div className="truncate text-sm font-medium">{[l.employeeName || l.employeeId, leaveType(l)].join(" · ")}</div>
                  <div className="text-xs text-text-muted">{[day(l.startDate), day(l.endDate)].join(" – ")}</div>
                </div>
                <StatusBadge status={l.status} />
              </li>
            ))}
          </Queue>
        ) : null}
        {approvesAttendance ? (
          <Queue title="Pending attendance corrections" empty="No pending corrections." query={corrections} testId="queue-corrections">
            {(corrections.data ?? []).slice(0, QUEUE).map((c) => (
              <li key={c.id} className="flex items-center justify-between gap-3 py-2">
                <div className="min-w-0">
                  <div className="truncate text-sm font-medium">{c.employeeName || c.employeeId}</div>
                  <div className="text-xs text-text-muted">{day(c.date)}</div>
                </div>
                <StatusBadge status={c.status} />
              </li>
            ))}
          </Queue>
        ) : null}
      </div>
    </div>
  );
}

function Queue({
  title,
  empty,
  query,
  testId,
  children,
}: {
  title: string;
  empty: string;
  query: { isPending: boolean; isError: boolean; error: unknown; data?: unknown[]; refetch: () => unknown };
  testId: string;
  children: ReactNode;
}) {
  return (
    <section className="rounded-lg border border-border bg-surface p-4" data-testid={testId}>
      <h2 className="mb-2 text-sm font-semibold">{title}</h2>
      {query.isPending ? (
        <Spinner />
      ) : query.isError ? (
        <HrError error={query.error} onRetry={() => void query.refetch()} />
      ) : query.data?.length ? (
        <ul className="divide-y divide-border">{children}</ul>
      ) : (
        <p className="text-sm text-text-muted">{empty}</p>
      )}
    </section>
  );
}
