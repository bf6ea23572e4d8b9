import { describe, expect, it } from "vitest";
import { relativeDay } from "../kit/time";
import {
  announcementOrder,
  builderReducer,
  closesText,
  engagementScore,
  inPeriod,
  latestDistribution,
  latestSurvey,
  myCounters,
  participationRate,
  participationTrend,
  pollBadge,
  pollClosed,
  pollShare,
  resultLine,
  responseAnswers,
  surveyBadge,
  surveyBody,
  surveyLine,
  surveyOpen,
  topRecognized,
  type BuilderAction,
  type Poll,
  type QuestionResult,
  type Survey,
} from "./rules";

const NOW = new Date("2026-05-15T10:00:00Z");
const ZONE = "Europe/Berlin";
const at = (days: number) => new Date(NOW.getTime() + days * 86_400_000).toISOString();
const survey = (p: Partial<Survey> = {}): Survey => ({
  id: "s",
  title: "S",
  type: "survey",
  isAnonymous: true,
  status: "active",
  startAt: null,
  endAt: null,
  questions: [],
  responded: false,
  ...p,
});
const poll = (p: Partial<Poll> = {}): Poll => ({
  id: "p",
  question: "Q",
  options: [],
  multipleChoice: false,
  totalVotes: 0,
  voted: false,
  status: "open",
  closesAt: null,
  createdAt: at(-1),
  ...p,
});
const result = (type: QuestionResult["type"], average: number | null, distribution?: Record<string, number>): QuestionResult => ({
  questionId: type,
  text: type,
  type,
  count: 1,
  average,
  distribution,
});

describe("the survey builder", () => {
  const run = (actions: BuilderAction[]) => actions.reduce(builderReducer, []);
  it("adds rating questions; a switch to choice offers Yes and No, away from it none", () => {
    expect(run([{ kind: "add" }, { kind: "add" }]).map((q) => [q.key, q.type, q.options])).toEqual([
      [1, "rating", ""],
      [2, "rating", ""],
    ]);
    expect(run([{ kind: "add" }, { kind: "type", key: 1, type: "choice" }])[0]!.options).toBe("Yes, No");
    expect(run([{ kind: "add" }, { kind: "type", key: 1, type: "choice" }, { kind: "type", key: 1, type: "text" }])[0]!.options).toBe("");
    expect(run([{ kind: "add" }, { kind: "add" }, { kind: "remove", key: 1 }, { kind: "add" }]).map((q) => q.key)).toEqual([2, 3]);
  });

  it("sends no question without text, and options only on choices", () => {
    const qs = run([
      { kind: "add" },
      { kind: "text", key: 1, text: " Mood? " },
      { kind: "add" },
      { kind: "add" },
      { kind: "text", key: 3, text: "Lunch?" },
      { kind: "type", key: 3, type: "choice" },
      { kind: "options", key: 3, options: "Pizza, , Sushi " },
    ]);
    expect(surveyBody({ title: " Pulse ", type: "pulse", isAnonymous: false, questions: qs })).toEqual({
      title: "Pulse",
      type: "pulse",
      isAnonymous: false,
      questions: [
        { text: "Mood?", type: "rating" },
        { text: "Lunch?", type: "choice", options: ["Pizza", "Sushi"] },
      ],
    });
  });

  it("a response leaves out what was not answered, keeping a 0", () => {
    expect(responseAnswers({ a: 0, b: undefined, c: "  ", d: " Fine ", e: 10 })).toEqual({ a: 0, d: "Fine", e: 10 });
  });
});

describe("survey lines and results", () => {
  it.each([
    [survey({ type: "enps", _count: { responses: 3 } }), "ENPS · anonymous · 3 responses"],
    [survey({ type: "pulse", isAnonymous: false, endAt: "2026-06-01T00:00:00Z" }), "PULSE · named · 0 responses · closes D"],
  ])("%#: %s", (s, line) => expect(surveyLine(s, () => "D")).toBe(line));

  it.each([
    [{ ...result("rating", 3.666), count: 3 }, "3 answers · avg 3.7"],
    [{ ...result("score", 8), count: 2 }, "2 answers · avg 8.0"],
    [{ ...result("choice", null), count: 4 }, "4 answers"],
  ])("%#: %s", (q, line) => expect(resultLine(q)).toBe(line));
});

describe("the engagement page's figures", () => {
  it.each([
    ["rating 4 and score 7", [result("rating", 4), result("score", 7)], 75],
    ["choices and texts do not count", [result("rating", 5), result("choice", null), result("text", null)], 100],
    ["no averages", [result("choice", null)], null],
  ])("engagement score: %s", (_, questions, score) => expect(engagementScore({ responseCount: 1, questions })).toBe(score));
  it("has no engagement score without results", () => expect(engagementScore(null)).toBeNull());

  it.each([
    [30, 20, 100],
    [5, 20, 25],
    [1, 3, 33],
    [4, 0, null],
  ])("participation of %i responses over %i employees is %s", (r, e, rate) => expect(participationRate(r, e)).toBe(rate));

  it("the latest survey has responses and the latest start", () => {
    const list = [
      survey({ id: "new-empty", startAt: at(-1), _count: { responses: 0 } }),
      survey({ id: "older", startAt: at(-40), _count: { responses: 4 } }),
      survey({ id: "newer", startAt: at(-10), _count: { responses: 2 } }),
      survey({ id: "draft", startAt: null, _count: { responses: 0 } }),
    ];
    expect(latestSurvey(list)?.id).toBe("newer");
    expect(latestSurvey([list[0]!])).toBeNull();
  });

  it("the trend counts responses in the month each survey started, over six months", () => {
    const t = participationTrend(
      [
        survey({ startAt: "2026-05-02T08:00:00Z", _count: { responses: 3 } }),
        survey({ startAt: "2026-05-10T08:00:00Z", _count: { responses: 2 } }),
        // 23:30 UTC on the last of March is already April in Berlin.
        survey({ startAt: "2026-03-31T23:30:00Z", _count: { responses: 4 } }),
        survey({ startAt: "2025-11-20T08:00:00Z", _count: { responses: 9 } }),
      ],
      NOW,
      ZONE,
    );
    expect(t).toEqual([
      { label: "Dec", value: 0 },
      { label: "Jan", value: 0 },
      { label: "Feb", value: 0 },
      { label: "Mar", value: 0 },
      { label: "Apr", value: 4 },
      { label: "May", value: 5 },
    ]);
  });

  it("the results ring takes the first distribution's five most frequent answers", () => {
    const d = latestDistribution({
      responseCount: 9,
      questions: [{ ...result("text", null), distribution: undefined }, result("rating", 3, { "0": 1, "1": 2, "2": 5, "3": 3, "4": 4, "5": 1 })],
    });
    expect(d).toEqual({
      text: "rating",
      values: [
        ["2", 5],
        ["4", 4],
        ["3", 3],
        ["1", 2],
        ["0", 1],
      ],
    });
  });

  it("top recognised: by number of rewards, then points, six at most", () => {
    const r = (id: string, points: number) => ({
      id: `${id}${points}`,
      employee: { id, firstName: id, lastName: "X" },
      badge: null,
      points,
      reason: "r",
      givenAt: at(-1),
    });
    const top = topRecognized([r("a", 10), r("b", 50), r("b", 5), r("c", 100), r("d", 1), r("e", 1), r("f", 1), r("g", 1)]);
    expect(top.map((t) => t.id)).toEqual(["b", "c", "a", "d", "e", "f"]);
    expect(top.slice(0, 2).map((t) => t.text)).toEqual(["2 recognitions · 55 pts", "1 recognition · 100 pts"]);
  });

  it.each([
    ["all", -400, true],
    ["month", -30, true],
    ["month", -31, false],
    ["quarter", -89, true],
    ["quarter", -91, false],
  ] as const)("period %s holds %i days ago: %s", (period, days, held) => expect(inPeriod(at(days), period, NOW)).toBe(held));

  it("puts pinned announcements first, then the newest", () => {
    const a = (id: string, pinned: boolean, days: number) => ({ id, pinned, publishedAt: at(days) });
    expect(announcementOrder([a("old", false, -9), a("pin-old", true, -30), a("new", false, -1), a("pin-new", true, -2)]).map((x) => x.id)).toEqual([
      "pin-new",
      "pin-old",
      "new",
      "old",
    ]);
  });

  it.each([
    ["2026-05-15", "today"],
    ["2026-05-14", "1 day ago"],
    ["2026-05-09", "6 days ago"],
    ["2026-05-08", "1 week ago"],
    ["2026-04-16", "4 weeks ago"],
    ["2026-04-15", null],
  ])("relative time of %s", (day, text) => expect(relativeDay(day, "2026-05-15")).toBe(text));
});

describe("polls", () => {
  it.each([
    [1, 3, 33],
    [2, 3, 67],
    [0, 0, 0],
  ])("%i of %i votes is %i%%", (v, t, share) => expect(pollShare(v, t)).toBe(share));

  it.each([
    ["open without a closing time", poll(), false, "Open", null],
    ["closed by its status", poll({ status: "closed", closesAt: at(3) }), true, "Closed", "Closed"],
    ["open but past its closing time", poll({ closesAt: at(-0.01) }), true, "Closed", "Closed"],
    ["closing later today", poll({ closesAt: at(0.3) }), false, "Open", "Closes today"],
    ["closing tomorrow", poll({ closesAt: "2026-05-16T12:00:00Z" }), false, "Open", "Closes in 2 days"],
    ["closing in under a day, after midnight", poll({ closesAt: "2026-05-16T01:00:00Z" }), false, "Open", "Closes in 1 day"],
    ["voted", poll({ voted: true, closesAt: at(5) }), false, "Voted", "Closes in 5 days"],
  ])("%s", (_, p, closed, badge, closes) => {
    expect(pollClosed(p, NOW)).toBe(closed);
    expect(pollBadge(p, NOW)).toBe(badge);
    expect(closesText(p, NOW, ZONE)).toBe(closes);
  });
});

describe("My Engagement", () => {
  it.each([
    ["no window", survey(), true, "Awaiting response"],
    ["started, no end", survey({ startAt: at(-1) }), true, "Awaiting response"],
    ["not started", survey({ startAt: at(1) }), false, "Not open"],
    ["ended", survey({ endAt: at(-1) }), false, "Not open"],
    ["answered", survey({ responded: true, endAt: at(-1) }), false, "Completed"],
  ])("a survey with %s", (_, s, open, badge) => {
    expect(surveyOpen(s, NOW)).toBe(open);
    expect(surveyBadge(s, NOW)).toBe(badge);
  });

  it("counts awaiting and completed surveys and polls still to vote on", () => {
    expect(
      myCounters(
        [survey(), survey({ responded: true }), survey({ startAt: at(2) })],
        [poll(), poll({ voted: true }), poll({ closesAt: at(-1) }), poll({ status: "closed" }), poll({ closesAt: at(1) })],
        NOW,
      ),
    ).toEqual({ awaiting: 1, completed: 1, polls: 2 });
  });
});
