// The page `engagement`: the four cards over the period filter, then the overview (participation
// trend, the latest results, the quick poll, recent surveys and announcements, top recognised), the
// surveys with their menu, the polls, the announcements and the recognitions of the period.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { dayIn, dayOf, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { SeriesChart } from "@/ui/charts/SeriesChart";
import { formatDate } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { getHrmsOverview, hrKeys, STALE_MS } from "../kit/api";
import { relativeDay } from "../kit/time";
import { useOrg } from "../kit/time-api";
import { ActionAlert, FilterSelect, HrError, HrPageFrame, NoAccess, RowMenu, SectionTabs, StatCard, StatusBadge, useActionError } from "../kit/ui";
import { closePoll, updateSurveyStatus, useEngagement, useSurveyResults, votePoll, type EngagementList } from "./api";
import { EngagementDialogs, type EngagementDialog } from "./EngagementDialogs";
import { AnnouncementItem, PollBars, RewardItem } from "./parts";
import {
  announcementOrder,
  closesText,
  engagementScore,
  inPeriod,
  latestDistribution,
  latestSurvey,
  participationRate,
  participationTrend,
  PERIODS,
  quickPoll,
  recentSurveys,
  surveyLine,
  surveyTypeLabel,
  topRecognized,
  type Period,
  type Poll,
} from "./rules";

type Tab = "overview" | "surveys" | "polls" | "announcements" | "recognition";

export default function EngagementPage() {
  const view = usePermission("hrms.engagement.view");
  return (
    <HrPageFrame view="engagement" title="Engagement">
      <p className="-mt-3 mb-4 text-sm text-text-muted">Listen. Recognize. Inform. Build a thriving workplace.</p>
      {view ? <Engagement /> : <NoAccess heading="You don't have access to engagement" body="Engagement requires the hrms.engagement.view permission." />}
    </HrPageFrame>
  );
}

function Engagement() {
  const E = useEngagement();
  const org = useOrg();
  const manage = usePermission("hrms.engagement.manage");
  const [tab, setTab] = useState<Tab>("overview");
  const [period, setPeriod] = useState<Period>("quarter");
  const [dialog, setDialog] = useState<EngagementDialog>(null);
  const { error, run } = useActionError(() => undefined);
  const overview = useQuery({ queryKey: hrKeys.overview(org), queryFn: getHrmsOverview, staleTime: STALE_MS.overview });
  const surveys = E.surveys.data ?? [];
  const latest = latestSurvey(surveys);
  const results = useSurveyResults(latest?.id ?? null, manage);
  if (E.surveys.isPending) return <Spinner />;
  if (E.surveys.isError) return <HrError error={E.surveys.error} onRetry={() => void E.surveys.refetch()} />;

  const now = new Date();
  const zone = getDisplayTimeZone();
  const today = dayIn(now, zone);
  const ago = (at: string) => relativeDay(dayOf(at, zone) ?? at, today) ?? formatDate(at);
  const act = (l: EngagementList, call: () => Promise<unknown>, fallback: string) => {
    // The list the change touched, whether the call worked or not.
    void run(call, fallback).finally(() => void E.refresh(l));
  };
  const vote = (p: Poll, id: string) => act("polls", () => votePoll(p.id, [id]), "Couldn't record the vote.");
  const polls = (E.polls.data ?? []).filter((p) => inPeriod(p.createdAt, period, now));
  const announcements = announcementOrder((E.announcements.data ?? []).filter((a) => inPeriod(a.publishedAt, period, now)));
  const rewards = (E.rewards.data ?? []).filter((r) => inPeriod(r.givenAt, period, now));
  const score = manage ? engagementScore(results.data) : null;
  const rate = latest ? participationRate(latest._count?.responses ?? 0, overview.data?.totalEmployees ?? 0) : null;
  const ring = manage ? latestDistribution(results.data) : null;
  const quick = quickPoll(polls);
  const top = topRecognized(rewards);
  const audience = (a: { audience: string }) => (a.audience === "all" ? "All Employees" : "Department");
  const periodLabel = PERIODS.find(([p]) => p === period)![1];

  const surveyMenu = (s: (typeof surveys)[number]) => (
    <RowMenu
      label={`Actions for ${s.title}`}
      items={[
        ...(s.status === "active" && !s.responded ? [{ label: "Respond", onSelect: () => setDialog({ kind: "respond", survey: s }) }] : []),
        ...(manage && s.status === "draft"
          ? [{ label: "Publish", onSelect: () => act("surveys", () => updateSurveyStatus(s.id, "active"), "Couldn't publish the survey.") }]
          : []),
        ...(manage && s.status === "active"
          ? [{ label: "Close", onSelect: () => act("surveys", () => updateSurveyStatus(s.id, "closed"), "Couldn't close the survey.") }]
          : []),
        ...(manage && s.status !== "draft" ? [{ label: "View results", onSelect: () => setDialog({ kind: "results", survey: s }) }] : []),
      ]}
    />
  );
  const pollCard = (p: Poll) => {
    const closes = closesText(p, now, zone);
    return (
      <li key={p.id} className="space-y-2 rounded-xl border border-border bg-surface p-4 text-sm" data-testid="poll">
        <div className="flex items-start justify-between gap-2">
          <span className="font-medium">{p.question}</span>
          {manage && p.status === "open" && (
            <RowMenu
              label={`Actions for ${p.question}`}
              items={[{ label: "Close poll", onSelect: () => act("polls", () => closePoll(p.id), "Couldn't close the poll.") }]}
            />
          )}
        </div>
        <PollBars poll={p} now={now} onVote={(id) => vote(p, id)} />
        <p className="text-xs text-text-muted">
          {[`${p.totalVotes} votes`, closes, p.multipleChoice ? "Multiple choices allowed" : null].filter(Boolean).join(" · ")}
          {p.voted ? " · you voted" : ""}
        </p>
      </li>
    );
  };

  return (
    <div className="space-y-4" data-testid="engagement">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <FilterSelect label="Period" value={period} onChange={(v) => setPeriod(v as Period)} options={PERIODS} />
        {manage && (
          <div className="flex flex-wrap gap-2">
            <Button onClick={() => setDialog({ kind: "survey" })}>New Survey</Button>
            <Button variant="secondary" onClick={() => setDialog({ kind: "poll" })}>
              New Poll
            </Button>
            <Button variant="secondary" onClick={() => setDialog({ kind: "announcement" })}>
              New Announcement
            </Button>
            <Button variant="secondary" onClick={() => setDialog({ kind: "reward" })}>
              Give Reward
            </Button>
          </div>
        )}
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <StatCard label="Engagement Score" value={score ?? "—"} testId="card-score">
          <div className="text-xs text-text-muted">latest survey</div>
        </StatCard>
        <StatCard label="Active Surveys" value={surveys.filter((s) => s.status === "active").length} testId="card-active">
          <div className="text-xs text-text-muted">{surveys.length} total</div>
        </StatCard>
        <StatCard label="Participation Rate" value={rate === null ? "—" : `${rate}%`} testId="card-participation">
          <div className="text-xs text-text-muted">latest survey</div>
        </StatCard>
        <StatCard label="Recognitions Given" value={rewards.length} testId="card-recognitions">
          <div className="text-xs text-text-muted">{periodLabel}</div>
        </StatCard>
      </div>
      <ActionAlert text={error} />
      <SectionTabs<Tab>
        label="Engagement sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["overview", "Overview"],
          ["surveys", "Surveys"],
          ["polls", "Polls"],
          ["announcements", "Announcements"],
          ["recognition", "Recognition"],
        ]}
      />
      {tab === "overview" && (
        <div className="grid gap-4 lg:grid-cols-2">
          <section className="rounded-xl border border-border bg-surface p-4">
            <h3 className="text-sm font-semibold">Survey Participation Trend</h3>
            <p className="mb-2 text-xs text-text-muted">Responses per month</p>
            {(() => {
              const t = participationTrend(surveys, now, zone);
              return (
                <SeriesChart
                  testId="participation-trend"
                  label="Survey Participation Trend"
                  labels={t.map((x) => x.label)}
                  series={[{ name: "Responses", colour: "#6366f1", values: t.map((x) => x.value) }]}
                />
              );
            })()}
          </section>
          {ring ? (
            <Ring
              title="Survey Results (Latest)"
              values={ring.values.map(([a, n]) => [a, n])}
              centre={ring.values.reduce((n, [, v]) => n + v, 0)}
              centreLabel={ring.text.length > 18 ? "answers" : ring.text}
              testId="latest-results"
            />
          ) : (
            <section className="rounded-xl border border-border bg-surface p-4">
              <h3 className="mb-2 text-sm font-semibold">Survey Results (Latest)</h3>
              <p className="text-sm text-text-muted">No survey responses yet.</p>
            </section>
          )}
          <section className="rounded-xl border border-border bg-surface p-4" data-testid="quick-poll">
            <h3 className="mb-2 text-sm font-semibold">Quick Poll</h3>
            {quick ? (
              <div className="space-y-2 text-sm">
                <p className="font-medium">{quick.question}</p>
                <PollBars poll={quick} now={now} onVote={(id) => vote(quick, id)} />
                <p className="text-xs text-text-muted">{quick.totalVotes} votes</p>
              </div>
            ) : (
              <p className="text-sm text-text-muted">No polls yet — create one to get quick team input.</p>
            )}
          </section>
          <section className="rounded-xl border border-border bg-surface p-4">
            <h3 className="mb-2 text-sm font-semibold">Recent Surveys</h3>
            {surveys.length ? (
              <ul className="divide-y divide-border">
                {recentSurveys(surveys).map((s) => (
                  <li key={s.id} className="flex items-center justify-between gap-2 py-1.5 text-sm">
                    <span>
                      {s.title} <span className="text-xs text-text-muted">· {surveyTypeLabel(s.type).toUpperCase()}</span>
                    </span>
                    <StatusBadge status={s.status} />
                  </li>
                ))}
              </ul>
            ) : (
              <p className="text-sm text-text-muted">No surveys yet.</p>
            )}
          </section>
          <section className="rounded-xl border border-border bg-surface p-4">
            <h3 className="mb-2 text-sm font-semibold">Recent Announcements</h3>
            {announcements.length ? (
              <ul className="divide-y divide-border">
                {announcements.slice(0, 5).map((a) => (
                  <AnnouncementItem key={a.id} a={a} when={ago(a.publishedAt)} audience={audience(a)} />
                ))}
              </ul>
            ) : (
              <p className="text-sm text-text-muted">No announcements yet.</p>
            )}
          </section>
          <section className="rounded-xl border border-border bg-surface p-4" data-testid="top-recognized">
            <h3 className="mb-2 text-sm font-semibold">Top Recognized Employees</h3>
            {top.length ? (
              <ul className="divide-y divide-border">
                {top.map((t) => (
                  <li key={t.id} className="flex justify-between py-1.5 text-sm">
                    <span>{t.name}</span>
                    <span className="text-text-muted">{t.text}</span>
                  </li>
                ))}
              </ul>
            ) : (
              <p className="text-sm text-text-muted">No recognitions in this period.</p>
            )}
          </section>
        </div>
      )}
      {tab === "surveys" &&
        (surveys.length ? (
          <ul className="divide-y divide-border rounded-xl border border-border bg-surface" aria-label="Surveys">
            {surveys.map((s) => (
              <li key={s.id} className="flex items-center gap-2 px-4 py-2 text-sm" data-testid="survey-row">
                <div className="min-w-0 flex-1">
                  <div className="font-medium">{s.title}</div>
                  <div className="text-xs text-text-muted">{surveyLine(s, (v) => formatDate(v))}</div>
                </div>
                <StatusBadge status={s.status} />
                {s.responded && <span className="text-xs text-text-muted">Responded ✓</span>}
                {surveyMenu(s)}
              </li>
            ))}
          </ul>
        ) : (
          <EmptyState title="No surveys" description="Create a survey, pulse check, or eNPS to hear from the team." />
        ))}
      {tab === "polls" &&
        (polls.length ? (
          <ul className="grid gap-3 lg:grid-cols-2">{polls.map(pollCard)}</ul>
        ) : (
          <EmptyState title="No polls" description="Quick votes for team decisions." />
        ))}
      {tab === "announcements" &&
        (announcements.length ? (
          <ul className="divide-y divide-border rounded-xl border border-border bg-surface px-4">
            {announcements.map((a) => (
              <AnnouncementItem key={a.id} a={a} when={ago(a.publishedAt)} audience={audience(a)} />
            ))}
          </ul>
        ) : (
          <EmptyState title="No announcements" description="Publish an announcement to keep everyone informed." />
        ))}
      {tab === "recognition" &&
        (rewards.length ? (
          <ul className="divide-y divide-border rounded-xl border border-border bg-surface px-4">
            {rewards.map((r) => (
              <RewardItem key={r.id} r={r} when={ago(r.givenAt)} />
            ))}
          </ul>
        ) : (
          <p className="text-sm text-text-muted">No recognitions in this period.</p>
        ))}
      <EngagementDialogs dialog={dialog} onClose={() => setDialog(null)} refresh={E.refresh} />
    </div>
  );
}
