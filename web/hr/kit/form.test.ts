import { describe, expect, it } from "vitest";
import {
  buildSalary,
  canonicalSalary,
  chooseDepartment,
  createBody,
  editBody,
  emptyForm,
  formFromEmployee,
  linkMember,
  statusLock,
  type EmployeeForm,
} from "./form";
import type { Employee } from "./types";

const form = (o: Partial<EmployeeForm> = {}): EmployeeForm => ({ ...emptyForm(), firstName: "Asha", lastName: "Rao", ...o });
const stored: Employee = {
  id: "e1",
  firstName: "Asha",
  lastName: "Rao",
  status: "active",
  salary: { currency: "INR", base: 50000, hra: 20000, pfEnabled: true, esiEnabled: false, otherAllowances: null as unknown as number },
};

describe("salary object", () => {
  it.each([
    ["no payroll right", { base: "50000" }, false, null],
    ["base 0", { base: "0" }, true, null],
    ["blank base", { base: "" }, true, null],
    ["base abc", { base: "abc" }, true, null],
    [
      "amounts -5, abc and blank are left out",
      { base: "100", hra: "-5", specialAllowance: "abc", otherAllowances: " ", professionalTax: "200" },
      true,
      { base: 100, professionalTax: 200, pfEnabled: true, esiEnabled: true, currency: "INR" },
    ],
    ["an empty currency is INR", { base: "1", currency: "", esiEnabled: false }, true, { base: 1, pfEnabled: true, esiEnabled: false, currency: "INR" }],
  ])("%s", (_, o, sees, want) => expect(buildSalary(form(o), sees)).toEqual(want));

  it.each([
    [{ base: 1, currency: "INR" }, { currency: "INR", base: 1 }, true],
    [{ base: 1, hra: null as unknown as number }, { base: 1 }, true],
    [{ base: 1, hra: 0 }, { base: 1 }, false],
    [null, undefined, true],
  ])("canonical %j vs %j equal: %s", (a, b, same) => expect(canonicalSalary(a) === canonicalSalary(b)).toBe(same));
});

describe("edit body", () => {
  it("an untouched salary sends no key, even in another key order with nulls stored", () => {
    expect("salary" in editBody(formFromEmployee(stored), stored, true)).toBe(false);
  });
  it("a cleared base sends null", () => expect(editBody({ ...formFromEmployee(stored), base: "" }, stored, true).salary).toBeNull());
  it("without the payroll right no salary is sent whatever the form holds", () =>
    expect("salary" in editBody({ ...formFromEmployee(stored), base: "" }, stored, false)).toBe(false));
  it("trims names, nulls blanks, leaves blank ids, type and status out", () => {
    const b = editBody(form({ firstName: " Asha ", phone: " ", employmentType: "", status: "", userId: "" }), null, false);
    expect(b).toMatchObject({ firstName: "Asha", phone: null, workEmail: null, departmentId: null });
    for (const k of ["employmentType", "status", "userId", "membershipId", "salary"]) expect(k in b).toBe(false);
  });
});

describe("create body", () => {
  it.each([
    [
      "blanks left out, active, onboarding off",
      form(),
      false,
      { firstName: "Asha", lastName: "Rao", employmentType: "full_time", status: "active", suppressLifecycleAutomation: true },
    ],
    [
      "salary and onboarding",
      form({ base: "150000", startOnboarding: true, phone: "+91 1" }),
      true,
      {
        firstName: "Asha",
        lastName: "Rao",
        employmentType: "full_time",
        phone: "+91 1",
        status: "active",
        salary: { base: 150000, pfEnabled: true, esiEnabled: true, currency: "INR" },
        suppressLifecycleAutomation: false,
      },
    ],
  ])("%s", (_, f, sees, want) => expect(createBody(f, sees)).toEqual(want));
});

describe("department and designation", () => {
  const ds = [
    { id: "g-any", title: "Any", departmentId: null },
    { id: "g-eng", title: "Engineer", departmentId: "d-eng" },
  ];
  it.each([
    ["g-eng", "d-ops", ""],
    ["g-eng", "d-eng", "g-eng"],
    ["g-any", "d-ops", "g-any"],
    ["", "d-ops", ""],
  ])("designation %s after choosing %s → %s", (des, dep, want) => expect(chooseDepartment(form({ designationId: des }), dep, ds).designationId).toBe(want));
});

describe("member linking", () => {
  const d = {
    id: "m1",
    userId: "u1",
    membershipId: "m1",
    firstName: "Nia",
    lastName: "Park",
    workEmail: "nia@x.test",
    avatarFileId: "f1",
    roleName: "member",
    createdAt: "",
    draft: true as const,
  };
  it("copies names when creating, only ids when editing; none clears both", () => {
    expect(linkMember(form(), d, true)).toMatchObject({ userId: "u1", membershipId: "m1", firstName: "Nia", workEmail: "nia@x.test", avatarFileId: "f1" });
    expect(linkMember(form(), d, false)).toMatchObject({ userId: "u1", firstName: "Asha" });
    expect(linkMember(form({ userId: "u1", membershipId: "m1" }), null, false)).toMatchObject({ userId: "", membershipId: "" });
  });
});

describe("status lock", () => {
  it.each([
    [{ status: "terminated", offboardingCases: [{ status: "cancelled" }] }, true],
    [{ status: "terminated", offboardingCases: [] }, false],
    [{ status: "active", offboardingCases: [{ status: "initiated" }] }, false],
  ])("%j locked: %s", (e, locked) => expect(statusLock({ id: "e", firstName: "", lastName: "", ...e }).locked).toBe(locked));
});
