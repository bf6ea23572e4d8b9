import { describe, expect, it } from "vitest";
import type { EmployeeProfile, Employee } from "../kit/types";
import { canEditRecords } from "../kit/profile-slots";
import {
  aboutSentence,
  compensationBody,
  compensationText,
  emergencyContacts,
  experienceYears,
  hasBankOrStatutory,
  inBatches,
  memberProjects,
  taskCounts,
  visibleSections,
} from "./profile";

const profile = (more: Partial<EmployeeProfile> = {}): EmployeeProfile => ({
  addresses: [],
  emergencyContacts: [],
  familyMembers: [],
  educations: [],
  workExperiences: [],
  skills: [],
  ...more,
});
const contact = (name: string, isPrimary = false) => ({ id: name, name, phone: "1", relationship: "Friend", isPrimary });
const emp = (more: Partial<Employee> = {}): Employee => ({ id: "e", firstName: "Ann", lastName: "Lee", ...more });

describe("profile sections", () => {
  it.each<[string, boolean, EmployeeProfile | null, string[]]>([
    [
      "payroll viewer, no bank keys",
      true,
      profile(),
      ["basic", "personal", "emergency", "compensation", "about", "family", "education", "experience", "work", "addresses", "skills"],
    ],
    [
      "no payroll right: no compensation",
      false,
      profile(),
      ["basic", "personal", "emergency", "about", "family", "education", "experience", "work", "addresses", "skills"],
    ],
    [
      "bank and statutory when the service sent them",
      false,
      profile({ bankAccounts: [], statutoryProfile: null }),
      ["basic", "personal", "emergency", "about", "bank", "statutory", "family", "education", "experience", "work", "addresses", "skills"],
    ],
  ])("%s", (_name, seesPay, p, want) => {
    expect(visibleSections(seesPay, p)).toEqual(want);
  });

  it.each<[string, EmployeeProfile | null, boolean]>([
    ["no profile", null, false],
    ["keys present but empty", profile({ bankAccounts: [], statutoryProfile: null }), false],
    ["an account", profile({ bankAccounts: [{ id: "b" }] }), true],
    ["a statutory profile", profile({ statutoryProfile: { countryCode: "IN" } }), true],
  ])("Bank & Statutory: %s", (_name, p, want) => {
    expect(hasBankOrStatutory(p)).toBe(want);
  });

  it.each<[string, string | null, string[], boolean]>([
    ["the employee himself", "u1", [], true],
    ["an HR editor", "u2", ["hrms.employee.edit"], true],
    ["a payroll manager", "u2", ["hrms.payroll.manage"], true],
    ["a viewer only", "u2", ["hrms.employee.view", "hrms.payroll.view"], false],
    ["nobody signed in", null, [], false],
  ])("records editable by %s", (_name, me, held, want) => {
    expect(canEditRecords({ userId: "u1" }, me, (p) => held.includes(p))).toBe(want);
  });
});

describe("emergency contacts", () => {
  it.each<[string, Partial<Employee>, EmployeeProfile | null, Array<[string, string]>]>([
    [
      "the primary first, then Secondary and Contact {n}",
      {},
      profile({ emergencyContacts: [contact("Bo"), contact("Cy", true), contact("Di"), contact("Ed")] }),
      [
        ["Primary", "Cy"],
        ["Secondary", "Bo"],
        ["Contact 3", "Di"],
        ["Contact 4", "Ed"],
      ],
    ],
    [
      "without a primary the first one",
      {},
      profile({ emergencyContacts: [contact("Bo"), contact("Cy")] }),
      [
        ["Primary", "Bo"],
        ["Secondary", "Cy"],
      ],
    ],
    ["the record's own contact when the list is empty", { emergencyContactName: "Zoe", emergencyContactPhone: "9" }, profile(), [["Primary", "Zoe"]]],
    ["the record's own contact before the profile loads", { emergencyContactName: "Zoe" }, null, [["Primary", "Zoe"]]],
    ["none at all", {}, profile(), []],
  ])("%s", (_name, more, p, want) => {
    expect(emergencyContacts(emp(more), p).map((c) => [c.label, c.name])).toEqual(want);
  });
});

describe("about sentence", () => {
  const date = (iso: string) => `<${iso}>`;
  it.each<[string, Partial<Employee>, string]>([
    [
      "everything known",
      { designation: { title: "Engineer" }, department: { name: "Ops" }, employmentType: "full_time", joiningDate: "2024-03-01T00:00:00Z" },
      "Ann Lee is a Engineer in Ops, employed as full time since <2024-03-01>.",
    ],
    [
      "no designation, no department",
      { employmentType: "part_time", joiningDate: "2024-03-01" },
      "Ann Lee is a team member, employed as part time since <2024-03-01>.",
    ],
    ["no type, no date", { departmentName: "Ops" }, "Ann Lee is a team member in Ops, employed as — since —."],
  ])("%s", (_name, more, want) => {
    expect(aboutSentence(emp(more), date)).toBe(want);
  });
});

describe("experience and work", () => {
  it.each<[string, Array<{ yearsExperience?: number | null }>, number]>([
    ["the largest", [{ yearsExperience: 3 }, { yearsExperience: 8 }, { yearsExperience: null }], 8],
    ["none recorded", [{}, { yearsExperience: null }], 0],
    ["no skills", [], 0],
  ])("experience years: %s", (_name, skills, want) => {
    expect(experienceYears(skills)).toBe(want);
  });

  it("lists the user's non-template projects and counts done tasks by status or completion time", () => {
    const projects = [
      { id: "p1", name: "A", members: [{ userId: "u1" }] },
      { id: "p2", name: "B", members: [{ userId: "u2" }] },
      { id: "p3", name: "T", isTemplate: true, members: [{ userId: "u1" }] },
    ];
    expect(memberProjects(projects, "u1").map((p) => p.id)).toEqual(["p1"]);
    expect(memberProjects(projects, null)).toEqual([]);
    expect(taskCounts([{ status: "done" }, { status: "todo", completedAt: "2026-01-01" }, { status: "in_progress" }])).toEqual({ total: 3, done: 2 });
  });

  it("fetches a few at a time and keeps the order", async () => {
    let running = 0;
    let most = 0;
    const out = await inBatches([1, 2, 3, 4, 5, 6, 7], 3, async (n) => {
      most = Math.max(most, ++running);
      await new Promise((r) => setTimeout(r, 1));
      running--;
      return n * 10;
    });
    expect(out).toEqual([10, 20, 30, 40, 50, 60, 70]);
    expect(most).toBe(3);
  });
});

describe("compensation", () => {
  const stored = { base: 150000, hra: 60000, specialAllowance: 15000, professionalTax: 200, pfEnabled: true, esiEnabled: true, currency: "INR" };
  it("shows a salary without currency in INR with Indian grouping", () => {
    expect(compensationText({ base: 1250000 })).toEqual({ amount: "₹12,50,000.00", period: "INR · per payroll period" });
    expect(compensationText({ base: 5000, currency: "usd" })?.period).toBe("USD · per payroll period");
    expect(compensationText(null)).toBeNull();
    expect(compensationText({ base: 0 })).toBeNull();
  });

  it.each<[string, string, string, unknown]>([
    ["merges the new base and currency into the stored salary", "175000", "EUR", { salary: { ...stored, base: 175000, currency: "EUR" } }],
    ["a base of 0 sends nothing", "0", "INR", null],
    ["a blank base sends nothing", " ", "INR", null],
    ["text sends nothing", "abc", "INR", null],
    ["a negative base sends nothing", "-5", "INR", null],
  ])("%s", (_name, base, currency, want) => {
    expect(compensationBody(stored, base, currency)).toEqual(want);
  });

  it("keeps HRA and the PF enrolment when only the base changes", () => {
    const body = compensationBody(stored, "200000", "INR")!;
    expect(body.salary.hra).toBe(60000);
    expect(body.salary.pfEnabled).toBe(true);
  });

  it("starts a salary from nothing", () => {
    expect(compensationBody(null, "90000", "INR")).toEqual({ salary: { base: 90000, currency: "INR" } });
  });
});
