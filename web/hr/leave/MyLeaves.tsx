// "My Leaves": the four ring cards, then the tabs "Calendar View", "My Requests", "Leave Policy" and
// (for approvers) "Approvals" with the approval and encashment queues.
import { useMemo, useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { Briefcase, CalendarDays, Coffee, Home, Leaf, Plane, ShoppingBag, Star, Stethoscope, Sun, User, type LucideIcon } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { addDays, calendarParts, dayIn, dayStart, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askNote } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import {
  getHolidays,
  getHrmsCalendar,
  getLeaveBalances,
  getLeaveEncashments,
  getLeaveRequests,
  getLeaveTypes,
  reviewLeaveEncashment,
  reviewLeaveRequest,
  TIME_STALE_MS,
  timeKeys,
  useOrg,
  useRefresh,
} from "../kit/time-api";
import { HrError, StatusBadge, OwnRecord } from "../kit/ui";
import { shiftMonth } from "../calendar/rules";
import { ApplyDialog, EncashDialog } from "./dialogs";
import {
  canCancel,
  dayMarks,
  holidaysCard,
  isPending,
  leaveIcon,
  plural,
  policyLine,
  quotaText,
  rejectWithNote,
  requestDays,
  ringCards,
  sixWeeks,
  type LeaveIcon,
  type LeaveRequest,
  type RingCard,
} from "./rules";

const ICONS: Record<LeaveIcon, LucideIcon> = {
  medical: Stethoscope,
  travel: Plane,
  home: Home,
  casual: Coffee,
  personal: User,
  errand: ShoppingBag,
  "generic-0": CalendarDays,
  "generic-1": Sun,
  "generic-2": Leaf,
  "generic-3": Star,
};
const day10 = (s: string) => s.slice(0, 10);
/** The day after the same date n months on (the end of a span of n months from `day`). */
function shiftMonthDay(day: string, n: number): string {
  const m = shiftMonth(Number(day.slice(0, 4)), Number(day.slice(5, 7)), n);
  return addDays(`${m.year}-${String(m.month).padStart(2, "0")}-01`, Number(day.slice(8, 10)));
}
const dateText = (d: string) => formatDate(day10(d));
const NOTE = { title: "Reject", label: "Rejection note (optional)", confirmLabel: "Reject", destructive: true };

export default function MyLeaves() {
  return <OwnRecord purpose="My Leaves">{() => <Leaves />}</OwnRecord>;
}

function Leaves() {
  const org = useOrg();
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const mayApply = usePermission("hrms.leave.apply");
  const mayApprove = usePermission("hrms.leave.approve");
  const mayReject = usePermission("hrms.leave.reject");
  const mayManage = usePermission("hrms.leave.manage");
  const decides = mayApprove || mayReject;
  const balances = useQuery({ queryKey: timeKeys.balances(org), queryFn: () => getLeaveBalances(), staleTime: TIME_STALE_MS.balances });
  const own = useQuery({
    queryKey: timeKeys.requests(org, { mine: true }),
    queryFn: () => getLeaveRequests({ mine: true }),
    staleTime: TIME_STALE_MS.requests,
  });
  const all = useQuery({
    queryKey: timeKeys.requests(org, decides ? {} : { mine: true }),
    queryFn: () => getLeaveRequests(decides ? {} : { mine: true }),
    staleTime: TIME_STALE_MS.requests,
  });
  const types = useQuery({ queryKey: timeKeys.types(org), queryFn: getLeaveTypes, staleTime: TIME_STALE_MS.types });
  const holidays = useQuery({ queryKey: timeKeys.holidays(org), queryFn: getHolidays, staleTime: TIME_STALE_MS.holidays });
  const encashments = useQuery({ queryKey: timeKeys.encashments(org), queryFn: () => getLeaveEncashments(), staleTime: TIME_STALE_MS.requests });
  // Today to three months on, on the organisation's clock.
  const calFrom = dayStart(today, zone).toISOString();
  const calTo = new Date(dayStart(shiftMonthDay(today, 3), zone).getTime() - 1000).toISOString();
  const calendar = useQuery({
    queryKey: timeKeys.calendar(org, calFrom, calTo),
    queryFn: () => getHrmsCalendar(calFrom, calTo),
    staleTime: TIME_STALE_MS.calendar,
  });
  const [tab, setTab] = useState("calendar");
  const [dialog, setDialog] = useState<"apply" | "encash" | null>(null);
  const failed = [balances, own, all, types, holidays].find((q) => q.isError);
  if (failed) return <HrError error={failed.error} onRetry={() => void failed.refetch()} />;
  if (balances.isPending || own.isPending || all.isPending || types.isPending || holidays.isPending) return <Spinner />;
  const mine = own.data ?? [];
  const bal = balances.data ?? [];
  const typeList = types.data ?? [];
  const holidayList = holidays.data ?? [];
  const allRequests = all.data ?? [];
  const cards = ringCards(bal, mine, today, dateText);
  const tabs: Array<[string, string]> = [
    ["calendar", "Calendar View"],
    ["requests", "My Requests"],
    ["policy", "Leave Policy"],
    ...(decides ? ([["approvals", "Approvals"]] as Array<[string, string]>) : []),
  ];
  const items = [...(calendar.data?.events ?? []), ...(calendar.data?.holidays ?? [])];
  return (
    <div className="space-y-6" data-testid="my-leaves">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <p className="text-sm text-text-muted">Manage your time off and plan your time better</p>
        {mayApply ? <Button onClick={() => setDialog("apply")}>Apply Leave</Button> : null}
      </div>
      <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
        {cards.map((c) => (
          <RingCardView key={c.label} card={c} />
        ))}
      </div>
      <div role="tablist" aria-label="My Leaves" className="flex gap-1 border-b border-border">
        {tabs.map(([id, label]) => (
          <button
            key={id}
            role="tab"
            type="button"
            aria-selected={tab === id}
            onClick={() => setTab(id)}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === id ? "border-primary font-medium text-text" : "border-transparent text-text-secondary"}`}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "calendar" ? (
        <CalendarTab own={mine} holidays={holidayList} items={items} today={today} zone={zone} mayApply={mayApply} onApply={() => setDialog("apply")} />
      ) : tab === "requests" ? (
        <section className="space-y-3">
          <div className="flex items-start justify-between">
            <div>
              <h2 className="text-base font-semibold">My Leave Requests</h2>
              <p className="text-sm text-text-muted">Track all your leave applications</p>
            </div>
            <div className="flex gap-2">
              {mayApply && typeList.some((t) => t.encashable) ? (
                <Button variant="secondary" onClick={() => setDialog("encash")}>
                  Encash
                </Button>
              ) : null}
              {mayApply ? <Button onClick={() => setDialog("apply")}>Apply Leave</Button> : null}
            </div>
          </div>
          {[...mine]
            .sort((a, b) => b.startDate.localeCompare(a.startDate))
            .map((r) => (
              <RequestCard key={r.id} r={r} mayApply={mayApply} />
            ))}
        </section>
      ) : tab === "policy" ? (
        <PolicyTab types={typeList} holidays={holidayList} today={today} />
      ) : (
        <ApprovalsTab requests={allRequests} encashments={mayManage ? (encashments.data ?? []) : null} mayApprove={mayApprove} mayReject={mayReject} />
      )}
      {dialog === "apply" ? <ApplyDialog types={typeList} balances={bal} onClose={() => setDialog(null)} /> : null}
      {dialog === "encash" ? <EncashDialog types={typeList} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}

function RingCardView({ card }: { card: RingCard }) {
  const r = 22;
  const c = 2 * Math.PI * r;
  return (
    <div className="flex items-center gap-3 rounded-lg border border-border bg-surface p-4" data-testid="ring-card">
      <svg viewBox="0 0 56 56" width={56} height={56} role="img" aria-label={`${Math.round(card.percent)}%`}>
        <circle cx={28} cy={28} r={r} fill="none" stroke="currentColor" strokeOpacity={0.12} strokeWidth={6} />
        <circle
          cx={28}
          cy={28}
          r={r}
          fill="none"
          stroke="#6366f1"
          strokeWidth={6}
          strokeDasharray={`${(card.percent / 100) * c} ${c}`}
          transform="rotate(-90 28 28)"
        />
      </svg>
      <div className="min-w-0">
        <div className="text-sm text-text-secondary">{card.label}</div>
        <div className="text-xl font-semibold tabular-nums" data-testid="ring-value">
          {card.value} <span className="text-sm font-normal text-text-muted">{card.unit}</span>
        </div>
        <div className="truncate text-xs text-text-muted">{card.subtitle}</div>
      </div>
    </div>
  );
}

function CalendarTab({
  own,
  holidays,
  items,
  today,
  zone,
  mayApply,
  onApply,
}: {
  own: LeaveRequest[];
  holidays: Array<{ id: string; name: string; date: string }>;
  items: Array<{ startAt: string; endAt: string }>;
  today: string;
  zone: string | null;
  mayApply: boolean;
  onApply(): void;
}) {
  const now = calendarParts(new Date(), zone);
  const [ym, setYm] = useState({ year: now.year, month: now.month });
  const [allUpcoming, setAllUpcoming] = useState(false);
  const [allHistory, setAllHistory] = useState(false);
  const marks = useMemo(() => dayMarks(own, holidays, items, zone), [own, holidays, items, zone]);
  const days = sixWeeks(ym.year, ym.month);
  const prefix = `${ym.year}-${String(ym.month).padStart(2, "0")}`;
  const coming = own.filter((r) => r.status === "approved" && day10(r.endDate) >= today).sort((a, b) => a.startDate.localeCompare(b.startDate));
  const history = own.filter((r) => !coming.includes(r)).sort((a, b) => b.startDate.localeCompare(a.startDate));
  const MARK: Record<string, string> = {
    approved: "bg-green-600 text-white",
    pending: "bg-amber-400 text-amber-950",
    event: "bg-primary-subtle text-on-primary-subtle",
  };
  return (
    <div className="grid gap-4 xl:grid-cols-[1fr_22rem]">
      <section className="rounded-lg border border-border bg-surface p-4" data-testid="leave-calendar">
        <div className="mb-3 flex items-center gap-1">
          <Button size="sm" variant="ghost" onClick={() => setYm((m) => shiftMonth(m.year, m.month, -1))}>
            Previous month
          </Button>
          <span className="min-w-36 text-center text-sm font-semibold">
            {new Intl.DateTimeFormat("en-US", { month: "long", year: "numeric", timeZone: "UTC" }).format(new Date(Date.UTC(ym.year, ym.month - 1, 1)))}
          </span>
          <Button size="sm" variant="ghost" onClick={() => setYm((m) => shiftMonth(m.year, m.month, 1))}>
            Next month
          </Button>
          <Button size="sm" variant="secondary" onClick={() => setYm({ year: now.year, month: now.month })}>
            Today
          </Button>
        </div>
        <div className="grid grid-cols-7 gap-1 text-center text-xs">
          {["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"].map((d) => (
            <div key={d} className="font-medium text-text-secondary">
              {d}
            </div>
          ))}
          {days.map((d) => {
            const inMonth = d.startsWith(prefix);
            const mark = inMonth ? marks.get(d) : undefined;
            return (
              <div
                key={d}
                data-testid="leave-day"
                data-day={d}
                data-mark={mark ?? (d === today ? "today" : "")}
                className={`rounded-md py-2 ${inMonth ? "" : "opacity-40"} ${mark ? MARK[mark] : ""} ${d === today ? "ring-2 ring-primary" : ""}`}
              >
                {Number(d.slice(8))}
              </div>
            );
          })}
        </div>
        <ul className="mt-3 flex flex-wrap gap-3 text-xs text-text-secondary">
          <li>
            <span className="mr-1 inline-block h-2 w-2 rounded-full bg-green-600" />
            Approved leave
          </li>
          <li>
            <span className="mr-1 inline-block h-2 w-2 rounded-full bg-amber-400" />
            Pending leave
          </li>
          <li>
            <span className="mr-1 inline-block h-2 w-2 rounded-full bg-primary" />
            Other events
          </li>
          <li>
            <span className="mr-1 inline-block h-2 w-2 rounded-full ring-2 ring-primary" />
            Today
          </li>
        </ul>
      </section>
      <div className="space-y-4">
        <section className="rounded-lg border border-border bg-surface p-4">
          <h2 className="text-sm font-semibold">Need a break?</h2>
          <p className="text-sm text-text-muted">A well-rested you is a more productive you.</p>
          {mayApply ? (
            <Button size="sm" className="mt-2" onClick={onApply}>
              Apply Leave
            </Button>
          ) : null}
        </section>
        <ListSection
          title="Upcoming Leaves"
          testId="upcoming-leaves"
          empty="No upcoming approved leave."
          list={coming}
          shown={2}
          all={allUpcoming}
          onToggle={() => setAllUpcoming((v) => !v)}
        />
        <ListSection
          title="Recent Leave History"
          testId="leave-history"
          empty="No past leave requests."
          list={history}
          shown={3}
          all={allHistory}
          onToggle={() => setAllHistory((v) => !v)}
        />
      </div>
    </div>
  );
}

function ListSection({
  title,
  testId,
  empty,
  list,
  shown,
  all,
  onToggle,
}: {
  title: string;
  testId: string;
  empty: string;
  list: LeaveRequest[];
  shown: number;
  all: boolean;
  onToggle(): void;
}) {
  const mayApply = usePermission("hrms.leave.apply");
  return (
    <section className="rounded-lg border border-border bg-surface p-4" data-testid={testId}>
      <div className="mb-2 flex items-center justify-between">
        <h2 className="text-sm font-semibold">{title}</h2>
        {list.length > shown ? (
          <Button size="sm" variant="ghost" onClick={onToggle}>
            {all ? "Show Less" : "View All"}
          </Button>
        ) : null}
      </div>
      {list.length ? (
        <div className="space-y-2">
          {(all ? list : list.slice(0, shown)).map((r) => (
            <RequestCard key={r.id} r={r} mayApply={mayApply} compact />
          ))}
        </div>
      ) : (
        <p className="text-sm text-text-muted">{empty}</p>
      )}
    </section>
  );
}

function RequestCard({ r, mayApply, compact }: { r: LeaveRequest; mayApply: boolean; compact?: boolean }) {
  const refresh = useRefresh();
  const Icon = ICONS[leaveIcon(r.leaveTypeName, r.leaveTypeId)] ?? Briefcase;
  const n = requestDays(r);
  const cancel = useMutation({
    mutationFn: () => reviewLeaveRequest(r.id, "cancel"),
    meta: { suppressErrorToast: true },
    onSuccess: () => refresh("leave"),
    onError: (e) => toast.error(errorMessage(e)),
  });
  return (
    <div className="flex items-start gap-3 rounded-md border border-border p-3" data-testid="request-card" data-status={r.status}>
      <Icon size={18} className="mt-0.5 shrink-0 text-text-secondary" aria-hidden />
      <div className="min-w-0 flex-1">
        <div className="text-sm font-medium">{r.leaveTypeName || "Leave"}</div>
        <div className="text-xs text-text-muted">
          {dateText(r.startDate)}
          {day10(r.endDate) !== day10(r.startDate) ? ` – ${dateText(r.endDate)}` : ""} · {n} {plural(n, "day", "days")}
        </div>
        {!compact && r.reason ? <div className="mt-1 text-sm text-text-secondary">{r.reason}</div> : null}
      </div>
      <StatusBadge status={r.status} />
      <Button size="sm" variant="ghost" disabled={!canCancel(r, mayApply) || cancel.isPending} onClick={() => cancel.mutate()}>
        Cancel request
      </Button>
    </div>
  );
}

function PolicyTab({ types, holidays, today }: { types: import("./rules").LeaveType[]; holidays: import("./rules").Holiday[]; today: string }) {
  const card = holidaysCard(holidays, today, (d) => formatDate(d));
  return (
    <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3" data-testid="leave-policy">
      {types.length === 0 ? (
        <div className="py-6 text-center md:col-span-2 xl:col-span-3">
          <div className="font-medium">No leave policy configured</div>
          <div className="text-sm text-text-muted">Leave types will appear here once HR sets them up.</div>
        </div>
      ) : (
        types.map((t) => (
          <section key={t.id} className="rounded-lg border border-border bg-surface p-4" data-testid="policy-card">
            <div className="text-lg font-semibold">{quotaText(t)}</div>
            <div className="text-sm font-medium">{t.name}</div>
            <div className="mt-1 text-xs text-text-muted">{policyLine(t)}</div>
          </section>
        ))
      )}
      <section className="rounded-lg border border-border bg-surface p-4" data-testid="holidays-card">
        <div className="text-sm font-semibold">Public Holidays</div>
        <div className="text-lg font-semibold">{card.count}</div>
        <div className="text-xs text-text-muted">{card.line}</div>
      </section>
    </div>
  );
}

function ApprovalsTab({
  requests,
  encashments,
  mayApprove,
  mayReject,
}: {
  requests: LeaveRequest[];
  encashments: import("./rules").Encashment[] | null;
  mayApprove: boolean;
  mayReject: boolean;
}) {
  const refresh = useRefresh();
  const fail = (e: unknown) => toast.error(errorMessage(e));
  const decide = useMutation({
    mutationFn: ({ id, action, note }: { id: string; action: "approve" | "reject"; note?: string }) => reviewLeaveRequest(id, action, note),
    meta: { suppressErrorToast: true },
    onSuccess: () => refresh("leave"),
    onError: fail,
  });
  const cash = useMutation({
    mutationFn: ({ id, action, note }: { id: string; action: "approved" | "rejected" | "paid"; note?: string }) => reviewLeaveEncashment(id, action, note),
    meta: { suppressErrorToast: true },
    onSuccess: () => refresh("encashment"),
    onError: fail,
  });
  const queue = requests.filter(isPending);
  const cashQueue = (encashments ?? []).filter((x) => x.status === "pending" || x.status === "approved");
  return (
    <div className="space-y-6">
      <section className="rounded-lg border border-border bg-surface p-4" data-testid="approval-queue">
        <h2 className="mb-2 text-sm font-semibold">Approval queue</h2>
        {queue.length === 0 ? (
          <p className="text-sm text-text-muted">Nothing awaiting approval.</p>
        ) : (
          <table className="w-full text-sm">
            <thead className="text-left text-xs text-text-muted">
              <tr>
                {["Employee", "Type", "Dates", "Reason", "", ""].map((h, i) => (
                  <th key={i} className="px-2 py-1 font-medium">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {queue.map((r) => (
                <tr key={r.id} className="border-t border-border" data-testid="approval-row">
                  <td className="px-2 py-1">{r.employeeName || r.employeeId}</td>
                  <td className="px-2 py-1">{r.leaveTypeName || "Leave"}</td>
                  <td className="whitespace-nowrap px-2 py-1">
                    {dateText(r.startDate)} – {dateText(r.endDate)}
                  </td>
                  <td className="max-w-48 truncate px-2 py-1">{r.reason}</td>
                  <td className="px-2 py-1">
                    <StatusBadge status={r.status} />
                  </td>
                  <td className="whitespace-nowrap px-2 py-1 text-right">
                    {mayApprove ? (
                      <Button size="sm" variant="ghost" disabled={decide.isPending} onClick={() => decide.mutate({ id: r.id, action: "approve" })}>
                        Approve
                      </Button>
                    ) : null}
                    {mayReject ? (
                      <Button
                        size="sm"
                        variant="ghost"
                        disabled={decide.isPending}
                        onClick={() =>
                          void rejectWithNote(
                            () => askNote(NOTE),
                            (note) => decide.mutateAsync({ id: r.id, action: "reject", note }),
                          )
                        }
                      >
                        Reject
                      </Button>
                    ) : null}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
      {encashments ? (
        <section className="rounded-lg border border-border bg-surface p-4" data-testid="encashment-queue">
          <h2 className="mb-2 text-sm font-semibold">Encashment queue</h2>
          {cashQueue.length === 0 ? (
            <p className="text-sm text-text-muted">No pending encashments.</p>
          ) : (
            <table className="w-full text-sm">
              <thead className="text-left text-xs text-text-muted">
                <tr>
                  {["Employee", "Type", "Days", "Status", ""].map((h, i) => (
                    <th key={i} className="px-2 py-1 font-medium">
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {cashQueue.map((x) => (
                  <tr key={x.id} className="border-t border-border" data-testid="encashment-row">
                    <td className="px-2 py-1">{x.employeeName || x.employeeId}</td>
                    <td className="px-2 py-1">{x.leaveType?.name || "Leave"}</td>
                    <td className="px-2 py-1 tabular-nums">{x.days}</td>
                    <td className="px-2 py-1">
                      <StatusBadge status={x.status} />
                    </td>
                    <td className="whitespace-nowrap px-2 py-1 text-right">
                      {x.status === "pending" ? (
                        <>
                          <Button size="sm" variant="ghost" disabled={cash.isPending} onClick={() => cash.mutate({ id: x.id, action: "approved" })}>
                            Approve
                          </Button>
                          <Button
                            size="sm"
                            variant="ghost"
                            disabled={cash.isPending}
                            onClick={() =>
                              void rejectWithNote(
                                () => askNote(NOTE),
                                (note) => cash.mutateAsync({ id: x.id, action: "rejected", note }),
                              )
                            }
                          >
                            Reject
                          </Button>
                        </>
                      ) : (
                        <Button size="sm" variant="ghost" disabled={cash.isPending} onClick={() => cash.mutate({ id: x.id, action: "paid" })}>
                          Mark paid
                        </Button>
                      )}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </section>
      ) : null}
    </div>
  );
}
