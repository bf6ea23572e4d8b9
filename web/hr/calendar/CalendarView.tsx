// The HR calendar: the month from Sunday with up to three titles a day, "Upcoming", and the
// "New calendar event" dialog (a day cell opens it on that date).
import { useMemo, useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { ChevronLeft, ChevronRight, Plus } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { calendarParts, dayIn, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { createHrmsCalendarEvent, getHrmsCalendar, TIME_STALE_MS, timeKeys, useOrg, useRefresh } from "../kit/time-api";
import { HrError } from "../kit/ui";
import {
  badgeOf,
  cellTitles,
  eventBody,
  monthBounds,
  newEventForm,
  placeItems,
  shiftMonth,
  sundayGrid,
  upcoming,
  WEEKDAYS,
  whenText,
  type EventForm,
} from "./rules";

export default function CalendarView() {
  const org = useOrg();
  const zone = getDisplayTimeZone();
  const now = new Date();
  const today = dayIn(now, zone);
  const [ym, setYm] = useState(() => ({ year: calendarParts(now, zone).year, month: calendarParts(now, zone).month }));
  const [creating, setCreating] = useState<string | null>(null);
  const bounds = monthBounds(ym.year, ym.month, zone);
  const q = useQuery({
    queryKey: timeKeys.calendar(org, bounds.from, bounds.to),
    queryFn: () => getHrmsCalendar(bounds.from, bounds.to),
    staleTime: TIME_STALE_MS.calendar,
  });
  const items = useMemo(() => [...(q.data?.events ?? []), ...(q.data?.holidays ?? [])], [q.data]);
  const placed = useMemo(() => placeItems(items, zone), [items, zone]);
  const cells = sundayGrid(ym.year, ym.month);
  const coming = upcoming(items, now);
  const monthName = new Intl.DateTimeFormat("en-US", { month: "long", year: "numeric", timeZone: "UTC" }).format(new Date(Date.UTC(ym.year, ym.month - 1, 1)));
  return (
    <div className="grid gap-4 xl:grid-cols-[1fr_20rem]" data-testid="hr-calendar">
      <section className="rounded-lg border border-border bg-surface p-4">
        <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
          <div className="flex items-center gap-1">
            <Button size="icon" variant="ghost" aria-label="Previous month" onClick={() => setYm((m) => shiftMonth(m.year, m.month, -1))}>
              <ChevronLeft size={16} />
            </Button>
            <h2 className="min-w-40 text-center text-base font-semibold" data-testid="month-title">
              {monthName}
            </h2>
            <Button size="icon" variant="ghost" aria-label="Next month" onClick={() => setYm((m) => shiftMonth(m.year, m.month, 1))}>
              <ChevronRight size={16} />
            </Button>
            <Button size="sm" variant="secondary" onClick={() => setYm({ year: calendarParts(now, zone).year, month: calendarParts(now, zone).month })}>
              Today
            </Button>
          </div>
          <Button size="sm" onClick={() => setCreating(today)}>
            <Plus size={14} /> New event
          </Button>
        </div>
        {q.isError ? (
          <HrError error={q.error} onRetry={() => void q.refetch()} />
        ) : q.isPending ? (
          <Spinner />
        ) : (
          <div className="grid grid-cols-7 gap-px overflow-hidden rounded-md border border-border bg-border text-xs" data-testid="month-grid">
            {WEEKDAYS.map((d) => (
              <div key={d} className="bg-surface-elevated px-2 py-1 font-medium text-text-secondary">
                {d}
              </div>
            ))}
            {cells.map((d, i) =>
              d ? (
                <button
                  key={d}
                  type="button"
                  data-testid="day-cell"
                  data-day={d}
                  aria-current={d === today ? "date" : undefined}
                  onClick={() => setCreating(d)}
                  className={`flex min-h-20 flex-col items-stretch gap-0.5 bg-surface p-1 text-left hover:bg-surface-elevated ${d === today ? "ring-2 ring-inset ring-primary" : ""}`}
                >
                  <span className="font-medium">{Number(d.slice(8))}</span>
                  {(() => {
                    const c = cellTitles(placed.get(d) ?? []);
                    return (
                      <>
                        {c.titles.map((t, j) => (
                          <span key={j} className="truncate rounded bg-primary-subtle px-1 text-on-primary-subtle">
                            {t}
                          </span>
                        ))}
                        {c.more ? <span className="text-text-muted">{c.more}</span> : null}
                      </>
                    );
                  })()}
                </button>
              ) : (
                <div key={`pad-${i}`} className="bg-surface" />
              ),
            )}
          </div>
        )}
      </section>
      <section className="rounded-lg border border-border bg-surface p-4" data-testid="upcoming">
        <h2 className="mb-2 text-sm font-semibold">Upcoming</h2>
        {coming.length ? (
          <ul className="space-y-2 text-sm">
            {coming.map((i) => (
              <li key={i.id} className="flex items-start justify-between gap-2" data-testid="upcoming-item">
                <div className="min-w-0">
                  <div className="truncate font-medium">{i.title}</div>
                  <div className="text-xs text-text-muted">{whenText(i, zone, (iso) => formatDate(iso))}</div>
                </div>
                <span className="shrink-0 rounded-full bg-surface-elevated px-2 py-0.5 text-xs text-text-secondary">{badgeOf(i)}</span>
              </li>
            ))}
          </ul>
        ) : (
          <div className="py-6 text-center">
            <div className="font-medium">Nothing coming up</div>
            <div className="text-sm text-text-muted">No events or holidays in this range.</div>
          </div>
        )}
      </section>
      {creating ? <NewEventDialog date={creating} onClose={() => setCreating(null)} /> : null}
    </div>
  );
}

function NewEventDialog({ date, onClose }: { date: string; onClose(): void }) {
  const canManage = usePermission("hrms.leave.manage");
  const refresh = useRefresh();
  const [f, setF] = useState<EventForm>(() => newEventForm(date));
  const set = (patch: Partial<EventForm>) => setF((x) => ({ ...x, ...patch }));
  const create = useMutation({
    mutationFn: () => createHrmsCalendarEvent(eventBody(f, getDisplayTimeZone(), canManage)),
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      void refresh("event");
      onClose();
    },
  });
  const field = "flex flex-col gap-1 text-sm";
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="New calendar event"
      description={canManage ? "Organisation-wide events appear on everyone's HR calendar." : "This event will be visible only to you."}
    >
      <div className="flex flex-col gap-3">
        <label className={field}>
          <span className="font-medium">Title *</span>
          <Input aria-label="Title *" placeholder="Team outing" value={f.title} onChange={(e) => set({ title: e.target.value })} />
        </label>
        <label className={field}>
          <span className="font-medium">Description</span>
          <textarea
            aria-label="Description"
            className="min-h-16 rounded-md border border-border bg-background p-2 text-sm"
            value={f.description}
            onChange={(e) => set({ description: e.target.value })}
          />
        </label>
        <label className={field}>
          <span className="font-medium">Date *</span>
          <Input type="date" aria-label="Date *" value={f.date} onChange={(e) => set({ date: e.target.value })} />
        </label>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={f.allDay} onChange={(e) => set({ allDay: e.target.checked })} /> All day
        </label>
        {f.allDay ? null : (
          <div className="grid grid-cols-2 gap-3">
            <label className={field}>
              <span className="font-medium">Start</span>
              <Input type="time" aria-label="Start" value={f.start} onChange={(e) => set({ start: e.target.value })} />
            </label>
            <label className={field}>
              <span className="font-medium">End</span>
              <Input type="time" aria-label="End" value={f.end} onChange={(e) => set({ end: e.target.value })} />
            </label>
          </div>
        )}
        {canManage ? (
          <label className={field}>
            <span className="font-medium">Visibility</span>
            <select
              aria-label="Visibility"
              className="h-9 rounded-md border border-border bg-background px-2"
              value={f.visibility}
              onChange={(e) => set({ visibility: e.target.value as EventForm["visibility"] })}
            >
              <option value="private">Only me</option>
              <option value="organisation">Whole organisation</option>
            </select>
          </label>
        ) : null}
        {create.isError ? (
          <p role="alert" className="text-sm text-red-700 dark:text-red-400">
            {errorMessage(create.error, "Couldn't create the event.")}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!f.title.trim() || !f.date || create.isPending} onClick={() => create.mutate()}>
            Create
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
