import { afterEach, describe, expect, it, vi } from "vitest";
import {
  cycleFigures,
  cycleProgress,
  cycleTable,
  currentCycle,
  daysLeftText,
  focusPanel,
  competencyBody,
  goalBody,
  goalFigures,
  greeting,
  hubCycleActions,
  mayAcknowledge,
  mayRecommend,
  maySubmit,
  overallRating,
  pageCards,
  pageCycleMenu,
  parseKeyResults,
  clampProgress,
  pipEditBody,
  ratingBreakdown,
  recommendBody,
  releaseSender,
  reviewBody,
  reviewsByCycle,
  shownCycleStatus,
  trendPoints,
  type Cycle,
  type Goal,
  type Review,
} from "./rules";

const TODAY = "2026-06-15";
const cyc = (status: string, startDate: string | null, endDate: string | null, name = "C"): Cycle => ({ id: name, name, status, startDate, endDate });
const person = (id: string) => ({ id, firstName: id, lastName: "X" });
const review = (over: Partial<Review> = {}): Review => ({
  id: "r",
  employee: person("e-sam"),
  type: "manager",
  cycle: { id: "c1", name: "H1" },
  reviewerId: null,
  reviewerEmployee: null,
  overallRating: null,
  ratings: {},
  strengths: null,
  improvements: null,
  comments: null,
  status: "pending",
  recommendation: null,
  submittedAt: null,
  ...over,
});

describe("the cycle page's shown status and menu, against the hub tab's", () => {
  it.each([
    ["archived", "2026-01-01", "2026-02-01", "Archived", [], ["Activate"]],
    ["closed", "2026-06-01", "2026-07-01", "Completed", ["Activate", "Archive"], []],
    ["completed", "2026-06-01", "2026-07-01", "Completed", ["Activate", "Archive"], ["Activate"]],
    ["draft", "2026-06-01", "2026-07-01", "Draft", ["Activate", "Archive"], ["Activate"]],
    // Still active after its end: completed on the page, and Activate rather than Close there.
    ["active", "2026-01-01", "2026-06-14", "Completed", ["Activate", "Archive"], ["Close"]],
    ["active", "2026-06-16", "2026-09-01", "Upcoming", ["Activate", "Archive"], ["Close"]],
    ["active", "2026-06-15", "2026-06-15", "In Progress", ["Close", "Archive"], ["Close"]],
    ["active", null, null, "In Progress", ["Close", "Archive"], ["Close"]],
  ] as const)("%s %s – %s shows %s", (status, start, end, shown, menu, hub) => {
    const s = shownCycleStatus(cyc(status, start, end), TODAY);
    expect(s).toBe(shown);
    expect(pageCycleMenu(s)).toEqual(menu);
    expect(hubCycleActions(status)).toEqual(hub);
  });
});

describe("progress and the page's figures", () => {
  const reviews = [
    review({ status: "submitted" }),
    review({ status: "acknowledged" }),
    review({ status: "acknowledged" }),
    review({ status: "pending" }),
    review({ status: "in_progress" }),
    review({ status: "cancelled" }),
  ];
  it("counts submitted and acknowledged over all of a cycle's reviews", () => {
    expect(cycleProgress(reviews)).toBe(50);
    expect(cycleProgress([])).toBe(0);
  });
  it("gives each card its share of all reviews", () => {
    expect(pageCards(reviews, 40)).toEqual({ employees: 40, inProgress: { n: 1, share: 17 }, completed: { n: 2, share: 33 }, pending: { n: 1, share: 17 } });
  });
  it.each([
    // Not started counts from the larger of the employees and the reviews, never below 0.
    [10, { completed: 2, inProgress: 1, notStarted: 7, inProgressShare: 10 }],
    [2, { completed: 2, inProgress: 1, notStarted: 3, inProgressShare: 17 }],
  ])("with %i employees", (employees, figures) => expect(cycleFigures(reviews, employees)).toEqual(figures));
  it("groups the reviews by cycle once", () => {
    const m = reviewsByCycle([
      review({ cycle: { id: "a", name: "A" } }),
      review({ cycle: null, cycleId: "b" }),
      review({ cycle: { id: "a", name: "A" } }),
      review({ cycle: null }),
    ]);
    expect([...m].map(([k, v]) => [k, v.length])).toEqual([
      ["a", 2],
      ["b", 1],
    ]);
  });
  it("follows the first in-progress cycle, else the first upcoming, else the first", () => {
    const past = cyc("closed", "2026-01-01", "2026-02-01", "past");
    const soon = cyc("active", "2026-07-01", "2026-08-01", "soon");
    const now = cyc("active", "2026-06-01", "2026-07-01", "now");
    expect(currentCycle([past, soon, now], TODAY)?.name).toBe("now");
    expect(currentCycle([past, soon], TODAY)?.name).toBe("soon");
    expect(currentCycle([past], TODAY)?.name).toBe("past");
    expect(currentCycle([], TODAY)).toBeNull();
  });
});

describe("days left, on the organisation's calendar", () => {
  // 23:30 on 15 June in Kolkata is still 18:00 UTC of the same day.
  const now = new Date("2026-06-15T18:00:00Z");
  it.each([
    ["2026-06-25", "10 days remaining"],
    ["2026-06-16", "1 days remaining"],
    ["2026-06-15", "Ends today"],
    ["2026-06-14", "Ended"],
  ])("ending %s in Kolkata", (end, text) => expect(daysLeftText(end, now, "Asia/Kolkata")).toBe(text));
  it("reads the zone: 02:00 on the 16th in Tokyo makes the 16th today", () => {
    expect(daysLeftText("2026-06-16", new Date("2026-06-15T17:00:00Z"), "Asia/Tokyo")).toBe("Ends today");
  });
});

describe("the cycle table", () => {
  const rows = [
    { cycle: cyc("draft", null, null, "Beta"), shown: "Draft" as const, description: "No period set" },
    { cycle: cyc("active", "2026-01-01", null, "alpha"), shown: "In Progress" as const, description: "Jan 1, 2026 review cycle" },
    { cycle: cyc("closed", "2025-01-01", null, "Gamma"), shown: "Completed" as const, description: "Jan 1, 2025 review cycle" },
  ];
  it.each([
    ["All Cycles", "", "Latest", ["alpha", "Gamma", "Beta"]],
    ["All Cycles", "", "Oldest", ["Beta", "Gamma", "alpha"]],
    ["All Cycles", "", "Name A–Z", ["alpha", "Beta", "Gamma"]],
    ["Draft", "", "Latest", ["Beta"]],
    ["All Cycles", "2025", "Latest", ["Gamma"]],
    ["All Cycles", "BET", "Latest", ["Beta"]],
  ] as const)("%s, search %j, %s", (tab, search, sort, names) => {
    const t = cycleTable(rows, tab, search, sort);
    expect(t.rows.map((r) => r.cycle.name)).toEqual(names);
    expect(t.counts["All Cycles"]).toBe(3);
    expect(t.counts.Draft).toBe(1);
  });
});

describe("who may write, acknowledge and recommend", () => {
  const me = { userId: "u-lena", employeeId: "e-lena" };
  it.each([
    ["the reviewer by user id", review({ reviewerId: "u-lena" }), false, true],
    ["the reviewer by employee id", review({ reviewerId: "e-lena" }), false, true],
    ["the peer reviewer", review({ type: "peer", reviewerEmployee: person("e-lena") }), false, true],
    ["someone else's review", review({ reviewerId: "u-hana" }), false, false],
    ["a manager on any open review", review({ reviewerId: "u-hana", status: "in_progress" }), true, true],
    ["a submitted review", review({ reviewerId: "u-lena", status: "submitted" }), true, false],
    ["an acknowledged review", review({ reviewerId: "u-lena", status: "acknowledged" }), true, false],
    ["a cancelled review", review({ reviewerId: "u-lena", status: "cancelled" }), true, false],
  ])("%s", (_, r, manager, may) => expect(maySubmit(r, me, manager)).toBe(may));
  it.each([
    [review({ status: "submitted", employee: person("e-lena") }), true],
    [review({ status: "pending", employee: person("e-lena") }), false],
    [review({ status: "submitted", employee: person("e-sam") }), false],
  ])("acknowledges only their own submitted review (%#)", (r, may) => expect(mayAcknowledge(r, me)).toBe(may));
  it.each([
    [review({ status: "submitted" }), true, true],
    [review({ status: "acknowledged" }), true, true],
    [review({ status: "acknowledged", recommendation: "pip" }), true, false],
    [review({ status: "pending" }), true, false],
    [review({ status: "submitted" }), false, false],
  ])("recommends once, after submission, as a manager (%#)", (r, manager, may) => expect(mayRecommend(r, manager)).toBe(may));
});

describe("bodies sent", () => {
  it("sends a star left at 0 as null and empty texts as null", () => {
    expect(reviewBody({ overall: 0, ratings: { quality: 4, teamwork: 0 }, strengths: " Calm ", improvements: "  ", comments: "" })).toEqual({
      overallRating: null,
      ratings: { quality: 4 },
      strengths: "Calm",
      improvements: null,
      comments: null,
    });
    expect(reviewBody({ overall: 5, ratings: {}, strengths: "", improvements: "", comments: "" }).overallRating).toBe(5);
  });
  const rec = { ctc: "", effectiveDate: "", objectives: "", note: "" };
  it.each([
    [
      { ...rec, kind: "increment", ctc: "1200000", effectiveDate: "2026-07-01" },
      { body: { recommendation: "increment", note: null, proposedSalary: { ctc: 1200000, currency: "INR" }, effectiveDate: "2026-07-01" } },
    ],
    [
      { ...rec, kind: "promotion", ctc: "900000", note: " Ready " },
      { body: { recommendation: "promotion", note: "Ready", proposedSalary: { ctc: 900000, currency: "INR" }, effectiveDate: null } },
    ],
    [{ ...rec, kind: "increment", ctc: "0" }, { error: "Enter a proposed CTC above 0." }],
    [{ ...rec, kind: "promotion", ctc: "lots" }, { error: "Enter a proposed CTC above 0." }],
    [
      { ...rec, kind: "pip", objectives: "  Ship on time \n\n   \nPair weekly" },
      { body: { recommendation: "pip", note: null, objectives: [{ title: "Ship on time" }, { title: "Pair weekly" }] } },
    ],
    [{ ...rec, kind: "pip", objectives: " \n " }, { error: "Enter at least one objective." }],
  ] as const)("recommend %#", (form, out) => expect(recommendBody(form)).toEqual(out));
  it("keeps at least one titled objective when a plan is edited", () => {
    expect(pipEditBody("", "", [{ title: " ", dueDate: null, status: "pending" }])).toEqual({ error: "Keep at least one objective with a title." });
    expect(
      pipEditBody("2026-08-01", " n ", [
        { title: " A ", dueDate: "", status: "done" },
        { title: "", dueDate: null, status: "pending" },
      ]),
    ).toEqual({
      body: { endDate: "2026-08-01", notes: "n", objectives: [{ title: "A", dueDate: null, status: "done" }] },
    });
  });
});

describe("goals", () => {
  it.each([
    ["Reduce churn | 5 | %", [{ title: "Reduce churn", targetValue: 5, unit: "%" }]],
    ["Reduce churn", [{ title: "Reduce churn" }]],
    ["Calls || per week\n\n | 4 | x", [{ title: "Calls", unit: "per week" }]],
    ["NPS | high", [{ title: "NPS" }]],
  ])("key results of %j", (text, out) => expect(parseKeyResults(text)).toEqual(out));
  it.each([
    [-5, 0],
    [42.4, 42],
    [130, 100],
    [null, 0],
    [Number.NaN, 0],
  ])("clamps %s to %s", (n, out) => expect(clampProgress(n)).toBe(out));
  const form = {
    employeeId: null,
    kind: "kpi" as const,
    cycleId: "",
    title: "Cadence",
    description: "",
    metric: "",
    target: "4",
    keyResults: "",
    targetDate: "",
  };
  it("needs a metric and a target for a KPI", () => {
    expect(goalBody(form)).toEqual({ error: "A KPI needs a metric and a target." });
    expect(goalBody({ ...form, metric: "Release cadence", target: "" })).toEqual({ error: "A KPI needs a metric and a target." });
    expect(goalBody({ ...form, metric: "Release cadence" })).toMatchObject({ body: { metric: "Release cadence", targetValue: 4 } });
    expect(goalBody({ ...form, kind: "goal", title: " " })).toEqual({ error: "Enter a title." });
  });
});

describe("the progress range sends on release only", () => {
  afterEach(() => vi.useRealTimers());
  it("a drag of twenty steps sends one request with the last value", async () => {
    vi.useFakeTimers();
    const sent: number[] = [];
    const s = releaseSender((v) => new Promise((r) => setTimeout(() => r(sent.push(v)), 50)), 10);
    for (let v = 11; v <= 30; v++) s.input(v);
    const done = s.release();
    await vi.runAllTimersAsync();
    await done;
    expect(sent).toEqual([30]);
  });
  it("keeps one request in flight and sends the latest value last", async () => {
    vi.useFakeTimers();
    const sent: number[] = [];
    let inFlight = 0;
    let most = 0;
    const s = releaseSender(async (v) => {
      most = Math.max(most, ++inFlight);
      await new Promise((r) => setTimeout(r, 100));
      sent.push(v);
      inFlight--;
    }, 0);
    s.input(40);
    const first = s.release();
    s.input(55);
    void s.release();
    s.input(70);
    void s.release();
    await vi.runAllTimersAsync();
    await first;
    expect(sent).toEqual([40, 70]);
    expect(most).toBe(1);
  });
  it("sends nothing when released where it started", async () => {
    const send = vi.fn(async () => undefined);
    const s = releaseSender(send, 25);
    s.input(30);
    s.input(25);
    await s.release();
    expect(send).not.toHaveBeenCalled();
  });
});

describe("My Performance", () => {
  it.each([
    [[], { rating: null, label: "No rating yet", n: 0 }],
    [[review({ overallRating: 3 })], { rating: 3, label: "On Track", text: "Average of 1 rated review in this cycle." }],
    [
      [review({ overallRating: 3 }), review({ overallRating: 2 }), review({ overallRating: 2 })],
      { rating: 2.3, label: "Needs Focus", text: "Average of 3 rated reviews in this cycle." },
    ],
    [[review({ overallRating: 4 }), review({ overallRating: null })], { rating: 4, n: 1 }],
  ])("overall rating %#", (reviews, out) => expect(overallRating(reviews)).toMatchObject(out));
  const goal = (progress: number, status = "on_track") => ({ progress, status }) as Goal;
  it.each([
    [[goal(80), goal(70)], 75, "You're making strong progress this cycle."],
    [[goal(80), goal(0, "cancelled"), goal(0)], 40, "You're steadily moving towards your goals."],
    [[goal(150), goal(-20), goal(0)], 33, "Every small step counts — keep at it."],
    [[], 0, "Every small step counts — keep at it."],
  ])("goal progress and greeting %#", (goals, progress, text) => {
    expect(goalFigures(goals).progress).toBe(progress);
    expect(greeting("Sam", progress)).toEqual({ title: "Keep Going, Sam!", text });
  });
  it("greets 'there' without a name", () => expect(greeting(" ", 0).title).toBe("Keep Going, there!"));
  it("draws a single rated review in the middle, and labels points by cycle else position", () => {
    expect(trendPoints([review({ overallRating: 4, submittedAt: "2026-01-01" })])).toEqual([{ x: 0.5, y: 4, label: "H1" }]);
    expect(
      trendPoints([
        review({ overallRating: 4, submittedAt: "2026-03-01", cycle: null }),
        review({ overallRating: 2, submittedAt: "2026-01-01" }),
        review({ overallRating: null }),
      ]),
    ).toEqual([
      { x: 0, y: 2, label: "H1" },
      { x: 1, y: 4, label: "Review 2" },
    ]);
  });
  it("breaks down the latest rated review's criteria above 0", () => {
    const older = review({ overallRating: 3, submittedAt: "2026-01-01", ratings: { quality: 1 } });
    const latest = review({ overallRating: 4, submittedAt: "2026-05-01", ratings: { teamwork: 4, quality: 0, initiative: 5 } });
    expect(ratingBreakdown([latest, older]).map((r) => [r.label, r.text])).toEqual([
      ["Teamwork", "4/5"],
      ["Initiative", "5/5"],
    ]);
  });
  it("asks for action on the first submitted review, else shows the first active cycle", () => {
    const cycles = [cyc("draft", null, null, "d"), cyc("active", null, null, "a")];
    expect(focusPanel([review({ status: "acknowledged" }), review({ id: "s", status: "submitted" })], cycles)).toMatchObject({
      kind: "review",
      review: { id: "s" },
    });
    expect(focusPanel([review({ status: "acknowledged" })], cycles)).toMatchObject({ kind: "cycle", cycle: { name: "a" } });
    expect(focusPanel([], [])).toEqual({ kind: "cycle", cycle: null });
  });
});

describe("the competency editor's body", () => {
  const form = { name: "System design", category: "Engineering", description: "Shapes services", isActive: true };
  it.each([
    [
      "all fields, trimmed",
      { ...form, name: "  System design " },
      { body: { name: "System design", category: "Engineering", description: "Shapes services", isActive: true } },
    ],
    [
      "blank category and description are cleared",
      { ...form, category: " ", description: "", isActive: false },
      { body: { name: "System design", category: null, description: null, isActive: false } },
    ],
    ["a name is needed", { ...form, name: "   " }, { error: "Enter a name." }],
  ])("%s", (_, f, out) => {
    expect(competencyBody(f)).toEqual(out);
  });
});
