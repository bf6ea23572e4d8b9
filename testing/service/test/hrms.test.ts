import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";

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

test("the home and recruiting pages read the HR records as before", async () => {
  const cases: Array<[string, string, (json: any) => unknown, unknown]> = [
    ["milo@corvanta.test", "/hrms/employees/me", (j) => [j.id, j.firstName, j.lastName], ["e-member", "Milo", "Fischer"]],
    [
      "milo@corvanta.test",
      "/hrms/employees/birthdays?days=7",
      (j) => j.map((b: any) => [b.name, b.department, b.daysUntil, "salary" in b]),
      [
        ["Hana Sato", "People", 0, false],
        ["Ada Lindqvist", "Operations", 3, false],
      ],
    ],
    [
      "milo@corvanta.test",
      "/hrms/leave/balances",
      (j) => j.map((b: any) => [b.leaveType, b.remaining]),
      [
        ["Annual", 14],
        ["Sick", 9],
      ],
    ],
    ["eli@corvanta.test", "/hrms/leave/requests?mine=true&status=pending", (j) => j.map((l: any) => l.id), ["lr2"]],
    ["ada@corvanta.test", "/hrms/attendance/corrections?status=pending", (j) => j.map((x: any) => x.employeeName), ["Milo Fischer"]],
    ["ada@corvanta.test", "/hrms/onboarding", (j) => j.map((x: any) => x.status), ["pending", "completed", "in_progress"]],
    ["ada@corvanta.test", "/hrms/offboarding", (j) => j.map((x: any) => x.status), ["in_progress", "completed", "cancelled"]],
    [
      "ada@corvanta.test",
      "/hrms/overview",
      (j) => Object.keys(j).sort(),
      ["byDepartment", "pendingCorrections", "pendingLeaveRequests", "presentToday", "totalEmployees"],
    ],
    // The recruiting job form: departments and office locations with their active flags.
    [
      "rhea@corvanta.test",
      "/hrms/departments",
      (j) => j.filter((x: any) => ["dep-eng", "dep-old"].includes(x.id)).map((x: any) => [x.name, x.active]),
      [
        ["Engineering", true],
        ["Legacy Ops", false],
      ],
    ],
    [
      "rhea@corvanta.test",
      "/hrms/locations",
      (j) => j.map((x: any) => [x.name, x.city, x.state, x.country, x.active]),
      [
        ["Berlin HQ", "Berlin", null, "Germany", true],
        ["Pune Office", "Pune", "Maharashtra", "India", true],
        ["pune office", "pune", "maharashtra", "india", true],
        ["Old Office", "Bonn", null, "Germany", false],
      ],
    ],
  ];
  for (const [email, path, pick, want] of cases) {
    const r = await (await as(email))("GET", path);
    assert.equal(r.status, 200, `${email} ${path}: ${r.text}`);
    assert.deepEqual(pick(r.json), want, `${email} ${path}`);
  }
});
