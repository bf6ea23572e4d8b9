import { describe, expect, it } from "vitest";
import {
  authorName,
  counterpart,
  developmentCards,
  feedbackAge,
  feedbackBody,
  feedbackIndex,
  filterFeedback,
  joinTarget,
  linkText,
  oneOnOneList,
  oneOnOneTime,
  reportChoices,
  scheduleBody,
  type Feedback,
  type OneOnOne,
} from "./rules";

const p = (id: string, firstName: string, lastName = "X") => ({ id, firstName, lastName });
const NOW = new Date("2026-06-15T10:00:00Z");
const ago = (seconds: number) => new Date(NOW.getTime() - seconds * 1000).toISOString();

describe("feedback ages at each boundary", () => {
  it.each([
    [0, "just now"],
    [59, "just now"],
    [60, "1m ago"],
    [3599, "59m ago"],
    [3600, "1h ago"],
    [86_399, "23h ago"],
    [86_400, "1d ago"],
    [7 * 86_400 - 1, "6d ago"],
    [7 * 86_400, "1w ago"],
    [35 * 86_400 - 1, "4w ago"],
    [35 * 86_400, "11 May 2026"],
  ])("%i s", (s, text) => expect(feedbackAge(ago(s), NOW, "UTC")).toBe(text));
});

describe("feedback", () => {
  const fb = (over: Partial<Feedback>): Feedback => ({
    id: "f",
    employee: p("e-lena", "Lena", "Vogel"),
    kind: "constructive",
    visibility: "public",
    isAnonymous: false,
    message: "Shorter meetings",
    createdAt: NOW.toISOString(),
    ...over,
  });
  it.each([
    ["recognition, ticked while constructive", "praise", true, false],
    ["constructive", "constructive", true, true],
    ["a request", "request", true, true],
    ["constructive, unticked", "constructive", false, false],
  ] as const)("%s is sent anonymous: %s", (_, kind, ticked, anonymous) => {
    const out = feedbackBody({ employeeId: "e-lena", kind, visibility: "public", anonymous: ticked, message: " Hi " });
    expect(out).toEqual({ body: { employeeId: "e-lena", kind, visibility: "public", isAnonymous: anonymous, message: "Hi" } });
  });
  it("needs a recipient and a message", () => {
    expect(feedbackBody({ employeeId: "", kind: "praise", visibility: "public", anonymous: false, message: "x" })).toEqual({
      error: "Choose who the feedback is for.",
    });
    expect(feedbackBody({ employeeId: "e", kind: "praise", visibility: "public", anonymous: false, message: " " })).toEqual({ error: "Write a message." });
  });
  // An anonymous item that still carried its author (an older service) shows and finds no author.
  const list = [
    fb({ id: "anon", isAnonymous: true, author: p("e-sam", "Sam", "Ortiz") }),
    fb({ id: "named", kind: "praise", author: p("e-sam", "Sam", "Ortiz"), message: "Thanks", visibility: "manager" }),
    fb({ id: "other", kind: "request", author: p("e-milo", "Milo"), employee: p("e-sam", "Sam", "Ortiz"), message: "Plan the rota", visibility: "private" }),
  ];
  const index = feedbackIndex(list);
  it.each([
    ["All Feedback", "", "ortiz", ["named", "other"]],
    ["All Feedback", "", "sam", ["named", "other"]],
    ["All Feedback", "", "shorter", ["anon"]],
    ["All Feedback", "", "lena", ["anon", "named"]],
    ["Recognition", "", "", ["named"]],
    ["Constructive", "", "", ["anon"]],
    ["Requests", "", "", ["other"]],
    ["All Feedback", "manager", "", ["named"]],
    ["All Feedback", "private", "", ["other"]],
  ] as const)("%s, %j, search %j", (tab, visibility, search, ids) =>
    expect(filterFeedback(list, index, tab, visibility, search).map((f) => f.id)).toEqual(ids),
  );
  it("names an anonymous author nowhere", () => expect(list.map(authorName)).toEqual(["Anonymous", "Sam Ortiz", "Milo X"]));
});

describe("1:1 times in a zone east of UTC", () => {
  // 10:00 UTC is 15:30 in Kolkata; 19:00 UTC on the 15th is already the 16th there.
  it.each([
    ["2026-06-15T09:00:00Z", "Today, 14:30"],
    ["2026-06-15T19:00:00Z", "Tomorrow, 00:30"],
    ["2026-06-14T18:00:00Z", "Yesterday, 23:30"],
    ["2026-06-14T18:29:00Z", "Yesterday, 23:59"],
    ["2026-06-15T18:29:00Z", "Today, 23:59"],
    ["2026-06-13T18:30:00Z", "Yesterday, 00:00"],
    ["2026-06-20T04:30:00Z", "20 Jun 2026, 10:00"],
  ])("%s", (at, text) => expect(oneOnOneTime(at, NOW, "Asia/Kolkata")).toBe(text));
});

describe("1:1 list", () => {
  const one = (id: string, manager: string, report: string, status: OneOnOne["status"], at: string): OneOnOne => ({
    id,
    employeeId: report,
    employee: p(report, report.slice(2)),
    managerEmployeeId: manager,
    manager: p(manager, manager.slice(2)),
    scheduledAt: at,
    durationMinutes: 30,
    recurrence: "none",
    meetingId: null,
    meetingLink: null,
    status,
    summary: null,
    agendaItems: [],
    actionItems: [],
    notes: [],
  });
  const list = [
    one("a", "e-lena", "e-sam", "scheduled", "2026-06-20T09:00:00Z"),
    one("b", "e-lena", "e-milo", "scheduled", "2026-06-17T09:00:00Z"),
    one("c", "e-hana", "e-lena", "completed", "2026-06-01T09:00:00Z"),
    one("d", "e-lena", "e-tara", "cancelled", "2026-06-10T09:00:00Z"),
  ];
  it.each([
    ["Upcoming", "", "", ["b", "a"]],
    ["Past", "", "", ["d", "c"]],
    ["My Meetings", "", "", ["a", "b", "c", "d"]],
    // Lena is the report of c: not one of her team's meetings.
    ["Team Meetings", "", "", ["a", "b", "d"]],
    ["My Meetings", "completed", "", ["c"]],
    ["My Meetings", "", "HANA", ["c"]],
    ["Upcoming", "", "milo", ["b"]],
  ] as const)("%s, %j, search %j", (tab, status, search, ids) => expect(oneOnOneList(list, tab, status, search, "e-lena").map((o) => o.id)).toEqual(ids));
  it("shows the manager to the report and the report to everyone else", () => {
    expect(counterpart(list[2]!, "e-lena")?.firstName).toBe("hana");
    expect(counterpart(list[0]!, "e-lena")?.firstName).toBe("sam");
    expect(counterpart(list[0]!, null)?.firstName).toBe("sam");
  });
  it("counts the development cards", () => {
    const withActions = { ...list[2]!, actionItems: [{ status: "done" }, { status: "open" }] } as OneOnOne;
    const old = one("e", "e-lena", "e-sam", "completed", "2026-05-01T09:00:00Z");
    const fb = (authorEmployeeId: string | undefined) => ({ authorEmployeeId }) as Feedback;
    expect(developmentCards([list[0]!, list[1]!, withActions, list[3]!, old], [fb("e-lena"), fb(undefined), fb("e-sam")], "e-lena", NOW)).toEqual({
      upcoming: 2,
      completed30: 1,
      openActions: 1,
      feedbackGiven: 1,
    });
  });
});

describe("links and joining", () => {
  it.each([
    ["https://meet.example.test/abc", "meet.example.test/abc"],
    ["http://x.test/" + "a".repeat(60), ("x.test/" + "a".repeat(60)).slice(0, 48)],
    ["meet.example.test/abc", "meet.example.test/abc"],
  ])("%s reads %s", (url, text) => expect(linkText(url)).toBe(text));
  it.each([
    [
      { meetingId: "m1", meetingLink: null },
      { kind: "meeting", id: "m1" },
    ],
    [
      { meetingId: null, meetingLink: "https://meet.example.test/x" },
      { kind: "external", url: "https://meet.example.test/x" },
    ],
    [{ meetingId: null, meetingLink: "javascript:alert(1)" }, null],
    [{ meetingId: null, meetingLink: "file:///etc/passwd" }, null],
    [{ meetingId: null, meetingLink: null }, null],
  ])("%j", (o, out) => expect(joinTarget(o)).toEqual(out));
});

describe("scheduling", () => {
  const form = { managerEmployeeId: "", employeeId: "e-sam", when: "2026-06-16T14:30", minutes: 45, recurrence: "weekly" };
  it("sends the local time of the organisation as an instant, and the manager only without a record", () => {
    expect(scheduleBody(form, true, "Asia/Kolkata")).toEqual({
      body: { employeeId: "e-sam", scheduledAt: "2026-06-16T09:00:00.000Z", durationMinutes: 45, recurrence: "weekly" },
    });
    expect(scheduleBody(form, false, "Asia/Kolkata")).toEqual({ error: "Choose the manager." });
    expect(scheduleBody({ ...form, managerEmployeeId: "e-lena" }, false, "UTC")).toMatchObject({
      body: { managerEmployeeId: "e-lena", scheduledAt: "2026-06-16T14:30:00.000Z" },
    });
    expect(scheduleBody({ ...form, when: "" }, true, "UTC")).toEqual({ error: "Choose when." });
  });
  it("lists everyone but the manager as a report", () =>
    expect(reportChoices([p("e-lena", "L"), p("e-sam", "S")], "e-lena").map((e) => e.id)).toEqual(["e-sam"]));
});
