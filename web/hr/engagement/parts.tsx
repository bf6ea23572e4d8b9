// Pieces the engagement screens share: a poll's options as vote bars that a click votes for, and an
// announcement's line and a reward's.
import { Pin } from "lucide-react";
import { personName, pollClosed, pollShare, type Announcement, type Poll, type Reward } from "./rules";

/** The options with their shares; a click votes for that single option while the poll is open and unvoted. */
export function PollBars({ poll, now, onVote, busy }: { poll: Poll; now: Date; onVote(optionId: string): void; busy?: boolean }) {
  const votable = !poll.voted && !pollClosed(poll, now) && !busy;
  return (
    <ul className="space-y-1" aria-label={poll.question}>
      {poll.options.map((o) => {
        const share = pollShare(o.votes, poll.totalVotes);
        return (
          <li key={o.id}>
            <button
              type="button"
              disabled={!votable}
              onClick={() => onVote(o.id)}
              aria-label={`${o.text} — ${share}%`}
              className="relative block h-8 w-full overflow-hidden rounded-md border border-border text-left text-sm enabled:hover:border-primary disabled:cursor-default"
            >
              <span className="absolute inset-y-0 left-0 bg-primary/15" style={{ width: `${share}%` }} aria-hidden />
              <span className="relative flex h-full items-center justify-between px-2">
                <span>{o.text}</span>
                <span className="tabular-nums text-text-muted">{share}%</span>
              </span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}

export function AnnouncementItem({ a, audience, when }: { a: Announcement; audience: string; when: string }) {
  return (
    <li className="py-2 text-sm" data-testid="announcement">
      <div className="flex items-center gap-1 font-medium">
        {a.pinned && <Pin size={14} className="shrink-0 text-primary" aria-label="Pinned" />}
        {a.title}
      </div>
      <p className="whitespace-pre-line text-text-secondary">{a.body}</p>
      <p className="text-xs text-text-muted">
        {when} · {audience}
      </p>
    </li>
  );
}

export function RewardItem({ r, when }: { r: Reward; when: string }) {
  return (
    <li className="flex items-start justify-between gap-2 py-2 text-sm" data-testid="reward">
      <div>
        <div className="font-medium">
          {personName(r.employee)}
          {r.badge && <span className="ml-2 rounded-full bg-surface-elevated px-2 py-0.5 text-xs font-normal">{r.badge}</span>}
        </div>
        <div className="text-text-secondary">{r.reason}</div>
      </div>
      <div className="shrink-0 text-right">
        <div className="font-medium text-green-700 dark:text-green-300">+{r.points} pts</div>
        <div className="text-xs text-text-muted">{when}</div>
      </div>
    </li>
  );
}
