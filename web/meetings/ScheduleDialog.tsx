// "Schedule meeting": title, description, start (quarter hour), duration, repetition, invitees
// with the busy hint, and scheduling.
import { X } from "lucide-react";
import { useMemo, useState } from "react";
import { useMutation } from "@tanstack/react-query";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { createMeeting, useAvailability, usePeople, useRefreshMeetings } from "./api";
import { getDisplayTimeZone } from "@/api/timezone";
import { fromWallClock, roundToQuarter, startTooEarly, wallClock } from "./times";
import { busyText, personLabel, personName, searchPeople } from "./wording";

const DURATIONS = [15, 30, 45, 60, 90, 120];
const REPEATS: Array<[string, string]> = [
  ["", "Does not repeat"],
  ["daily", "Daily"],
  ["weekly", "Weekly"],
  ["monthly", "Monthly"],
];
const FIELD = "w-full rounded-md border border-border bg-background px-3 py-2 text-sm";

export function ScheduleDialog({ open, onClose, me }: { open: boolean; onClose(): void; me: string | null }) {
  const [title, setTitle] = useState("");
  const [description, setDescription] = useState("");
  const [start, setStart] = useState(() => roundToQuarter(Date.now() + 3_600_000));
  const [duration, setDuration] = useState(30);
  const [repeat, setRepeat] = useState("");
  const [invitees, setInvitees] = useState<string[]>([]);
  const [search, setSearch] = useState("");
  // The field reads and writes the clock every other time of the app is shown on (the organisation's).
  const zone = getDisplayTimeZone();
  const people = usePeople();
  const workspaceId = useMainStore((s) => s.activeWorkspaceId);
  const refresh = useRefreshMeetings();
  const past = startTooEarly(start, Date.now());
  const from = !past && invitees.length ? new Date(start).toISOString() : null;
  const to = from ? new Date(start + duration * 60_000).toISOString() : null;
  const availability = useAvailability(invitees, from, to);
  const busyIds = useMemo(() => [...new Set((availability.data?.intervals ?? []).flatMap((i) => i.userIds))], [availability.data]);
  const all = (people.data ?? []).filter((p) => p.userId !== me);
  const shown = searchPeople(all, search);
  const nameOf = (id: string) => personName(all.find((p) => p.userId === id)) || id;

  const schedule = useMutation({
    mutationFn: () =>
      createMeeting({
        title: title.trim(),
        description: description.trim() || undefined,
        workspaceId: workspaceId ?? undefined,
        scheduledAt: new Date(start).toISOString(),
        durationMinutes: duration,
        recurrence: repeat || undefined,
        inviteeIds: invitees,
      }),
    onSuccess: () => {
      toast.success("Meeting scheduled");
      refresh();
      onClose();
    },
    onError: (e) => errorToast(e, "Could not schedule meeting"),
  });
  const hint = busyText(busyIds, me, people.data ?? []);
  return (
    <Dialog open={open} onOpenChange={(o) => !o && onClose()} title="Schedule meeting" className="w-[min(92vw,40rem)]">
      <form
        className="flex max-h-[70vh] flex-col gap-3 overflow-y-auto"
        onSubmit={(e) => {
          e.preventDefault();
          if (!past && title.trim()) schedule.mutate();
        }}
      >
        <label className="text-sm font-medium">
          Title
          <input className={FIELD} placeholder="e.g. Product standup" value={title} onChange={(e) => setTitle(e.target.value)} />
        </label>
        <label className="text-sm font-medium">
          Description
          <textarea className={FIELD} placeholder="What's this meeting about?" value={description} onChange={(e) => setDescription(e.target.value)} />
        </label>
        <label className="text-sm font-medium">
          Date & time
          <input
            type="datetime-local"
            className={FIELD}
            min={wallClock(Date.now(), zone)}
            value={wallClock(start, zone)}
            onChange={(e) => {
              const t = fromWallClock(e.target.value, zone);
              if (!Number.isNaN(t)) setStart(roundToQuarter(t));
            }}
          />
        </label>
        {past ? (
          <p role="alert" className="text-sm text-red-600">
            Pick a future date and time.
          </p>
        ) : null}
        <div className="flex gap-3">
          <label className="flex-1 text-sm font-medium">
            Duration
            <select className={FIELD} value={duration} onChange={(e) => setDuration(Number(e.target.value))}>
              {DURATIONS.map((d) => (
                <option key={d} value={d}>
                  {d} min
                </option>
              ))}
            </select>
          </label>
          <label className="flex-1 text-sm font-medium">
            Repeats
            <select className={FIELD} value={repeat} onChange={(e) => setRepeat(e.target.value)}>
              {REPEATS.map(([v, l]) => (
                <option key={v} value={v}>
                  {l}
                </option>
              ))}
            </select>
          </label>
        </div>
        <fieldset className="flex flex-col gap-2">
          <legend className="text-sm font-medium">Invite people ({invitees.length})</legend>
          {invitees.length ? (
            <div className="flex flex-wrap gap-1">
              {invitees.map((id) => (
                <span key={id} className="flex items-center gap-1 rounded-full bg-surface-elevated px-2 py-0.5 text-xs">
                  {nameOf(id)}
                  <button type="button" aria-label={`Remove ${nameOf(id)}`} onClick={() => setInvitees(invitees.filter((x) => x !== id))}>
                    <X size={12} />
                  </button>
                </span>
              ))}
            </div>
          ) : null}
          {hint ? <p className="text-xs text-amber-600">{hint}</p> : null}
          <input className={FIELD} placeholder="Search people…" aria-label="Search people…" value={search} onChange={(e) => setSearch(e.target.value)} />
          <ul className="max-h-48 overflow-y-auto">
            {shown.length === 0 ? <li className="p-2 text-sm text-text-muted">No people found</li> : null}
            {shown.map((p) => {
              const chosen = invitees.includes(p.userId);
              return (
                <li key={p.userId}>
                  <label className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-1 text-sm hover:bg-surface-elevated">
                    <input
                      type="checkbox"
                      checked={chosen}
                      onChange={() => setInvitees(chosen ? invitees.filter((x) => x !== p.userId) : [...invitees, p.userId])}
                    />
                    <span className="flex-1">
                      {personName(p)}
                      <span className="ml-2 text-xs text-text-muted">{personLabel(p)}</span>
                    </span>
                    {busyIds.includes(p.userId) ? <span className="text-xs text-amber-600">Busy</span> : null}
                  </label>
                </li>
              );
            })}
          </ul>
        </fieldset>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={past || !title.trim() || schedule.isPending}>
            {schedule.isPending ? "Scheduling…" : "Schedule"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
