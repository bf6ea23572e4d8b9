// The meetings page: tiles, the upcoming / past / recordings tabs with day groups and cards, the
// month calendar and the next seven days.
import { CalendarPlus, Film, LogIn, Video } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { getDisplayTimeZone } from "@/api/timezone";
import { copyText } from "@/native/clipboard";
import { useHasPermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { EmptyState, ErrorPanel, SkeletonRows } from "@/ui/misc";
import { createMeeting, deleteEndedMeetings, endMeeting, getMeetingShareLink, useMeetings, usePeople, useRefreshMeetings } from "./api";
import { CalendarDialog, InviteDialog, SummaryDialog } from "./CardDialogs";
import { JoinDialog } from "./JoinDialog";
import { MeetingCard, timeOf, type CardActions } from "./MeetingCard";
import { MonthCalendar } from "./MonthCalendar";
import { openMeeting } from "@/calls/open";
import { Recordings } from "./Recordings";
import { ScheduleDialog } from "./ScheduleDialog";
import { countLabel, dayHeading, listedMeetings, meetingStart, nextSevenDays, pastGroups, upcomingGroups, type DayGroup } from "./times";
import type { GuestLink, Meeting } from "./types";
import { instantTitle, personName } from "./wording";

type Tab = "upcoming" | "past" | "recordings";
type CardDialog = { kind: "calendar" | "invite" | "summary"; m: Meeting } | null;

function useNow(ms = 30_000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), ms);
    return () => clearInterval(t);
  }, [ms]);
  return now;
}

export default function MeetingsPage() {
  const q = useMeetings();
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const people = usePeople();
  const workspaceId = useMainStore((s) => s.activeWorkspaceId);
  // The voice view shows this page while its call runs in the call layer.
  const view = useMainStore((s) => (s.activeView === "voice" ? "voice" : "meeting"));
  const canCreate = useHasPermission("collaboration.meeting.create");
  const canConduct = useHasPermission("collaboration.meeting.conduct");
  const canDelete = useHasPermission("collaboration.meeting.delete");
  const refresh = useRefreshMeetings();
  const now = useNow();
  const tz = getDisplayTimeZone();
  const [tab, setTab] = useState<Tab>("upcoming");
  const [day, setDay] = useState<string | null>(null);
  const [scheduling, setScheduling] = useState(false);
  const [joining, setJoining] = useState(false);
  const [dialog, setDialog] = useState<CardDialog>(null);
  const [links, setLinks] = useState<Record<string, GuestLink>>({});
  const fetching = useRef(new Set<string>());
  const meetings = useMemo(() => listedMeetings(q.data ?? []), [q.data]);
  const myId = me.data?.id ?? null;
  const nameOf = (id: string) => personName(people.data?.find((p) => p.userId === id)) || undefined;

  const instant = useMutation({
    mutationFn: () => createMeeting({ title: instantTitle(me.data?.firstName, !!me.data), workspaceId: workspaceId ?? undefined }),
    onSuccess: (m) => {
      refresh();
      openMeeting(m);
    },
    onError: (e) => errorToast(e, "Couldn't start the meeting"),
  });
  const clear = useMutation({
    mutationFn: () => deleteEndedMeetings(workspaceId),
    onSuccess: refresh,
    onError: (e) => errorToast(e, "Couldn't clear ended meetings"),
  });

  const act: CardActions = {
    open: openMeeting,
    copyGuestLink: async (m) => {
      const have = links[m.id];
      if (!have && fetching.current.has(m.id)) return;
      try {
        let link = have;
        if (!link) {
          fetching.current.add(m.id);
          link = await getMeetingShareLink(m.id).finally(() => fetching.current.delete(m.id));
          setLinks((l) => ({ ...l, [m.id]: link! }));
        }
        await copyText(link.url);
        toast.success("Guest link copied");
      } catch {
        toast.error("Couldn't get the meeting link");
      }
    },
    copyJoinCode: async (m) => {
      try {
        await copyText(m.joinCode ?? "");
        toast.success("Join code copied");
      } catch {
        toast.error("Couldn't copy the join code");
      }
    },
    addToCalendar: (m) => setDialog({ kind: "calendar", m }),
    emailInvite: (m) => setDialog({ kind: "invite", m }),
    summary: (m) => setDialog({ kind: "summary", m }),
    end: (m) =>
      void endMeeting(m.id)
        .then(refresh)
        .catch((e) => errorToast(e, "Couldn't end the meeting")),
  };

  const groups: DayGroup[] = useMemo(
    () => (tab === "upcoming" ? upcomingGroups(meetings, now, tz, day) : tab === "past" ? pastGroups(meetings, tz) : []),
    [tab, meetings, now, tz, day],
  );
  const soon = useMemo(() => nextSevenDays(meetings, now), [meetings, now]);
  // Long lists render a page of cards at first and grow as the end scrolls into view.
  const [limit, setLimit] = useState(PAGE);
  useEffect(() => setLimit(PAGE), [tab, day]);
  const shown = useMemo(() => firstCards(groups, limit), [groups, limit]);
  const more = shown.reduce((n, g) => n + g.meetings.length, 0) < groups.reduce((n, g) => n + g.meetings.length, 0);

  return (
    <div data-testid="page" data-view={view} className="flex h-full min-h-0">
      <div className="flex min-w-0 flex-1 flex-col gap-4 overflow-y-auto p-6">
        <header>
          <h1 className="text-xl font-semibold">Meetings</h1>
          <p className="text-sm text-text-muted">Connect. Collaborate. Move forward.</p>
        </header>
        <div className="grid grid-cols-2 gap-3 xl:grid-cols-4">
          {canCreate ? (
            <Tile
              icon={<Video size={18} />}
              title="Start Instant Meeting"
              sub="Start a meeting now"
              onClick={() => instant.mutate()}
              disabled={instant.isPending}
            />
          ) : null}
          {canCreate ? <Tile icon={<CalendarPlus size={18} />} title="Schedule Meeting" sub="Plan for later" onClick={() => setScheduling(true)} /> : null}
          <Tile icon={<LogIn size={18} />} title="Join Meeting" sub="Link, code, or meeting ID" onClick={() => setJoining(true)} />
          <Tile icon={<Film size={18} />} title="View Recordings" sub="Access past recordings" onClick={() => setTab("recordings")} />
        </div>
        <div role="tablist" className="flex gap-1 border-b border-border">
          {(
            [
              ["upcoming", "Upcoming"],
              ["past", "Past Meetings"],
              ["recordings", "Recordings"],
            ] as Array<[Tab, string]>
          ).map(([k, l]) => (
            <button
              key={k}
              role="tab"
              aria-selected={tab === k}
              onClick={() => setTab(k)}
              className={`px-3 py-2 text-sm ${tab === k ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
            >
              {l}
            </button>
          ))}
        </div>
        {tab === "upcoming" && day ? (
          <button className="self-start rounded-full bg-surface-elevated px-3 py-1 text-xs" onClick={() => setDay(null)}>
            Filtered by day ✕
          </button>
        ) : null}
        {tab === "past" && canDelete && meetings.some((m) => m.status === "ended") ? (
          <Button variant="secondary" size="sm" className="self-end" disabled={clear.isPending} onClick={() => clear.mutate()}>
            {clear.isPending ? "Clearing…" : "Clear ended meetings"}
          </Button>
        ) : null}
        {tab === "recordings" ? (
          <Recordings meetings={meetings} />
        ) : q.isLoading ? (
          <SkeletonRows rows={4} />
        ) : q.isError ? (
          <ErrorPanel
            title="Couldn't load meetings"
            message="Something went wrong fetching your meetings. Check your connection and try again."
            onRetry={() => void q.refetch()}
          />
        ) : !groups.length ? (
          <EmptyState
            title={tab === "upcoming" ? "No upcoming meetings" : "No past meetings"}
            description="Schedule a meeting or start one instantly to see it here."
          />
        ) : (
          shown.map((g) => {
            const h = dayHeading(g.day, now, tz);
            return (
              <section key={g.day} aria-label={h.label} className="flex flex-col gap-2">
                <h2 className="text-sm font-semibold">
                  {h.label}
                  {h.long ? <span className="ml-2 font-normal text-text-muted">{h.long}</span> : null}
                  <span className="ml-2 font-normal text-text-muted">
                    {countLabel(groups.find((x) => x.day === g.day)?.meetings.length ?? g.meetings.length)}
                  </span>
                </h2>
                {g.meetings.map((m) => (
                  <MeetingCard key={m.id} m={m} me={myId} now={now} link={links[m.id]} canConduct={canConduct} nameOf={(id) => nameOf(id) ?? ""} act={act} />
                ))}
              </section>
            );
          })
        )}
        {more && tab !== "recordings" ? <MoreSentinel onVisible={() => setLimit((l) => l + PAGE)} /> : null}
      </div>
      <aside className="hidden w-80 shrink-0 flex-col gap-4 overflow-y-auto border-l border-border p-4 lg:flex">
        <MonthCalendar
          meetings={meetings}
          tz={tz}
          now={now}
          selected={day}
          onSelect={(d) => {
            setDay(d);
            setTab("upcoming");
          }}
        />
        <section aria-label="Upcoming in next 7 days" className="rounded-lg border border-border bg-surface p-3">
          <h2 className="mb-2 text-sm font-semibold">Upcoming in next 7 days</h2>
          {soon.length === 0 ? <p className="text-sm text-text-muted">Nothing scheduled</p> : null}
          <ul className="flex flex-col gap-2">
            {soon.map((m) => (
              <li key={m.id} className="flex items-center gap-2 text-sm">
                <span className="min-w-0 flex-1 truncate">
                  {m.title}
                  <span className="block text-xs text-text-muted">
                    {new Date(meetingStart(m)).toLocaleDateString("en-US", { month: "short", day: "numeric" })} {timeOf(meetingStart(m))}
                  </span>
                </span>
                <Button size="sm" variant="secondary" onClick={() => openMeeting(m)}>
                  Join
                </Button>
              </li>
            ))}
          </ul>
          <Button
            size="sm"
            variant="ghost"
            className="mt-2"
            onClick={() => {
              setDay(null);
              setTab("upcoming");
            }}
          >
            View all
          </Button>
        </section>
      </aside>
      {scheduling ? <ScheduleDialog open onClose={() => setScheduling(false)} me={myId} /> : null}
      {joining ? <JoinDialog open onClose={() => setJoining(false)} /> : null}
      {dialog?.kind === "calendar" ? <CalendarDialog m={dialog.m} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "invite" ? <InviteDialog m={dialog.m} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "summary" ? <SummaryDialog m={dialog.m} nameOf={nameOf} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}

const PAGE = 40;

/** The groups cut after `limit` cards. */
function firstCards(groups: DayGroup[], limit: number): DayGroup[] {
  const out: DayGroup[] = [];
  let left = limit;
  for (const g of groups) {
    if (left <= 0) break;
    out.push(g.meetings.length <= left ? g : { day: g.day, meetings: g.meetings.slice(0, left) });
    left -= g.meetings.length;
  }
  return out;
}

function MoreSentinel({ onVisible }: { onVisible(): void }) {
  const ref = useRef<HTMLDivElement>(null);
  const cb = useRef(onVisible);
  cb.current = onVisible;
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === "undefined") return;
    const io = new IntersectionObserver((entries) => entries.some((e) => e.isIntersecting) && cb.current(), { rootMargin: "400px" });
    io.observe(el);
    return () => io.disconnect();
  });
  return <div ref={ref} aria-hidden className="h-4" />;
}

function Tile({ icon, title, sub, onClick, disabled }: { icon: React.ReactNode; title: string; sub: string; onClick(): void; disabled?: boolean }) {
  return (
    <button
      onClick={onClick}
      disabled={disabled}
      className="flex flex-col items-start gap-1 rounded-lg border border-border bg-surface p-4 text-left hover:bg-surface-elevated disabled:opacity-50"
    >
      {icon}
      <span className="text-sm font-medium">{title}</span>
      <span className="text-xs text-text-muted">{sub}</span>
    </button>
  );
}
