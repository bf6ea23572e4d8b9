import { describe, expect, it } from "vitest";
import { toDateText } from "./dates";
import { timelineCsv, timelineFileName } from "./csv";
import {
  linesInView,
  cellsInView,
  ROW_HEIGHT,
  barLabel,
  ellipsize,
  dueText,
  dependencyPaths,
  dependencyTaskIds,
  effectiveDayWidth,
  fitDayWidth,
  groupRows,
  headerCells,
  layoutTimeline,
  taskProgress,
  taskRow,
  timelineRange,
  zoomIn,
  zoomOut,
} from "./timeline-layout";
import type { Task } from "./tasks";

const t = (o: Partial<Task>): Task => ({ id: "t", projectId: "p", title: "Task", status: "todo", priority: "medium", ...o });
const today = new Date(2026, 11, 14, 15, 30);
const day = (d: Date | null) => (d ? toDateText(d) : null);

describe("rows", () => {
  it.each([
    ["neither date", {}, "unscheduled", null, null],
    ["due only", { dueDate: "2026-12-20" }, "milestone", "2026-12-20", "2026-12-20"],
    ["start only", { startDate: "2026-12-10" }, "bar", "2026-12-10", "2026-12-12"],
    ["due before start", { startDate: "2026-12-10", dueDate: "2026-12-01" }, "bar", "2026-12-10", "2026-12-12"],
    ["start equals due", { startDate: "2026-12-10", dueDate: "2026-12-10" }, "milestone", "2026-12-10", "2026-12-10"],
    ["both", { startDate: "2026-12-10", dueDate: "2026-12-18T09:00:00" }, "bar", "2026-12-10", "2026-12-18"],
  ])("%s", (_n, o, kind, s, e) => {
    const r = taskRow(t(o));
    expect([r.kind, day(r.start), day(r.end)]).toEqual([kind, s, e]);
  });
});

it.each([
  ["done", { status: "done" as const }, 100],
  ["no dates", {}, 0],
  ["due not after start", { startDate: "2026-12-14", dueDate: "2026-12-14" }, 0],
  ["whole span elapsed caps at 95", { startDate: "2026-12-04", dueDate: "2026-12-14", status: "in_progress" as const }, 95],
  ["half", { startDate: "2026-12-10", dueDate: "2026-12-18" }, 50],
  ["not begun", { startDate: "2026-12-20", dueDate: "2026-12-30" }, 0],
  ["long overdue still 95", { startDate: "2026-11-01", dueDate: "2026-11-10" }, 95],
])("progress: %s", (_n, o, p) => expect(taskProgress(t(o), today)).toBe(p));

describe("range", () => {
  const rows = [t({ startDate: "2026-12-01", dueDate: "2026-12-31" })].map(taskRow);
  it.each([
    [0, {}, "2026-11-28", "2027-01-07", 41],
    [1, {}, "2026-12-28", "2027-02-06", 41],
    [-1, {}, "2026-10-29", "2026-12-08", 41],
    [0, { startDate: "2026-10-01", targetDate: "2027-03-01" }, "2026-09-28", "2027-03-08", 162],
  ])("shift %d of project %o", (shift, project, s, e, days) => {
    const r = timelineRange(rows, project, today, shift);
    expect([day(r.start), day(r.end), r.days]).toEqual([s, e, days]);
  });
  it("includes today when all work is far away", () => {
    const r = timelineRange([taskRow(t({ startDate: "2027-06-01", dueDate: "2027-06-05" }))], {}, today);
    expect(day(r.start)).toBe("2026-12-11");
  });
});

it.each([
  [12, 1240, 41, 1000 / 41], // chart narrower than the width: stretched
  [12, 500, 41, 12],
  [24, 1240, 41, 24.390243902439025],
])("effective day width of %d at %d px over %d days", (w, width, days, out) => expect(effectiveDayWidth(w, width, days)).toBeCloseTo(out, 6));

it.each([
  [1240, 41, 24],
  [300, 41, 4],
  [1240, 1000, 4],
])("fit of %d px over %d days is %d", (w, d, out) => expect(fitDayWidth(w, d)).toBe(out));
it.each([
  [8, 4, 12],
  [4, 4, 8],
  [64, 60, 64],
  [62, 58, 64],
])("zoom from %d: out %d, in %d", (w, o, i) => {
  expect(zoomOut(w)).toBe(o);
  expect(zoomIn(w)).toBe(i);
});

describe("groups", () => {
  const tasks = [
    t({ id: "a", milestoneId: "m2", startDate: "2026-12-05", dueDate: "2026-12-09" }),
    t({ id: "b", milestoneId: "m1", startDate: "2026-12-10", dueDate: "2026-12-20", status: "done" }),
    t({ id: "c", milestoneId: "gone", startDate: "2026-12-01", dueDate: "2026-12-03", status: "in_progress" }),
    t({ id: "d", milestoneId: "m2", startDate: "2026-12-02", dueDate: "2026-12-04" }),
    t({ id: "e", status: "blocked" }),
  ].map(taskRow);
  const ms = [
    { id: "m1", name: "Design" },
    { id: "m2", name: "Build" },
    { id: "m3", name: "Empty" },
  ];
  it("phases in milestone order, unknown milestones under Other, unscheduled last, empty ones left out", () => {
    const g = groupRows(tasks, ms, "phases");
    expect(g.map((x) => x.label)).toEqual(["1. Design", "2. Build", "4. Other", "Unscheduled"]);
    expect(g[1].rows.map((r) => r.task.id)).toEqual(["d", "a"]);
    expect([day(g[1].start), day(g[1].end)]).toEqual(["2026-12-02", "2026-12-09"]);
  });
  it("status order without milestones", () => {
    expect(groupRows(tasks, [], "phases").map((x) => x.key)).toEqual(["in_progress", "todo", "done", "unscheduled"]);
    expect(groupRows(tasks, ms, "status").map((x) => x.key)).toEqual(["in_progress", "todo", "done", "unscheduled"]);
  });
});

describe("header cells", () => {
  it("Week mode: months, ISO weeks with their first and last day, day letters", () => {
    const h = headerCells(new Date(2026, 11, 28), 10, 24, "Week");
    expect(h.months.map((m) => [m.label, m.x, m.width])).toEqual([
      ["Dec 2026", 0, 96],
      ["Jan 2027", 96, 144],
    ]);
    expect(h.weeks.map((w) => [w.label, day(w.first), day(w.last), w.width])).toEqual([
      ["W53", "2026-12-28", "2027-01-03", 168],
      ["W1", "2027-01-04", "2027-01-06", 72],
    ]);
    expect(h.days.map((d) => d.label).join("")).toBe("MTWTFSSMTW");
    expect(h.days.filter((d) => d.weekend).map((d) => day(d.date))).toEqual(["2027-01-02", "2027-01-03"]);
  });
  it("narrow days show only the 1st", () => {
    const h = headerCells(new Date(2026, 11, 30), 4, 5, "Quarter");
    expect(h.days.map((d) => d.label)).toEqual(["", "", "1", ""]);
    expect(h.weeks).toEqual([]);
  });
  it("days of 10 px show their number", () => {
    expect(headerCells(new Date(2026, 11, 30), 2, 10, "Month").days.map((d) => d.label)).toEqual(["30", "31"]);
  });
});

describe("layout", () => {
  const tasks = [
    t({ id: "a", startDate: "2026-12-10", dueDate: "2026-12-12", status: "in_progress" }),
    t({ id: "b", dueDate: "2026-12-20" }),
    t({ id: "c", startDate: "2026-12-01", dueDate: "2026-12-05" }),
    t({ id: "u" }),
  ];
  const base = {
    tasks,
    milestones: [],
    project: {},
    today,
    shift: 0,
    preset: "Month" as const,
    chosenDayWidth: 12,
    width: 240,
    grouping: "status" as const,
    collapsed: new Set<string>(),
  };
  it("places bars, diamonds and group rows 39 px apart", () => {
    const l = layoutTimeline(base);
    expect(day(l.start)).toBe("2026-11-28");
    expect(l.dayWidth).toBe(12);
    expect(l.headerHeight).toBe(53);
    expect(l.lines.map((x) => (x.type === "group" ? x.group.key : x.row.task.id) + "@" + x.y)).toEqual([
      "in_progress@0",
      "a@39",
      "todo@78",
      "c@117",
      "b@156",
      "unscheduled@195",
      "u@234",
    ]);
    expect(l.bars.get("a")).toMatchObject({ x: 144, width: 36, progress: 95, overdue: true, showTitle: false });
    expect(l.bars.get("b")).toMatchObject({ kind: "milestone", x: 264, width: 12, overdue: false });
    expect(l.todayX).toBe(16 * 12);
    const todo = l.lines[2];
    expect(todo.type === "group" && todo.summary).toEqual({ x: 36, width: 20 * 12 });
  });
  it("collapsed groups keep their header only", () => {
    const l = layoutTimeline({ ...base, collapsed: new Set(["todo"]) });
    expect(l.lines.map((x) => x.y)).toEqual([0, 39, 78, 117, 156]);
    expect(l.bars.has("c")).toBe(false);
  });
  it("titles show from 16 px per day", () => {
    expect(layoutTimeline({ ...base, chosenDayWidth: 16 }).bars.get("a")!.showTitle).toBe(true);
  });
  it("arrows run from the end of the predecessor to the start of the dependant, only between drawn bars", () => {
    const l = layoutTimeline(base);
    const p = dependencyPaths(
      [
        { from: "c", to: "a" },
        { from: "u", to: "a" },
        { from: "a", to: "b" },
      ],
      l.bars,
    );
    expect(p.map((x) => x.d)).toEqual(["M 96 136.5 C 110 136.5, 130 58.5, 144 58.5", "M 180 58.5 C 194 58.5, 256 175.5, 270 175.5"]);
  });
});

it.each([
  [60, null, 60],
  [61, "x", 1],
  [61, null, 0],
])("dependency queries for %d tasks, selected %s: %d", (n, sel, count) => {
  const tasks = Array.from({ length: n }, (_, i) => t({ id: `t${i}` }));
  expect(dependencyTaskIds(tasks, sel)).toHaveLength(count);
});

describe("CSV", () => {
  it("quotes titles and assignees, doubles inner quotes, writes a formula-like title as text, cuts dates to 10 characters", () => {
    const csv = timelineCsv(
      [t({ title: 'Say "hi", then go', assigneeId: "u1", startDate: "2026-12-01T10:00:00Z", dueDate: "2026-12-02" }), t({ title: "=1+1" })],
      (id) => (id === "u1" ? 'Ada "A" L' : ""),
    );
    expect(csv).toBe(
      'Task,Status,Priority,Assignee,Start,Due\n"Say ""hi"", then go",todo,medium,"Ada ""A"" L",2026-12-01,2026-12-02\n"\'=1+1",todo,medium,"",,\n',
    );
  });
  it.each([
    ["Apollo  Moon Launch", "apollo-moon-launch-timeline.csv"],
    ["X", "x-timeline.csv"],
  ])("file of %s", (n, f) => expect(timelineFileName(n)).toBe(f));
});

describe("due wording of the detail panel", () => {
  const today = new Date(2026, 11, 14, 18, 0);
  it.each([
    [{ status: "todo", dueDate: "2026-12-11" }, "3d overdue"],
    [{ status: "done", dueDate: "2026-12-11" }, "0d left"],
    [{ status: "todo", dueDate: "2026-12-14" }, "0d left"],
    [{ status: "todo", dueDate: "2026-12-20T10:00:00" }, "6d left"],
    [{ status: "todo", dueDate: null }, null],
  ] as const)("%o → %s", (t, out) => expect(dueText(t as never, today)).toBe(out));
});

describe("bar labels", () => {
  // 6 px per character: "Billing hook" is 72 px wide, "40%" 18 px.
  const measure = (s: string) => s.length * 6;
  it.each([
    ["fits inside", { x: 100, width: 200 }, 1000, { text: "Billing hook", x: 106, anchor: "start", inside: true, onFill: true }],
    [
      "beside, right of the percentage",
      { x: 100, width: 48 },
      1000,
      { text: "Billing hook", x: 100 + 48 + 4 + 18 + 6, anchor: "start", inside: false, onFill: false },
    ],
    ["left of the bar at the chart's right end", { x: 900, width: 48 }, 1000, { text: "Billing hook", x: 894, anchor: "end", inside: false, onFill: false }],
    ["no room on either side: cut with an ellipsis", { x: 20, width: 60 }, 120, { text: "Billing…", x: 26, anchor: "start", inside: true, onFill: false }],
  ] as const)("%s", (_name, bar, chartWidth, want) => {
    expect(barLabel("Billing hook", { ...bar, progress: 40 }, chartWidth, measure)).toEqual(want);
  });

  it.each([
    [100, true],
    [39, true],
    [38, false],
    [0, false],
  ])("inside a 200 px bar with progress %i, the label lies wholly on the fill: %s", (progress, onFill) => {
    // The label runs from 106 to 178; the fill ends at 100 + 2 × progress.
    expect(barLabel("Billing hook", { x: 100, width: 200, progress }, 1000, measure).onFill).toBe(onFill);
  });

  it("never draws a cut title without its ellipsis", () => {
    for (let width = 0; width < 100; width += 7) {
      const l = barLabel("Billing hook", { x: 10, width, progress: 40 }, width + 20, measure);
      expect(l.text === "Billing hook" || l.text === "" || l.text.endsWith("…")).toBe(true);
    }
  });

  it.each([
    ["Billing hook", 100, "Billing hook"],
    ["Billing hook", 72, "Billing hook"],
    ["Billing hook", 48, "Billing…"],
    ["Billing hook", 12, "B…"],
    ["Billing hook", 11, ""],
  ])("ellipsize(%s, %i)", (text, room, want) => {
    expect(ellipsize(text, room, measure)).toBe(want);
  });
});

describe("rows in view", () => {
  const lines = Array.from({ length: 100 }, (_, i) => ({ y: i * ROW_HEIGHT, i }));
  it.each<[string, number, number, number, number[]]>([
    // [what, top, height, overscan, first and last row drawn]
    ["the top of the chart", 0, 390, 0, [0, 9]],
    ["a row cut at the band's top is drawn", ROW_HEIGHT * 10 + 5, 390, 0, [10, 20]],
    ["the overscan on both sides", ROW_HEIGHT * 50, 390, ROW_HEIGHT * 2, [48, 61]],
    ["the bottom of the chart", ROW_HEIGHT * 95, 1000, 0, [95, 99]],
    ["above the chart", -5000, 390, 0, []],
  ])("%s", (_, top, height, overscan, ends) => {
    const shown = linesInView(lines, top, height, overscan).map((l) => l.i);
    expect(shown.length ? [shown[0], shown.at(-1)] : []).toEqual(ends);
    // consecutive rows only
    expect(shown).toEqual(shown.map((_, k) => shown[0]! + k));
  });
});

describe("day ticks in view", () => {
  const cells = Array.from({ length: 30 }, (_, i) => ({ x: i * 24, i }));
  it.each<[string, number, number, number[]]>([
    // [what, left, right, first and last cell drawn]
    ["the start of the chart", 0, 240, [0, 9]],
    ["a cell cut at either edge is drawn", 30, 250, [1, 10]],
    ["a cell ending at the band's left edge is not", 48, 96, [2, 3]],
    ["the end of the chart", 600, 2000, [25, 29]],
    ["beyond the chart", 800, 1000, []],
  ])("%s", (_, left, right, ends) => {
    const shown = cellsInView(cells, () => 24, left, right).map((c) => c.i);
    expect(shown.length ? [shown[0], shown.at(-1)] : []).toEqual(ends);
    expect(shown).toEqual(shown.map((_, k) => shown[0]! + k));
  });
  it("takes each cell's own width", () => {
    const months = [
      { x: 0, width: 100, label: "Jan" },
      { x: 100, width: 300, label: "Feb" },
      { x: 400, width: 100, label: "Mar" },
    ];
    expect(cellsInView(months, (m) => m.width, 350, 380).map((m) => m.label)).toEqual(["Feb"]);
  });
});
