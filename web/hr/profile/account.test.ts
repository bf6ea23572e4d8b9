import { describe, expect, it } from "vitest";
import type { Employee, EmployeeProfile } from "../kit/types";
import { accountReducer, checklist, completeness, employmentTypeWords, idleAccount, myDetailsBody, personalCalls, relationshipChoices } from "./account";

describe("My Account's sections", () => {
  it("one section at a time, reset to the stored values on entering, cancelled by a tab switch, kept on a failed save", () => {
    let s = accountReducer(idleAccount, { type: "edit", section: "contact", stored: { phone: "1" } });
    s = accountReducer(s, { type: "change", key: "phone", value: "2" });
    expect(s).toMatchObject({ editing: "contact", values: { phone: "2" } });
    // Another section's Edit does nothing while one is in edit mode.
    expect(accountReducer(s, { type: "edit", section: "address", stored: { line1: "x" } })).toBe(s);
    s = accountReducer(s, { type: "saving" });
    s = accountReducer(s, { type: "failed", message: "Couldn't save your contact details." });
    expect(s).toEqual({ editing: "contact", values: { phone: "2" }, saving: false, error: "Couldn't save your contact details." });
    s = accountReducer(s, { type: "cancel" });
    expect(s).toEqual(idleAccount);
    // Entering again starts from the stored values, not from what was typed before.
    s = accountReducer(s, { type: "edit", section: "contact", stored: { phone: "1" } });
    expect(s.values).toEqual({ phone: "1" });
    expect(accountReducer(s, { type: "tab" })).toEqual(idleAccount);
    expect(accountReducer(idleAccount, { type: "change", key: "phone", value: "3" })).toBe(idleAccount);
  });
});

describe("the profile checklist", () => {
  const e = (more: Partial<Employee> = {}): Employee => ({ id: "e1", firstName: "Sam", lastName: "Ortiz", ...more });
  const profile = (more: Partial<EmployeeProfile> = {}): EmployeeProfile => ({
    addresses: [],
    emergencyContacts: [],
    familyMembers: [],
    educations: [],
    workExperiences: [],
    skills: [],
    ...more,
  });
  const labels = (items: { label: string; done: boolean }[]) => items.map((i) => (i.done ? `+${i.label}` : i.label));

  it("without a record: photo and full name", () => {
    const items = checklist({ firstName: "Gus", lastName: "" }, null, null, null);
    expect(labels(items)).toEqual(["Profile photo", "Full name"]);
    expect(completeness(checklist({ firstName: "Gus", lastName: "G", avatarFileId: "f" }, null, null, null))).toBe(100);
  });

  const cases: Array<[string, EmployeeProfile, unknown[] | null, string[], number]> = [
    [
      "without bankAccounts, before documents load",
      profile(),
      null,
      [
        "Profile photo",
        "+Full name",
        "Gender",
        "Date of birth",
        "Phone number",
        "Personal email",
        "+Address",
        "Emergency contact",
        "Education",
        "Work experience",
        "Skills",
      ],
      18,
    ],
    [
      "with bank accounts and a null statutory profile",
      profile({ bankAccounts: [{ id: "b" }], statutoryProfile: null }),
      null,
      [
        "Profile photo",
        "+Full name",
        "Gender",
        "Date of birth",
        "Phone number",
        "Personal email",
        "+Address",
        "Emergency contact",
        "Education",
        "Work experience",
        "Skills",
        "+Bank account",
        "Statutory details",
      ],
      23,
    ],
    [
      "after documents load (none)",
      profile({ statutoryProfile: { countryCode: "IN" }, skills: [{ id: "s" }] }),
      [],
      [
        "Profile photo",
        "+Full name",
        "Gender",
        "Date of birth",
        "Phone number",
        "Personal email",
        "+Address",
        "Emergency contact",
        "Education",
        "Work experience",
        "+Skills",
        "+Statutory details",
        "Documents",
      ],
      31,
    ],
    [
      "after documents load (one)",
      profile({ emergencyContacts: [{ id: "c", name: "A", phone: "1" }] }),
      [{}],
      [
        "Profile photo",
        "+Full name",
        "Gender",
        "Date of birth",
        "Phone number",
        "Personal email",
        "+Address",
        "+Emergency contact",
        "Education",
        "Work experience",
        "Skills",
        "+Documents",
      ],
      33,
    ],
  ];
  it.each(cases)("%s", (_what, p, docs, expected, percent) => {
    // The record's own address text counts as an address.
    const items = checklist({ firstName: "Sam", lastName: "Ortiz" }, e({ address: "1 Main St" }), p, docs);
    expect(labels(items)).toEqual(expected);
    expect(completeness(items)).toBe(percent);
  });
});

describe("the Personal Information save", () => {
  const user = { firstName: "Sam", lastName: "Ortiz" };
  const cases: Array<[string, Record<string, string>, boolean, string[]]> = [
    ["unchanged names with a record: one call", { firstName: " Sam ", lastName: "Ortiz", gender: "male" }, true, ["employee"]],
    ["a changed name with a record: two calls", { firstName: "Samuel", lastName: "Ortiz" }, true, ["employee", "user"]],
    ["no record: the user account only", { firstName: "Sam", lastName: "Ortiz" }, false, ["user"]],
  ];
  it.each(cases)("%s", (_what, v, hasRecord, to) => {
    expect(personalCalls(v, user, hasRecord).map((c) => c.to)).toEqual(to);
  });
  it("sends gender and birth date or null", () => {
    expect(personalCalls({ firstName: "Sam", lastName: "Ortiz", gender: "", dateOfBirth: "" }, user, true)[0].body).toEqual({
      firstName: "Sam",
      lastName: "Ortiz",
      gender: null,
      dateOfBirth: null,
    });
  });
});

describe("Edit my details and the small texts", () => {
  it("names trimmed, every other blank as null", () => {
    expect(myDetailsBody({ firstName: " Sam ", lastName: "", phone: " ", address: " 1 Main " })).toEqual({
      firstName: "Sam",
      lastName: "",
      phone: null,
      personalEmail: null,
      dateOfBirth: null,
      gender: null,
      address: "1 Main",
      emergencyContactName: null,
      emergencyContactPhone: null,
    });
  });
  it("employment type words and relationship choices", () => {
    expect([employmentTypeWords("full_time"), employmentTypeWords(null)]).toEqual(["Full Time", "Employee"]);
    expect(relationshipChoices("Cousin").slice(0, 2)).toEqual(["Cousin", "Mother"]);
    expect(relationshipChoices("Spouse")[0]).toBe("Mother");
  });
});
