// The employee form: its text values, how they are filled from a record or a draft, the salary
// object, and the bodies a create and an edit send.
import type { Designation, DraftEmployee, Employee, Salary } from "./types";

export const CURRENCIES = ["INR", "USD", "EUR", "GBP", "AED", "SGD", "AUD", "CAD"] as const;
export const EMPLOYMENT_TYPES = [
  ["full_time", "Full time"],
  ["part_time", "Part time"],
  ["contract", "Contract"],
  ["intern", "Intern"],
] as const;
export const GENDER_CHOICES = [
  ["male", "Male"],
  ["female", "Female"],
  ["other", "Other"],
  ["prefer_not_to_say", "Prefer not to say"],
] as const;

const AMOUNTS = ["hra", "specialAllowance", "otherAllowances", "professionalTax", "annualTaxableDeductions"] as const;
type AmountKey = (typeof AMOUNTS)[number];

export interface EmployeeForm {
  userId: string;
  membershipId: string;
  firstName: string;
  lastName: string;
  workEmail: string;
  personalEmail: string;
  phone: string;
  dateOfBirth: string;
  departmentId: string;
  designationId: string;
  joiningDate: string;
  employmentType: string;
  employeeNumber: string;
  gender: string;
  address: string;
  emergencyContactName: string;
  emergencyContactPhone: string;
  managerEmployeeId: string;
  status: string;
  avatarFileId: string;
  base: string;
  currency: string;
  hra: string;
  specialAllowance: string;
  otherAllowances: string;
  professionalTax: string;
  annualTaxableDeductions: string;
  pfEnabled: boolean;
  esiEnabled: boolean;
  startOnboarding: boolean;
}

const text = (v: unknown) => (v === null || v === undefined ? "" : String(v));

export function emptyForm(): EmployeeForm {
  return {
    userId: "",
    membershipId: "",
    firstName: "",
    lastName: "",
    workEmail: "",
    personalEmail: "",
    phone: "",
    dateOfBirth: "",
    departmentId: "",
    designationId: "",
    joiningDate: "",
    employmentType: "full_time",
    employeeNumber: "",
    gender: "",
    address: "",
    emergencyContactName: "",
    emergencyContactPhone: "",
    managerEmployeeId: "",
    status: "active",
    avatarFileId: "",
    base: "",
    currency: "INR",
    hra: "",
    specialAllowance: "",
    otherAllowances: "",
    professionalTax: "",
    annualTaxableDeductions: "",
    pfEnabled: true,
    esiEnabled: true,
    startOnboarding: false,
  };
}

/** The form of a stored record: dates cut to the day, amounts as text. */
export function formFromEmployee(e: Employee): EmployeeForm {
  const s = e.salary ?? null;
  return {
    ...emptyForm(),
    userId: text(e.userId),
    membershipId: text(e.membershipId),
    firstName: e.firstName ?? "",
    lastName: e.lastName ?? "",
    workEmail: text(e.workEmail),
    personalEmail: text(e.personalEmail),
    phone: text(e.phone),
    dateOfBirth: text(e.dateOfBirth).slice(0, 10),
    departmentId: text(e.departmentId),
    designationId: text(e.designationId),
    joiningDate: text(e.joiningDate).slice(0, 10),
    employmentType: e.employmentType || "full_time",
    employeeNumber: text(e.employeeNumber),
    gender: text(e.gender),
    address: text(e.address),
    emergencyContactName: text(e.emergencyContactName),
    emergencyContactPhone: text(e.emergencyContactPhone),
    managerEmployeeId: text(e.managerEmployeeId),
    status: e.status || "active",
    avatarFileId: text(e.avatarFileId),
    base: s ? text(s.base) : "",
    currency: s?.currency || "INR",
    ...Object.fromEntries(AMOUNTS.map((k) => [k, text(s?.[k])])),
    pfEnabled: s ? s.pfEnabled !== false : true,
    esiEnabled: s ? s.esiEnabled !== false : true,
  };
}

/** The form of a draft: its names, e-mail, photo and account; everything else empty. */
export function formFromDraft(d: DraftEmployee & { phone?: string | null }): EmployeeForm {
  return {
    ...emptyForm(),
    userId: d.userId,
    membershipId: d.membershipId,
    firstName: d.firstName,
    lastName: d.lastName,
    workEmail: text(d.workEmail),
    phone: text(d.phone),
    avatarFileId: text(d.avatarFileId),
  };
}

/** Choosing a member to link: its ids, and when creating also its names, e-mail, phone and photo. */
export function linkMember(f: EmployeeForm, d: (DraftEmployee & { phone?: string | null }) | null, creating: boolean): EmployeeForm {
  if (!d) return { ...f, userId: "", membershipId: "" };
  const next = { ...f, userId: d.userId, membershipId: d.membershipId };
  if (!creating) return next;
  return { ...next, firstName: d.firstName, lastName: d.lastName, workEmail: text(d.workEmail), phone: text(d.phone), avatarFileId: text(d.avatarFileId) };
}

/** A new department clears a designation that belongs to another department. */
export function chooseDepartment(f: EmployeeForm, departmentId: string, designations: readonly Designation[]): EmployeeForm {
  const d = designations.find((x) => x.id === f.designationId);
  const keep = !d || !d.departmentId || d.departmentId === departmentId;
  return { ...f, departmentId, designationId: keep ? f.designationId : "" };
}

/** The designations offered for a department: those without one and those of it. */
export const designationsFor = (all: readonly Designation[], departmentId: string) => all.filter((d) => !d.departmentId || d.departmentId === departmentId);

function amount(v: string): number | null {
  if (!v.trim()) return null;
  const n = Number(v);
  return Number.isFinite(n) && n >= 0 ? n : null;
}

/** The salary object, or null when the user may not see pay or the base is not a positive number. */
export function buildSalary(f: EmployeeForm, seesPay: boolean): Salary | null {
  if (!seesPay || !f.base.trim()) return null;
  const base = Number(f.base);
  if (!Number.isFinite(base) || base <= 0) return null;
  const s: Salary = { base };
  for (const k of AMOUNTS) {
    const n = amount(f[k as AmountKey]);
    if (n !== null) s[k] = n;
  }
  s.pfEnabled = f.pfEnabled;
  s.esiEnabled = f.esiEnabled;
  s.currency = f.currency || "INR";
  return s;
}

/** A salary as comparable text: keys sorted, members holding null dropped. */
export function canonicalSalary(s: Salary | null | undefined): string {
  if (!s) return "null";
  const o = s as unknown as Record<string, unknown>;
  return JSON.stringify(
    Object.keys(o)
      .filter((k) => o[k] !== null && o[k] !== undefined)
      .sort()
      .map((k) => [k, o[k]]),
  );
}

const TRIMMED = ["firstName", "lastName", "workEmail"] as const;
const NULLABLE = [
  "personalEmail",
  "phone",
  "dateOfBirth",
  "departmentId",
  "designationId",
  "joiningDate",
  "employeeNumber",
  "gender",
  "address",
  "emergencyContactName",
  "emergencyContactPhone",
  "managerEmployeeId",
  "avatarFileId",
] as const;
const LEFT_OUT_WHEN_BLANK = ["userId", "membershipId", "employmentType", "status"] as const;

/** The body of an edit: every field; the salary only when it changed. */
export function editBody(f: EmployeeForm, stored: Employee | null, seesPay: boolean): Record<string, unknown> {
  const b: Record<string, unknown> = {};
  for (const k of TRIMMED) b[k] = f[k].trim();
  for (const k of LEFT_OUT_WHEN_BLANK) if (f[k].trim()) b[k] = f[k].trim();
  for (const k of NULLABLE) b[k] = f[k].trim() ? f[k].trim() : null;
  if (!b.workEmail) b.workEmail = null;
  if (seesPay) {
    const next = buildSalary(f, true);
    if (canonicalSalary(next) !== canonicalSalary(stored?.salary ?? null)) b.salary = next;
  }
  return b;
}

/** The body of a create: the same keys with blanks left out, active, and whether onboarding starts. */
export function createBody(f: EmployeeForm, seesPay: boolean): Record<string, unknown> {
  const b: Record<string, unknown> = {};
  for (const k of [...TRIMMED, ...LEFT_OUT_WHEN_BLANK, ...NULLABLE]) if (f[k].trim()) b[k] = f[k].trim();
  b.status = "active";
  const s = buildSalary(f, seesPay);
  if (s) b.salary = s;
  b.suppressLifecycleAutomation = !f.startOnboarding;
  return b;
}

/** The status choice's lock and hint for a terminated record. */
export function statusLock(e: Employee | null): { locked: boolean; hint: string | null } {
  if (!e || e.status !== "terminated") return { locked: false, hint: null };
  if ((e.offboardingCases ?? []).length) return { locked: true, hint: "Locked — cancel the employee's offboarding before reactivating." };
  return { locked: false, hint: "Offboarding cancelled — the employee can be reactivated." };
}

/** The status choices of an edit: "Terminated" only for a record that is. */
export function statusChoices(e: Employee | null): Array<[string, string]> {
  const base: Array<[string, string]> = [
    ["active", "Active"],
    ["inactive", "Inactive"],
  ];
  return e?.status === "terminated" ? [...base, ["terminated", "Terminated"]] : base;
}

export const canSave = (f: EmployeeForm, saving: boolean) => !saving && !!f.firstName.trim() && !!f.lastName.trim();
