// The recruiter's interview overview: today's interviews, the feedback given and its trend, the brief.
import { Star } from "lucide-react";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { openDialog } from "@/shell/dialog-registry";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { DailyBriefCard } from "./DailyBrief";
import { CheckInCard } from "./CheckIn";
import { Figure, PageHeader, longDate, useGreeting } from "./Header";
import { LineChart } from "@/ui/charts/LineChart";
import { LinkButton, QueryBody, Section } from "./Section";
import { today, useMe, useMyEvaluations, usePendingEvaluations, useSessions } from "./queries";
import { averageRating, monthChange, ratingTrend, recruiterBrief, sessionAction, sessionState, skillAverages, timeOf } from "./interview-rules";
import { formatDate, formatDateTime } from "@/ui/dates";

const go = (view: string, params?: Record<string, string>) => useMainStore.getState().setActiveView(view, params);
const monthLabel = (month: string) => new Date(`${month}-15T12:00:00Z`).toLocaleDateString([], { month: "short", timeZone: "UTC" });

function Stars({ rating }: { rating: number }) {
  return (
    <span className="inline-flex items-center gap-0.5" aria-label={`${rating} of 5`}>
      {[1, 2, 3, 4, 5].map((i) => (
        <Star key={i} size={12} className={i <= Math.round(rating) ? "fill-amber-400 text-amber-400" : "text-text-muted"} />
      ))}
      <span className="ml-1 text-xs">{rating}</span>
    </span>
  );
}

export default function RecruiterHome() {
  const { hello, name } = useGreeting();
  const me = useMe();
  const mc = useMemberContext();
  const sessions = useSessions();
  const pending = usePendingEvaluations();
  const evaluations = useMyEvaluations();
  const zone = getDisplayTimeZone();
  const day = today();
  const mine = (sessions.data ?? []).filter((s) => !me.data || (s.participantIds ?? []).includes(me.data.id));
  const myEvals = evaluations.data ?? [];
  const evaluated = new Set(myEvals.map((e) => e.sessionId));
  const todays = mine.filter((s) => dayIn(new Date(s.scheduledAt), zone) === day).sort((a, b) => a.scheduledAt.localeCompare(b.scheduledAt));
  const upcoming = mine.filter((s) => sessionState(s) === "Upcoming").sort((a, b) => a.scheduledAt.localeCompare(b.scheduledAt));
  const brief = recruiterBrief({ todays, next: upcoming[0], pendingFeedback: (pending.data ?? []).length, mine: myEvals, zone });
  const rating = averageRating(myEvals);
  const openOr = (dialog: string, view: string) => () => {
    if (!openDialog(dialog)) go(view);
  };
  return (
    <div data-testid="recruiter-home" className="space-y-4 p-6">
      <PageHeader title={`${hello}, ${name}!`} subtitle="Here’s your interview overview for today.">
        <p>{longDate()}</p>
        <p className="italic">
          “Great interviews
          <br />
          build great teams.”
        </p>
      </PageHeader>
      <div className="flex gap-2">
        {mc?.can("interview.job.create") ? <Button onClick={openOr("recruiting.job-create", "jobs")}>Post a New Job</Button> : null}
        {mc?.can("interview.candidate.create") ? (
          <Button variant="secondary" onClick={openOr("recruiting.candidate-create", "talent-pool")}>
            Add Candidate
          </Button>
        ) : null}
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        <div className="lg:col-span-2">
          <DailyBriefCard subtitle="Your personalized interview update for today" fallback={brief.points} recommendation={brief.recommendation} />
        </div>
        <CheckInCard />
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Figure testId="fig-todays-interviews" label="Today's Interviews" value={sessions.isError ? "—" : todays.length} />
        <Figure
          testId="fig-total-assigned"
          label="Total Assigned"
          value={sessions.isError ? "—" : mine.length}
          note={
            monthChange(
              mine.map((s) => s.scheduledAt),
              zone,
            ).text
          }
        />
        <Figure
          testId="fig-feedback-submitted"
          label="Feedback Submitted"
          value={evaluations.isError ? "—" : myEvals.length}
          note={`↑ ${
            monthChange(
              myEvals.map((e) => e.createdAt),
              zone,
            ).current
          } this month`}
        />
        <Figure testId="fig-average-rating" label="Average Rating Given" value={evaluations.isError ? "—" : rating === null ? "—" : `${rating} / 5`} />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <Section title="Today's Interviews" testId="todays-interviews">
          <QueryBody q={sessions} failure="Couldn't load interviews.">
            {() =>
              todays.length ? (
                <ul className="space-y-2 text-sm">
                  {todays.map((s) => {
                    const st = sessionState(s);
                    return (
                      <li key={s.id} className="flex items-center justify-between gap-2">
                        <span>
                          {s.candidateName}
                          <span className="block text-xs text-text-muted">
                            {s.jobTitle} · {timeOf(s.scheduledAt)} · {st}
                          </span>
                        </span>
                        <LinkButton onClick={() => go("ai-interview", { interviewSessionId: s.id })}>
                          {sessionAction(st, evaluated.has(s.id), (p) => !!mc?.can(p))}
                        </LinkButton>
                      </li>
                    );
                  })}
                </ul>
              ) : (
                <p className="text-sm text-text-muted">No interviews today.</p>
              )
            }
          </QueryBody>
        </Section>
        <Section title="Interview Feedback Trend" testId="feedback-trend">
          <QueryBody q={evaluations} failure="Couldn't load your feedback.">
            {(list) => (
              <LineChart
                label="Average rating per month"
                max={5}
                points={ratingTrend(list, zone).map((m) => ({ label: monthLabel(m.month), value: m.rating }))}
              />
            )}
          </QueryBody>
        </Section>
        <Section title="Top Skills Evaluated" testId="top-skills">
          <QueryBody q={evaluations} failure="Couldn't load your feedback.">
            {(list) => (
              <ul className="space-y-2 text-sm">
                {skillAverages(list).map(([label, pct]) => (
                  <li key={label}>
                    <span className="flex justify-between">
                      <span>{label}</span>
                      <span>{pct}%</span>
                    </span>
                    <span className="block h-1.5 rounded bg-surface-elevated">
                      <span className="block h-1.5 rounded bg-primary" style={{ width: `${pct}%` }} />
                    </span>
                  </li>
                ))}
              </ul>
            )}
          </QueryBody>
        </Section>
        <Section title="Upcoming Interviews" testId="upcoming-interviews">
          <QueryBody q={sessions} failure="Couldn't load interviews.">
            {() =>
              upcoming.length ? (
                <ul className="space-y-2 text-sm">
                  {upcoming.slice(0, 5).map((s) => (
                    <li key={s.id}>
                      {s.candidateName} · {/phone/i.test(s.interviewType ?? "") ? "Phone" : "Video"}
                      <span className="block text-xs text-text-muted">{formatDateTime(s.scheduledAt)}</span>
                    </li>
                  ))}
                </ul>
              ) : (
                <p className="text-sm text-text-muted">No upcoming interviews.</p>
              )
            }
          </QueryBody>
        </Section>
        <Section title="Recent Feedback" testId="recent-feedback">
          <QueryBody q={evaluations} failure="Couldn't load your feedback.">
            {(list) => {
              const latest = [...list].sort((a, b) => b.createdAt.localeCompare(a.createdAt)).slice(0, 5);
              if (!latest.length) return <p className="text-sm text-text-muted">No feedback yet.</p>;
              return (
                <ul className="space-y-2 text-sm">
                  {latest.map((e) => (
                    <li key={e.id} className="flex items-center justify-between gap-2">
                      <span>
                        {e.candidateName ?? "Candidate"}
                        <span className="block text-xs text-text-muted">{formatDate(e.createdAt)}</span>
                      </span>
                      <Stars rating={averageRating([e]) ?? 0} />
                    </li>
                  ))}
                </ul>
              );
            }}
          </QueryBody>
        </Section>
      </div>
    </div>
  );
}
