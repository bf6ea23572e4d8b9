// The hub's tab `engagement`: surveys with their answers and results, polls voted with a click,
// announcements and recognition, each with the manager's actions.
import { useState, type ReactNode } from "react";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { ActionAlert, HrError, NoAccess, StatusBadge, useActionError } from "../kit/ui";
import { closePoll, updateSurveyStatus, useEngagement, votePoll, type EngagementList } from "./api";
import { EngagementDialogs, type EngagementDialog } from "./EngagementDialogs";
import { AnnouncementItem, PollBars, RewardItem } from "./parts";
import { announcementOrder, surveyLine } from "./rules";

export default function EngagementTab() {
  const view = usePermission("hrms.engagement.view");
  if (!view) return <NoAccess heading="You don't have access to engagement" body="Engagement requires the hrms.engagement.view permission." />;
  return <Engagement />;
}

function Section({ title, action, children }: { title: string; action?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-border bg-surface p-4" aria-label={title}>
      <div className="mb-2 flex items-center justify-between gap-2">
        <h3 className="text-sm font-semibold">{title}</h3>
        {action}
      </div>
      {children}
    </section>
  );
}

function Engagement() {
  const E = useEngagement();
  const manage = usePermission("hrms.engagement.manage");
  const [dialog, setDialog] = useState<EngagementDialog>(null);
  const { error, run } = useActionError(() => undefined);
  const act = (l: EngagementList, call: () => Promise<unknown>, fallback: string) => {
    // The list the change touched, whether the call worked or not.
    void run(call, fallback).finally(() => void E.refresh(l));
  };
  const now = new Date();
  if (E.surveys.isPending) return <Spinner />;
  if (E.surveys.isError) return <HrError error={E.surveys.error} onRetry={() => void E.surveys.refetch()} />;
  const add = (kind: "survey" | "poll" | "announcement" | "reward", text: string) =>
    manage ? (
      <Button size="sm" variant="secondary" onClick={() => setDialog({ kind })}>
        {text}
      </Button>
    ) : null;

  return (
    <div className="grid gap-4 lg:grid-cols-2" data-testid="engagement-tab">
      <ActionAlert text={error} />
      <Section title="Surveys" action={add("survey", "New survey")}>
        {E.surveys.data.length ? (
          <ul className="divide-y divide-border">
            {E.surveys.data.map((s) => (
              <li key={s.id} className="flex flex-wrap items-center gap-2 py-2 text-sm" data-testid="survey-row">
                <div className="min-w-0 flex-1">
                  <div className="font-medium">{s.title}</div>
                  <div className="text-xs text-text-muted">{surveyLine(s, (v) => formatDate(v))}</div>
                </div>
                <StatusBadge status={s.status} />
                {s.status === "active" &&
                  (s.responded ? (
                    <span className="text-xs text-text-muted">Responded ✓</span>
                  ) : (
                    <Button size="sm" onClick={() => setDialog({ kind: "respond", survey: s })}>
                      Respond
                    </Button>
                  ))}
                {manage && s.status === "draft" && (
                  <Button
                    size="sm"
                    variant="secondary"
                    onClick={() => act("surveys", () => updateSurveyStatus(s.id, "active"), "Couldn't publish the survey.")}
                  >
                    Publish
                  </Button>
                )}
                {manage && s.status === "active" && (
                  <Button size="sm" variant="ghost" onClick={() => act("surveys", () => updateSurveyStatus(s.id, "closed"), "Couldn't close the survey.")}>
                    Close
                  </Button>
                )}
                {manage && s.status !== "draft" && (
                  <Button size="sm" variant="ghost" onClick={() => setDialog({ kind: "results", survey: s })}>
                    Results
                  </Button>
                )}
              </li>
            ))}
          </ul>
        ) : (
          <EmptyState title="No surveys" description="Create a survey, pulse check, or eNPS to hear from the team." />
        )}
      </Section>
      <Section title="Polls" action={add("poll", "New poll")}>
        {E.polls.data?.length ? (
          <ul className="space-y-4">
            {E.polls.data.map((p) => (
              <li key={p.id} className="space-y-1 text-sm" data-testid="poll">
                <div className="flex items-center justify-between gap-2">
                  <span className="font-medium">{p.question}</span>
                  {manage && p.status === "open" && (
                    <Button size="sm" variant="ghost" onClick={() => act("polls", () => closePoll(p.id), "Couldn't close the poll.")}>
                      Close
                    </Button>
                  )}
                </div>
                <PollBars poll={p} now={now} onVote={(id) => act("polls", () => votePoll(p.id, [id]), "Couldn't record the vote.")} />
                <p className="text-xs text-text-muted">
                  {p.totalVotes} votes{p.voted ? " · you voted" : ""}
                </p>
              </li>
            ))}
          </ul>
        ) : (
          <EmptyState title="No polls" description="Quick votes for team decisions." />
        )}
      </Section>
      <Section title="Announcements" action={add("announcement", "Announce")}>
        {E.announcements.data?.length ? (
          <ul className="divide-y divide-border">
            {announcementOrder(E.announcements.data).map((a) => (
              <AnnouncementItem key={a.id} a={a} when={formatDate(a.publishedAt)} audience={a.audience === "all" ? "Everyone" : "Department"} />
            ))}
          </ul>
        ) : (
          <EmptyState title="No announcements" description="Publish an announcement to keep everyone informed." />
        )}
      </Section>
      <Section title="Recognition & rewards" action={add("reward", "Give reward")}>
        {E.rewards.data?.length ? (
          <ul className="divide-y divide-border">
            {E.rewards.data.map((r) => (
              <RewardItem key={r.id} r={r} when={formatDate(r.givenAt)} />
            ))}
          </ul>
        ) : (
          <EmptyState title="No rewards yet" description="Recognise great work with badges and points." />
        )}
      </Section>
      <EngagementDialogs dialog={dialog} onClose={() => setDialog(null)} refresh={E.refresh} />
    </div>
  );
}
