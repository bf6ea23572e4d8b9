// The widget grid of guests, externals and candidates: only the widgets their permissions allow.
import type { ReactNode } from "react";
import { useMemberContext } from "@/shell/member-context";
import { GridBrief } from "./DailyBrief";
import { CheckInCard } from "./CheckIn";
import { LatestConversationWidget } from "./Conversations";
import { useGreeting } from "./Header";
import { Empty, Section } from "./Section";
import { useNotificationCounts } from "./queries";
import { visibleWidgets, type Widget } from "./rules";
import {
  ApprovalsWidget,
  EvaluationsWidget,
  HrOverviewWidget,
  InterviewsWidget,
  LeaveWidget,
  MeetingsWidget,
  PeopleWidget,
  PipelineWidget,
  PositionsWidget,
  ProjectsWidget,
  TasksWidget,
} from "./GridWidgets";

function WidgetBody({ w }: { w: Widget }) {
  switch (w.id) {
    case "daily-brief":
      return <BriefWidget />;
    case "my-attendance":
      return <CheckInCard />;
    default: {
      const Body = BODIES[w.id];
      return Body ? <Body title={w.title} /> : null;
    }
  }
}

const BODIES: Record<string, (p: { title: string }) => ReactNode> = {
  "my-tasks": TasksWidget,
  "my-leave": LeaveWidget,
  "upcoming-meetings": MeetingsWidget,
  "recent-projects": ProjectsWidget,
  "recent-conversations": LatestConversationWidget,
  "hrms-overview": HrOverviewWidget,
  "pending-hr-approvals": ApprovalsWidget,
  "open-positions": PositionsWidget,
  "candidate-pipeline": PipelineWidget,
  "interviews-today": InterviewsWidget,
  "pending-evaluations": EvaluationsWidget,
  people: PeopleWidget,
};

function BriefWidget() {
  const counts = useNotificationCounts();
  return (
    <Section title="AI daily brief" testId="widget-daily-brief">
      <GridBrief unread={counts.data?.total ?? 0} />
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
        <h1 data-testid="home-greeting" className="text-2xl font-semibold">
          {hello}, {name}
        </h1>
        <p className="text-sm text-text-muted">Here is what needs your attention today.</p>
      </header>
      {widgets.length ? (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          {widgets.map((w) => (
            <WidgetBody key={w.id} w={w} />
          ))}
        </div>
      ) : (
        <Empty title="Nothing here yet" text="No dashboard widgets are available for your role." />
      )}
    </div>
  );
}
