import { describe, expect, it } from "vitest";
import type { Employee } from "../kit/types";
import { cardMenu, statusBody, type MenuRights } from "./card-menu";

const users = new Map([
  ["u-ok", { active: true, mustChangePassword: false }],
  ["u-temp", { active: true, mustChangePassword: true }],
  ["u-off", { active: false, mustChangePassword: false }],
]);
const emp = (more: Partial<Employee>): Employee => ({ id: "e", firstName: "Ann", lastName: "Lee", status: "active", userId: null, ...more });
const ALL: MenuRights = { edit: true, delete: true };
const labels = (e: Employee, rights = ALL) => cardMenu(e, users, rights).map((a) => a.label);

describe("card menu", () => {
  it.each<[string, Partial<Employee>, string[]]>([
    ["active with a login in use", { userId: "u-ok" }, ["View profile", "Edit", "Deactivate", "Terminate"]],
    ["must still change the temporary password", { userId: "u-temp" }, ["View profile", "Edit", "Resend invite", "Terminate"]],
    ["no login", {}, ["View profile", "Edit", "Invite", "Terminate"]],
    ["a login that was removed", { userId: "u-gone" }, ["View profile", "Edit", "Invite", "Terminate"]],
    ["a disabled login: neither invited nor deactivated", { userId: "u-off" }, ["View profile", "Edit", "Terminate"]],
    ["inactive", { status: "inactive", userId: "u-ok" }, ["View profile", "Edit", "Activate", "Terminate"]],
    ["an open exit case: neither Deactivate nor Terminate", { userId: "u-ok", offboardingCases: [{ status: "initiated" }] }, ["View profile", "Edit"]],
    ["inactive with an open case: not activated", { status: "inactive", offboardingCases: [{ status: "in_progress" }] }, ["View profile", "Edit"]],
    ["terminated, its case cancelled", { status: "terminated", offboardingCases: [{ status: "cancelled" }] }, ["View profile", "Edit", "Reactivate"]],
    ["terminated after a completed exit stays locked", { status: "terminated", offboardingCases: [{ status: "completed" }] }, ["View profile", "Edit"]],
    ["terminated without cases", { status: "terminated" }, ["View profile", "Edit", "Reactivate"]],
  ])("%s", (_name, more, want) => {
    expect(labels(emp(more))).toEqual(want);
  });

  it.each<[string, MenuRights, string[]]>([
    ["no rights: only the profile", { edit: false, delete: false }, ["View profile"]],
    ["delete without edit", { edit: false, delete: true }, ["View profile", "Terminate"]],
    ["edit without delete", { edit: true, delete: false }, ["View profile", "Edit", "Deactivate"]],
  ])("%s", (_name, rights, want) => {
    expect(labels(emp({ userId: "u-ok" }), rights)).toEqual(want);
  });

  it("sends the status each change names", () => {
    const [deactivate] = cardMenu(emp({ userId: "u-ok" }), users, ALL).filter((a) => a.kind === "deactivate");
    const [activate] = cardMenu(emp({ status: "inactive" }), users, ALL).filter((a) => a.kind === "activate");
    expect([statusBody(deactivate!), statusBody(activate!), statusBody({ kind: "edit", label: "Edit" })]).toEqual([
      { status: "inactive" },
      { status: "active" },
      null,
    ]);
  });
});
