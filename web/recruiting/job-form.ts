// The job opening form without its screen: the fixed lists, the department choice, location
// suggestions, validation, the payload sent and the chip lists.
import type { Department, JobOpening, OfficeLocation } from "./types";

export const FIXED_DEPARTMENTS = [
  "Engineering",
  "Product",
  "Design",
  "Marketing",
  "Sales",
  "Human Resources",
  "Finance",
  "Operations",
  "Customer Support",
  "Security",
  "Other",
];
export const WORKPLACE_TYPES = ["On-site", "Remote", "Hybrid"];
export const EMPLOYMENT_TYPES = ["Full-time", "Part-time", "Contract", "Internship", "Temporary"];
export const CURRENCIES = ["INR", "USD", "EUR", "GBP", "AUD", "CAD", "SGD", "AED", "JPY"];
export const PRIORITIES: Array<[string, string]> = [
  ["low", "Low"],
  ["medium", "Medium"],
  ["high", "High"],
  ["urgent", "Urgent"],
];
export const SKILL_SUGGESTIONS = [
  "JavaScript",
  "TypeScript",
  "React",
  "Node.js",
  "Python",
  "Java",
  "Go",
  "Rust",
  "GraphQL",
  "REST APIs",
  "PostgreSQL",
  "MongoDB",
  "AWS",
  "GCP",
  "Azure",
  "Docker",
  "Kubernetes",
  "CI/CD",
  "Terraform",
  "Figma",
  "SQL",
  "Excel",
  "Communication",
  "Leadership",
  "Project management",
  "Agile",
  "Scrum",
  "System design",
  "Machine learning",
];
export const QUALIFICATION_SUGGESTIONS = ["Bachelor's degree", "Master's degree", "MBA", "PhD", "Certification", "Diploma"];
export const BENEFIT_SUGGESTIONS = ["Remote working", "Flexible hours", "Health insurance", "Learning budget", "Paid leave", "Performance incentives"];
export const CUSTOM_DEPARTMENT = "custom";

export interface JobForm {
  title: string;
  department: string; // "", "id:…", "name:…" or CUSTOM_DEPARTMENT
  customDepartment: string;
  location: string;
  workplaceType: string;
  employmentType: string;
  description: string;
  requirements: string;
  entryLevel: boolean;
  minExperience: string;
  maxExperience: string;
  salaryMin: string;
  salaryMax: string;
  salaryCurrency: string;
  salaryPeriod: "annual" | "monthly";
  hideSalary: boolean;
  requiredSkills: string[];
  preferredSkills: string[];
  qualifications: string[];
  certifications: string[];
  benefits: string[];
  vacancies: string;
  priority: string;
  closingDate: string; // YYYY-MM-DD
  recruiterId: string;
  hiringManagerId: string;
  publish: boolean;
}

export const emptyForm = (): JobForm => ({
  title: "",
  department: "",
  customDepartment: "",
  location: "",
  workplaceType: "",
  employmentType: "",
  description: "",
  requirements: "",
  entryLevel: false,
  minExperience: "",
  maxExperience: "",
  salaryMin: "",
  salaryMax: "",
  salaryCurrency: "INR",
  salaryPeriod: "annual",
  hideSalary: false,
  requiredSkills: [],
  preferredSkills: [],
  qualifications: [],
  certifications: [],
  benefits: [],
  vacancies: "1",
  priority: "medium",
  closingDate: "",
  recruiterId: "",
  hiringManagerId: "",
  publish: true,
});

const str = (n: number | null | undefined) => (n === null || n === undefined ? "" : String(n));
const pad = (n: number) => String(n).padStart(2, "0");

/** The form of an existing job. */
export function formOf(job: JobOpening): JobForm {
  let department = "";
  let customDepartment = "";
  if (job.departmentId) department = "id:" + job.departmentId;
  else if (job.departmentName && FIXED_DEPARTMENTS.includes(job.departmentName)) department = "name:" + job.departmentName;
  else if (job.departmentName) [department, customDepartment] = [CUSTOM_DEPARTMENT, job.departmentName];
  const closing = job.closingDate ? new Date(job.closingDate) : null;
  return {
    ...emptyForm(),
    title: job.title ?? "",
    department,
    customDepartment,
    location: job.location ?? "",
    workplaceType: job.workplaceType ?? "",
    employmentType: job.employmentType ?? "",
    description: job.description ?? "",
    requirements: job.requirements ?? "",
    entryLevel: !!job.entryLevel,
    minExperience: str(job.minExperienceYears),
    maxExperience: str(job.maxExperienceYears),
    salaryMin: str(job.salaryMin),
    salaryMax: str(job.salaryMax),
    salaryCurrency: job.salaryCurrency ?? "INR",
    salaryPeriod: job.salaryPeriod === "monthly" ? "monthly" : "annual",
    hideSalary: !!job.hideSalary,
    requiredSkills: [...(job.requiredSkills ?? [])],
    preferredSkills: [...(job.preferredSkills ?? [])],
    qualifications: [...(job.qualifications ?? [])],
    certifications: [...(job.certifications ?? [])],
    benefits: [...(job.benefits ?? [])],
    vacancies: str(job.vacancies ?? 1),
    priority: job.priority ?? "medium",
    closingDate: closing && !Number.isNaN(closing.getTime()) ? `${closing.getFullYear()}-${pad(closing.getMonth() + 1)}-${pad(closing.getDate())}` : "",
    recruiterId: job.recruiterId ?? "",
    hiringManagerId: job.hiringManagerId ?? "",
    publish: job.status === "open",
  };
}

/** The department choices: the organisation's active ones, then the fixed names not already present. */
export function departmentOptions(departments: Department[]): Array<{ value: string; label: string }> {
  const active = departments.filter((d) => d.active !== false);
  const present = new Set(active.map((d) => d.name.toLowerCase()));
  return [
    ...active.map((d) => ({ value: "id:" + d.id, label: d.name })),
    ...FIXED_DEPARTMENTS.filter((n) => !present.has(n.toLowerCase())).map((n) => ({ value: "name:" + n, label: n })),
    { value: CUSTOM_DEPARTMENT, label: "Other (custom)…" },
  ];
}

/** Office locations as "name, city, state, country" without empty parts, once each ignoring case. */
export function locationSuggestions(locations: OfficeLocation[]): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const l of locations) {
    if (l.active === false) continue;
    const text = [l.name, l.city, l.state, l.country]
      .map((p) => (p ?? "").trim())
      .filter(Boolean)
      .join(", ");
    if (!text || seen.has(text.toLowerCase())) continue;
    seen.add(text.toLowerCase());
    out.push(text);
  }
  return out;
}

/** The text of some HTML: tags removed, white space collapsed. */
export const htmlText = (html: string) =>
  html
    .replace(/<[^>]*>/g, " ")
    .replace(/&nbsp;/g, " ")
    .replace(/\s+/g, " ")
    .trim();

/** A whole number, fractions cut; null when empty or unreadable. */
export function wholeNumber(s: string): number | null {
  const t = s.trim();
  if (!t) return null;
  const n = Number(t);
  return Number.isFinite(n) ? Math.trunc(n) : null;
}

export type FormErrors = Partial<Record<keyof JobForm, string>>;

/** The messages under the fields; `publishing` adds the two rich-text requirements. */
export function validateJob(f: JobForm, publishing: boolean): FormErrors {
  const e: FormErrors = {};
  if (!f.title.trim()) e.title = "Job title is required";
  if (!f.department || (f.department === CUSTOM_DEPARTMENT && !f.customDepartment.trim())) e.department = "Department is required";
  if (!f.location.trim()) e.location = "Location is required";
  if (!f.workplaceType) e.workplaceType = "Workplace type is required";
  if (!f.employmentType) e.employmentType = "Employment type is required";
  if (publishing && !htmlText(f.description)) e.description = "Job description is required to publish";
  if (publishing && !htmlText(f.requirements)) e.requirements = "Requirements are required to publish";
  const [smin, smax] = [wholeNumber(f.salaryMin), wholeNumber(f.salaryMax)];
  if (smin !== null && smax !== null && smin > smax) e.salaryMin = "Minimum salary cannot exceed maximum";
  const [emin, emax] = [wholeNumber(f.minExperience), wholeNumber(f.maxExperience)];
  if (!f.entryLevel && emin !== null && emax !== null && emin > emax) e.minExperience = "Minimum experience cannot exceed maximum";
  const v = wholeNumber(f.vacancies);
  if (v === null || v < 1) e.vacancies = "At least one vacancy is required";
  if (f.closingDate.trim() && Number.isNaN(closingDateIso(f.closingDate) ?? NaN)) e.closingDate = "Enter a valid date";
  return e;
}

/** The chosen day at 23:59:59 local time, as ISO; NaN when unreadable, null when empty. */
function closingDateIso(day: string): string | number | null {
  const t = day.trim();
  if (!t) return null;
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(t);
  if (!m) return NaN;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 23, 59, 59);
  if (d.getMonth() !== Number(m[2]) - 1) return NaN;
  return d.toISOString();
}

/**
 * The body of a create or an update. `draft` is "Save as Draft"; an edit keeps a status other than
 * "open" when the job is not published, and falls back to "draft".
 */
export function jobPayload(f: JobForm, opts: { draft: boolean; existing?: Pick<JobOpening, "status">; departments: Department[] }): Record<string, unknown> {
  const empty = (s: string) => (s.trim() ? s.trim() : null);
  let departmentId: string | null = null;
  let departmentName: string | null = null;
  if (f.department.startsWith("id:")) {
    departmentId = f.department.slice(3);
    departmentName = opts.departments.find((d) => d.id === departmentId)?.name ?? null;
  } else if (f.department.startsWith("name:")) departmentName = f.department.slice(5);
  else if (f.department === CUSTOM_DEPARTMENT) departmentName = empty(f.customDepartment);
  let status: string;
  if (opts.draft) status = "draft";
  else if (!opts.existing) status = "open";
  else if (f.publish) status = "open";
  else status = opts.existing.status !== "open" ? opts.existing.status : "draft";
  const closing = closingDateIso(f.closingDate);
  const body: Record<string, unknown> = {
    title: f.title.trim(),
    departmentId,
    departmentName,
    location: empty(f.location),
    workplaceType: empty(f.workplaceType),
    employmentType: empty(f.employmentType),
    description: htmlText(f.description) ? f.description : null,
    requirements: htmlText(f.requirements) ? f.requirements : null,
    status,
    entryLevel: f.entryLevel,
    minExperienceYears: f.entryLevel ? null : wholeNumber(f.minExperience),
    maxExperienceYears: f.entryLevel ? null : wholeNumber(f.maxExperience),
    salaryMin: wholeNumber(f.salaryMin),
    salaryMax: wholeNumber(f.salaryMax),
    salaryCurrency: f.salaryCurrency,
    salaryPeriod: f.salaryPeriod,
    hideSalary: f.hideSalary,
    requiredSkills: f.requiredSkills,
    preferredSkills: f.preferredSkills,
    qualifications: f.qualifications,
    certifications: f.certifications,
    benefits: f.benefits,
    vacancies: wholeNumber(f.vacancies) ?? 1,
    priority: f.priority,
    closingDate: typeof closing === "string" ? closing : null,
    hiringManagerId: empty(f.hiringManagerId),
    recruiterId: empty(f.recruiterId),
  };
  if (!opts.existing) {
    if (body.recruiterId === null) delete body.recruiterId;
    if (body.departmentId === null) delete body.departmentId;
    if (body.departmentName === null) delete body.departmentName;
  }
  return body;
}

/** The toast after saving. */
export function savedText(title: string, status: string, editing: boolean): string {
  const q = `"${title.trim()}"`;
  if (status === "draft") return q + " saved as draft";
  if (editing) return q + " updated";
  return q + " published to the careers page";
}

/** A chip list after typing `raw`: trimmed, trailing commas dropped, not added twice ignoring case. */
export function addChip(list: readonly string[], raw: string): string[] {
  const t = raw.trim().replace(/,+$/, "").trim();
  if (!t || list.some((x) => x.toLowerCase() === t.toLowerCase())) return [...list];
  return [...list, t];
}

/** Up to 8 suggestions not yet chosen, filtered by the typed text. */
export function chipSuggestions(all: readonly string[], chosen: readonly string[], typed: string): string[] {
  const have = new Set(chosen.map((c) => c.toLowerCase()));
  const q = typed.trim().toLowerCase();
  return all.filter((s) => !have.has(s.toLowerCase()) && (!q || s.toLowerCase().includes(q))).slice(0, 8);
}
