import { describe, expect, it } from "vitest";
import { staleAfter } from "./api";

// A list the change does not mark stale keeps showing the state before it.
describe("what a change refreshes", () => {
  it.each([
    ["employee", ["hrms/employees/o1", "hrms/employee/o1", "hrms/me/o1", "hrms/profile/o1", "hrms/history/o1", "users", "hrms/overview/o1"]],
    ["invite", ["hrms/employees/o1", "hrms/employee/o1", "members/o1", "invitations/o1"]],
    ["department", ["hrms/departments/o1"]],
    ["designation", ["hrms/designations/o1"]],
    ["document", ["hrms/documents/o1"]],
  ] as const)("%s", (change, want) => expect(staleAfter(change, "o1").map((k) => k.join("/"))).toEqual(want));
});
