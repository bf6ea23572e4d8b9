// "My Timesheet": the week's project time behind the entry lock HR lifts per date range (the service
// holds the same lock), the four cards, the grid by project or the calendar, the side panels, and the
// dialogs to add an entry, ask to unlock and adjust a cell.
import { memo, useCallback, useMemo, useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ChevronLeft, ChevronRight, Lock, Plus } from "lucide-react";
import { apiRequest } from "@/api/client";
import { errorMessage } from "@/api/errors";
import { addDays, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Spinner, Tooltip } from "@/ui/misc";
import { useOrg } from "../kit/time-api";
import { HrError, StatCard } from "../kit/ui";
import {
  createTimeEntry,
  ENTRIES_STALE_MS,
  getMyTimesheetAccess,
  getProjectTasks,
  getTimeEntries,
  requestTimesheetAccess,
  sheetKeys,
  updateTimeEntry,
  useSheetRefresh,
} from "./api";
import {
  AD_HOC,
  cellHours,
  currentMonday,
  defaultEntryDate,
  editedMinutes,
  entryAllowed,
  entryBody,
  entryButton,
  entryProblem,
  groupWeek,
  myCards,
  todayIn,
  weekDays,
  weekHours,
  weekWindow,
  type EntryForm,
  type GridGroup,
  type MyAccess,
  type Range,
  type TimeEntry,
} from "./mine";

const dayHead = (d: string) => new Date(`${d}T12:00:00Z`).toLocaleDateString("en-US", { weekday: "short", day: "2-digit", month: "short", timeZone: "UTC" });
const longWeekday = (d: string) => new Date(`${d}T12:00:00Z`).toLocaleDateString("en-US", { weekday: "long", timeZone: "UTC" });
const entryName = (e: TimeEntry) => (e.taskId ? (e.task?.title ?? "Task") : e.label || "General");
const projectName = (e: TimeEntry) => (e.projectId ? (e.project?.name ?? "Project") : "Ad-hoc");

function useWeekEntries(monday: string, zone: string | null) {
  const org = useOrg();
  const w = weekWindow(monday, zone);
  return useQuery({ queryKey: sheetKeys.entries(org, w.from), queryFn: () => getTimeEntries(w.from, w.to), staleTime: ENTRIES_STALE_MS });
}

function AddEntryDialog({ today, monday, grants, onClose }: { today: string; monday: string; grants: readonly Range[] | null; onClose(saved: boolean): void }) {
  const org = useOrg();
  const seesProjects = usePermission("collaboration.project.view");
  const [f, setF] = useState<EntryForm>(() => ({
    projectId: "",
    taskId: "",
    label: "",
    date: defaultEntryDate(today, monday, grants),
    hours: "1",
    minutes: "0",
    billable: true,
    description: "",
  }));
  const [problem, setProblem] = useState<string | null>(null);
  const { busy, error, run } = useDialogAction(true, "Couldn't save the entry — please try again.");
  const projects = useQuery({
    queryKey: ["projects", org, "entry-choices"],
    queryFn: () => apiRequest<Array<{ id: string; name: string }>>("/projects"),
    staleTime: 60_000,
    // Without projects of his own the user logs ad-hoc time; the choice simply offers no projects.
    enabled: seesProjects,
    meta: { suppressErrorToast: true },
  });
  const tasks = useQuery({ queryKey: ["projects", org, f.projectId, "tasks"], queryFn: () => getProjectTasks(f.projectId), enabled: !!f.projectId });
  const set = (patch: Partial<EntryForm>) => {
    setF((x) => ({ ...x, ...patch }));
    setProblem(null);
  };
  const sel = "h-9 rounded-md border border-border bg-background px-2 text-sm";
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose(false)} title="Add Time Entry" description="Log time against a project, task, or ad-hoc item.">
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          const why = entryProblem(f, today, grants);
          setProblem(why);
          if (why) return;
          void run(async () => {
            await createTimeEntry(entryBody(f));
            onClose(true);
          });
        }}
      >
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Project</span>
          <select aria-label="Project" className={sel} value={f.projectId} onChange={(e) => set({ projectId: e.target.value, taskId: "" })}>
            <option value="">{AD_HOC}</option>
            {(projects.data ?? []).map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>
        </label>
        {f.projectId && (
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Task</span>
            <select aria-label="Task" className={sel} value={f.taskId} onChange={(e) => set({ taskId: e.target.value })}>
              <option value="">— Custom label instead —</option>
              {(tasks.data ?? []).map((t) => (
                <option key={t.id} value={t.id}>
                  {t.title}
                </option>
              ))}
            </select>
          </label>
        )}
        {!f.taskId && (
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Label *</span>
            <Input value={f.label} placeholder="e.g. Team Meeting" onChange={(e) => set({ label: e.target.value })} />
          </label>
        )}
        <div className="grid grid-cols-3 gap-3">
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Date *</span>
            <Input type="date" max={today} value={f.date} onChange={(e) => set({ date: e.target.value })} />
          </label>
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Hours</span>
            <Input type="number" min={0} max={24} value={f.hours} onChange={(e) => set({ hours: e.target.value })} />
          </label>
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Minutes</span>
            <Input type="number" min={0} max={59} value={f.minutes} onChange={(e) => set({ minutes: e.target.value })} />
          </label>
        </div>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={f.billable} onChange={(e) => set({ billable: e.target.checked })} />
          Billable
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Description</span>
          <textarea
            className="min-h-16 rounded-md border border-border bg-background p-2 text-sm"
            placeholder="What did you work on?"
            value={f.description}
            onChange={(e) => set({ description: e.target.value })}
          />
        </label>
        <ActionError text={problem ?? error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy}>
            Save Entry
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function UnlockDialog({ monday, onClose }: { monday: string; onClose(sent: boolean): void }) {
  const [from, setFrom] = useState(monday);
  const [to, setTo] = useState(addDays(monday, 6));
  const [reason, setReason] = useState("");
  const { busy, error, run } = useDialogAction(true, "Couldn't send the request — please try again.");
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && !busy && onClose(false)}
      title="Request to Unlock Time Entry"
      description="Time entry needs HR approval — ask to unlock a date range."
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void run(async () => {
            await requestTimesheetAccess({ fromDate: from, toDate: to, ...(reason.trim() ? { reason: reason.trim() } : {}) });
            onClose(true);
          });
        }}
      >
        <div className="grid grid-cols-2 gap-3">
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">From *</span>
            <Input type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
          </label>
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">To *</span>
            <Input type="date" min={from} value={to} onChange={(e) => setTo(e.target.value)} />
          </label>
        </div>
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Reason</span>
          <textarea
            className="min-h-16 rounded-md border border-border bg-background p-2 text-sm"
            placeholder="Why do you need to log time for this period?"
            value={reason}
            onChange={(e) => setReason(e.target.value)}
          />
        </label>
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !from || !to || from > to}>
            Send Request
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

const hoursText = (minutes: number) => String(Math.round((minutes / 60) * 100) / 100);

function EntryEdit({ entry, onSaved }: { entry: TimeEntry; onSaved(saved: TimeEntry): void }) {
  const [hours, setHours] = useState(hoursText(entry.minutes));
  // Another figure from the service replaces the box's text; the row itself stays, so the focus stays on it.
  const [shown, setShown] = useState(entry.minutes);
  if (shown !== entry.minutes) {
    setShown(entry.minutes);
    setHours(hoursText(entry.minutes));
  }
  // The box answers the click at once; a refused save puts it back.
  const [billable, setBillable] = useState(!!entry.billable);
  const save = useMutation({
    mutationFn: (body: { billable: boolean } | { minutes: number }) => updateTimeEntry(entry.id, body),
    meta: { suppressErrorToast: true },
    onSuccess: (saved) => onSaved(saved),
    onError: (e, body) => {
      if ("billable" in body) setBillable(!body.billable);
      toast.error(errorMessage(e, "Couldn't save the entry — please try again."));
    },
  });
  const minutes = editedMinutes(hours);
  return (
    <li className="flex flex-col gap-2 rounded-lg border border-border p-2 text-sm" data-testid="cell-entry">
      <div className="flex justify-between gap-2">
        <span className="font-medium">{entryName(entry)}</span>
        <span className="text-text-muted">{projectName(entry)}</span>
      </div>
      <div className="flex items-center gap-2">
        <label className="flex items-center gap-1">
          <input
            type="checkbox"
            checked={billable}
            disabled={save.isPending}
            onChange={(e) => {
              setBillable(e.target.checked);
              save.mutate({ billable: e.target.checked });
            }}
          />
          Billable
        </label>
        <div className="w-24">
          <Input aria-label="Hours" type="number" step={0.5} min={0.1} max={24} value={hours} onChange={(e) => setHours(e.target.value)} />
        </div>
        <Button size="sm" disabled={save.isPending || minutes === null} onClick={() => minutes !== null && save.mutate({ minutes })}>
          Save
        </Button>
      </div>
    </li>
  );
}

function CellEditor({ title, entries, onClose, onSaved }: { title: string; entries: TimeEntry[]; onClose(): void; onSaved(saved: TimeEntry): void }) {
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={title} description="Adjust or remove the logged time for this cell.">
      <ul className="flex flex-col gap-2">
        {entries.map((e) => (
          <EntryEdit key={e.id} entry={e} onSaved={onSaved} />
        ))}
      </ul>
    </Dialog>
  );
}

function HeaderButton({
  manager,
  loading,
  access,
  allowed,
  onAdd,
  onRequest,
}: {
  manager: boolean;
  loading: boolean;
  access: MyAccess | undefined;
  allowed: boolean;
  onAdd(): void;
  onRequest(): void;
}) {
  const b = entryButton(manager, loading, allowed, access);
  if (b.kind === "loading")
    return (
      <Button disabled>
        <Plus size={14} /> Add Entry
      </Button>
    );
  if (b.kind === "add")
    return (
      <Button onClick={onAdd}>
        <Plus size={14} /> Add Entry
      </Button>
    );
  if (b.kind === "requested")
    return (
      <Tooltip label={b.tooltip} side="bottom">
        <span tabIndex={0} title={b.tooltip} data-testid="unlock-requested">
          <Button disabled>
            <Lock size={14} /> Unlock Requested
          </Button>
        </span>
      </Tooltip>
    );
  return (
    <Button variant="secondary" onClick={onRequest}>
      <Lock size={14} /> Request to Unlock
    </Button>
  );
}

function MyTimesheet() {
  const org = useOrg();
  const zone = getDisplayTimeZone();
  const refresh = useSheetRefresh();
  const qc = useQueryClient();
  const manager = usePermission("hrms.timesheet.manage");
  const today = todayIn(new Date(), zone);
  const thisMonday = currentMonday(new Date(), zone);
  const [monday, setMonday] = useState(thisMonday);
  const [view, setView] = useState<"grid" | "calendar">("grid");
  const [dialog, setDialog] = useState<"add" | "unlock" | null>(null);
  const [cell, setCell] = useState<{ row: string; group: string; day: number } | null>(null);
  const openCell = useCallback((group: string, row: string, day: number) => setCell({ group, row, day }), []);
  const access = useQuery({ queryKey: sheetKeys.access(org), queryFn: getMyTimesheetAccess, retry: false });
  const week = useWeekEntries(monday, zone);
  const last = useWeekEntries(addDays(monday, -7), zone);
  const entries = useMemo(() => week.data ?? [], [week.data]);
  const grid = useMemo(() => groupWeek(entries, monday), [entries, monday]);
  // One array per week: the memoised rows compare it by identity.
  const days = useMemo(() => weekDays(monday), [monday]);
  const cards = useMemo(() => myCards(entries, last.data ?? [], monday, today), [entries, last.data, monday, today]);
  const allowed = entryAllowed(manager, access.isError, access.data, monday);
  // Ranges apply only to a user the lock holds: a manager, or a failed access query, logs any past day.
  const grants = manager || access.isError ? null : (access.data?.grants ?? []);

  if (week.isError) return <HrError error={week.error} onRetry={() => void week.refetch()} />;
  const recent = [...entries].sort((a, b) => (b.createdAt ?? "").localeCompare(a.createdAt ?? "")).slice(0, 5);
  const lastUpdate = entries.reduce<string | null>((m, e) => (e.updatedAt && (!m || e.updatedAt > m) ? e.updatedAt : m), null);
  const editing = cell ? grid.groups.find((g) => g.key === cell.group)?.rows.find((r) => r.key === cell.row) : undefined;
  const progress = Math.min(100, Math.round((cards.total / 2400) * 100));

  return (
    <div className="flex flex-col gap-4" data-testid="my-timesheet">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">My Timesheet</h1>
          <p className="text-sm text-text-secondary">Track your work hours, manage tasks, and stay productive.</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Button size="icon" variant="ghost" aria-label="Previous week" onClick={() => setMonday(addDays(monday, -7))}>
            <ChevronLeft size={16} />
          </Button>
          <Button variant="secondary" data-testid="week-range" onClick={() => setMonday(thisMonday)}>
            {`${monday} – ${addDays(monday, 6)}`}
          </Button>
          <Button size="icon" variant="ghost" aria-label="Next week" onClick={() => setMonday(addDays(monday, 7))}>
            <ChevronRight size={16} />
          </Button>
          <HeaderButton
            manager={manager}
            loading={access.isPending}
            access={access.data}
            allowed={allowed}
            onAdd={() => setDialog("add")}
            onRequest={() => setDialog("unlock")}
          />
        </div>
      </header>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <StatCard label="Total Hours" value={weekHours(cards.total)} testId="card-total">
          <div className="mt-1 text-xs text-text-muted">
            {cards.trend ? <span className={cards.trend.up ? "text-green-600" : "text-red-600"}>{cards.trend.text} </span> : null}vs last week
          </div>
        </StatCard>
        <StatCard label="Billable Hours" value={weekHours(cards.billable)} testId="card-billable">
          <div className="mt-1 text-xs text-text-muted">{`${cards.billableShare}% of total`}</div>
        </StatCard>
        <StatCard label="Non-Billable Hours" value={weekHours(cards.nonBillable)} testId="card-non-billable">
          <div className="mt-1 text-xs text-text-muted">{`${cards.nonBillableShare}% of total`}</div>
        </StatCard>
        <StatCard label="Days Logged" value={`${cards.logged} / ${cards.weekdays}`} testId="card-days">
          <div className={`mt-1 text-xs ${cards.onTrack ? "text-green-600" : "text-amber-600"}`}>{cards.onTrack ? "On Track" : "Behind"}</div>
        </StatCard>
      </div>
      {/* The side panels sit beside the grid only where the week's eight columns still fit next to them. */}
      <div className="flex flex-col gap-3 2xl:flex-row">
        <section className="min-w-0 flex-1 rounded-xl border border-border bg-surface p-4">
          <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
            <div role="tablist" aria-label="Timesheet views" className="flex gap-1">
              {(
                [
                  ["grid", "Timesheet"],
                  ["calendar", "Calendar View"],
                ] as const
              ).map(([k, l]) => (
                <button
                  key={k}
                  type="button"
                  role="tab"
                  aria-selected={view === k}
                  onClick={() => setView(k)}
                  className={`rounded-md px-3 py-1.5 text-sm ${view === k ? "bg-primary text-white" : "text-text-secondary"}`}
                >
                  {l}
                </button>
              ))}
            </div>
            {monday !== thisMonday && (
              <Button size="sm" variant="ghost" onClick={() => setMonday(thisMonday)}>
                Jump to this week
              </Button>
            )}
          </div>
          {week.isPending ? (
            <Spinner />
          ) : view === "grid" ? (
            <div className="overflow-x-auto">
              {/* Fixed columns: a saved cell lays out its own row, not every cell of the table again. */}
              <table className="w-full min-w-[40rem] table-fixed text-sm" data-testid="my-grid">
                <colgroup>
                  <col />
                  {days.map((d) => (
                    <col key={d} className="w-[4.5rem]" />
                  ))}
                  <col className="w-[4.5rem]" />
                </colgroup>
                <thead>
                  <tr className="text-left text-xs text-text-muted">
                    <th className="py-2 font-medium">Projects / Tasks</th>
                    {days.map((d) => (
                      <th key={d} className={`px-1 py-2 text-center font-medium ${d === today ? "text-primary" : ""}`}>
                        {dayHead(d)}
                      </th>
                    ))}
                    <th className="px-1 py-2 text-right font-medium">Total</th>
                  </tr>
                </thead>
                <tbody className="whitespace-nowrap">
                  {grid.groups.map((g) => (
                    <FragmentGroup key={g.key || "adhoc"} group={g} days={days} onCell={openCell} />
                  ))}
                  {grid.groups.length > 0 && (
                    <tr className="border-t-2 border-border font-semibold" data-testid="daily-total">
                      <td className="py-2">Daily Total</td>
                      {grid.daily.map((m, i) => (
                        <td key={days[i]} className="px-1 text-center">
                          {cellHours(m)}
                        </td>
                      ))}
                      <td className="px-1 text-right">{cellHours(grid.total)}</td>
                    </tr>
                  )}
                </tbody>
              </table>
              {grid.groups.length === 0 && (
                <p className="py-8 text-center text-sm text-text-muted" data-testid="my-grid-empty">
                  {allowed
                    ? "No time logged this week — use Add Entry to get started."
                    : "No time logged this week — entry is locked until HR approves access."}
                </p>
              )}
            </div>
          ) : (
            <ul className="flex flex-col gap-2" data-testid="my-calendar">
              {days.map((d, i) => {
                const list = entries.filter((e) => e.date.slice(0, 10) === d);
                return (
                  <li key={d} className="rounded-lg border border-border p-2 text-sm">
                    <div className="flex justify-between font-medium">
                      <span>{`${longWeekday(d)} ${d}`}</span>
                      <span>{cellHours(grid.daily[i] ?? 0)}</span>
                    </div>
                    {list.length ? (
                      <ul className="mt-1 text-text-secondary">
                        {list.map((e) => (
                          <li key={e.id} className="flex justify-between">
                            <span>{`${entryName(e)} · ${projectName(e)}`}</span>
                            <span>{cellHours(e.minutes)}</span>
                          </li>
                        ))}
                      </ul>
                    ) : (
                      <p className="text-xs text-text-muted">No entries logged.</p>
                    )}
                  </li>
                );
              })}
            </ul>
          )}
        </section>
        <aside className="grid w-full shrink-0 gap-3 text-sm sm:grid-cols-2 2xl:flex 2xl:w-72 2xl:flex-col">
          <section className="rounded-xl border border-border bg-surface p-4" data-testid="weekly-progress">
            <h2 className="mb-1 font-semibold">Weekly Progress</h2>
            <p>{`${weekHours(cards.total)} of 40h`}</p>
            <div className="mt-2 h-2 overflow-hidden rounded-full bg-surface-elevated">
              <div className="h-full bg-primary" style={{ width: `${progress}%` }} />
            </div>
          </section>
          <section className="rounded-xl border border-border bg-surface p-4">
            <h2 className="mb-1 font-semibold">Time Distribution</h2>
            <div className="flex justify-between">
              <span>Billable</span>
              <span>{weekHours(cards.billable)}</span>
            </div>
            <div className="flex justify-between">
              <span>Non-billable</span>
              <span>{weekHours(cards.nonBillable)}</span>
            </div>
            <div className="flex justify-between font-medium">
              <span>Total</span>
              <span>{weekHours(cards.total)}</span>
            </div>
          </section>
          <section className="rounded-xl border border-border bg-surface p-4" data-testid="recent-entries">
            <h2 className="mb-1 font-semibold">Recent Entries</h2>
            {recent.length ? (
              <ul className="flex flex-col gap-1">
                {recent.map((e) => (
                  <li key={e.id} className="flex justify-between gap-2">
                    <span className="min-w-0 truncate">{`${entryName(e)} · ${projectName(e)}`}</span>
                    <span className="whitespace-nowrap text-text-muted">{`${cellHours(e.minutes)} · ${e.date.slice(0, 10)}`}</span>
                  </li>
                ))}
              </ul>
            ) : (
              <p className="text-text-muted">No entries logged this week.</p>
            )}
          </section>
          <section className="rounded-xl border border-border bg-surface p-4">
            <h2 className="mb-1 font-semibold">Timesheet Status</h2>
            <p>{cards.logged > 0 ? "This week's timesheet is up to date." : "No time logged yet this week."}</p>
            <p className="text-xs text-text-muted">{lastUpdate ? "Last updated: " + lastUpdate.slice(0, 10) : "Start by adding an entry."}</p>
          </section>
        </aside>
      </div>
      {dialog === "add" && (
        <AddEntryDialog
          today={today}
          monday={monday}
          grants={grants}
          onClose={(saved) => {
            setDialog(null);
            if (saved) void refresh("entry");
          }}
        />
      )}
      {dialog === "unlock" && (
        <UnlockDialog
          monday={monday}
          onClose={(sent) => {
            setDialog(null);
            if (sent) void refresh("access");
          }}
        />
      )}
      {cell && editing && (
        <CellEditor
          title={`${editing.name} — ${days[cell.day]}`}
          entries={editing.entries[cell.day] ?? []}
          onClose={() => setCell(null)}
          onSaved={(saved) => {
            // The answer is the service's copy of the entry: the week shown takes it as it is, with no
            // second read of the whole week; other reads of time entries are marked stale for their next showing.
            qc.setQueryData<TimeEntry[]>(sheetKeys.entries(org, weekWindow(monday, zone).from), (list) =>
              list?.map((e) => (e.id === saved.id ? { ...e, minutes: saved.minutes ?? e.minutes, billable: saved.billable ?? e.billable } : e)),
            );
            void qc.invalidateQueries({ queryKey: ["time-entries"], refetchType: "none" });
          }}
        />
      )}
    </div>
  );
}

type GridRow = GridGroup["rows"][number];
const sameCells = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((m, i) => m === b[i]);

function FragmentGroup({ group, days, onCell }: { group: GridGroup; days: string[]; onCell(group: string, row: string, day: number): void }) {
  return (
    <>
      <GroupRow code={group.code} colour={group.colour} name={group.name} cells={group.cells} total={group.total} days={days} />
      {group.rows.map((r) => (
        <TaskRow key={r.key} group={group.key} row={r} days={days} onCell={onCell} />
      ))}
    </>
  );
}

// A save changes one entry: only the rows whose figures changed are drawn again.
const GroupRow = memo(
  function GroupRow({
    code,
    colour,
    name,
    cells,
    total,
    days,
  }: {
    code: string;
    colour: string;
    name: string;
    cells: number[];
    total: number;
    days: string[];
  }) {
    return (
      <tr className="border-t border-border bg-surface-elevated/50" data-testid="project-group" data-code={code}>
        <td className="truncate py-2">
          <span className={`mr-2 inline-block rounded px-1.5 py-0.5 text-[10px] font-semibold text-white ${colour}`}>{code}</span>
          <span className="font-medium">{name}</span>
        </td>
        {cells.map((m, i) => (
          <td key={days[i]} className="px-1 text-center text-text-secondary">
            {cellHours(m)}
          </td>
        ))}
        <td className="px-1 text-right font-medium">{cellHours(total)}</td>
      </tr>
    );
  },
  (a, b) => a.code === b.code && a.colour === b.colour && a.name === b.name && a.total === b.total && a.days === b.days && sameCells(a.cells, b.cells),
);

const TaskRow = memo(
  function TaskRow({ group, row, days, onCell }: { group: string; row: GridRow; days: string[]; onCell(group: string, row: string, day: number): void }) {
    return (
      <tr className="border-t border-border" data-testid="task-row" data-name={row.name}>
        <td className="truncate py-2 pl-6" title={row.name}>
          {row.name}
        </td>
        {row.cells.map((m, i) => (
          <td key={days[i]} className="px-1 text-center">
            {m ? (
              <button
                type="button"
                className="rounded px-1 hover:bg-surface-elevated"
                data-testid="entry-cell"
                data-day={days[i]}
                aria-label={`${row.name} ${days[i]}: ${cellHours(m)}`}
                onClick={() => onCell(group, row.key, i)}
              >
                {cellHours(m)}
              </button>
            ) : (
              <span className="text-text-muted">-</span>
            )}
          </td>
        ))}
        <td className="px-1 text-right">{cellHours(row.total)}</td>
      </tr>
    );
  },
  (a, b) =>
    a.group === b.group &&
    a.days === b.days &&
    a.onCell === b.onCell &&
    a.row.key === b.row.key &&
    a.row.name === b.row.name &&
    a.row.total === b.row.total &&
    sameCells(a.row.cells, b.row.cells),
);

/** The `my-timesheet` page. */
export default function MyTimesheetPage() {
  return (
    <div data-testid="page" data-view="my-timesheet" className="h-full overflow-auto p-6">
      <MyTimesheet />
    </div>
  );
}
