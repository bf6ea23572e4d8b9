import { describe, expect, it } from "vitest";
import type { Member } from "@/api/members";
import { directoryRows, draftEmployees } from "./drafts";
import type { Employee } from "./types";

const member = (id: string, userId: string, category: string, email = `${userId}@x.test`): Member => ({
  id,
  userId,
  role: { id: "r", name: "team_lead", roleCategory: category },
  createdAt: "2026-01-01T00:00:00Z",
  user: { id: userId, email },
});
const emp = (id: string, userId: string | null, firstName: string, more: Partial<Employee> = {}): Employee => ({
  id,
  userId,
  firstName,
  lastName: "Rao",
  status: "active",
  ...more,
});

describe("drafts", () => {
  const members = [
    member("m1", "u1", "managerial"),
    member("m2", "u2", "external"),
    member("m3", "u3", "guest"),
    member("m4", "u4", "operational"),
    member("m5", "u5", "operational", "zed@x.test"),
  ];
  const all = [emp("e1", "u1", "Asha"), emp("e4", "u4", "Kai", { departmentId: "d2" })];
  const users = [{ id: "u5", email: "zed@x.test", firstName: null, lastName: null }];

  it("leave out externals, guests and linked members; names fall back to the e-mail", () => {
    const d = draftEmployees(members, users, all);
    expect(d.map((x) => x.userId)).toEqual(["u5"]);
    expect(d[0]).toMatchObject({ id: "m5", membershipId: "m5", firstName: "zed", lastName: "", workEmail: "zed@x.test", roleName: "team_lead" });
  });

  it("recognised against the unfiltered list: a filtered directory turns no employee into a draft", () => {
    const filtered = all.filter((e) => e.departmentId === "d2");
    const rows = directoryRows(filtered, draftEmployees(members, users, all), "");
    expect(rows.map((r) => (r.kind === "draft" ? `draft:${r.draft.userId}` : r.employee.id))).toEqual(["e4", "draft:u5"]);
  });

  it.each([
    ["", ["e1", "e9", "m5"]],
    ["ZED", ["m5"]],
    ["#7", []],
    ["77", ["e9"]],
  ])("search %j → %j", (q, want) => {
    const rows = directoryRows(
      [emp("e1", "u1", "Asha"), emp("e9", null, "Ravi", { employeeNumber: "77", offboardingCases: [{ status: "initiated" }] })],
      draftEmployees(members, users, all),
      q,
    );
    expect(rows.map((r) => (r.kind === "draft" ? r.draft.id : r.employee.id))).toEqual(want);
  });

  it("an employee row carries the effective status, a draft row 'draft'", () => {
    const rows = directoryRows([emp("e9", null, "Ravi", { offboardingCases: [{ status: "in_progress" }] })], draftEmployees(members, users, all), "");
    expect(rows.map((r) => r.status)).toEqual(["terminated", "draft"]);
  });
});
