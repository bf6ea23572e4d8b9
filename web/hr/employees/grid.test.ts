import { describe, expect, it } from "vitest";
import type { DraftEmployee, Employee } from "../kit/types";
import { cardFace, designationChoices, gridCards, gridFigures, NO_FILTERS, sortEmployees, type GridFilters } from "./grid";

const NOW = new Date("2026-06-15T12:00:00Z");
const ZONE = "Asia/Kolkata";

const emp = (id: string, firstName: string, lastName: string, more: Partial<Employee> = {}): Employee => ({
  id,
  firstName,
  lastName,
  status: "active",
  ...more,
});
const draft = (id: string, firstName: string, createdAt: string, roleName = "member"): DraftEmployee => ({
  id,
  userId: `u-${id}`,
  membershipId: id,
  firstName,
  lastName: "Draft",
  workEmail: `${id}@x.test`,
  avatarFileId: null,
  roleName,
  createdAt,
  draft: true,
});
const title = (t: string) => ({ designation: { title: t } });

const employees = [
  emp("a", "Asha", "Rao", { joiningDate: "2026-06-10", ...title("Engineer") }),
  emp("b", "Ben", "Adams", { joiningDate: "2025-01-01", ...title("Designer") }),
  emp("c", "Cara", "Adams", { status: "inactive", ...title("Engineer"), createdAt: "2026-06-12T00:00:00Z" }),
  emp("d", "Dev", "Zhou", { offboardingCases: [{ status: "in_progress" }], joiningDate: "2026-05-01" }),
  emp("e", "Eli", "Moss", { status: "terminated", joiningDate: "2026-06-20" }),
];
const drafts = [draft("m1", "Mira", "2026-06-01T00:00:00Z"), draft("m2", "Enzo", "2025-12-01T00:00:00Z", "team_lead")];
const names = (f: Partial<GridFilters>) =>
  gridCards(employees, drafts, { ...NO_FILTERS, ...f }, NOW, ZONE).map((c) => (c.kind === "draft" ? `draft:${c.draft.firstName}` : c.employee.firstName));

describe("grid figures", () => {
  it("counts drafts in Total and Active, never in InActive; new joiners by joining date and membership date", () => {
    expect(gridFigures(employees, drafts, NOW, ZONE)).toEqual({
      total: 7,
      // Asha and Ben, plus both drafts; Dev's open exit makes him terminated.
      active: 4,
      inactive: 1,
      // Asha (5 days ago) and Mira's membership (14 days ago); Eli joins after today.
      newJoiners: 2,
    });
  });
});

describe("grid filters and sort", () => {
  it.each<[string, Partial<GridFilters>, string[]]>([
    ["A–Z on last then first name, drafts after", {}, ["Ben", "Cara", "Eli", "Asha", "Dev", "draft:Mira", "draft:Enzo"]],
    ["Z–A on last then first name", { sort: "name-desc" }, ["Dev", "Asha", "Eli", "Cara", "Ben", "draft:Mira", "draft:Enzo"]],
    ["newest joiners, missing dates last", { sort: "newest" }, ["Eli", "Asha", "Dev", "Ben", "Cara", "draft:Mira", "draft:Enzo"]],
    ["oldest joiners, missing dates earliest", { sort: "oldest" }, ["Cara", "Ben", "Dev", "Asha", "Eli", "draft:Mira", "draft:Enzo"]],
    ["search on first and last name only", { search: "ADAMS" }, ["Ben", "Cara"]],
    ["the e-mail is not searched", { search: "x.test" }, []],
    ["Active hides drafts though they count as active", { status: "active" }, ["Ben", "Asha"]],
    ["Inactive is the effective status", { status: "inactive" }, ["Cara"]],
    ["a designation hides drafts", { designation: "Engineer" }, ["Cara", "Asha"]],
    ["joined on the joining date, else the creation date; drafts by membership", { joined: 7 }, ["Cara", "Eli", "Asha"]],
    ["joined in the last 30 days with the drafts that did", { joined: 30 }, ["Cara", "Eli", "Asha", "draft:Mira"]],
  ])("%s", (_name, f, want) => {
    expect(names(f)).toEqual(want);
  });

  it("keeps the service's order for equal names", () => {
    const twins = [emp("1", "Ann", "Lee"), emp("2", "ann", "lee"), emp("3", "Ann", "Lee")];
    expect(sortEmployees(twins, "name-desc").map((e) => e.id)).toEqual(["1", "2", "3"]);
  });

  it("offers the designations that occur, once each", () => {
    expect(designationChoices(employees)).toEqual(["Designer", "Engineer"]);
  });
});

describe("card faces", () => {
  it.each<[string, Parameters<typeof cardFace>[0], Partial<ReturnType<typeof cardFace>>]>([
    [
      "a draft: the role with spaces and capitals, no profile",
      { kind: "draft", draft: drafts[1]! },
      { title: "Team Lead", department: "—", employeeNo: "—", status: "No profile" },
    ],
    ["an employee leaving is shown terminated", { kind: "employee", employee: employees[3]! }, { title: "—", status: "Terminated", tone: "terminated" }],
    [
      "an employee with number and department",
      { kind: "employee", employee: emp("x", "Ida", "Holm", { employeeNumber: "1101", department: { name: "Ops" }, status: "inactive" }) },
      { department: "Ops", employeeNo: "1101", status: "Inactive" },
    ],
  ])("%s", (_name, card, want) => {
    expect(cardFace(card)).toMatchObject(want);
  });
});
