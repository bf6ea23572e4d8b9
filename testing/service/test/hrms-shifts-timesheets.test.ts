import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { hrData } from "../src/hrms/store.ts";
import { openRecord } from "../src/hrms/attendance.ts";
import { orgDay, orgInstant, plusDays } from "../src/hrms/day.ts";
import { PROJECT_IDS } from "../src/projects-seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  const org = d.seed.ids.orgMain;
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};
const O = () => d.seed.ids.orgMain;
const today = () => orgDay(d.ctx, O());
const mondayOf = (day: string) => plusDays(day, -((new Date(`${day}T12:00:00Z`).getUTCDay() + 6) % 7));
const HANA = "hana@corvanta.test";
const SAM = "sam@corvanta.test";
const MILO = "milo@corvanta.test";

test("shifts: weekly off defaults to the weekend, managers only write, a shift still assigned is not deleted", async () => {
  const hana = await as(HANA);
  const sam = await as(SAM);
  const made = await hana("POST", "/hrms/shifts", { name: " Late ", startTime: "14:00", endTime: "23:00", graceMinutes: 5, breakMinutes: 45 });
  assert.equal(made.status, 201);
  assert.deepEqual([made.json.name, made.json.weeklyOff, made.json.code, made.json.isActive], ["Late", [0, 6], null, true]);
  const cases: Array<[unknown, string]> = [
    [{ name: "", startTime: "09:00", endTime: "17:00" }, "name should not be empty"],
    [{ name: "X", startTime: "9:00", endTime: "17:00" }, "startTime must be a time HH:MM"],
    [{ name: "X", startTime: "09:00", endTime: "17:00", weeklyOff: [7] }, "weeklyOff must list weekdays 0 to 6"],
    [{ name: "X", startTime: "09:00", endTime: "17:00", breakMinutes: -1 }, "breakMinutes must be a whole number of minutes"],
  ];
  for (const [body, message] of cases) assert.deepEqual((await hana("POST", "/hrms/shifts", body)).json.message, [message]);
  assert.equal((await sam("POST", "/hrms/shifts", { name: "Mine", startTime: "09:00", endTime: "17:00" })).status, 403);
  assert.equal((await sam("GET", "/hrms/shifts")).status, 403);
  // The inactive shift is listed only when asked for.
  const names = async (q: string) => ((await hana("GET", `/hrms/shifts${q}`)).json as Array<{ name: string }>).map((s) => s.name).sort();
  assert.deepEqual(await names(""), ["General Shift", "Late", "Night Shift"]);
  assert.deepEqual(await names("?includeInactive=true"), ["General Shift", "Late", "Night Shift", "Weekend Support"]);
  const general = await hana("DELETE", "/hrms/shifts/sh-general");
  assert.deepEqual([general.status, general.json.message], [409, "General Shift is still assigned to employees — remove their assignments first"]);
  assert.equal((await hana("DELETE", `/hrms/shifts/${made.json.id}`)).status, 204);
});

test("assignments: Nina's ended night shift and active general one; states by the organisation's day", async () => {
  const hana = await as(HANA);
  const nina = (await hana("GET", "/hrms/shifts/employees/e-nina")).json as Array<{ shift: { name: string }; state: string; effectiveTo: string | null }>;
  assert.deepEqual(
    nina.map((a) => [a.shift.name, a.state]),
    [
      ["General Shift", "active"],
      ["Night Shift", "ended"],
    ],
  );
  const up = await hana("POST", "/hrms/shifts/sh-night/assign", { employeeId: "e-noah", effectiveFrom: plusDays(today(), 3) });
  assert.deepEqual([up.status, up.json.state, up.json.employee.firstName, up.json.effectiveTo], [201, "upcoming", "Noah", null]);
  const bad = await hana("POST", "/hrms/shifts/sh-night/assign", { employeeId: "e-noah", effectiveFrom: today(), effectiveTo: plusDays(today(), -1) });
  assert.deepEqual(bad.json.message, ["effectiveTo must not be before effectiveFrom"]);
  assert.equal((await hana("POST", "/hrms/shifts/sh-weekend/assign", { employeeId: "e-noah", effectiveFrom: today() })).status, 409);
  const detail = (await hana("GET", "/hrms/shifts/sh-night")).json;
  assert.ok(detail.assignments.some((a: { id: string }) => a.id === up.json.id));
  assert.equal((await hana("DELETE", `/hrms/shifts/assignments/${up.json.id}`)).status, 204);
});

test("lateness follows the shift in force: start plus grace, overnight too; without a shift 09:30", async () => {
  const day = today();
  const at = (hhmm: string) => orgInstant(d.ctx, O(), `${day}T${hhmm}:00`)!.toISOString();
  const cases: Array<[string, string, string]> = [
    ["e-jonas", "22:09", "present"], // night shift 22:00, grace 10
    ["e-jonas", "22:11", "late"],
    ["e-jonas", "21:30", "present"], // early
    ["e-aisha", "09:14", "present"], // general 09:00, grace 15
    ["e-aisha", "09:16", "late"],
    ["e-nobody", "09:29", "present"],
    ["e-nobody", "09:31", "late"],
  ];
  for (const [employee, hhmm, want] of cases) assert.equal(openRecord(d.ctx, hrData(d.ctx), O(), employee, at(hhmm)).status, want, `${employee} ${hhmm}`);
});

test("weekly timesheets: one per Monday, manual lines, project time pulled in on submit, HR reviews", async () => {
  const milo = await as(MILO);
  const hana = await as(HANA);
  const monday = mondayOf(today());
  const lastMonday = plusDays(monday, -7);
  const tuesday = plusDays(lastMonday, 1);
  assert.deepEqual((await milo("POST", "/hrms/timesheets", { weekStart: tuesday })).json.message, ["weekStart must be a Monday (YYYY-MM-DD)"]);
  const sheet = (await milo("POST", "/hrms/timesheets", { weekStart: lastMonday })).json;
  assert.equal((await milo("POST", "/hrms/timesheets", { weekStart: lastMonday })).status, 409);
  const added = (await milo("POST", `/hrms/timesheets/${sheet.id}/lines`, { date: tuesday, minutes: 90, label: "Docs" })).json;
  assert.deepEqual([added.totalMinutes, added.lines[0].source], [90, "manual"]);
  assert.equal((await milo("POST", `/hrms/timesheets/${sheet.id}/lines`, { date: plusDays(lastMonday, 7), minutes: 30 })).status, 400);
  assert.equal((await hana("POST", `/hrms/timesheets/${sheet.id}/lines`, { date: tuesday, minutes: 30 })).status, 403);
  const submitted = (await milo("POST", `/hrms/timesheets/${sheet.id}/submit`)).json;
  // Last week's seeded project time (Monday to Friday) joins the manual line.
  const pulled = submitted.lines.filter((l: { source: string }) => l.source === "time-entry");
  assert.equal(submitted.status, "submitted");
  assert.ok(pulled.length >= 5, `pulled ${pulled.length}`);
  assert.ok(pulled.every((l: { date: string }) => l.date >= lastMonday && l.date <= plusDays(lastMonday, 6)));
  assert.equal(submitted.totalMinutes, 90 + pulled.reduce((n: number, l: { minutes: number }) => n + l.minutes, 0));
  const pulledLine = pulled[0].id;
  assert.equal((await milo("POST", `/hrms/timesheets/${sheet.id}/lines`, { date: tuesday, minutes: 30 })).status, 409);
  assert.equal((await milo("POST", `/hrms/timesheets/${sheet.id}/review`, { action: "approved" })).status, 403);
  const rejected = (await hana("POST", `/hrms/timesheets/${sheet.id}/review`, { action: "rejected", reviewNote: " Split by project " })).json;
  assert.deepEqual([rejected.status, rejected.reviewNote], ["rejected", "Split by project"]);
  assert.equal((await milo("DELETE", `/hrms/timesheets/${sheet.id}/lines/${pulledLine}`)).status, 409);
  // Resubmitting pulls the entries in again instead of doubling them.
  const again = (await milo("POST", `/hrms/timesheets/${sheet.id}/submit`)).json;
  assert.equal(again.totalMinutes, submitted.totalMinutes);
  assert.equal((await hana("POST", `/hrms/timesheets/${sheet.id}/review`, { action: "approved" })).json.status, "approved");
  const listed = (await hana("GET", "/hrms/timesheets?status=approved")).json as Array<{ id: string; employee: { userId: string } }>;
  assert.equal(listed.find((x) => x.id === sheet.id)?.employee.userId, d.seed.ids.users.member);
});

test("time entries: the lock is the service's — future days and days outside granted ranges are refused, a request approved opens them", async () => {
  const sam = await as(SAM);
  const hana = await as(HANA);
  const milo = await as(MILO);
  const ada = await as("ada@corvanta.test");
  const day = today();
  const monday = mondayOf(day);
  const refused = await sam("POST", "/time-entries", { label: "Support", date: day, minutes: 60, billable: false });
  assert.deepEqual([refused.status, refused.json.message], [403, `Time entry for ${day} needs HR approval — request access to unlock it.`]);
  const future = await milo("POST", "/time-entries", { label: "Support", date: plusDays(day, 1), minutes: 60 });
  assert.deepEqual([future.status, future.json.message], [403, "Time can't be logged for a future date."]);
  assert.equal((await milo("POST", "/time-entries", { label: "Support", date: day, minutes: 1470 })).status, 400);
  // The earlier areas' users keep logging: Milo inside his seeded grant, Ada as an owner anywhere.
  const mine = await milo("POST", "/time-entries", { projectId: PROJECT_IDS.apollo, label: "QA", date: day, minutes: 1440, billable: true });
  assert.deepEqual([mine.status, mine.json.project], [201, { name: "Apollo Launch" }]);
  assert.equal((await ada("POST", "/time-entries", { label: "Audit", date: plusDays(day, -60), minutes: 30 })).status, 201);
  assert.equal((await milo("PATCH", `/time-entries/${mine.json.id}`, { date: plusDays(day, -30) })).status, 403);

  const asked = (await sam("POST", "/hrms/timesheets/access-requests", { fromDate: monday, toDate: plusDays(monday, 6), reason: "Catch-up" })).json;
  assert.deepEqual((await sam("GET", "/hrms/timesheets/access-requests/mine")).json, {
    grants: [],
    requests: [{ id: asked.id, status: "pending", fromDate: monday, toDate: plusDays(monday, 6) }],
  });
  assert.equal((await sam("GET", "/hrms/timesheets/access-requests")).status, 403);
  const queue = (await hana("GET", "/hrms/timesheets/access-requests?status=pending")).json as Array<{ id: string; employee: { firstName: string } }>;
  assert.equal(queue.find((q) => q.id === asked.id)?.employee.firstName, "Sam");
  assert.equal((await hana("POST", `/hrms/timesheets/access-requests/${asked.id}/review`, { action: "approved" })).json.status, "approved");
  assert.deepEqual((await sam("GET", "/hrms/timesheets/access-requests/mine")).json.grants, [{ fromDate: monday, toDate: plusDays(monday, 6) }]);
  const now = await sam("POST", "/time-entries", { label: "Support", date: day, minutes: 60 });
  assert.equal(now.status, 201);
  const edited = await sam("PATCH", `/time-entries/${now.json.id}`, { billable: true });
  assert.deepEqual([edited.status, edited.json.billable], [200, true]);
  // The week's list is asked from Monday 00:00 to the next Monday 00:00 on the organisation's clock.
  const from = orgInstant(d.ctx, O(), `${monday}T00:00:00`)!.toISOString();
  const to = orgInstant(d.ctx, O(), `${plusDays(monday, 7)}T00:00:00`)!.toISOString();
  const week = (await sam("GET", `/time-entries?from=${from}&to=${to}`)).json as Array<{ id: string; date: string; minutes: number }>;
  assert.deepEqual(
    week.map((e) => [e.id, e.date, e.minutes]),
    [[now.json.id, day, 60]],
  );
});
