import { describe, expect, it } from "vitest";
import {
  adminCertificateState,
  assessmentBody,
  authorReducer,
  bestAttempt,
  certificateState,
  deadlineBadge,
  durationText,
  enrollButton,
  filterTraining,
  myCards,
  NO_FILTER,
  rowAction,
  topCourses,
  upcomingDeadlines,
  type Assignment,
  type AuthorAction,
  type Course,
  type DraftQuestion,
} from "./rules";

const TODAY = "2026-05-15";
const run = (actions: AuthorAction[], from: DraftQuestion[] = []) => actions.reduce(authorReducer, from);
const q = (options: string[], answerIndex: number, question = "Q?"): DraftQuestion => ({ question, options, answerIndex });

describe("assessment authoring", () => {
  it("adds a question with two empty options, the first marked", () => {
    expect(run([{ type: "add-question" }])).toEqual([{ question: "", options: ["", ""], answerIndex: 0 }]);
  });

  it.each([
    ["an earlier option removed moves the mark with its option", q(["a", "b", "c"], 2), 0, ["b", "c"], 1],
    ["a later option removed leaves the mark", q(["a", "b", "c"], 0), 2, ["a", "b"], 0],
    ["the marked option removed marks the one taking its place", q(["a", "b", "c"], 1), 1, ["a", "c"], 1],
    ["the marked last option removed marks the new last", q(["a", "b", "c"], 2), 2, ["a", "b"], 1],
  ])("%s", (_, start, o, options, answerIndex) => {
    expect(run([{ type: "remove-option", q: 0, o }], [start])).toEqual([{ question: "Q?", options, answerIndex }]);
  });

  it.each([
    ["blank, correct and wrong with the correct one marked", [q(["", "right", "wrong"], 1)], [{ question: "Q?", options: ["right", "wrong"], answerIndex: 0 }]],
    [
      "a question with one non-blank option is not sent",
      [q(["only", " "], 0), q(["x", "y"], 1, "Kept?")],
      [{ question: "Kept?", options: ["x", "y"], answerIndex: 1 }],
    ],
    ["a question without text is not sent", [q(["x", "y"], 0, "  ")], null],
    ["a blank marked option leaves the question without an answer", [q(["x", "y", ""], 2)], null],
  ])("on creation: %s", (_, qs, sent) => {
    const r = assessmentBody({ title: "Quiz", passScore: "70", courseId: "" }, qs);
    expect(r).toEqual(sent ? { body: { title: "Quiz", passScore: 70, courseId: null, questions: sent } } : { error: "Add at least one question." });
  });

  it("an empty pass score is 0", () => {
    const r = assessmentBody({ title: "Quiz", passScore: "", courseId: "c1" }, [q(["a", "b"], 0)]);
    expect(r).toMatchObject({ body: { passScore: 0, courseId: "c1" } });
  });
});

describe("attempts and courses", () => {
  const at = (id: string, who: string, score: number) => ({
    id,
    assessmentId: "x",
    employee: { id: who, firstName: "", lastName: "" },
    score,
    passed: score >= 70,
    createdAt: "",
  });
  it("the best attempt is the user's highest score", () => {
    const list = [at("1", "me", 40), at("2", "other", 100), at("3", "me", 80), at("4", "me", 60)];
    expect(bestAttempt(list, "x", "me")?.id).toBe("3");
    expect(bestAttempt(list, "y", "me")).toBeNull();
  });

  it.each([
    [null, "—"],
    [45, "45 min"],
    [60, "1 hour"],
    [90, "1h 30m"],
    [120, "2 hours"],
  ])("duration %s → %s", (min, text) => expect(durationText(min)).toBe(text));

  const course = (over: Partial<Course>): Course => ({
    id: "c",
    title: "C",
    description: null,
    type: "optional",
    durationMinutes: 30,
    contentUrl: null,
    isActive: true,
    ...over,
  });
  const mine = [{ course: { id: "taken" } }] as Assignment[];
  it.each([
    ["optional and open", course({}), false, "Self Enroll", false],
    ["pending", course({}), true, "Enrolling…", true],
    ["already assigned", course({ id: "taken" }), false, "Enrolled", true],
    ["mandatory", course({ type: "mandatory" }), false, "Assigned by HR", true],
    ["archived", course({ isActive: false }), false, "Self Enroll", true],
  ])("enrol button: %s", (_, c, pending, text, disabled) => expect(enrollButton(c, mine, pending)).toEqual({ text, disabled }));
});

describe("certificates", () => {
  it.each([
    [null, "Active", "Valid"],
    ["2026-05-14", "Expired", "Expired"],
    ["2026-05-16", "Expires in 1 day", "Expiring soon"],
    ["2026-06-14", "Expires in 30 days", "Expiring soon"],
    ["2026-06-15", "Expires in 31 days", "Valid"],
    ["2026-07-14", "Expires in 60 days", "Valid"],
    ["2026-07-15", "Active", "Valid"],
  ])("expiring %s: %s on My Learning, %s for HR", (expires, mine, admin) => {
    expect(certificateState(expires, TODAY)).toBe(mine);
    expect(adminCertificateState(expires, TODAY)).toBe(admin);
  });
});

const A = (id: string, status: Assignment["status"], dueDate: string | null, progress = 0, over: Partial<Assignment> = {}): Assignment => ({
  id,
  course: { id: `c-${id}`, title: `Course ${id}`, type: "mandatory", contentUrl: null },
  employee: { id: "me", firstName: "Me", lastName: "Self" },
  status,
  progress,
  dueDate,
  score: null,
  passed: null,
  startedAt: null,
  completedAt: null,
  ...over,
});

describe("the training list", () => {
  const list = [
    A("late", "in_progress", "2026-05-14", 40),
    A("open", "in_progress", "2026-05-20", 70),
    A("none", "assigned", null, 0),
    A("soon", "assigned", "2026-05-16", 10),
  ];
  const ids = (f: Partial<typeof NO_FILTER>) => filterTraining(list, { ...NO_FILTER, ...f }, TODAY).map((a) => a.id);

  it.each([
    ["an in-progress course due yesterday is overdue, not in progress", { status: "overdue" as const }, ["late"]],
    ["in progress excludes the overdue one", { status: "in_progress" as const }, ["open"]],
    ["due date oldest first, none last", {}, ["late", "soon", "open", "none"]],
    ["due date newest first, none still last", { sort: "due-desc" as const }, ["open", "soon", "late", "none"]],
    ["progress low to high", { sort: "progress-asc" as const }, ["none", "soon", "late", "open"]],
    ["progress high to low", { sort: "progress-desc" as const }, ["open", "late", "soon", "none"]],
    ["search by course title", { search: "course s" }, ["soon"]],
  ])("%s", (_, f, want) => expect(ids(f)).toEqual(want));

  const url = "https://learn.example/x";
  const withUrl = (a: Assignment) => ({ ...a, course: { ...a.course!, contentUrl: url } });
  it.each([
    ["not started", A("a", "assigned", null), { label: "Start", open: null, status: "in_progress" }],
    ["in progress with material opens it", withUrl(A("a", "in_progress", null)), { label: "Continue", open: url, status: null }],
    ["in progress without material completes", A("a", "in_progress", null), { label: "Continue", open: null, status: "completed" }],
    ["completed with material is reviewed", withUrl(A("a", "completed", null)), { label: "Review", open: url, status: null }],
    ["completed without material is retaken", A("a", "completed", null), { label: "Retake", open: null, status: "completed" }],
  ])("row action: %s", (_, a, want) => expect(rowAction(a)).toEqual(want));

  it.each([
    ["this quarter only", ["2026-04-02"], [], "+100%"],
    ["neither quarter", ["2025-01-02"], [], "0%"],
    ["up from last quarter", ["2026-04-02", "2026-05-01"], ["2026-03-02"], "+100%"],
    ["down from last quarter", ["2026-04-02"], ["2026-01-02", "2026-02-02", "2026-03-30", "2026-03-31"], "-75%"],
  ])("completed change: %s", (_, thisQ, lastQ, text) => {
    const done = [...thisQ, ...lastQ].map((d, i) => A(`d${i}`, "completed", null, 100, { completedAt: `${d}T10:00:00Z` }));
    expect(myCards(done, [], TODAY, (v) => v.slice(0, 10)).completedChange).toBe(text);
  });
});

describe("the administrator page", () => {
  it.each([
    ["2026-05-12", "3d overdue", true],
    [TODAY, "Due today", true],
    ["2026-05-16", "Due in 1 day", true],
    ["2026-05-22", "Due in 7 days", true],
    ["2026-05-23", "Due in 8 days", false],
  ])("deadline %s → %s", (due, text, red) => expect(deadlineBadge(due, TODAY)).toEqual({ text, red }));

  it("upcoming deadlines: per course the earliest future open due date and its learners", () => {
    const c = { id: "c1", title: "Safety", type: "mandatory", contentUrl: null };
    const list = [
      A("1", "assigned", "2026-05-30", 0, { course: c }),
      A("2", "in_progress", "2026-05-20", 0, { course: c }),
      A("3", "completed", "2026-05-16", 100, { course: c }),
      A("4", "assigned", "2026-05-10", 0),
    ];
    expect(upcomingDeadlines(list, TODAY)).toEqual([{ courseId: "c1", title: "Safety", due: "2026-05-20", learners: 2 }]);
  });

  it("top courses by completion, then by number assigned", () => {
    const c = (id: string) => ({ id, title: id, type: "optional", contentUrl: null });
    const list = [
      A("1", "completed", null, 100, { course: c("half") }),
      A("2", "assigned", null, 0, { course: c("half") }),
      A("3", "completed", null, 100, { course: c("all") }),
      A("4", "completed", null, 100, { course: c("all-two") }),
      A("5", "completed", null, 100, { course: c("all-two") }),
    ];
    expect(topCourses(list).map((t) => [t.title, t.percent])).toEqual([
      ["all-two", 100],
      ["all", 100],
      ["half", 50],
    ]);
  });
});
