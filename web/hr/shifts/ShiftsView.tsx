// Shifts: the four cards, the definitions with their filters, row menus, selection and bulk delete,
// the detail panel with its three tabs, the recent assignments, the assignments register with its
// pager, an employee's week, the CSV export and the dialogs.
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { ArrowDownRight, ArrowUpRight, ChevronLeft, ChevronRight, Download, Plus } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { addDays, dayOf, getDisplayTimeZone, weekStart } from "@/api/timezone";
import { saveCsv, toCsv } from "@/files/csv";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { TABLE_GAPS } from "@/ui/table";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { clampPage, pageButtons, runBulk, showingText } from "../kit/lists";
import { fullName, initials } from "../kit/records";
import { HrError, RowMenu, StatCard, StatusBadge } from "../kit/ui";
import { useOrg } from "../kit/time-api";
import { deleteShift, getShift, getShifts, shiftKeys, unassignShift, useShiftRefresh } from "./api";
import { AssignDialog, ShiftDialog } from "./ShiftDialogs";
import {
  assignmentState,
  clockText,
  deleteManyText,
  durationText,
  employeeName,
  filterShifts,
  LONG_DAYS,
  shiftCards,
  shiftCsvRows,
  SHIFTS_CSV_HEADER,
  shiftSpan,
  clock12,
  timeline,
  weekLabel,
  weeklyOffChoices,
  weeklyOffLong,
  weeklyOffOf,
  weeklyOffShort,
  weekSchedule,
  workMinutes,
  type AssignmentState,
  type Shift,
  type ShiftAssignment,
  type ShiftFilter,
} from "./rules";

const selectClass = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const section = "rounded-xl border border-border bg-surface p-4";
type TabKey = "shifts" | "assignments" | "schedule";
const STATE_TONE: Record<AssignmentState, "green" | "amber" | "neutral"> = { Active: "green", Upcoming: "amber", Ended: "neutral" };

/** An assignment as listed: with its shift (the list's own when the call left it out). */
type Listed = ShiftAssignment & { shift: Shift };

function useToday() {
  const zone = getDisplayTimeZone();
  return { today: dayOf(new Date(), zone)!, zone };
}

function NoAccess() {
  return (
    <div className="mt-10 text-center" data-testid="no-access">
      <h2 className="text-base font-semibold">You don&apos;t have access to shifts</h2>
      <p className="mt-1 text-sm text-text-muted">Shift schedules require the hrms.shift.view permission.</p>
    </div>
  );
}

function Trend({ change }: { change: { text: string; up: boolean } | null }) {
  if (!change) return null;
  return (
    <div className="mt-1 flex items-center gap-1 text-xs text-text-secondary">
      {change.up ? <ArrowUpRight size={12} aria-label="up" /> : <ArrowDownRight size={12} aria-label="down" />}
      {change.text} vs last quarter
    </div>
  );
}

function StateBadge({ a, today }: { a: ShiftAssignment; today: string }) {
  const s = assignmentState(a, today);
  return <StatusBadge status={s.toLowerCase()} label={s} tone={STATE_TONE[s]} />;
}

function Person({ a }: { a: ShiftAssignment }) {
  const name = employeeName(a.employee);
  return (
    <div className="flex items-center gap-2">
      <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded-full bg-primary-subtle text-xs font-medium">{initials(name)}</span>
      <div className="min-w-0">
        <div className="truncate">{name}</div>
        <div className="truncate text-xs text-text-muted">{a.employee?.department?.name ?? "—"}</div>
      </div>
    </div>
  );
}

function ShiftPanel({
  shift,
  manage,
  today,
  onEdit,
  onRemove,
}: {
  shift: Shift;
  manage: boolean;
  today: string;
  onEdit(): void;
  onRemove(a: ShiftAssignment): void;
}) {
  const org = useOrg();
  const [tab, setTab] = useState<"details" | "assignments" | "preview">("details");
  const detail = useQuery({ queryKey: shiftKeys.one(org, shift.id), queryFn: () => getShift(shift.id) });
  const assignments = detail.data?.assignments ?? shift.assignments ?? [];
  const { start, span } = shiftSpan(shift.startTime, shift.endTime);
  const line = timeline(shift);
  const off = weeklyOffOf(shift);
  const tabs: Array<[typeof tab, string]> = [
    ["details", "Details"],
    ["assignments", `Assignments (${assignments.length})`],
    ["preview", "Schedule Preview"],
  ];
  return (
    <aside className={`${section} w-full shrink-0 lg:w-96`} data-testid="shift-panel" aria-label={`Shift ${shift.name}`}>
      <div className="flex items-start justify-between gap-2">
        <div>
          <h2 className="text-base font-semibold">{shift.name}</h2>
          <StatusBadge status={shift.isActive ? "active" : "inactive"} label={shift.isActive ? "Active" : "Inactive"} />
        </div>
        {manage && (
          <Button size="sm" variant="secondary" onClick={onEdit}>
            Edit
          </Button>
        )}
      </div>
      <div role="tablist" aria-label="Shift details" className="mt-3 flex gap-1 border-b border-border">
        {tabs.map(([k, label]) => (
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
      {tab === "details" && (
        <div className="mt-3 flex flex-col gap-3 text-sm">
          <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
            {(
              [
                ["Name", shift.name],
                ["Code", shift.code || "—"],
                ["Start Time", clockText(shift.startTime)],
                ["End Time", clockText(shift.endTime)],
                ["Break Duration", `${shift.breakMinutes} minutes`],
                ["Grace Period", `${shift.graceMinutes} minutes`],
                ["Weekly Off", weeklyOffLong(shift)],
                ["Work Hours", `${durationText(workMinutes(shift))} (${clock12(start)} – ${clock12(start + span)})`],
              ] as const
            ).map(([k, v]) => (
              <div key={k} className="contents">
                <dt className="text-text-muted">{k}</dt>
                <dd data-testid={`shift-${k.toLowerCase().replace(/ /g, "-")}`}>{v}</dd>
              </div>
            ))}
          </dl>
          <div>
            <h3 className="mb-1 text-xs font-semibold">Shift Timing (Timeline)</h3>
            <div className="flex h-3 overflow-hidden rounded-full bg-surface-elevated" aria-hidden>
              {line.segments.map((s, i) => (
                <div key={i} className={s.kind === "break" ? "bg-badge-warning" : "bg-primary"} style={{ width: `${(s.to - s.from) * 100}%` }} />
              ))}
            </div>
            <div className="mt-1 flex justify-between text-[11px] text-text-muted">
              {line.markers.map((m, i) => (
                <span key={i}>
                  {m.label} {m.at}
                </span>
              ))}
            </div>
            <p className="mt-1 text-xs text-text-secondary" data-testid="shift-caption">
              {line.caption}
            </p>
          </div>
        </div>
      )}
      {tab === "assignments" &&
        (assignments.length === 0 ? (
          <p className="mt-3 text-sm text-text-muted">No employees assigned to this shift.</p>
        ) : (
          <ul className="mt-3 flex flex-col gap-2 text-sm" data-testid="shift-assignments">
            {assignments.map((a) => (
              <li key={a.id} className="flex items-center justify-between gap-2" data-testid="shift-assignment">
                <div className="min-w-0">
                  <Person a={a} />
                  <div className="ml-9 text-xs text-text-muted">{`${a.effectiveFrom.slice(0, 10)} → ${a.effectiveTo?.slice(0, 10) || "ongoing"}`}</div>
                </div>
                <div className="flex items-center gap-1">
                  <StateBadge a={a} today={today} />
                  {manage && (
                    <Button size="sm" variant="ghost" aria-label={`Remove ${employeeName(a.employee)}`} onClick={() => onRemove(a)}>
                      Remove
                    </Button>
                  )}
                </div>
              </li>
            ))}
          </ul>
        ))}
      {tab === "preview" && (
        <ul className="mt-3 flex flex-col gap-1 text-sm" data-testid="shift-preview">
          {[1, 2, 3, 4, 5, 6, 0].map((d) => (
            <li key={d} className="flex justify-between">
              <span>{LONG_DAYS[d]}</span>
              <span className={off.includes(d) ? "text-text-muted" : ""}>
                {off.includes(d) ? "Weekly Off" : `${clock12(start)} – ${clock12(start + span)}`}
              </span>
            </li>
          ))}
        </ul>
      )}
    </aside>
  );
}

function AssignmentRows({ list, manage, today, onRemove }: { list: Listed[]; manage: boolean; today: string; onRemove(a: ShiftAssignment): void }) {
  return (
    <table className={`w-full text-sm ${TABLE_GAPS}`}>
      <thead>
        <tr className="border-b border-border text-left text-text-muted">
          {["Employee", "Department", "Shift", "Effective From", "Effective To", "Status", ...(manage ? [""] : [])].map((h) => (
            <th key={h} className="py-2 font-medium">
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {list.map((a) => (
          <tr key={a.id} className="border-b border-border" data-testid="assignment-row">
            <td className="py-2">{employeeName(a.employee)}</td>
            <td>{a.employee?.department?.name ?? "—"}</td>
            <td>{a.shift.name}</td>
            <td>{a.effectiveFrom.slice(0, 10)}</td>
            <td>{a.effectiveTo?.slice(0, 10) || "—"}</td>
            <td>
              <StateBadge a={a} today={today} />
            </td>
            {manage && (
              <td className="text-right">
                <Button size="sm" variant="ghost" onClick={() => onRemove(a)}>
                  Remove assignment
                </Button>
              </td>
            )}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function AssignmentsTab({ list, manage, today, onRemove }: { list: Listed[]; manage: boolean; today: string; onRemove(a: ShiftAssignment): void }) {
  const [search, setSearch] = useState("");
  const [state, setState] = useState<"" | AssignmentState>("");
  const [page, setPage] = useState(1);
  const q = search.trim().toLowerCase();
  const filtered = list.filter(
    (a) =>
      (!q || employeeName(a.employee).toLowerCase().includes(q) || a.shift.name.toLowerCase().includes(q)) && (!state || assignmentState(a, today) === state),
  );
  const current = clampPage(page, 10, filtered.length);
  return (
    <section className={section} data-testid="assignments-tab">
      <div className="mb-3 flex flex-wrap gap-2">
        <div className="w-64">
          <Input
            aria-label="Search assignments"
            placeholder="Search assignments..."
            value={search}
            onChange={(e) => {
              setSearch(e.target.value);
              setPage(1);
            }}
          />
        </div>
        <select
          aria-label="Assignment state"
          className={selectClass}
          value={state}
          onChange={(e) => {
            setState(e.target.value as "" | AssignmentState);
            setPage(1);
          }}
        >
          <option value="">All Statuses</option>
          {(["Active", "Upcoming", "Ended"] as const).map((s) => (
            <option key={s}>{s}</option>
          ))}
        </select>
      </div>
      {filtered.length === 0 ? (
        <div className="py-8 text-center">
          <p className="font-medium">No shift assignments</p>
          <p className="text-sm text-text-muted">Assign employees to a shift so attendance follows their schedule.</p>
        </div>
      ) : (
        <>
          <AssignmentRows list={filtered.slice((current - 1) * 10, current * 10)} manage={manage} today={today} onRemove={onRemove} />
          <div className="mt-3">
            <Pager
              page={current}
              size={10}
              sizes={[10]}
              total={filtered.length}
              countText={showingText(current, 10, filtered.length)}
              buttons={pageButtons(Math.ceil(filtered.length / 10))}
              onPage={setPage}
              onSize={() => undefined}
            />
          </div>
        </>
      )}
    </section>
  );
}

function ScheduleTab({ shifts, list, today }: { shifts: Shift[]; list: Listed[]; today: string }) {
  const org = useOrg();
  const employees = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees });
  const people = employees.data ?? [];
  const firstAssigned = people.find((e) => list.some((a) => a.employeeId === e.id)) ?? people[0];
  const [chosen, setChosen] = useState<string | null>(null);
  const [anchor, setAnchor] = useState(() => weekStart(today));
  const employeeId = chosen ?? firstAssigned?.id ?? "";
  const person = people.find((e) => e.id === employeeId);
  const mine = list.filter((a) => a.employeeId === employeeId);
  const week = weekSchedule(mine, shifts, anchor);
  return (
    <section className={section} data-testid="employee-schedule">
      <div className="mb-3 flex flex-wrap items-center gap-2">
        <select aria-label="Employee" className={selectClass} value={employeeId} onChange={(e) => setChosen(e.target.value)}>
          <option value="">Select employee…</option>
          {people.map((e) => (
            <option key={e.id} value={e.id}>
              {e.employeeNumber ? `${fullName(e)} (${e.employeeNumber})` : fullName(e)}
            </option>
          ))}
        </select>
        <Button size="sm" variant="ghost" aria-label="Previous week" onClick={() => setAnchor(addDays(anchor, -7))}>
          <ChevronLeft size={14} />
        </Button>
        <span className="text-sm font-medium" data-testid="schedule-week">
          {weekLabel(week.monday)}
        </span>
        <Button size="sm" variant="ghost" aria-label="Next week" onClick={() => setAnchor(addDays(anchor, 7))}>
          <ChevronRight size={14} />
        </Button>
      </div>
      {!person ? (
        <p className="text-sm text-text-muted">Pick an employee to see their weekly schedule.</p>
      ) : (
        <>
          <div className="grid grid-cols-7 gap-2">
            {week.days.map((d) => (
              <div
                key={d.day}
                data-testid="schedule-day"
                data-day={d.day}
                className={`rounded-lg border p-2 text-xs ${d.day === today ? "border-primary" : "border-border"} ${d.kind === "off" ? "bg-surface-elevated text-text-muted" : ""}`}
              >
                <div className="font-medium">
                  {new Date(`${d.day}T12:00:00Z`).toLocaleDateString("en-US", { weekday: "short", day: "2-digit", timeZone: "UTC" })}
                </div>
                <div className="mt-1">{d.text}</div>
              </div>
            ))}
          </div>
          <div className="mt-3 flex flex-wrap gap-4 text-xs text-text-secondary" data-testid="schedule-legend">
            {week.legend && <span>{week.legend}</span>}
            <span>Weekly Off</span>
            <span>{person.department?.name ?? person.departmentName ?? "—"}</span>
          </div>
        </>
      )}
    </section>
  );
}

function Shifts() {
  const org = useOrg();
  const refresh = useShiftRefresh();
  const manage = usePermission("hrms.shift.manage");
  const staff = usePermission("hrms.employee.view");
  const { today, zone } = useToday();
  const list = useQuery({ queryKey: shiftKeys.list(org), queryFn: getShifts });
  const employees = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees, enabled: staff });
  const [tab, setTab] = useState<TabKey>("shifts");
  const [filter, setFilter] = useState<ShiftFilter>({ search: "", status: "", weeklyOff: "" });
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [openId, setOpenId] = useState<string | null>(null);
  const [editing, setEditing] = useState<Shift | "new" | null>(null);
  const [assigning, setAssigning] = useState<Shift | null>(null);
  const [busy, setBusy] = useState(false);
  const shifts = useMemo(() => list.data ?? [], [list.data]);
  const filtered = useMemo(() => filterShifts(shifts, filter), [shifts, filter]);
  const assignments = useMemo<Listed[]>(() => shifts.flatMap((s) => (s.assignments ?? []).map((a) => ({ ...a, shift: a.shift ?? s }))), [shifts]);
  const active = (employees.data ?? []).filter((e) => e.status !== "terminated").length;
  const cards = useMemo(() => shiftCards(shifts, assignments, active, today, zone), [shifts, assignments, active, today, zone]);

  if (list.isPending) return <Spinner />;
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;

  const open = filtered.find((s) => s.id === openId) ?? filtered[0];
  const recent = [...assignments].sort((a, b) => b.effectiveFrom.localeCompare(a.effectiveFrom)).slice(0, 5);
  const toggle = (id: string) => {
    const next = new Set(selected);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setSelected(next);
  };
  const allSelected = filtered.length > 0 && filtered.every((s) => selected.has(s.id));
  const remove = async (s: Shift) => {
    if (!(await askConfirm({ title: `Delete shift ${s.name}?`, confirmLabel: "Delete", destructive: true }))) return;
    try {
      await deleteShift(s.id);
      setSelected((x) => new Set([...x].filter((id) => id !== s.id)));
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't delete the shift."));
    }
    void refresh();
  };
  const removeSelected = async () => {
    const ids = shifts.filter((s) => selected.has(s.id)).map((s) => s.id);
    if (!(await askConfirm({ title: deleteManyText(ids.length), confirmLabel: "Delete", destructive: true }))) return;
    setBusy(true);
    const result = await runBulk(ids, deleteShift, "Couldn't delete the shift.");
    setBusy(false);
    // The failed rows stay selected so they can be dealt with and tried again.
    setSelected(new Set(result.failed.map((f) => f.id)));
    for (const f of result.failed) toast.error(f.message);
    void refresh();
  };
  const unassign = async (a: ShiftAssignment) => {
    try {
      await unassignShift(a.id);
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't remove the assignment."));
    }
    void refresh();
  };
  const exportCsv = async () => {
    await saveCsv(toCsv(SHIFTS_CSV_HEADER, shiftCsvRows(filtered), { quoting: "always" }) + "\n", "shifts.csv");
  };
  const tabs: Array<[TabKey, string]> = [
    ["shifts", "Shifts"],
    ["assignments", "Assignments"],
    ["schedule", "Employee Schedule"],
  ];

  return (
    <div className="flex flex-col gap-4" data-testid="shifts">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">Shifts</h1>
          <p className="text-sm text-text-secondary">Define work schedules, assign shifts to employees and manage shift rotations.</p>
          <p className="text-xs text-text-muted">Right shifts. Happier teams. Better productivity.</p>
        </div>
        <div className="flex gap-2">
          <Button variant="secondary" disabled={!filtered.length} onClick={() => void exportCsv()}>
            <Download size={14} /> Export
          </Button>
          {manage && (
            <Button onClick={() => setEditing("new")}>
              <Plus size={14} /> New Shift
            </Button>
          )}
        </div>
      </header>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <StatCard label="Total Shifts" value={cards.total} testId="card-total-shifts">
          <Trend change={cards.totalChange} />
        </StatCard>
        <StatCard label="Employees Assigned" value={cards.assigned} testId="card-assigned">
          <Trend change={cards.assignedChange} />
        </StatCard>
        <StatCard label="Unassigned Employees" value={cards.unassigned} testId="card-unassigned" />
        <StatCard label="Upcoming Shift Changes" value={cards.upcoming} testId="card-upcoming" />
      </div>
      <div role="tablist" aria-label="Shift views" className="flex gap-1 border-b border-border">
        {tabs.map(([k, label]) => (
          <button
            key={k}
            type="button"
            role="tab"
            aria-selected={tab === k}
            onClick={() => setTab(k)}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === k ? "border-primary font-medium text-text" : "border-transparent text-text-secondary hover:text-text"}`}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "shifts" && (
        <>
          <div className="flex flex-col gap-3 lg:flex-row">
            <section className={`${section} min-w-0 flex-1 overflow-x-auto`} data-testid="shift-definitions">
              <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
                <h2 className="text-sm font-semibold">Shift Definitions</h2>
                <Button size="sm" variant="ghost" onClick={() => setTab("schedule")}>
                  View Full Schedule
                </Button>
              </div>
              <div className="mb-3 flex flex-wrap gap-2">
                <div className="w-56">
                  <Input
                    aria-label="Search shifts"
                    placeholder="Search shifts..."
                    value={filter.search}
                    onChange={(e) => setFilter({ ...filter, search: e.target.value })}
                  />
                </div>
                <select
                  aria-label="Status"
                  className={selectClass}
                  value={filter.status}
                  onChange={(e) => setFilter({ ...filter, status: e.target.value as ShiftFilter["status"] })}
                >
                  <option value="">All Statuses</option>
                  <option value="active">Active</option>
                  <option value="inactive">Inactive</option>
                </select>
                <select
                  aria-label="Weekly off"
                  className={selectClass}
                  value={filter.weeklyOff}
                  onChange={(e) => setFilter({ ...filter, weeklyOff: e.target.value })}
                >
                  <option value="">All Weekly Offs</option>
                  {weeklyOffChoices(shifts).map(([k, label]) => (
                    <option key={k} value={k}>
                      {label}
                    </option>
                  ))}
                </select>
              </div>
              {manage && selected.size > 0 && (
                <div className="mb-2 flex items-center gap-2 text-sm" data-testid="shift-selection">
                  <span>{`${selected.size} selected`}</span>
                  <Button size="sm" variant="secondary" disabled={busy} onClick={() => void removeSelected()}>
                    Delete selected
                  </Button>
                  <Button size="sm" variant="ghost" onClick={() => setSelected(new Set())}>
                    Clear
                  </Button>
                </div>
              )}
              {shifts.length === 0 ? (
                <div className="py-8 text-center">
                  <p className="font-medium">No shifts configured</p>
                  <p className="text-sm text-text-muted">Create shift schedules to drive late-arrival tracking and weekly-off leave calculations.</p>
                </div>
              ) : (
                <table className={`w-full text-sm ${TABLE_GAPS}`} data-testid="shift-table">
                  <thead>
                    <tr className="border-b border-border text-left text-text-muted">
                      <th className="py-2 pl-1">
                        <input
                          type="checkbox"
                          aria-label="Select all shifts"
                          checked={allSelected}
                          onChange={() => setSelected(allSelected ? new Set() : new Set(filtered.map((s) => s.id)))}
                        />
                      </th>
                      {["Name", "Code", "Start Time", "End Time", "Break (mins)", "Grace (mins)", "Weekly Off", "Employees", "Status", ""].map((h) => (
                        <th key={h} className="whitespace-nowrap py-2 font-medium">
                          {h}
                        </th>
                      ))}
                    </tr>
                  </thead>
                  <tbody>
                    {filtered.map((s) => (
                      <tr
                        key={s.id}
                        data-testid="shift-row"
                        data-id={s.id}
                        className={`cursor-pointer border-b border-border ${open?.id === s.id ? "bg-primary-subtle/40" : ""}`}
                        onClick={() => setOpenId(s.id)}
                      >
                        <td className="py-2 pl-1" onClick={(e) => e.stopPropagation()}>
                          <input type="checkbox" aria-label={`Select ${s.name}`} checked={selected.has(s.id)} onChange={() => toggle(s.id)} />
                        </td>
                        <td className="whitespace-nowrap py-2 font-medium">{s.name}</td>
                        <td>{s.code || "—"}</td>
                        <td className="whitespace-nowrap">{clockText(s.startTime)}</td>
                        <td className="whitespace-nowrap">{clockText(s.endTime)}</td>
                        <td>{s.breakMinutes}</td>
                        <td>{s.graceMinutes}</td>
                        <td>{weeklyOffShort(s)}</td>
                        <td>{s.assignments?.length ?? 0}</td>
                        <td>
                          <StatusBadge status={s.isActive ? "active" : "inactive"} label={s.isActive ? "Active" : "Inactive"} />
                        </td>
                        <td className="text-right" onClick={(e) => e.stopPropagation()}>
                          <RowMenu
                            label={`Actions for ${s.name}`}
                            items={[
                              { label: "View details", onSelect: () => setOpenId(s.id) },
                              ...(manage
                                ? [
                                    { label: "Edit shift", onSelect: () => setEditing(s) },
                                    { label: "Assign employees", onSelect: () => setAssigning(s) },
                                    { label: "Delete shift", onSelect: () => void remove(s) },
                                  ]
                                : []),
                            ]}
                          />
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              )}
            </section>
            {open && <ShiftPanel key={open.id} shift={open} manage={manage} today={today} onEdit={() => setEditing(open)} onRemove={(a) => void unassign(a)} />}
          </div>
          <section className={section} data-testid="recent-assignments">
            <div className="mb-2 flex items-center justify-between">
              <h2 className="text-sm font-semibold">Recent Shift Assignments</h2>
              <Button size="sm" variant="ghost" onClick={() => setTab("assignments")}>
                View All
              </Button>
            </div>
            {recent.length ? (
              <AssignmentRows list={recent} manage={manage} today={today} onRemove={(a) => void unassign(a)} />
            ) : (
              <p className="text-sm text-text-muted">No shift assignments yet.</p>
            )}
          </section>
        </>
      )}
      {tab === "assignments" && <AssignmentsTab list={assignments} manage={manage} today={today} onRemove={(a) => void unassign(a)} />}
      {tab === "schedule" && <ScheduleTab shifts={shifts} list={assignments} today={today} />}
      {editing && (
        <ShiftDialog
          shift={editing === "new" ? null : editing}
          onClose={(saved) => {
            setEditing(null);
            if (saved) void refresh();
          }}
        />
      )}
      {assigning && (
        <AssignDialog
          shift={assigning}
          onClose={(saved) => {
            setAssigning(null);
            if (saved) void refresh();
          }}
        />
      )}
    </div>
  );
}

/** The hub's `shifts` tab (it draws its own header). */
export default function ShiftsTab() {
  const view = usePermission("hrms.shift.view");
  const manage = usePermission("hrms.shift.manage");
  return view || manage ? <Shifts /> : <NoAccess />;
}

/** The `shifts` page: the same content, bare. */
export function ShiftsPage() {
  return (
    <div data-testid="page" data-view="shifts" className="h-full overflow-auto p-6">
      <ShiftsTab />
    </div>
  );
}
