import { describe, expect, it } from "vitest";
import {
  addChip,
  chipSuggestions,
  departmentOptions,
  emptyForm,
  formOf,
  jobPayload,
  locationSuggestions,
  savedText,
  validateJob,
  type JobForm,
} from "./job-form";
import type { JobOpening } from "./types";

const valid = (over: Partial<JobForm> = {}): JobForm => ({
  ...emptyForm(),
  title: " Backend Engineer ",
  department: "name:Engineering",
  location: "Berlin",
  workplaceType: "Hybrid",
  employmentType: "Full-time",
  ...over,
});
const departments = [
  { id: "d1", name: "Engineering", active: true },
  { id: "d2", name: "Old", active: false },
];

describe("validation", () => {
  it.each<[string, Partial<JobForm>, boolean, Record<string, string>]>([
    ["a draft without description passes", {}, false, {}],
    [
      "publishing it fails with both messages",
      {},
      true,
      { description: "Job description is required to publish", requirements: "Requirements are required to publish" },
    ],
    [
      "an empty paragraph is no description",
      { description: "<p></p>", requirements: "<p> </p>" },
      true,
      { description: "Job description is required to publish", requirements: "Requirements are required to publish" },
    ],
    [
      "required fields",
      { title: " ", department: "", location: "", workplaceType: "", employmentType: "" },
      false,
      {
        title: "Job title is required",
        department: "Department is required",
        location: "Location is required",
        workplaceType: "Workplace type is required",
        employmentType: "Employment type is required",
      },
    ],
    ["custom department without a name", { department: "custom", customDepartment: "  " }, false, { department: "Department is required" }],
    ["salary range reversed", { salaryMin: "90", salaryMax: "80" }, false, { salaryMin: "Minimum salary cannot exceed maximum" }],
    ["experience reversed", { minExperience: "5", maxExperience: "2" }, false, { minExperience: "Minimum experience cannot exceed maximum" }],
    ["entry level skips the experience check", { entryLevel: true, minExperience: "5", maxExperience: "2" }, false, {}],
    ["vacancies below one", { vacancies: "0.5" }, false, { vacancies: "At least one vacancy is required" }],
    ["vacancies empty", { vacancies: "" }, false, { vacancies: "At least one vacancy is required" }],
    ["an unreadable closing date", { closingDate: "2026-02-31" }, false, { closingDate: "Enter a valid date" }],
  ])("%s", (_, over, publishing, errors) => {
    expect(validateJob(valid(over), publishing)).toEqual(errors);
  });
});

describe("payload", () => {
  it("sends the closing date as that day 23:59:59 local time, whole numbers and nulls", () => {
    const p = jobPayload(valid({ closingDate: "2026-03-31", salaryMin: "1000.9", salaryMax: "", minExperience: "2", maxExperience: "4.7", vacancies: "" }), {
      draft: false,
      departments,
    });
    expect(p.closingDate).toBe(new Date(2026, 2, 31, 23, 59, 59).toISOString());
    expect([p.salaryMin, p.salaryMax, p.minExperienceYears, p.maxExperienceYears, p.vacancies, p.title, p.description]).toEqual([
      1000,
      null,
      2,
      4,
      1,
      "Backend Engineer",
      null,
    ]);
  });
  it("sends null experience for entry level", () => {
    const p = jobPayload(valid({ entryLevel: true, minExperience: "3", maxExperience: "5" }), { draft: false, departments });
    expect([p.entryLevel, p.minExperienceYears, p.maxExperienceYears]).toEqual([true, null, null]);
  });
  it("leaves out an empty recruiter and an unset department when creating, not when editing", () => {
    const create = jobPayload(valid({ department: "name:Engineering" }), { draft: false, departments });
    expect("recruiterId" in create).toBe(false);
    expect("departmentId" in create).toBe(false);
    expect(create.departmentName).toBe("Engineering");
    const custom = jobPayload(valid({ department: "custom", customDepartment: " Labs " }), { draft: false, departments });
    expect(custom.departmentName).toBe("Labs");
    const byId = jobPayload(valid({ department: "id:d1", recruiterId: "u1" }), { draft: false, departments });
    expect([byId.departmentId, byId.departmentName, byId.recruiterId]).toEqual(["d1", "Engineering", "u1"]);
    const edit = jobPayload(valid(), { draft: false, existing: { status: "open" }, departments });
    expect([edit.recruiterId, edit.departmentId]).toEqual([null, null]);
  });
  it.each<[string, boolean, boolean, string | undefined, string]>([
    ["save as draft", true, true, undefined, "draft"],
    ["creating", false, false, undefined, "open"],
    ["editing, published", false, true, "on_hold", "open"],
    ["editing, unpublished, on hold stays", false, false, "on_hold", "on_hold"],
    ["editing, unpublished, closed stays", false, false, "closed", "closed"],
    ["editing, unpublished, open becomes draft", false, false, "open", "draft"],
    ["editing, save as draft", true, true, "open", "draft"],
  ])("status: %s", (_, draft, publish, existing, want) => {
    const p = jobPayload(valid({ publish }), { draft, existing: existing ? { status: existing as JobOpening["status"] } : undefined, departments });
    expect(p.status).toBe(want);
  });
  it("words the save toasts", () => {
    expect([savedText(" Go dev ", "draft", false), savedText("Go dev", "open", true), savedText("Go dev", "open", false)]).toEqual([
      '"Go dev" saved as draft',
      '"Go dev" updated',
      '"Go dev" published to the careers page',
    ]);
  });
});

describe("form lists", () => {
  it("preloads the department choice", () => {
    const job = (departmentId: string | null, departmentName: string | null) => formOf({ ...emptyJob, departmentId, departmentName });
    expect([job("d1", "Engineering").department, job(null, "Sales").department, job(null, "Labs").department, job(null, "Labs").customDepartment]).toEqual([
      "id:d1",
      "name:Sales",
      "custom",
      "Labs",
    ]);
    expect(formOf({ ...emptyJob, status: "open" }).publish).toBe(true);
  });
  it("offers active departments, then fixed names not present, then custom", () => {
    const opts = departmentOptions(departments);
    expect(opts[0]).toEqual({ value: "id:d1", label: "Engineering" });
    expect(opts.filter((o) => o.label === "Engineering")).toHaveLength(1);
    expect(opts.some((o) => o.label === "Old")).toBe(false);
    expect(opts.at(-1)).toEqual({ value: "custom", label: "Other (custom)…" });
  });
  it("suggests locations without empty parts, once ignoring case", () => {
    expect(
      locationSuggestions([
        { id: "1", name: "HQ", city: "Pune", state: null, country: "India", active: true },
        { id: "2", name: "hq", city: "pune", state: "", country: "india", active: true },
        { id: "3", name: "Gone", city: "X", state: null, country: null, active: false },
      ]),
    ).toEqual(["HQ, Pune, India"]);
  });
  it("adds chips trimmed, without trailing commas, once ignoring case; suggests up to 8", () => {
    expect(addChip(["React"], " Go,, ")).toEqual(["React", "Go"]);
    expect(addChip(["React"], "react")).toEqual(["React"]);
    expect(addChip(["React"], " , ")).toEqual(["React"]);
    expect(chipSuggestions(["Go", "Rust", "GraphQL", "Google"], ["go"], "g")).toEqual(["GraphQL", "Google"]);
    expect(
      chipSuggestions(
        Array.from({ length: 20 }, (_, i) => `S${i}`),
        [],
        "",
      ),
    ).toHaveLength(8);
  });
});

const emptyJob: JobOpening = {
  id: "j",
  title: "T",
  slug: null,
  departmentId: null,
  departmentName: null,
  location: null,
  workplaceType: null,
  employmentType: null,
  description: null,
  requirements: null,
  status: "draft",
  entryLevel: false,
  minExperienceYears: null,
  maxExperienceYears: null,
  salaryMin: null,
  salaryMax: null,
  salaryCurrency: null,
  salaryPeriod: null,
  hideSalary: false,
  requiredSkills: [],
  preferredSkills: [],
  qualifications: [],
  certifications: [],
  benefits: [],
  vacancies: 1,
  priority: null,
  closingDate: null,
  hiringManagerId: null,
  recruiterId: null,
  createdAt: "2026-01-01T00:00:00Z",
};
