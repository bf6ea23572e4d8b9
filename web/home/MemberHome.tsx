// The personal day view of ordinary members.
import { memo } from "react";
import { useQuery } from "@tanstack/react-query";
import { openDirectChannel } from "@/api/direct";
import { useMainStore } from "@/store/main";
import { DailyBriefCard } from "./DailyBrief";
import { CheckInCard } from "./CheckIn";
import { FocusToday } from "./Todos";
import { Figure, PageHeader, longDate, useGreeting } from "./Header";
import { Empty, LinkButton, QueryBody, Section } from "./Section";
import { RecentConversations } from "./Conversations";
import { today, useMeetings, useMembers, useNotifications, useOrg, useProjects, useTodos, type Meeting, type Project } from "./queries";
import { plural, projectLine, QUOTES, quoteIndex, shortAge, shownProjects } from "./rules";
import { homeReads } from "./reads";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";

const go = (view: string, params?: Record<string, string>) => useMainStore.getState().setActiveView(view, params);
const zoneDay = (iso: string) => dayIn(new Date(iso), getDisplayTimeZone());
const timeOf = (iso: string | null) => (iso ? new Date(iso).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" }) : "");

/** Started, or not ended and scheduled from today's midnight on, by start. */
export function upcomingMeetings(list: Meeting[], day: string): Meeting[] {
  return list
    .filter((m) => (m.startedAt && !m.endedAt) || (!m.endedAt && m.scheduledAt && zoneDay(m.scheduledAt) >= day))
    .sort((a, b) => (a.startedAt ?? a.scheduledAt ?? "").localeCompare(b.startedAt ?? b.scheduledAt ?? ""));
}

export function MemberHome() {
  const { hello, name } = useGreeting();
  const day = today();
  const todos = useTodos();
  const projects = useProjects();
  const members = useMembers();
  const meetings = useMeetings();
  const notes = useNotifications(false);
  const openTodos = (todos.data ?? []).filter((t) => !t.completed);
  const dueToday = openTodos.filter((t) => t.dueDate && zoneDay(t.dueDate) <= day).length;
  const active = (projects.data ?? []).filter((p) => p.status === "active" && !p.isTemplate && !p.archived);
  const upcoming = upcomingMeetings(meetings.data ?? [], day);
  const todayMeetings = upcoming.filter((m) => m.scheduledAt && zoneDay(m.scheduledAt) === day).length;
  const next = upcoming.find((m) => !m.startedAt);
  const unread = (notes.data ?? []).filter((n) => !n.read).length;

  const found = [
    dueToday ? `${dueToday} ${plural(dueToday, "task")} due today` : "",
    next ? `Next meeting: ${next.title} at ${timeOf(next.scheduledAt)}` : "",
    unread ? `You have ${unread} unread ${plural(unread, "notification")}` : "",
    active.length ? `${active.length} active ${plural(active.length, "project")}` : "",
  ].filter(Boolean);
  const fallback = found.length ? found : ["You're all caught up — nothing needs your attention."];
  const steps = [dueToday ? `complete your ${dueToday} ${plural(dueToday, "task")} due today` : "", next ? `prepare for ${next.title}` : ""].filter(Boolean);
  const recommendation = steps.length ? `Start by ${steps.join(", then ")}.` : "Nothing urgent — focus on your projects or check in with your team.";

  return (
    <div data-testid="member-home" className="space-y-4 p-6">
      <PageHeader title={`${hello}, ${name}! 👋`} subtitle="Let's make today productive and meaningful.">
        <p className="italic">{QUOTES[quoteIndex(day)]}</p>
        <p>{longDate()}</p>
      </PageHeader>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Figure
          testId="fig-my-tasks"
          label="My Tasks"
          value={todos.isError ? "—" : openTodos.length}
          badge={dueToday ? <span className="text-amber-600">{dueToday} due today</span> : null}
          note="open personal todos"
          onClick={() => go("my-tasks")}
        />
        <Figure
          testId="fig-active-projects"
          label="Active Projects"
          value={projects.isError ? "—" : active.length}
          note="you're a member of"
          onClick={() => go("my-projects")}
        />
        <Figure
          testId="fig-team-members"
          label="Team Members"
          value={members.isError ? "—" : (members.data ?? []).length}
          note="in your organisation"
          onClick={() => go("members")}
        />
        <Figure
          testId="fig-upcoming-meetings"
          label="Upcoming Meetings"
          value={meetings.isError ? "—" : upcoming.length}
          badge={<span>{todayMeetings} today</span>}
          note="scheduled"
          onClick={() => go("meeting")}
        />
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        <div className="space-y-4 lg:col-span-2">
          <DailyBriefCard subtitle="Your personalized update for today" fallback={fallback} recommendation={recommendation} />
          <FocusToday />
          <MyProjects />
          <Birthdays />
          <RecentConversations />
        </div>
        <div className="space-y-4">
          <CheckInCard />
          <Section title="Upcoming Meetings" testId="upcoming-meetings">
            <QueryBody q={meetings} failure="Couldn't load meetings.">
              {(list) => {
                const shown = upcomingMeetings(list, day).slice(0, 4);
                if (!shown.length) return <p className="text-sm text-text-muted">No upcoming meetings.</p>;
                return (
                  <ul className="space-y-2 text-sm">
                    {shown.map((m) => (
                      <li key={m.id} className="flex items-center justify-between gap-2">
                        <span>
                          {m.title}
                          <span className="block text-xs text-text-muted">{timeOf(m.startedAt ?? m.scheduledAt)}</span>
                        </span>
                        <LinkButton onClick={() => go("meeting", { meetingId: m.id })}>{m.startedAt ? "Join" : "View"}</LinkButton>
                      </li>
                    ))}
                  </ul>
                );
              }}
            </QueryBody>
          </Section>
          <Section title="Announcements" testId="announcements" action={<LinkButton onClick={() => go("inbox")}>View All →</LinkButton>}>
            <QueryBody q={notes} failure="Couldn't load announcements.">
              {(list) =>
                list.length ? (
                  <ul className="space-y-2 text-sm">
                    {list.slice(0, 4).map((n) => (
                      <li key={n.id}>
                        {n.title}
                        <span className="block text-xs text-text-muted">{shortAge(n.createdAt)}</span>
                      </li>
                    ))}
                  </ul>
                ) : (
                  <p className="text-sm text-text-muted">No announcements right now.</p>
                )
              }
            </QueryBody>
          </Section>
          <Section title="Quick Links">
            <ul className="space-y-1 text-sm">
              {(
                [
                  ["Request Time Off", "my-leaves"],
                  ["IT Support", "help", { helpTab: "tickets" }],
                  ["HR Portal", "hrms"],
                  ["Learning & Development", "help", { helpTab: "tutorials" }],
                  ["Company Policies", "files"],
                  ["Submit Feedback", "help", { helpTab: "contact" }],
                ] as Array<[string, string, Record<string, string>?]>
              ).map(([label, view, params]) => (
                <li key={label}>
                  <LinkButton onClick={() => go(view, params)}>{label}</LinkButton>
                </li>
              ))}
            </ul>
          </Section>
        </div>
      </div>
    </div>
  );
}

const MyProjects = memo(function MyProjects() {
  const q = useProjects();
  return (
    <Section title="My Projects" testId="my-projects" action={<LinkButton onClick={() => go("my-projects")}>View All →</LinkButton>}>
      <QueryBody q={q} failure="Couldn't load projects.">
        {(list) => {
          const shown = shownProjects(list);
          if (!shown.length) return <p className="text-sm text-text-muted">You're not a member of any project yet.</p>;
          return (
            <ul className="grid gap-2 sm:grid-cols-2">
              {shown.map((p) => (
                <ProjectRow key={p.id} project={p} />
              ))}
            </ul>
          );
        }}
      </QueryBody>
    </Section>
  );
});

function ProjectRow({ project }: { project: Project }) {
  const tasks = useQuery(homeReads.projectTasks(project.id));
  const list = tasks.data ?? [];
  const share = list.length ? Math.round((100 * list.filter((t) => t.status === "done").length) / list.length) : 0;
  return (
    <li className="rounded-lg border border-border p-3 text-sm">
      <p className="font-medium">{project.name}</p>
      <p className="text-xs text-text-muted">{projectLine(project, share)}</p>
    </li>
  );
}

const Birthdays = memo(function Birthdays() {
  const O = useOrg();
  const q = useQuery({ ...homeReads.birthdays(O), enabled: !!O });
  return (
    <Section title="Team Birthdays This Week" testId="birthdays">
      <QueryBody q={q} failure="Couldn't load birthdays.">
        {(list) =>
          list.length ? (
            <ul className="space-y-2 text-sm">
              {list.slice(0, 4).map((b) => (
                <li key={b.id} className="flex items-center justify-between gap-2">
                  <span>
                    {b.name}
                    <span className="block text-xs text-text-muted">
                      {b.department} · {b.nextBirthday}
                    </span>
                  </span>
                  <span className="text-xs">{b.daysUntil === 0 ? "Today 🎂" : `In ${b.daysUntil} ${plural(b.daysUntil, "day")}`}</span>
                  <LinkButton onClick={() => void (b.userId ? openDirectChannel(b.userId).then((channelId) => go("dm", { channelId })) : go("dm"))}>
                    Message
                  </LinkButton>
                </li>
              ))}
            </ul>
          ) : (
            <Empty title="No birthdays coming up this week." />
          )
        }
      </QueryBody>
    </Section>
  );
});
