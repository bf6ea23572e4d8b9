// The page `my-engagement`: the caller's counters, the surveys open to them with "Take survey", the
// polls voted with check boxes or radios and "Submit vote", and the announcements that reach them.
import { useState } from "react";
import { UserX } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { dayIn, dayOf, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { relativeDay } from "../kit/time";
import type { Employee } from "../kit/types";
import { ActionAlert, HrError, HrPageFrame, NoAccess, SectionTabs, StatCard, StatusBadge, useMyEmployee } from "../kit/ui";
import { useEngagement, votePoll } from "./api";
import { EngagementDialogs, type EngagementDialog } from "./EngagementDialogs";
import { AnnouncementItem } from "./parts";
import { announcementOrder, myCounters, mySurveyLine, pollBadge, pollClosed, pollCountsShown, pollShare, surveyBadge, surveyOpen, type Poll } from "./rules";

type Tab = "surveys" | "polls" | "announcements";

export default function MyEngagementPage() {
  const view = usePermission("hrms.engagement.view");
  return (
    <HrPageFrame view="my-engagement" title="My Engagement">
      <p className="-mt-3 mb-4 text-sm text-text-muted">Share your voice. Take part in surveys and polls, and stay connected.</p>
      {view ? <Linked /> : <NoAccess heading="You don't have access to engagement" body="Engagement requires the hrms.engagement.view permission." />}
    </HrPageFrame>
  );
}

function Linked() {
  const me = useMyEmployee();
  if (me.isPending) return <Spinner />;
  if (me.isError) return <HrError error={me.error} onRetry={() => void me.refetch()} />;
  if (!me.data)
    return (
      <div data-testid="no-employee-record">
        <EmptyState
          icon={<UserX size={28} />}
          title="Your employee profile is not linked yet"
          description="Ask HR to link your employee profile so you can participate in engagement activities."
        />
      </div>
    );
  return <MyEngagement me={me.data} />;
}

const BADGE_TONE = { Completed: "green", "Awaiting response": "amber", "Not open": "neutral", Voted: "green", Open: "amber", Closed: "neutral" } as const;

function MyEngagement({ me }: { me: Employee }) {
  const E = useEngagement(true);
  const [tab, setTab] = useState<Tab>("surveys");
  const [dialog, setDialog] = useState<EngagementDialog>(null);
  if (E.surveys.isPending || E.polls.isPending) return <Spinner />;
  if (E.surveys.isError) return <HrError error={E.surveys.error} onRetry={() => void E.surveys.refetch()} />;
  const now = new Date();
  const zone = getDisplayTimeZone();
  const today = dayIn(now, zone);
  const surveys = E.surveys.data;
  const polls = E.polls.data ?? [];
  const counters = myCounters(surveys, polls, now);
  // Those who manage engagement read every announcement; here only what reaches this employee shows.
  const announcements = announcementOrder(
    (E.announcements.data ?? []).filter((a) => a.audience === "all" || (!!me.departmentId && a.departmentId === me.departmentId)),
  );

  return (
    <div className="space-y-4" data-testid="my-engagement">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <StatCard label="Surveys awaiting you" value={counters.awaiting} testId="card-awaiting" />
        <StatCard label="Surveys completed" value={counters.completed} testId="card-completed" />
        <StatCard label="Polls awaiting your vote" value={counters.polls} testId="card-polls" />
      </div>
      <SectionTabs<Tab>
        label="My Engagement sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["surveys", "Surveys"],
          ["polls", "Polls"],
          ["announcements", "Announcements"],
        ]}
      />
      {tab === "surveys" &&
        (surveys.length ? (
          <ul className="grid gap-3 lg:grid-cols-2">
            {surveys.map((s) => {
              const badge = surveyBadge(s, now);
              return (
                <li key={s.id} className="space-y-2 rounded-xl border border-border bg-surface p-4 text-sm" data-testid="my-survey">
                  <div className="flex items-start justify-between gap-2">
                    <span className="font-medium">{s.title}</span>
                    <StatusBadge status={badge} label={badge} tone={BADGE_TONE[badge]} />
                  </div>
                  {s.description && <p className="text-text-secondary">{s.description}</p>}
                  <p className="text-xs text-text-muted">{mySurveyLine(s, (v) => formatDate(v))}</p>
                  {s.responded ? (
                    <Button size="sm" variant="secondary" disabled>
                      Response submitted
                    </Button>
                  ) : (
                    <Button size="sm" disabled={!surveyOpen(s, now) || s.status !== "active"} onClick={() => setDialog({ kind: "respond", survey: s })}>
                      Take survey
                    </Button>
                  )}
                </li>
              );
            })}
          </ul>
        ) : (
          <EmptyState title="No surveys available" description="Published surveys for your team will appear here." />
        ))}
      {tab === "polls" &&
        (polls.length ? (
          <ul className="grid gap-3 lg:grid-cols-2">
            {polls.map((p) => (
              <MyPoll key={p.id} poll={p} now={now} onVoted={() => void E.refresh("polls")} />
            ))}
          </ul>
        ) : (
          <EmptyState title="No polls yet" description="Polls created by HR will appear here." />
        ))}
      {tab === "announcements" &&
        (announcements.length ? (
          <ul className="divide-y divide-border rounded-xl border border-border bg-surface px-4">
            {announcements.map((a) => (
              <AnnouncementItem
                key={a.id}
                a={a}
                when={relativeDay(dayOf(a.publishedAt, zone) ?? a.publishedAt, today) ?? formatDate(a.publishedAt)}
                audience={a.audience === "all" ? "All employees" : "Your department"}
              />
            ))}
          </ul>
        ) : (
          <EmptyState title="No announcements yet" description="Updates for your team will appear here." />
        ))}
      <EngagementDialogs dialog={dialog} onClose={() => setDialog(null)} refresh={E.refresh} />
    </div>
  );
}

/** A poll on My Engagement: every chosen option goes in one vote; counts once voted or closed. */
function MyPoll({ poll, now, onVoted }: { poll: Poll; now: Date; onVoted(): void }) {
  const [chosen, setChosen] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const closed = pollClosed(poll, now);
  const badge = pollBadge(poll, now);
  const shown = pollCountsShown(poll, now);
  const submit = async () => {
    setBusy(true);
    setError("");
    try {
      await votePoll(poll.id, chosen);
      onVoted();
    } catch (e) {
      setError(errorMessage(e, "Couldn't record the vote."));
    } finally {
      setBusy(false);
    }
  };
  const pick = (id: string, on: boolean) => setChosen((c) => (poll.multipleChoice ? (on ? [...c, id] : c.filter((x) => x !== id)) : [id]));
  return (
    <li className="space-y-2 rounded-xl border border-border bg-surface p-4 text-sm" data-testid="my-poll">
      <div className="flex items-start justify-between gap-2">
        <span className="font-medium">{poll.question}</span>
        <StatusBadge status={badge} label={badge} tone={BADGE_TONE[badge]} />
      </div>
      {!closed && !poll.voted && <p className="text-xs text-text-muted">{poll.multipleChoice ? "Select one or more options" : "Select one option"}</p>}
      <fieldset className="space-y-1" aria-label={poll.question} disabled={closed || poll.voted || busy}>
        {poll.options.map((o) => (
          <label key={o.id} className="flex items-center gap-2">
            <input
              type={poll.multipleChoice ? "checkbox" : "radio"}
              name={`poll-${poll.id}`}
              checked={chosen.includes(o.id)}
              onChange={(e) => pick(o.id, e.target.checked)}
            />
            <span className="flex-1">{o.text}</span>
            {shown && (
              <span className="tabular-nums text-text-muted">
                {o.votes} · {pollShare(o.votes, poll.totalVotes)}%
              </span>
            )}
          </label>
        ))}
      </fieldset>
      {shown && <p className="text-xs text-text-muted">{poll.totalVotes} votes</p>}
      <ActionAlert text={error} />
      {!closed && !poll.voted && (
        <Button size="sm" disabled={!chosen.length || busy} onClick={() => void submit()}>
          {busy ? "Submitting…" : "Submit vote"}
        </Button>
      )}
    </li>
  );
}
