import { describe, expect, it } from "vitest";
import { activityLine, boardColumns, daysAgo, filterBugs, NO_FILTERS, rightsOf, statusFilterLabel } from "./lists";

const b = (o: object) => ({
  id: "1",
  bugKey: "CORE-1",
  projectId: "p1",
  projectName: "Apollo",
  title: "Login broken",
  status: "new",
  priority: "high",
  assigneeId: "u1",
  ...o,
});

describe("rights from the module status", () => {
  const all = ["qa.create", "qa.edit", "qa.assign", "qa.delete", "qa.change_status", "qa.manage_visibility", "qa.ai_use"];
  it.each([
    ["lead", { enabled: true, capability: "QA_LEAD", external: false, permissions: all }, { edit: true, delete: true, comment: true, ai: true }],
    [
      "external with every permission still only comments",
      { enabled: true, capability: "EXTERNAL_CLIENT", external: true, permissions: all },
      { edit: false, delete: false, comment: true, ai: false },
    ],
    [
      "create only comments",
      { enabled: true, capability: "R", external: false, permissions: ["qa.create"] },
      { edit: false, delete: false, comment: true, ai: false },
    ],
    [
      "edit alone may comment",
      { enabled: true, capability: "R", external: false, permissions: ["qa.edit"] },
      { edit: true, delete: false, comment: true, ai: false },
    ],
    ["no answer", null, { edit: false, delete: false, comment: false, ai: false }],
  ] as const)("%s", (_n, access, want) => expect(rightsOf(access as never)).toMatchObject(want));
});

describe("filters", () => {
  const bugs = [
    b({}),
    b({ id: "2", bugKey: "WEB-3", projectId: "p2", projectName: "Beacon", title: "Hero blurry", status: "blocked", priority: "low", assigneeId: null }),
  ];
  it.each([
    ["search by key, any case", { search: "web-3" }, ["2"]],
    ["search by project name", { search: "apollo" }, ["1"]],
    ["several statuses", { statuses: ["blocked", "new"] }, ["1", "2"]],
    ["assignee", { assignee: "u1" }, ["1"]],
    ["priority and project", { priority: "low", projectId: "p1" }, []],
  ] as const)("%s", (_n, f, ids) => expect(filterBugs(bugs, { ...NO_FILTERS, ...f } as never).map((x) => x.id)).toEqual(ids));
});

it("board columns follow the status order, unknown statuses last", () => {
  const cols = boardColumns([b({ status: "parked" }), b({ status: "closed" }), b({ status: "new" })]);
  expect(cols.map((c) => c.status).slice(-2)).toEqual(["cannot_reproduce", "parked"]);
  expect(cols[0]!.bugs).toHaveLength(1);
});

it.each([
  [[], "Status All"],
  [["in_progress", "wont_fix", "odd_one"], "Status In Progress, Won't Fix, odd one"],
])("status filter label %j", (s, out) => expect(statusFilterLabel(s)).toBe(out));

it.each([
  [{ action: "status_changed", field: "status", oldValue: "new", newValue: "triaged" }, "status changed status: new → triaged"],
  [{ action: "updated", field: "assigneeId", oldValue: null, newValue: "" }, "updated assigneeId: — → —"],
  [{ action: "qa.commented" }, "qa commented"],
])("activity %o", (a, out) => expect(activityLine(a)).toBe(out));

it.each([
  [null, "—"],
  ["2026-12-14T08:00:00Z", "today"],
  ["2026-12-10T08:00:00Z", "4d ago"],
])("age %s", (iso, out) => expect(daysAgo(iso, new Date("2026-12-14T12:00:00Z"))).toBe(out));
