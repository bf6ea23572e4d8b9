// Engagement's rules without React: the survey builder and the answers a response sends, poll shares
// and closing, announcement order, the engagement page's figures (latest survey, participation, the
// engagement score, the six-month trend, top recognised) and My Engagement's open rules and counters.
import { dayIn, dayOf } from "@/api/timezone";

export type SurveyType = "survey" | "pulse" | "enps";
export type QuestionType = "rating" | "score" | "choice" | "text";
export interface SurveyQuestion {
  id: string;
  text: string;
  type: QuestionType;
  options: string[] | null;
}
export interface Survey {
  id: string;
  title: string;
  description?: string | null;
  type: SurveyType;
  isAnonymous: boolean;
  status: "draft" | "active" | "closed";
  startAt: string | null;
  endAt: string | null;
  questions: SurveyQuestion[];
  responded: boolean;
  _count?: { responses: number };
}
export interface QuestionResult {
  questionId: string;
  text: string;
  type: QuestionType;
  count: number;
  average?: number | null;
  distribution?: Record<string, number>;
  answers?: string[];
}
export interface SurveyResults {
  responseCount: number;
  enps?: number;
  questions: QuestionResult[];
}
export interface Poll {
  id: string;
  question: string;
  options: Array<{ id: string; text: string; votes: number }>;
  multipleChoice: boolean;
  totalVotes: number;
  voted: boolean;
  status: "open" | "closed";
  closesAt: string | null;
  createdAt: string;
}
export interface Announcement {
  id: string;
  title: string;
  body: string;
  audience: "all" | "department";
  departmentId: string | null;
  pinned: boolean;
  publishedAt: string;
}
export interface Reward {
  id: string;
  employee: { id: string; firstName: string; lastName: string } | null;
  badge: string | null;
  points: number;
  reason: string;
  givenAt: string;
}

export const SURVEY_TYPES: ReadonlyArray<readonly [SurveyType, string]> = [
  ["survey", "Survey"],
  ["pulse", "Pulse"],
  ["enps", "eNPS"],
];
export const QUESTION_TYPES: ReadonlyArray<readonly [QuestionType, string]> = [
  ["rating", "Rating 0-5"],
  ["score", "Score 0-10"],
  ["choice", "Choice"],
  ["text", "Free text"],
];
export const surveyTypeLabel = (t: SurveyType) => SURVEY_TYPES.find(([k]) => k === t)?.[1] ?? t;
export const personName = (p: { firstName: string; lastName: string } | null | undefined) => (p ? `${p.firstName} ${p.lastName}`.trim() : "—");

// ---- the survey builder ----

export interface DraftQuestion {
  key: number;
  text: string;
  type: QuestionType;
  /** The choices as typed, separated by commas. */
  options: string;
}
export type BuilderAction =
  | { kind: "add" }
  | { kind: "remove"; key: number }
  | { kind: "text"; key: number; text: string }
  | { kind: "type"; key: number; type: QuestionType }
  | { kind: "options"; key: number; options: string };

/** New questions are ratings; switching one to a choice offers "Yes" and "No". */
export function builderReducer(qs: readonly DraftQuestion[], a: BuilderAction): DraftQuestion[] {
  const edit = (key: number, f: (q: DraftQuestion) => DraftQuestion) => qs.map((q) => (q.key === key ? f(q) : q));
  switch (a.kind) {
    case "add":
      return [...qs, { key: Math.max(0, ...qs.map((q) => q.key)) + 1, text: "", type: "rating", options: "" }];
    case "remove":
      return qs.filter((q) => q.key !== a.key);
    case "text":
      return edit(a.key, (q) => ({ ...q, text: a.text }));
    case "type":
      return edit(a.key, (q) => ({ ...q, type: a.type, options: a.type === "choice" ? "Yes, No" : "" }));
    case "options":
      return edit(a.key, (q) => ({ ...q, options: a.options }));
  }
}

/** What "Create" sends: questions without text are left out, options only on choices. */
export function surveyBody(d: { title: string; type: SurveyType; isAnonymous: boolean; questions: readonly DraftQuestion[] }) {
  return {
    title: d.title.trim(),
    type: d.type,
    isAnonymous: d.isAnonymous,
    questions: d.questions
      .filter((q) => q.text.trim())
      .map((q) => ({
        text: q.text.trim(),
        type: q.type,
        ...(q.type === "choice"
          ? {
              options: q.options
                .split(",")
                .map((o) => o.trim())
                .filter(Boolean),
            }
          : {}),
      })),
  };
}

/** What "Submit response" sends: only the questions answered. */
export function responseAnswers(given: Readonly<Record<string, number | string | undefined>>): Record<string, number | string> {
  const out: Record<string, number | string> = {};
  for (const [id, v] of Object.entries(given)) {
    if (typeof v === "number") out[id] = v;
    else if (typeof v === "string" && v.trim()) out[id] = v.trim();
  }
  return out;
}

export const anonymityLine = (anonymous: boolean) =>
  anonymous ? "Anonymous — your identity is not stored with the response." : "Your name is attached to this response.";

/** The hub's line under a survey: "{TYPE} · anonymous|named · {n} responses · closes {date}". */
export function surveyLine(s: Survey, date: (v: string) => string): string {
  const parts = [surveyTypeLabel(s.type).toUpperCase(), s.isAnonymous ? "anonymous" : "named", `${s._count?.responses ?? 0} responses`];
  if (s.endAt) parts.push(`closes ${date(s.endAt)}`);
  return parts.join(" · ");
}

/** A result's line: "{n} answers" with " · avg {x.x}" on rating and score questions. */
export function resultLine(q: QuestionResult): string {
  return q.average != null ? `${q.count} answers · avg ${q.average.toFixed(1)}` : `${q.count} answers`;
}

// ---- polls ----

export const pollShare = (votes: number, total: number) => (total ? Math.round((votes / total) * 100) : 0);

/** Closed by its status, or by its closing time having passed. */
export const pollClosed = (p: Pick<Poll, "status" | "closesAt">, now: Date) =>
  p.status !== "open" || (!!p.closesAt && new Date(p.closesAt).getTime() <= now.getTime());

export const pollBadge = (p: Poll, now: Date) => (p.voted ? "Voted" : pollClosed(p, now) ? "Closed" : "Open");

/** Counts are shown once the caller has voted or the poll is closed. */
export const pollCountsShown = (p: Poll, now: Date) => p.voted || pollClosed(p, now);

/** "Closes in {n} day(s)" (n = whole days up, counted from now), "Closes today" on its last day, "Closed" after. */
export function closesText(p: Pick<Poll, "status" | "closesAt">, now: Date, zone: string | null): string | null {
  if (pollClosed(p, now)) return "Closed";
  if (!p.closesAt) return null;
  if (dayOf(p.closesAt, zone) === dayIn(now, zone)) return "Closes today";
  const n = Math.ceil((new Date(p.closesAt).getTime() - now.getTime()) / 86_400_000);
  return `Closes in ${n} ${n === 1 ? "day" : "days"}`;
}

// ---- announcements ----

/** Pinned first, then newest first. */
export const announcementOrder = <T extends Pick<Announcement, "pinned" | "publishedAt">>(list: readonly T[]): T[] =>
  [...list].sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.publishedAt.localeCompare(a.publishedAt));

// ---- the engagement page ----

export type Period = "all" | "month" | "quarter";
export const PERIODS: ReadonlyArray<readonly [Period, string]> = [
  ["all", "All time"],
  ["month", "This month"],
  ["quarter", "This quarter"],
];
/** Whether a time lies in the period: the last 30 or 90 days, or ever. */
export function inPeriod(at: string, period: Period, now: Date): boolean {
  if (period === "all") return true;
  return now.getTime() - new Date(at).getTime() <= (period === "month" ? 30 : 90) * 86_400_000;
}

/** The survey with at least one response and the latest start. */
export function latestSurvey(surveys: readonly Survey[]): Survey | null {
  let best: Survey | null = null;
  for (const s of surveys) if ((s._count?.responses ?? 0) > 0 && s.startAt && (!best || s.startAt > best.startAt!)) best = s;
  return best;
}

/** min(round(responses / employees × 100), 100); null without employees. */
export const participationRate = (responses: number, employees: number) => (employees > 0 ? Math.min(Math.round((responses / employees) * 100), 100) : null);

/** The rounded mean of each averaged question in percent (scores out of 10, the others out of 5); null without data. */
export function engagementScore(results: SurveyResults | null | undefined): number | null {
  const parts = (results?.questions ?? []).filter((q) => q.average != null).map((q) => (q.average! / (q.type === "score" ? 10 : 5)) * 100);
  return parts.length ? Math.round(parts.reduce((a, b) => a + b, 0) / parts.length) : null;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
/** Responses per month over the current month and the five before it, each survey's count in the month it started. */
export function participationTrend(surveys: readonly Survey[], now: Date, zone: string | null): Array<{ label: string; value: number }> {
  const today = dayIn(now, zone);
  let y = Number(today.slice(0, 4));
  let m = Number(today.slice(5, 7));
  const months: Array<{ key: string; label: string; value: number }> = [];
  for (let i = 0; i < 6; i++) {
    months.unshift({ key: `${y}-${String(m).padStart(2, "0")}`, label: MONTHS[m - 1]!, value: 0 });
    if (--m === 0) [m, y] = [12, y - 1];
  }
  for (const s of surveys) {
    const month = s.startAt ? dayOf(s.startAt, zone)?.slice(0, 7) : null;
    const slot = months.find((x) => x.key === month);
    if (slot) slot.value += s._count?.responses ?? 0;
  }
  return months.map(({ label, value }) => ({ label, value }));
}

/** The first question of the results with a distribution: its five most frequent answers. */
export function latestDistribution(results: SurveyResults | null | undefined): { text: string; values: Array<[string, number]> } | null {
  const q = results?.questions.find((x) => x.distribution && Object.keys(x.distribution).length);
  if (!q) return null;
  const values = Object.entries(q.distribution!)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 5);
  return { text: q.text, values };
}

/** The first open poll, else the first poll. */
export const quickPoll = (polls: readonly Poll[]) => polls.find((p) => p.status === "open") ?? polls[0] ?? null;

/** Five surveys by start time, latest first. */
export const recentSurveys = (surveys: readonly Survey[]) => [...surveys].sort((a, b) => (b.startAt ?? "").localeCompare(a.startAt ?? "")).slice(0, 5);

/** Employees by number of rewards, then points; six at most. */
export function topRecognized(rewards: readonly Reward[]): Array<{ id: string; name: string; count: number; points: number; text: string }> {
  const by = new Map<string, { id: string; name: string; count: number; points: number }>();
  for (const r of rewards) {
    if (!r.employee) continue;
    const e = by.get(r.employee.id) ?? { id: r.employee.id, name: personName(r.employee), count: 0, points: 0 };
    e.count++;
    e.points += r.points;
    by.set(r.employee.id, e);
  }
  return [...by.values()]
    .sort((a, b) => b.count - a.count || b.points - a.points)
    .slice(0, 6)
    .map((e) => ({ ...e, text: `${e.count} ${e.count === 1 ? "recognition" : "recognitions"} · ${e.points} pts` }));
}

// ---- My Engagement ----

/** Open: its start absent or past and its end absent or future. */
export const surveyOpen = (s: Pick<Survey, "startAt" | "endAt">, now: Date) =>
  (!s.startAt || new Date(s.startAt).getTime() <= now.getTime()) && (!s.endAt || new Date(s.endAt).getTime() > now.getTime());

export const surveyBadge = (s: Survey, now: Date) => (s.responded ? "Completed" : surveyOpen(s, now) ? "Awaiting response" : "Not open");

/** "{n} questions · Anonymous responses|Named responses · Closes {date}". */
export function mySurveyLine(s: Survey, date: (v: string) => string): string {
  const parts = [`${s.questions.length} questions`, s.isAnonymous ? "Anonymous responses" : "Named responses"];
  if (s.endAt) parts.push(`Closes ${date(s.endAt)}`);
  return parts.join(" · ");
}

export function myCounters(surveys: readonly Survey[], polls: readonly Poll[], now: Date) {
  return {
    awaiting: surveys.filter((s) => !s.responded && surveyOpen(s, now)).length,
    completed: surveys.filter((s) => s.responded).length,
    polls: polls.filter((p) => !p.voted && !pollClosed(p, now)).length,
  };
}

/** Announcements within the period (by publication). */
export const announcementsIn = (list: readonly Announcement[], period: Period, now: Date) => list.filter((a) => inPeriod(a.publishedAt, period, now));
