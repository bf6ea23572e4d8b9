import { describe, expect, it } from "vitest";
import {
  averageRating,
  monthChange,
  ratingTrend,
  recruiterBrief,
  sessionAction,
  sessionState,
  skillAverages,
  type Evaluation,
  type Session,
} from "./interview-rules";

const NOW = Date.parse("2026-06-15T12:00:00Z");
const MIN = 60_000;
const session = (startOffsetMin: number, status = "scheduled", durationMin: number | null = null): Session => ({
  id: "s",
  scheduledAt: new Date(NOW + startOffsetMin * MIN).toISOString(),
  durationMin,
  status,
});
const evaluation = (createdAt: string, overallScore: number | null, extra: Partial<Evaluation> = {}): Evaluation => ({
  id: createdAt,
  sessionId: "s",
  evaluatorId: "me",
  createdAt,
  overallScore,
  ...extra,
});

describe("interview states", () => {
  it.each([
    ["not started yet", session(5), "Upcoming"],
    ["at its start", session(0), "Live Now"],
    ["inside its duration", session(-40, "scheduled", 45), "Live Now"],
    ["past its duration", session(-46, "scheduled", 45), "Ended"],
    ["no duration means an hour", session(-59), "Live Now"],
    ["an hour and a minute without duration", session(-61), "Ended"],
    ["completed before its end", session(-5, "completed"), "Ended"],
    ["cancelled while it would be live", session(-5, "cancelled"), "Cancelled"],
    ["cancelled in the future", session(60, "cancelled"), "Cancelled"],
  ])("%s → %s", (_n, s, want) => expect(sessionState(s, NOW)).toBe(want));

  const all = () => true;
  const none = () => false;
  it.each([
    ["Live Now", false, all, "Join"],
    ["Live Now", false, none, "View Details"],
    ["Ended", false, all, "Add Feedback"],
    ["Ended", true, all, "View Details"],
    ["Ended", false, none, "View Details"],
    ["Upcoming", false, all, "View Details"],
    ["Cancelled", false, all, "View Details"],
  ] as const)("%s, evaluated %s → %s", (state, evaluated, can, want) => expect(sessionAction(state, evaluated, can)).toBe(want));
});

describe("this month against the last", () => {
  const now = new Date("2026-06-15T12:00:00Z");
  it.each([
    ["none last month", ["2026-06-01T10:00:00Z", "2026-06-10T10:00:00Z"], "↑ 2 this month", 2],
    ["nothing at all", [], "↑ 0 this month", 0],
    ["growth", ["2026-06-01T10:00:00Z", "2026-06-02T10:00:00Z", "2026-05-20T10:00:00Z"], "+100%", 2],
    ["decline, rounded", ["2026-06-01T10:00:00Z", "2026-05-01T10:00:00Z", "2026-05-02T10:00:00Z", "2026-05-03T10:00:00Z"], "-67%", 1],
    ["equal", ["2026-06-01T10:00:00Z", "2026-05-01T10:00:00Z"], "0%", 1],
    ["older months ignored", ["2026-06-01T10:00:00Z", "2026-03-01T10:00:00Z"], "↑ 1 this month", 1],
  ])("%s", (_n, dates, text, current) => expect(monthChange(dates, "UTC", now)).toEqual({ text, current }));

  it("the month turns in the organisation's zone", () => {
    // 31 May 23:30 UTC is already June in Berlin.
    expect(monthChange(["2026-05-31T23:30:00Z"], "Europe/Berlin", now).current).toBe(1);
    expect(monthChange(["2026-05-31T23:30:00Z"], "UTC", now).current).toBe(0);
  });
  it("January compares with December of the year before", () => {
    expect(monthChange(["2026-01-05T10:00:00Z", "2025-12-05T10:00:00Z"], "UTC", new Date("2026-01-10T00:00:00Z")).text).toBe("0%");
  });
});

describe("ratings", () => {
  it.each([
    ["scores out of 100 become ratings out of 5", [80, 60], 3.5],
    ["one decimal", [73], 3.7],
    ["missing scores ignored", [null, 100], 5],
    ["none", [], null],
  ] as const)("%s", (_n, scores, want) => expect(averageRating(scores.map((s, i) => evaluation(`2026-06-0${i + 1}T00:00:00Z`, s)))).toBe(want));

  it("the trend covers six months, oldest first, empty months as gaps", () => {
    const list = [
      evaluation("2026-06-02T00:00:00Z", 80),
      evaluation("2026-06-03T00:00:00Z", 100),
      evaluation("2026-02-10T00:00:00Z", 40),
      evaluation("2025-12-10T00:00:00Z", 100),
    ];
    expect(ratingTrend(list, "UTC", new Date("2026-06-15T12:00:00Z"))).toEqual([
      { month: "2026-01", rating: null },
      { month: "2026-02", rating: 2 },
      { month: "2026-03", rating: null },
      { month: "2026-04", rating: null },
      { month: "2026-05", rating: null },
      { month: "2026-06", rating: 4.5 },
    ]);
  });

  it("skills average each score as a percentage", () => {
    const list = [
      evaluation("a", 0, { technicalScore: 70, communicationScore: 90, problemSolvingScore: null, cultureFitScore: 50 }),
      evaluation("b", 0, { technicalScore: 81, communicationScore: 60, cultureFitScore: 50 }),
    ];
    expect(skillAverages(list)).toEqual([
      ["Technical Knowledge", 76],
      ["Communication", 75],
      ["Problem Solving", 0],
      ["Culture Fit", 50],
    ]);
  });
});

describe("the recruiter's own brief points", () => {
  const now = new Date(NOW);
  it("counts today's interviews, names the next, the pending forms and the rating with its change", () => {
    const todays = [session(-120, "completed"), session(-10), session(60)];
    const next = { ...session(60), candidateName: "Omar", jobTitle: "Backend" };
    const mine = [evaluation("2026-06-02T00:00:00Z", 90), evaluation("2026-05-02T00:00:00Z", 70)];
    const b = recruiterBrief({ todays, next, pendingFeedback: 2, mine, zone: "UTC", now });
    expect(b.points[0]).toBe("3 interviews scheduled today — 1 completed · 2 upcoming.");
    expect(b.points[1]).toMatch(/^Next interview: Omar \(Backend\) at /);
    expect(b.points.slice(2)).toEqual(["2 pending feedback forms", "Your average rating: 4 / 5 (+0.5 vs last month)"]);
    expect(b.recommendation).toBe("Start by submitting your 2 pending feedback forms, then prepare for your interview with Omar.");
  });
  it("a quiet day", () => {
    const b = recruiterBrief({ todays: [session(60)], pendingFeedback: 0, mine: [], zone: "UTC", now });
    expect(b.points).toEqual(["1 interview scheduled today — 0 completed · 1 upcoming."]);
    expect(b.recommendation).toBe("Nothing urgent — review your pipeline or open positions.");
  });
});
