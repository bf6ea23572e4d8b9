import { describe, expect, it } from "vitest";
import { toDateText } from "./dates";
import { calendarCells, columnOf, columnPreset, completed, dropBody, dropIndex, dueSoon, isBug, myTasks } from "./board";
import type { Task } from "./tasks";

const t = (o: Partial<Task>): Task => ({ id: "t", projectId: "p", title: "Task", status: "todo", priority: "medium", ...o });

it.each([
  [t({ status: "backlog" }), "todo", false],
  [t({ priority: "high" }), "bug", true],
  [t({ priority: "urgent", status: "backlog" }), "bug", true],
  [t({ title: "  BUG: crash" }), "bug", true],
  [t({ title: "debug menu" }), "todo", false],
  [t({ priority: "urgent", status: "in_progress" }), "in_progress", true],
  [t({ priority: "urgent", status: "blocked" }), "blocked", true],
  [t({ priority: "urgent", status: "done" }), "done", false],
  [t({ status: "in_review" }), "in_review", false],
])("%o sits in %s (bug %s)", (task, col, bug) => {
  expect(columnOf(task)).toBe(col);
  expect(isBug(task)).toBe(bug);
});

describe("drop body", () => {
  it.each([
    ["in_review → Bug makes it urgent and todo", t({ status: "in_review" }), "bug", null, { priority: "urgent", status: "todo" }],
    ["done → Bug reopens", t({ status: "done" }), "bug", 0, { priority: "urgent", status: "todo", position: 0 }],
    ["in_progress → Bug", t({ status: "in_progress" }), "bug", null, { priority: "urgent", status: "todo" }],
    ["blocked → Bug only raises the priority", t({ status: "blocked" }), "bug", null, { priority: "urgent" }],
    ["backlog → To Do sets todo", t({ status: "backlog" }), "in_progress", null, { status: "in_progress" }],
    ["same column without index does nothing", t({ status: "in_review" }), "in_review", null, null],
    ["same column with index reorders", t({ status: "in_review" }), "in_review", 2, { status: "in_review", position: 2 }],
    ["bug task within Bug without index", t({ priority: "high" }), "bug", null, null],
    ["to Done", t({}), "done", 1, { status: "done", position: 1 }],
    ["Hold", t({}), "blocked", null, { status: "blocked" }],
  ] as const)("%s", (_n, task, col, idx, body) => expect(dropBody(task, col, idx)).toEqual(body));
});

it.each([
  [10, 0, 0], // above the middle of card 0
  [30, 0, 1], // below it
  [45, 1, 1],
  [90, 1, 2],
  [10, null, null],
])("pointer at %d over card %s → index %s", (y, hit, idx) => {
  const cards = [
    { top: 0, height: 40 },
    { top: 44, height: 40 },
  ];
  expect(dropIndex(y, cards, hit)).toBe(idx);
});

it.each([
  ["bug", { status: "todo", priority: "urgent" }],
  ["blocked", { status: "blocked", priority: "medium" }],
  ["todo", { status: "todo", priority: "medium" }],
] as const)("add in %s presets %o", (col, p) => expect(columnPreset(col)).toEqual(p));

it.each([
  [2026, 11, "2026-11-30", "2027-01-10"], // Dec 2026 starts on a Tuesday
  [2026, 1, "2026-01-26", "2026-03-08"], // Feb 2026 starts on a Sunday
  [2027, 1, "2027-02-01", "2027-03-14"], // Feb 2027 starts on a Monday
])("calendar %d-%d runs %s … %s", (y, m, first, last) => {
  const cells = calendarCells(new Date(y, m, 15));
  expect(cells).toHaveLength(42);
  expect(toDateText(cells[0])).toBe(first);
  expect(toDateText(cells[41])).toBe(last);
});

it("due soon keeps open tasks due from yesterday to a week ahead, by due date", () => {
  const now = new Date(2026, 11, 14, 12);
  const tasks = [
    t({ id: "a", dueDate: "2026-12-21" }),
    t({ id: "b", dueDate: "2026-12-13T13:00:00" }),
    t({ id: "c", dueDate: "2026-12-12" }),
    t({ id: "d", dueDate: "2026-12-22" }),
    t({ id: "e", dueDate: "2026-12-15", status: "done" }),
    t({ id: "f", dueDate: null }),
    t({ id: "g", dueDate: "2026-12-14" }),
  ];
  expect(dueSoon(tasks, now).map((x) => x.id)).toEqual(["g", "a"]);
});

it("completed: newest completion first, falling back to the update time", () => {
  const tasks = [
    t({ id: "a", status: "done", completedAt: "2026-12-01T00:00:00Z" }),
    t({ id: "b", status: "done", completedAt: null, updatedAt: "2026-12-05T00:00:00Z" }),
    t({ id: "c", status: "todo", completedAt: "2026-12-09T00:00:00Z" }),
  ];
  expect(completed(tasks).map((x) => x.id)).toEqual(["b", "a"]);
});

describe("myTasks", () => {
  const list = [
    t({ id: "a", assigneeId: "me", dueDate: "2026-03-02" }),
    t({ id: "b", assigneeId: "other", dueDate: "2026-03-01" }),
    t({ id: "c", assigneeId: null }),
    t({ id: "d", assigneeId: "me" }),
    t({ id: "e", assigneeId: "me", dueDate: "2026-03-01", status: "done" }),
  ];
  it.each([
    ["me", ["e", "a", "d"]],
    ["other", ["b"]],
    [null, []],
  ] as const)("for %s: only the tasks assigned to that user, by due date", (me, ids) => {
    expect(myTasks(list, me).map((x) => x.id)).toEqual(ids);
  });
});
