// The administration home: what needs attention, figures with their change, ring charts and the
// recent activity of the workspace.
import { memo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { displayName } from "@/api/users";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { DailyBriefCard } from "./DailyBrief";
import { CheckInCard } from "./CheckIn";
import { MyTodos } from "./Todos";
import { Figure, PageHeader, longDate, useGreeting } from "./Header";
import { LinkButton, QueryBody, Section } from "./Section";
import { Ring } from "@/ui/charts/Ring";
import { today, useMeetings, useMembers, useNotificationCounts, useOrg } from "./queries";
import { canSeeActivity, homeReads, type Row } from "./reads";
import { activityAge, activitySentence, changeFigure, inPeriod, needsAttention, type Change } from "./rules";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";

const PERIODS: Array<[string, number | null]> = [
  ["All time", null],
  ["Last 7 days", 7],
  ["Last 30 days", 30],
  ["Last 90 days", 90],
];
const go = (view: string, params?: Record<string, string>) => useMainStore.getState().setActiveView(view, params);

// One element for every render, so the brief card is not drawn again with the page.
const BRIEF_FOOTER = (
  <button type="button" className="text-left text-xs text-primary" onClick={() => go("ai")}>
    A more productive workspace
    <br />
    today.
  </button>
);

function ChangeNote({ c, text }: { c: Change | null; text: string }) {
  return (
    <>
      {c ? <span className={c.up ? "text-green-600" : "text-red-600"}>{c.text} </span> : null}
      {text}
    </>
  );
}

export default function AdminHome() {
  const { hello, name } = useGreeting();
  const O = useOrg();
  const mc = useMemberContext();
  const [period, setPeriod] = useState<number | null>(7);
  const members = useMembers();
  const channels = useQuery({ ...homeReads.channels(O), enabled: !!O });
  const tickets = useQuery({ ...homeReads.tickets(O), enabled: !!O });
  const assets = useQuery({ ...homeReads.assets(O), enabled: !!O });
  const onboarding = useQuery({ ...homeReads.onboarding(O), enabled: !!O });
  const offboarding = useQuery({ ...homeReads.offboarding(O), enabled: !!O });
  const meetings = useMeetings();
  const counts = useNotificationCounts();
  const now = Date.now();
  const day = today();

  const ticketList = tickets.data ?? [];
  const assetList = assets.data ?? [];
  const recentMembers = (members.data ?? []).filter((m) => inPeriod(m.createdAt, period, now));
  const needs = needsAttention({
    tickets: ticketList,
    members: members.data ?? [],
    assets: assetList,
    onboarding: onboarding.data ?? [],
    unread: counts.data?.total ?? 0,
    periodDays: period,
    now,
  });
  const notSolved = ticketList.filter((t) => t.status !== "solved");
  const todayMeetings = (meetings.data ?? []).filter((m) => !m.endedAt && m.scheduledAt && dayIn(new Date(m.scheduledAt), getDisplayTimeZone()) === day);
  const count = (list: Row[], status: string) => list.filter((x) => x.status === status).length;
  const firstChannel = (channels.data ?? []).find((c) => c.type !== "direct");

  return (
    <div data-testid="admin-home" className="space-y-4 p-6">
      <PageHeader title={`${hello}, ${name}!`} subtitle="Here's what's important across your workspace.">
        <p>{longDate()}</p>
        <select
          aria-label="Period"
          data-testid="period"
          className="mt-1 rounded bg-white/10 px-2 py-1 text-white"
          value={String(period)}
          onChange={(e) => setPeriod(e.target.value === "null" ? null : Number(e.target.value))}
        >
          {PERIODS.map(([label, v]) => (
            <option key={label} value={String(v)} className="text-black">
              {label}
            </option>
          ))}
        </select>
      </PageHeader>
      <div className="grid gap-4 lg:grid-cols-3">
        <DailyBriefCard footer={BRIEF_FOOTER} />
        <Section
          title={
            <>
              Needs Your Attention{" "}
              <span data-testid="attention-count" className="ml-1 rounded-full bg-red-500 px-2 text-xs text-white">
                {needs.length}
              </span>
            </>
          }
          testId="needs-attention"
          action={<LinkButton onClick={() => go("inbox")}>View All</LinkButton>}
        >
          {needs.length ? (
            <ul className="space-y-2 text-sm">
              {needs.map((n) => (
                <li key={n.text}>
                  <button type="button" className="text-left" onClick={() => go(n.view, n.params)}>
                    {n.text}
                    <span className="block text-xs text-text-muted">{n.sub}</span>
                  </button>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-sm text-text-muted">You're all caught up — nothing needs attention.</p>
          )}
        </Section>
        <CheckInCard />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <MyTodos />
        <TimeTracking />
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
        <Figure
          testId="fig-total-users"
          label="Total Users"
          value={members.isError ? "—" : (members.data ?? []).length}
          note={
            <ChangeNote
              c={changeFigure(
                (members.data ?? []).map((m) => m.createdAt),
                30,
              )}
              text="vs last month"
            />
          }
          onClick={() => go("members")}
        />
        <Figure
          testId="fig-active-channels"
          label="Active Channels"
          value={channels.isError ? "—" : (channels.data ?? []).length}
          note={
            <ChangeNote
              c={changeFigure(
                (channels.data ?? []).map((c) => String(c.createdAt)),
                30,
              )}
              text="vs last month"
            />
          }
          onClick={() => firstChannel && go("channel", { channelId: firstChannel.id })}
        />
        <Figure
          testId="fig-open-tickets"
          label="Open Tickets"
          value={tickets.isError ? "—" : notSolved.length}
          note={
            <ChangeNote
              c={changeFigure(
                notSolved.map((t) => String(t.createdAt)),
                7,
              )}
              text="vs last week"
            />
          }
          onClick={() => go("tickets")}
        />
        <Figure
          testId="fig-total-assets"
          label="Total Assets"
          value={assets.isError ? "—" : assetList.length}
          note={
            <ChangeNote
              c={changeFigure(
                assetList.map((a) => String(a.createdAt)),
                30,
              )}
              text="vs last month"
            />
          }
          onClick={() => go("assets")}
        />
        <Figure
          testId="fig-upcoming-meetings"
          label="Upcoming Meetings"
          value={meetings.isError ? "—" : todayMeetings.length}
          note="Today"
          onClick={() => go("meeting")}
        />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <Ring
          testId="ring-assets"
          title="Assets Overview"
          centre={assetList.length}
          centreLabel="Total Assets"
          values={[
            ["In Use", assetList.filter((a) => a.assignedToId).length],
            ["Available", count(assetList, "available")],
            ["Under Maintenance", count(assetList, "maintenance")],
            ["Retired", count(assetList, "retired")],
          ]}
        />
        <Ring
          testId="ring-tickets"
          title="Ticket Status"
          centre={ticketList.length}
          centreLabel="Total Tickets"
          values={[
            ["New", count(ticketList, "new")],
            ["Open", count(ticketList, "open")],
            ["Pending", count(ticketList, "pending")],
            ["Solved", count(ticketList, "solved")],
          ]}
        />
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        {canSeeActivity(mc?.member ?? null) ? (
          <RecentActivity period={period} />
        ) : (
          <Section title="Recent Activity">
            <p className="text-sm text-text-muted">You need the admin.audit.view permission to see workspace activity.</p>
          </Section>
        )}
        <Ring
          testId="ring-offboarding"
          title="User Offboarding"
          onClick={() => go("hrms", { hrmsTab: "offboarding" })}
          centre={(offboarding.data ?? []).filter((o) => o.status !== "completed" && o.status !== "cancelled").length}
          centreLabel="Active Cases"
          values={[
            ["In progress", (offboarding.data ?? []).filter((o) => o.status !== "completed" && o.status !== "cancelled").length],
            ["Completed", count(offboarding.data ?? [], "completed")],
            ["Cancelled", count(offboarding.data ?? [], "cancelled")],
          ]}
        />
        <Ring
          testId="ring-onboarding"
          title="User Onboarding"
          onClick={() => go("hrms", { hrmsTab: "onboarding" })}
          centre={recentMembers.length}
          centreLabel="New Users"
          values={[
            ["Completed", count(onboarding.data ?? [], "completed")],
            ["In progress", count(onboarding.data ?? [], "in_progress")],
            ["Pending", count(onboarding.data ?? [], "pending")],
            ["Cancelled", count(onboarding.data ?? [], "cancelled")],
          ]}
        />
      </div>
      <footer className="flex justify-between text-xs text-text-muted">
        <span>Corvanta Administration</span>
        <span>Workspace systems operational</span>
      </footer>
    </div>
  );
}

const RecentActivity = memo(function RecentActivity({ period }: { period: number | null }) {
  const O = useOrg();
  const members = useMembers();
  const q = useQuery({ ...homeReads.audit(O), enabled: !!O });
  const nameOf = (id: string) => {
    const m = (members.data ?? []).find((x) => x.userId === id);
    return m?.user ? displayName(m.user) : undefined;
  };
  return (
    <Section title="Recent Activity" testId="recent-activity">
      <QueryBody q={q} loading="Loading activity…" failure="Couldn't load the activity feed.">
        {(list) => {
          const shown = list
            .filter((e) => {
              const at = e.timestamp ?? e.storedAt;
              return inPeriod(at, period);
            })
            .slice(0, 8);
          if (!shown.length) return <p className="text-sm text-text-muted">No activity in this period.</p>;
          return (
            <ul className="space-y-2 text-sm">
              {shown.map((e) => (
                <li key={e.id}>
                  {activitySentence(e, e.actorId ? nameOf(e.actorId) : undefined)}
                  <span className="block text-xs text-text-muted">{activityAge(e.timestamp ?? e.storedAt ?? "")}</span>
                </li>
              ))}
            </ul>
          );
        }}
      </QueryBody>
    </Section>
  );
});

const TimeTracking = memo(function TimeTracking() {
  const O = useOrg();
  const day = today();
  const q = useQuery({ ...homeReads.timeEntries(O, day), enabled: !!O });
  const hm = (min: number) => `${Math.floor(min / 60)}h ${String(min % 60).padStart(2, "0")}m`;
  return (
    <Section title="Time Tracking" testId="time-tracking" action={<LinkButton onClick={() => go("my-timesheet")}>View All</LinkButton>}>
      <QueryBody q={q} failure="Couldn't load time entries.">
        {(list) => (
          <div className="space-y-2 text-sm">
            <p>
              Today <b>{hm(list.reduce((a, e) => a + e.durationMinutes, 0))}</b> · Billable{" "}
              <b>{hm(list.filter((e) => e.billable).reduce((a, e) => a + e.durationMinutes, 0))}</b>
            </p>
            {list.length ? (
              <ul>
                {list.slice(0, 5).map((e) => (
                  <li key={e.id}>
                    {e.taskTitle || e.label || "General"} · {hm(e.durationMinutes)}
                  </li>
                ))}
              </ul>
            ) : (
              <p className="text-text-muted">No time logged today.</p>
            )}
            <LinkButton onClick={() => go("my-timesheet")}>Open Timesheet</LinkButton>
          </div>
        )}
      </QueryBody>
    </Section>
  );
});
