// The widget grid of guests, externals and candidates: only the widgets their permissions allow.
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { GridBrief } from "./DailyBrief";
import { CheckInCard } from "./CheckIn";
import { RecentConversations } from "./Conversations";
import { useGreeting } from "./Header";
import { Empty, QueryBody, Section } from "./Section";
import { useMeetings, useMembers, useNotificationCounts, useProjects } from "./queries";
import { plural, visibleWidgets, type Widget } from "./rules";

const go = (view: string) => useMainStore.getState().setActiveView(view);

function WidgetBody({ w }: { w: Widget }) {
  switch (w.id) {
    case "daily-brief":
      return <BriefWidget />;
    case "my-attendance":
      return <CheckInCard />;
    case "recent-conversations":
      return <RecentConversations />;
    case "upcoming-meetings":
      return <MeetingsWidget title={w.title} />;
    case "recent-projects":
      return <ProjectsWidget title={w.title} />;
    case "people":
      return <PeopleWidget title={w.title} />;
    default:
      return (
        <Section title={w.title} testId={`widget-${w.id}`}>
          <Empty title="Nothing here yet" />
        </Section>
      );
  }
}

function BriefWidget() {
  const counts = useNotificationCounts();
  return (
    <Section title="AI daily brief" testId="widget-daily-brief">
      <GridBrief unread={counts.data?.total ?? 0} />
    </Section>
  );
}

function MeetingsWidget({ title }: { title: string }) {
  const q = useMeetings();
  return (
    <Section title={title} testId="widget-upcoming-meetings">
      <QueryBody q={q} failure="Couldn't load meetings.">
        {(list) => {
          const next = list.filter((m) => !m.endedAt).sort((a, b) => (a.scheduledAt ?? "").localeCompare(b.scheduledAt ?? ""))[0];
          return next ? <p className="text-sm">{next.title} · {next.startedAt ? "Live" : next.scheduledAt ? new Date(next.scheduledAt).toLocaleString() : ""}</p> : <Empty title="No meetings" text="Schedule a meeting to see it here." />;
        }}
      </QueryBody>
    </Section>
  );
}

function ProjectsWidget({ title }: { title: string }) {
  const q = useProjects();
  return (
    <Section title={title} testId="widget-recent-projects">
      <QueryBody q={q} failure="Couldn't load projects.">
        {(list) => (list[0] ? <p className="text-sm"><span className="font-medium">{list[0].name}</span> · {list[0].status}<span className="block text-text-muted">{list[0].description}</span></p> : <Empty title="No projects" text="Create a project to see it here." />)}
      </QueryBody>
    </Section>
  );
}

function PeopleWidget({ title }: { title: string }) {
  const q = useMembers();
  return (
    <Section title={title} testId="widget-people">
      <QueryBody q={q} failure="Couldn't load people.">
        {(list) => (
          <div className="text-sm">
            <p>{list.length}{` ${plural(list.length, "member")} in this organisation.`}</p>
            <Button size="sm" variant="secondary" onClick={() => go("members")}>View directory</Button>
          </div>
        )}
      </QueryBody>
    </Section>
  );
}

export function WidgetGrid() {
  const mc = useMemberContext();
  const { hello, name } = useGreeting();
  const widgets = mc ? visibleWidgets(mc.member) : [];
  return (
    <div data-testid="widget-grid" className="space-y-4 p-6">
      <header>
        <h1 data-testid="home-greeting" className="text-2xl font-semibold">{hello}, {name}</h1>
        <p className="text-sm text-text-muted">Here is what needs your attention today.</p>
      </header>
      {widgets.length ? (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">{widgets.map((w) => <WidgetBody key={w.id} w={w} />)}</div>
      ) : (
        <Empty title="Nothing here yet" text="No dashboard widgets are available for your role." />
      )}
    </div>
  );
}
