// The page `leaves`: today's cards (on the organisation's day), the leave list with its filters and
// approve / reject, "Add New Leave" and the "Leave Policies" editor.
import { useMemo, useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { pageButtons, PAGE_SIZES, showingText } from "../kit/lists";
import { departmentName, fullName, initials } from "../kit/records";
import {
  getAttendance,
  getLeaveBalances,
  getLeaveRequests,
  getLeaveTypes,
  reviewLeaveRequest,
  TIME_STALE_MS,
  timeKeys,
  useOrg,
  useRefresh,
} from "../kit/time-api";
import { HrError, StatCard, StatusBadge } from "../kit/ui";
import { ApplyDialog } from "./dialogs";
import { leavesCards, leavesToday, plural, startFilter } from "./rules";
import { PoliciesDialog } from "./PoliciesDialog";

const SINCE: Array<[string, string]> = [
  ["", "All time"],
  ["7", "Last 7 days"],
  ["30", "Last 30 days"],
  ["90", "Last 90 days"],
];

export default function LeavesPage() {
  const org = useOrg();
  const today = leavesToday(new Date(), getDisplayTimeZone());
  const mayApply = usePermission("hrms.leave.apply");
  const mayApprove = usePermission("hrms.leave.approve");
  const mayManage = usePermission("hrms.leave.manage");
  const refresh = useRefresh();
  const requests = useQuery({ queryKey: timeKeys.requests(org, {}), queryFn: () => getLeaveRequests(), staleTime: TIME_STALE_MS.requests });
  const employees = useQuery({ queryKey: hrKeys.employees(org, {}), queryFn: () => getEmployees({}), staleTime: STALE_MS.employees });
  const todays = useQuery({
    queryKey: timeKeys.attendance(org, { from: today, to: today }),
    queryFn: () => getAttendance({ from: today, to: today }),
    staleTime: TIME_STALE_MS.attendance,
  });
  const types = useQuery({ queryKey: timeKeys.types(org), queryFn: getLeaveTypes, staleTime: TIME_STALE_MS.types });
  const balances = useQuery({ queryKey: timeKeys.balances(org), queryFn: () => getLeaveBalances(), staleTime: TIME_STALE_MS.balances, enabled: mayApply });
  const [type, setType] = useState("");
  const [since, setSince] = useState("");
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [dialog, setDialog] = useState<"apply" | "policies" | null>(null);
  const decide = useMutation({
    mutationFn: ({ id, action }: { id: string; action: "approve" | "reject" }) => reviewLeaveRequest(id, action),
    meta: { suppressErrorToast: true },
    onSuccess: () => refresh("leave"),
    onError: (e) => toast.error(errorMessage(e)),
  });
  const list = useMemo(() => requests.data ?? [], [requests.data]);
  const byId = useMemo(() => new Map((employees.data ?? []).map((e) => [e.id, e])), [employees.data]);
  const typeNames = useMemo(() => [...new Set(list.map((r) => r.leaveTypeName).filter((n): n is string => !!n))].sort(), [list]);
  const rows = useMemo(() => {
    const q = search.trim().toLowerCase();
    return startFilter(list, since, today)
      .filter((r) => (!type || r.leaveTypeName === type) && (!q || `${r.employeeName ?? ""} ${r.leaveTypeName ?? ""}`.toLowerCase().includes(q)))
      .sort((a, b) => b.startDate.localeCompare(a.startDate));
  }, [list, since, today, type, search]);
  const failed = [requests, employees].find((q) => q.isError);
  const cards = leavesCards(list, todays.data?.length ?? 0, (employees.data ?? []).filter((e) => e.status !== "terminated").length, today);
  const pages = Math.max(1, Math.ceil(rows.length / size));
  const current = Math.min(page, pages);
  const reset =
    <T,>(fn: (v: T) => void) =>
    (v: T) => {
      fn(v);
      setPage(1);
    };
  return (
    <div data-testid="page" data-view="leaves" className="h-full overflow-auto p-6">
      <div className="mb-4 flex flex-wrap items-center justify-between gap-2">
        <h1 className="text-xl font-semibold">Leaves</h1>
        <div className="flex gap-2">
          {mayManage ? (
            <Button variant="secondary" onClick={() => setDialog("policies")}>
              Manage Policies
            </Button>
          ) : null}
          {mayApply ? <Button onClick={() => setDialog("apply")}>Add New Leave</Button> : null}
        </div>
      </div>
      {failed ? (
        <HrError error={failed.error} onRetry={() => void failed.refetch()} />
      ) : requests.isPending || employees.isPending ? (
        <Spinner />
      ) : (
        <div className="space-y-6">
          <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
            <StatCard label="Total Present" value={cards.present} testId="card-present" />
            <StatCard label="Planned Leaves" value={cards.planned} testId="card-planned" />
            <StatCard label="Unplanned Leaves" value={cards.unplanned} testId="card-unplanned" />
            <StatCard label="Pending Requests" value={cards.pending} testId="card-pending" />
          </div>
          <section className="rounded-lg border border-border bg-surface p-4">
            <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
              <h2 className="text-base font-semibold">Leave List</h2>
              <div className="flex flex-wrap items-center gap-2 text-sm">
                <select
                  aria-label="Leave Type"
                  className="h-9 rounded-md border border-border bg-background px-2"
                  value={type}
                  onChange={(e) => reset(setType)(e.target.value)}
                >
                  <option value="">Leave Type</option>
                  {typeNames.map((n) => (
                    <option key={n}>{n}</option>
                  ))}
                </select>
                <label className="flex items-center gap-1">
                  <span className="whitespace-nowrap text-text-muted">Sort By : </span>
                  <select
                    aria-label="Sort By"
                    className="h-9 rounded-md border border-border bg-background px-2"
                    value={since}
                    onChange={(e) => reset(setSince)(e.target.value)}
                  >
                    {SINCE.map(([k, l]) => (
                      <option key={k} value={k}>
                        {l}
                      </option>
                    ))}
                  </select>
                </label>
                <Input aria-label="Search" placeholder="Search" className="w-48!" value={search} onChange={(e) => reset(setSearch)(e.target.value)} />
              </div>
            </div>
            {rows.length === 0 ? (
              <p className="py-6 text-center text-sm text-text-muted">{list.length ? "No leave requests match your search." : "No leave requests yet."}</p>
            ) : (
              <table className="w-full text-sm" data-testid="leave-list">
                <thead className="text-left text-xs text-text-muted">
                  <tr>
                    {["Employee", "Leave Type", "From", "To", "No of Days", ""].map((h, i) => (
                      <th key={i} className="px-3 py-2 font-medium">
                        {h}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {rows.slice((current - 1) * size, current * size).map((r) => {
                    const e = byId.get(r.employeeId);
                    const name = r.employeeName || (e ? fullName(e) : r.employeeId);
                    return (
                      <tr key={r.id} className="border-t border-border" data-testid="leave-row">
                        <td className="px-3 py-2">
                          <div className="flex items-center gap-2">
                            <span
                              aria-hidden
                              className="inline-flex h-7 w-7 items-center justify-center rounded-full bg-primary-subtle text-xs font-semibold text-on-primary-subtle"
                            >
                              {initials(name)}
                            </span>
                            <div>
                              <div className="font-medium">{name}</div>
                              <div className="text-xs text-text-muted">{e ? departmentName(e) : "—"}</div>
                            </div>
                          </div>
                        </td>
                        <td className="px-3 py-2">{r.leaveTypeName || "Leave"}</td>
                        <td className="whitespace-nowrap px-3 py-2">{formatDate(r.startDate.slice(0, 10))}</td>
                        <td className="whitespace-nowrap px-3 py-2">{formatDate(r.endDate.slice(0, 10))}</td>
                        <td className="whitespace-nowrap px-3 py-2">{r.days == null ? "—" : `${r.days} ${plural(r.days, "Day", "Days")}`}</td>
                        <td className="whitespace-nowrap px-3 py-2 text-right">
                          {r.status === "pending" && mayApprove ? (
                            <>
                              <Button size="sm" variant="ghost" disabled={decide.isPending} onClick={() => decide.mutate({ id: r.id, action: "approve" })}>
                                Approve
                              </Button>
                              <Button size="sm" variant="ghost" disabled={decide.isPending} onClick={() => decide.mutate({ id: r.id, action: "reject" })}>
                                Reject
                              </Button>
                            </>
                          ) : (
                            <StatusBadge status={r.status} />
                          )}
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            )}
            <div className="mt-3">
              <Pager
                page={current}
                size={size}
                sizes={PAGE_SIZES}
                total={rows.length}
                countText={showingText(current, size, rows.length)}
                buttons={pageButtons(pages)}
                onPage={setPage}
                onSize={reset(setSize)}
              />
            </div>
          </section>
        </div>
      )}
      {dialog === "apply" ? <ApplyDialog types={types.data ?? []} balances={balances.data ?? []} onClose={() => setDialog(null)} /> : null}
      {dialog === "policies" ? <PoliciesDialog onClose={() => setDialog(null)} /> : null}
    </div>
  );
}
