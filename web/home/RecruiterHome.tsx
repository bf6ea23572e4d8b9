// The recruiter's interview overview: today's interviews, what awaits feedback, the brief.
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { openDialog } from "@/shell/dialog-registry";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { DailyBriefCard } from "./DailyBrief";
import { CheckInCard } from "./CheckIn";
import { Figure, PageHeader, longDate, useGreeting } from "./Header";
import { LinkButton, QueryBody, Section } from "./Section";
import { today, useMe, useOrg } from "./queries";
import { dayIn, plural } from "./rules";
import { getDisplayTimeZone } from "@/api/timezone";

export interface Session { id: string; candidateName?: string; jobTitle?: string; interviewType?: string; scheduledAt: string; durationMin?: number | null; status: string; participantIds?: string[] }
interface Evaluation { id: string; sessionId: string; evaluatorId: string; overallScore?: number; status: string; createdAt: string }

/** "Live Now" while start ≤ now ≤ start + duration (60 minutes when none). */
export function sessionState(s: Session, now = Date.now()): "Live Now" | "Upcoming" | "Ended" | "Cancelled" {
  if (s.status === "cancelled") return "Cancelled";
  if (s.status === "completed") return "Ended";
  const start = Date.parse(s.scheduledAt);
  const end = start + (s.durationMin || 60) * 60_000;
  if (now < start) return "Upcoming";
  return now <= end ? "Live Now" : "Ended";
}

const go = (view: string, params?: Record<string, string>) => useMainStore.getState().setActiveView(view, params);
const timeOf = (iso: string) => new Date(iso).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });

export default function RecruiterHome() {
  const { hello, name } = useGreeting();
  const O = useOrg();
  const me = useMe();
  const mc = useMemberContext();
  const sessions = useQuery({ queryKey: ["interview", "sessions", orgKey(O), "all"], queryFn: () => apiRequest<Session[]>("/interview/sessions"), enabled: !!O, meta: { suppressErrorToast: true } });
  const pending = useQuery({ queryKey: ["interview", "evaluations", "pending", orgKey(O)], queryFn: () => apiRequest<Evaluation[]>("/interview/evaluations/pending"), enabled: !!O, meta: { suppressErrorToast: true } });
  const day = today();
  const mine = (sessions.data ?? []).filter((s) => !me.data || (s.participantIds ?? []).includes(me.data.id));
  const todays = mine.filter((s) => dayIn(new Date(s.scheduledAt), getDisplayTimeZone()) === day);
  const done = todays.filter((s) => sessionState(s) === "Ended").length;
  const upcoming = mine.filter((s) => sessionState(s) === "Upcoming").sort((a, b) => a.scheduledAt.localeCompare(b.scheduledAt));
  const fallback = [
    `${todays.length} ${plural(todays.length, "interview")} scheduled today — ${done} completed · ${todays.length - done} upcoming.`,
    upcoming[0] ? `Next: ${upcoming[0].candidateName ?? "Candidate"} at ${timeOf(upcoming[0].scheduledAt)}` : "",
    pending.data?.length ? `${pending.data.length} pending feedback ${plural(pending.data.length, "form")}` : "",
  ].filter(Boolean);
  const openOr = (dialog: string, view: string) => () => {
    if (!openDialog(dialog)) go(view);
  };
  return (
    <div data-testid="recruiter-home" className="space-y-4 p-6">
      <PageHeader title={`${hello}, ${name}!`} subtitle="Here’s your interview overview for today.">
        <p>{longDate()}</p>
        <p className="italic">“Great interviews<br />build great teams.”</p>
      </PageHeader>
      <div className="flex gap-2">
        {mc?.can("interview.job.create") ? <Button onClick={openOr("recruiting.job-create", "jobs")}>Post a New Job</Button> : null}
        {mc?.can("interview.candidate.create") ? <Button variant="secondary" onClick={openOr("recruiting.candidate-create", "talent-pool")}>Add Candidate</Button> : null}
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        <div className="lg:col-span-2"><DailyBriefCard subtitle="Your personalized interview update for today" fallback={fallback} /></div>
        <CheckInCard />
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-3">
        <Figure testId="fig-todays-interviews" label="Today's Interviews" value={sessions.isError ? "—" : todays.length} />
        <Figure testId="fig-total-assigned" label="Total Assigned" value={sessions.isError ? "—" : mine.length} />
        <Figure testId="fig-pending-feedback" label="Pending Feedback" value={pending.isError ? "—" : (pending.data ?? []).length} />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <Section title="Today's Interviews" testId="todays-interviews">
          <QueryBody q={sessions} failure="Couldn't load interviews.">
            {() =>
              todays.length ? (
                <ul className="space-y-2 text-sm">
                  {todays.map((s) => {
                    const st = sessionState(s);
                    const action = st === "Live Now" && mc?.can("interview.interview.conduct") ? "Join" : st === "Ended" && mc?.can("interview.interview.evaluate") ? "Add Feedback" : "View Details";
                    return (
                      <li key={s.id} className="flex items-center justify-between gap-2">
                        <span>{s.candidateName}<span className="block text-xs text-text-muted">{s.jobTitle} · {timeOf(s.scheduledAt)} · {st}</span></span>
                        <LinkButton onClick={() => go("ai-interview", { interviewSessionId: s.id })}>{action}</LinkButton>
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
        <Section title="Upcoming Interviews" testId="upcoming-interviews">
          <QueryBody q={sessions} failure="Couldn't load interviews.">
            {() => (
              <ul className="space-y-2 text-sm">
                {upcoming.slice(0, 5).map((s) => (
                  <li key={s.id}>{s.candidateName} · {/phone/i.test(s.interviewType ?? "") ? "Phone" : "Video"}<span className="block text-xs text-text-muted">{new Date(s.scheduledAt).toLocaleString()}</span></li>
                ))}
              </ul>
            )}
          </QueryBody>
        </Section>
      </div>
    </div>
  );
}
