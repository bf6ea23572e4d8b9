// The profile page's rules: which sections show, the emergency contacts with their labels, the
// "About" sentence, years of experience, the compensation text and the body of its inline edit,
// and the projects and assets read for the employee's user.
import { departmentName, designationName, employmentTypeLabel, fullName } from "../kit/records";
import { formatMoney } from "../kit/money";
import type { EmployeeProfile, EmployeeSkill, Employee, Salary } from "../kit/types";

export type ProfileSectionId =
  | "basic"
  | "personal"
  | "emergency"
  | "compensation"
  | "about"
  | "bank"
  | "statutory"
  | "family"
  | "education"
  | "experience"
  | "work"
  | "addresses"
  | "skills";

export const SECTION_TITLES: Record<ProfileSectionId, string> = {
  basic: "Basic information",
  personal: "Personal Information",
  emergency: "Emergency Contact Number",
  compensation: "Compensation",
  about: "About Employee",
  bank: "Bank Information",
  statutory: "Statutory",
  family: "Family Information",
  education: "Education Details",
  experience: "Experience",
  work: "Projects and assets",
  addresses: "Addresses",
  skills: "Skills",
};

const ORDER: ProfileSectionId[] = [
  "basic",
  "personal",
  "emergency",
  "compensation",
  "about",
  "bank",
  "statutory",
  "family",
  "education",
  "experience",
  "work",
  "addresses",
  "skills",
];

/**
 * The sections in the page's order: "Compensation" only for payroll viewers; bank and statutory
 * only when the service sent them to this viewer (it leaves the keys out otherwise).
 */
export function visibleSections(seesPay: boolean, profile: EmployeeProfile | null | undefined): ProfileSectionId[] {
  return ORDER.filter((id) => {
    if (id === "compensation") return seesPay;
    if (id === "bank") return !!profile && "bankAccounts" in profile;
    if (id === "statutory") return !!profile && "statutoryProfile" in profile;
    return true;
  });
}

/** "Bank & Statutory" is offered when the profile carries bank accounts or a statutory profile. */
export const hasBankOrStatutory = (p: EmployeeProfile | null | undefined) => !!p && ((p.bankAccounts?.length ?? 0) > 0 || !!p.statutoryProfile);

/** The largest years of experience among the skills; 0 when none says. */
export function experienceYears(skills: readonly Pick<EmployeeSkill, "yearsExperience">[] | null | undefined): number {
  let most = 0;
  for (const s of skills ?? []) {
    const y = Number(s.yearsExperience);
    if (Number.isFinite(y) && y > most) most = y;
  }
  return most;
}

export interface ContactLine {
  label: string;
  name: string;
  detail: string;
}

/**
 * The emergency contacts: the primary one (else the first) as "Primary", then "Secondary", then
 * "Contact {n}"; without any, the record's own contact as "Primary".
 */
export function emergencyContacts(e: Pick<Employee, "emergencyContactName" | "emergencyContactPhone">, p: EmployeeProfile | null | undefined): ContactLine[] {
  const list = p?.emergencyContacts ?? [];
  if (list.length) {
    const first = list.findIndex((c) => c.isPrimary);
    const ordered = first > 0 ? [list[first]!, ...list.filter((_, i) => i !== first)] : list;
    return ordered.map((c, i) => ({
      label: i === 0 ? "Primary" : i === 1 ? "Secondary" : `Contact ${i + 1}`,
      name: c.name,
      detail: [c.relationship, c.phone, c.email].filter(Boolean).join(" · "),
    }));
  }
  if (e.emergencyContactName || e.emergencyContactPhone)
    return [{ label: "Primary", name: e.emergencyContactName || "—", detail: e.emergencyContactPhone || "" }];
  return [];
}

/** "{name} is a {designation} in {department}, employed as {type} since {date}." */
export function aboutSentence(e: Employee, date: (iso: string) => string): string {
  const title = designationName(e);
  const dept = departmentName(e);
  const type = e.employmentType ? employmentTypeLabel(e.employmentType) : "—";
  const since = e.joiningDate ? date(e.joiningDate.slice(0, 10)) : "—";
  return `${fullName(e)} is a ${title === "—" ? "team member" : title}${dept === "—" ? "" : ` in ${dept}`}, employed as ${type} since ${since}.`;
}

export const NO_SALARY = "No salary configured — this employee is skipped by payroll runs.";

/** The salary line: the base in its currency (INR when none) and its period, or the empty text. */
export function compensationText(s: Salary | null | undefined): { amount: string; period: string } | null {
  if (!s || !(Number(s.base) > 0)) return null;
  const currency = (s.currency || "INR").toUpperCase();
  return { amount: formatMoney(s.base, currency), period: `${currency} · per payroll period` };
}

/**
 * The inline editor's body: the stored salary with the new base and currency merged in (a salary is
 * replaced whole, so sending only these two would drop allowances, tax and enrolments). Nothing
 * to send unless the base is a number above 0.
 */
export function compensationBody(stored: Salary | null | undefined, baseText: string, currency: string): { salary: Salary } | null {
  const base = Number(baseText.trim());
  if (!baseText.trim() || !Number.isFinite(base) || base <= 0) return null;
  return { salary: { ...(stored ?? {}), base, currency } };
}

export interface ProjectLike {
  id: string;
  name: string;
  ownerId?: string | null;
  targetDate?: string | null;
  isTemplate?: boolean | null;
  members?: Array<{ userId: string }> | null;
}
export interface TaskLike {
  status?: string | null;
  completedAt?: string | null;
}

/** The non-template projects the user is a member of. */
export const memberProjects = <P extends ProjectLike>(projects: readonly P[], userId: string | null | undefined): P[] =>
  userId ? projects.filter((p) => !p.isTemplate && (p.members ?? []).some((m) => m.userId === userId)) : [];

/** "{n} tasks • {done} Completed": done is status `done` or a completion time. */
export function taskCounts(tasks: readonly TaskLike[]): { total: number; done: number } {
  return { total: tasks.length, done: tasks.filter((t) => t.status === "done" || !!t.completedAt).length };
}

export interface AssetLike {
  name: string;
  assetTag?: string | null;
  category?: string | null;
  status?: string | null;
  currentAssignment?: { assignedAt?: string | null } | null;
}

/** An asset line: name, tag and category joined by " · ". */
export const assetTitle = (a: AssetLike) => [a.name, a.assetTag, a.category].filter(Boolean).join(" · ");

/** Runs the calls at most `limit` at a time, keeping the answers in order. */
export async function inBatches<T, R>(items: readonly T[], limit: number, call: (item: T) => Promise<R>): Promise<R[]> {
  const out: R[] = new Array(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const i = next++;
      out[i] = await call(items[i]!);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return out;
}
