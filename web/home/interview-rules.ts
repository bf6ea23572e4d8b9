// Pure rules of the interview overview: session states, what a row offers, monthly changes,
// ratings out of 5, skill averages and the brief's own points.
import { plural } from "./rules";
import { dayIn } from "@/api/timezone";

export const timeOf = (iso: string) => new Date(iso).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });

export interface Session {
  id: string;
  candidateName?: string;
  jobTitle?: string;
  interviewType?: string;
  scheduledAt: string;
  durationMin?: number | null;
  status: string;
  participantIds?: string[];
}
export interface Evaluation {
  id: string;
  sessionId: string;
  evaluatorId: string;
  overallScore?: number | null;
  technicalScore?: number | null;
  communicationScore?: number | null;
  problemSolvingScore?: number | null;
  cultureFitScore?: number | null;
  status?: string;
  candidateName?: string;
  createdAt: string;
}

export type SessionState = "Live Now" | "Upcoming" | "Ended" | "Cancelled";
/** "Live Now" while start ≤ now ≤ start + duration (60 minutes when none). */
export function sessionState(s: Session, now = Date.now()): SessionState {
  if (s.status === "cancelled") return "Cancelled";
  if (s.status === "completed") return "Ended";
  const start = Date.parse(s.scheduledAt);
  const end = start + (s.durationMin || 60) * 60_000;
  if (now < start) return "Upcoming";
  return now <= end ? "Live Now" : "Ended";
}

/** What a session row offers: joining a live one, feedback on an ended one not yet evaluated by me. */
export function sessionAction(state: SessionState, evaluatedByMe: boolean, can: (p: string) => boolean): "Join" | "Add Feedback" | "View Details" {
  if (state === "Live Now" && can("interview.interview.conduct")) return "Join";
  if (state === "Ended" && !evaluatedByMe && can("interview.interview.evaluate")) return "Add Feedback";
  return "View Details";
}

/** "YYYY-MM" of the instant in the zone. */
export const monthIn = (d: Date, zone: string | null) => dayIn(d, zone).slice(0, 7);
export function previousMonth(month: string, back = 1): string {
  const [y, m] = month.split("-").map(Number) as [number, number];
  const t = new Date(Date.UTC(y, m - 1 - back, 1));
  return `${t.getUTCFullYear()}-${String(t.getUTCMonth() + 1).padStart(2, "0")}`;
}

/** This month against the last: a percentage, or "↑ n this month" when last month had none. */
export function monthChange(dates: string[], zone: string | null, now = new Date()): { current: number; text: string } {
  const cur = monthIn(now, zone);
  const prev = previousMonth(cur);
  const months = dates.map((d) => monthIn(new Date(d), zone));
  const current = months.filter((m) => m === cur).length;
  const before = months.filter((m) => m === prev).length;
  if (before === 0) return { current, text: `↑ ${current} this month` };
  const p = Math.round((100 * (current - before)) / before);
  return { current, text: `${p > 0 ? "+" : ""}${p}%` };
}

/** Scores are out of 100; ratings are shown out of 5 (score / 20), one decimal. */
export function averageRating(evals: Evaluation[]): number | null {
  const scores = evals.map((e) => e.overallScore).filter((s): s is number => typeof s === "number");
  if (!scores.length) return null;
  return Math.round((scores.reduce((a, b) => a + b, 0) / scores.length / 20) * 10) / 10;
}

/** Average rating per month for the last six months, oldest first (null for a month without any). */
export function ratingTrend(evals: Evaluation[], zone: string | null, now = new Date()): Array<{ month: string; rating: number | null }> {
  const cur = monthIn(now, zone);
  return [5, 4, 3, 2, 1, 0].map((back) => {
    const month = previousMonth(cur, back);
    return { month, rating: averageRating(evals.filter((e) => monthIn(new Date(e.createdAt), zone) === month)) };
  });
}

export const SKILLS: Array<[keyof Evaluation, string]> = [
  ["technicalScore", "Technical Knowledge"],
  ["communicationScore", "Communication"],
  ["problemSolvingScore", "Problem Solving"],
  ["cultureFitScore", "Culture Fit"],
];
/** Each skill's average score as a whole percentage (0 without any). */
export function skillAverages(evals: Evaluation[]): Array<[string, number]> {
  return SKILLS.map(([key, label]) => {
    const v = evals.map((e) => e[key]).filter((s): s is number => typeof s === "number");
    return [label, v.length ? Math.round(v.reduce((a, b) => a + b, 0) / v.length) : 0];
  });
}

export const STAGES: Array<[string, string]> = [
  ["applied", "Applied"],
  ["screening", "Screening"],
  ["shortlisted", "Shortlisted"],
  ["interview", "Interview"],
  ["evaluation", "Evaluation"],
  ["offer", "Offer"],
  ["hired", "Hired"],
  ["rejected", "Rejected"],
];

/** The brief's own points when the service has none, and what to do first. */
export function recruiterBrief(d: { todays: Session[]; next?: Session; pendingFeedback: number; mine: Evaluation[]; zone: string | null; now?: Date }): {
  points: string[];
  recommendation: string;
} {
  const now = d.now ?? new Date();
  const done = d.todays.filter((s) => sessionState(s, now.getTime()) === "Ended").length;
  const n = d.todays.length;
  const points = [`${n} ${plural(n, "interview")} scheduled today — ${done} completed · ${n - done} upcoming.`];
  if (d.next)
    points.push(`Next interview: ${d.next.candidateName ?? "Candidate"}${d.next.jobTitle ? ` (${d.next.jobTitle})` : ""} at ${timeOf(d.next.scheduledAt)}`);
  if (d.pendingFeedback) points.push(`${d.pendingFeedback} pending feedback ${plural(d.pendingFeedback, "form")}`);
  const rating = averageRating(d.mine);
  if (rating !== null) {
    const cur = monthIn(now, d.zone);
    const last = averageRating(d.mine.filter((e) => monthIn(new Date(e.createdAt), d.zone) === previousMonth(cur)));
    const diff = last === null ? null : Math.round((rating - last) * 10) / 10;
    points.push(`Your average rating: ${rating} / 5${diff ? ` (${diff > 0 ? "+" : ""}${diff} vs last month)` : ""}`);
  }
  const steps = [
    d.pendingFeedback ? `submitting your ${d.pendingFeedback} pending feedback ${plural(d.pendingFeedback, "form")}` : "",
    d.next ? `prepare for your interview with ${d.next.candidateName ?? "the candidate"}` : "",
  ].filter(Boolean);
  return { points, recommendation: steps.length ? `Start by ${steps.join(", then ")}.` : "Nothing urgent — review your pipeline or open positions." };
}
