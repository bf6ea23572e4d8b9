import { describe, expect, it } from "vitest";
import { dayIn, hourIn } from "@/api/timezone";
import {
  activityAge,
  activitySentence,
  changeFigure,
  conversationAge,
  deleteEndedQuestion,
  greeting,
  needsAttention,
  projectLine,
  quoteIndex,
  shortAge,
  visibleWidgets,
} from "./rules";
import type { MemberContext } from "@/api/permissions";
import { formatDate } from "@/ui/dates";

const NOW = Date.parse("2026-06-15T12:00:00Z");
const daysAgo = (n: number) => new Date(NOW - n * 86_400_000).toISOString();

describe("greeting", () => {
  it.each([
    [0, "Good morning"],
    [11, "Good morning"],
    [12, "Good afternoon"],
    [17, "Good afternoon"],
    [18, "Good evening"],
    [23, "Good evening"],
  ])("%i h → %s", (h, g) => expect(greeting(h)).toBe(g));
});

describe("today in the organisation's zone", () => {
  it("a zone east of UTC is already on the next day before 05:30 UTC", () => {
    const at = new Date("2026-03-01T20:00:00Z");
    expect(dayIn(at, "Asia/Kolkata")).toBe("2026-03-02");
    expect(dayIn(at, "UTC")).toBe("2026-03-01");
    expect(dayIn(new Date("2026-03-02T05:00:00Z"), "Asia/Kolkata")).toBe("2026-03-02");
    expect(hourIn(new Date("2026-03-02T05:00:00Z"), "Asia/Kolkata")).toBe(10);
  });
});

describe("change figure", () => {
  it.each([
    ["3 new against 0", [1, 2, 3], "+100%"],
    ["nothing in either window", [], null],
    ["equal windows", [1, 40], null],
    ["rounded", [1, 2, 40, 41, 42], "-33%"],
    ["growth", [1, 2, 40], "+100%"],
    ["decline", [40, 41], "-100%"],
    ["older than both windows is ignored", [1, 90], "+100%"],
  ])("%s", (_n, ages, text) => {
    const c = changeFigure((ages as number[]).map(daysAgo), 30, NOW);
    expect(c?.text ?? null).toBe(text);
  });
  it("up and down", () => {
    expect(changeFigure([daysAgo(1), daysAgo(2), daysAgo(40)], 30, NOW)!.up).toBe(true);
    expect(changeFigure([daysAgo(40), daysAgo(41)], 30, NOW)!.up).toBe(false);
  });
});

describe("quote of the day", () => {
  it.each([
    ["2026-01-01", 1],
    ["2026-01-05", 0],
    ["2026-12-31", 365 % 5],
    ["2028-12-31", 366 % 5],
    ["2028-03-01", 61 % 5],
  ])("%s → %i", (d, i) => expect(quoteIndex(d)).toBe(i));
});

describe("ages", () => {
  const at = (ms: number) => new Date(NOW - ms);
  it.each([
    [10_000, "now", "now", "just now"],
    [5 * 60_000, "5 min ago", "5m", "5m ago"],
    [60 * 60_000, "1 hr ago", "1h", "1h ago"],
    [3 * 3_600_000, "3 hrs ago", "3h", "3h ago"],
  ])("%i ms", (ms, activity, short, conv) => {
    expect(activityAge(at(ms), NOW)).toBe(activity);
    expect(shortAge(at(ms), NOW)).toBe(short);
    expect(conversationAge(at(ms), NOW)).toBe(conv);
  });
  it("older than a day", () => {
    expect(conversationAge(at(2 * 86_400_000), NOW)).toBe("2d ago");
    expect(activityAge(at(2 * 86_400_000), NOW)).toBe(formatDate(at(2 * 86_400_000)));
  });
});

describe("activity sentences", () => {
  it.each([
    ["user.created", { firstName: "Ann", lastName: "Lee" }, "Ada created a user account for Ann Lee"],
    ["user.created", { email: "a@x.test" }, "Ada created a user account for a@x.test"],
    ["user.created", {}, "Ada created a user account"],
    ["corvanta.organisation.member_added", {}, "Ada added a member to the organisation"],
    ["organisation.member_invited", { email: "b@x.test" }, "Ada invited b@x.test to the organisation"],
    ["organisation.member_invited", {}, "Ada invited a new member to the organisation"],
    ["ticket.created", { priority: "high", subject: "VPN down" }, "Ada raised a high priority ticket (VPN down)"],
    ["ticket.created", { priority: "low" }, "Ada raised a low priority ticket"],
    ["ticket.status_changed", { subject: "VPN", status: "solved" }, 'Ada marked ticket "VPN" as solved'],
    ["ticket.status_changed", {}, "Ada marked ticket as updated"],
    ["hrms.leave.approved", {}, "Ada approved a leave request"],
    ["hrms.leave.rejected", {}, "Ada rejected a leave request"],
    ["hrms.leave.requested", {}, "Ada requested leave"],
    ["hrms.employee.created", {}, "Ada added a new employee"],
    ["meeting.created", { title: "Sync" }, 'Ada scheduled a meeting "Sync"'],
    ["meeting.created", {}, "Ada scheduled a meeting"],
    ["meeting.started", {}, "Ada started a meeting"],
    ["meeting.ended", {}, "Ada ended a meeting"],
    ["channel.created", { name: "ops" }, "Ada created a channel #ops"],
    ["channel.created", {}, "Ada created a channel"],
    ["project.created", { name: "Apollo" }, 'Ada created a project "Apollo"'],
    ["task.completed", { title: "Ship" }, 'Ada completed a task "Ship"'],
    ["task.completed", {}, "Ada completed a task"],
    ["user.signed_in", {}, "Ada signed in"],
    ["user.password_reset_requested", { email: "c@x.test" }, "Password reset requested for c@x.test"],
    ["user.password_reset_requested", {}, "Password reset requested for a user"],
    ["drive.file_moved", {}, "Ada · drive file moved"],
  ])("%s %j", (type, payload, text) => expect(activitySentence({ type, actorId: "u1", payload }, "Ada")).toBe(text));
  it("unknown and absent actors", () => {
    expect(activitySentence({ type: "user.signed_in", actorId: "u9" }, undefined)).toBe("Someone signed in");
    expect(activitySentence({ type: "user.signed_in", actorId: null }, undefined)).toBe("System signed in");
  });
});

describe("widget visibility", () => {
  const member = (permissions: string[], dataScopes: MemberContext["dataScopes"] = []): MemberContext => ({
    id: "m",
    organisationId: "o",
    permissions,
    dataScopes,
    isSuperAdmin: false,
    roleName: "Guest",
    roleCategory: "guest",
  });
  const ids = (m: MemberContext) => visibleWidgets(m).map((w) => w.id);
  it.each([
    ["one permission of several suffices", ["hrms.leave.approve"], [], ["my-leave", "pending-hr-approvals"].filter((x) => x === "pending-hr-approvals")],
    ["wildcards match", ["interview.*"], [], ["open-positions", "candidate-pipeline", "interviews-today", "pending-evaluations"]],
    ["all interview scopes own hide jobs and pipeline", ["interview.*"], [{ module: "interview", scope: "own" }], ["interviews-today", "pending-evaluations"]],
    [
      "one wider scope keeps them",
      ["interview.*"],
      [
        { module: "interview", scope: "own" },
        { module: "*", scope: "team" },
      ],
      ["open-positions", "candidate-pipeline", "interviews-today", "pending-evaluations"],
    ],
    ["nothing granted", [], [], []],
  ])("%s", (_n, perms, scopes, want) => expect(ids(member(perms as string[], scopes as MemberContext["dataScopes"]))).toEqual(want));
});

describe("needs attention", () => {
  const ticket = (priority: string, status: string, ageDays: number) => ({ priority, status, createdAt: daysAgo(ageDays) });
  const tickets = [
    ticket("urgent", "open", 2),
    ticket("high", "pending", 3),
    ticket("high", "solved", 5),
    ticket("urgent", "new", 0.5),
    ticket("low", "open", 9),
  ];
  const members = [
    { userId: "u1", createdAt: daysAgo(2) },
    { userId: "u2", createdAt: daysAgo(3) },
    { userId: "u3", createdAt: daysAgo(20) },
    { userId: "u4", createdAt: daysAgo(400) },
  ];
  const assets = [{ assignedToId: "u2", status: "assigned" }, { status: "maintenance" }, { status: "available" }];
  const onboarding = [{ status: "pending" }, { status: "completed" }];
  const base = { tickets, members, assets, onboarding, unread: 1, now: NOW };
  it.each([
    ["last 7 days", 7, "1 user awaiting asset assignment"],
    ["last 30 days", 30, "2 users awaiting asset assignment"],
    ["all time counts every member", null, "3 users awaiting asset assignment"],
  ])("%s", (_n, periodDays, users) => {
    expect(needsAttention({ ...base, periodDays }).map((a) => a.text)).toEqual([
      "2 critical tickets overdue",
      users,
      "1 onboarding not started",
      "1 asset under maintenance",
      "1 unread notification",
    ]);
  });
  it("entries at 0 are left out and each leads to its page", () => {
    const rows = needsAttention({ tickets: [], members: [], assets: [], onboarding, unread: 3, periodDays: 7, now: NOW });
    expect(rows).toEqual([
      { text: "1 onboarding not started", sub: "Awaiting provisioning", view: "hrms", params: { hrmsTab: "onboarding" } },
      { text: "3 unread notifications", sub: "In your inbox", view: "inbox" },
    ]);
    expect(needsAttention({ tickets: [], members: [], assets: [], onboarding: [], unread: 0, periodDays: null, now: NOW })).toEqual([]);
  });
});

describe("delete ended confirmation", () => {
  it.each([
    [1, "Delete 1 ended meeting? This cannot be undone."],
    [3, "Delete 3 ended meetings? This cannot be undone."],
  ])("%i", (n, text) => expect(deleteEndedQuestion(n)).toBe(text));
});

describe("projectLine", () => {
  // The service's project record lists its members as {id, userId}.
  const members = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `m${i}`, userId: `u${i}` }));
  it.each([
    [{ status: "active", members: members(3) }, 40, "3 members · In Progress · 40%"],
    [{ status: "completed", members: members(1) }, 100, "1 member · Completed · 100%"],
    [{ status: "active" }, 0, "0 members · In Progress · 0%"],
  ])("%j, %i%% → %s", (p, share, line) => expect(projectLine(p, share)).toBe(line));
});
