// The eight kinds of personal records as one table: each kind's card (title, list, record line,
// delete label, empty text), its dialog (titles, fields, the rule that enables "Save", the body sent)
// and its endpoint. One card and one dialog read this table.
import type { EmployeeProfile, StatutoryProfile } from "../kit/types";
import { CURRENCIES } from "../kit/form";

export type RecordKind = "addresses" | "contacts" | "family" | "education" | "experience" | "bank" | "statutory" | "skills";
type Rec = Record<string, unknown> & { id?: string };
export type Form = Record<string, string | boolean>;

export interface Field {
  key: string;
  label: string;
  kind: "text" | "number" | "date" | "select" | "check" | "skill";
  required?: boolean;
  placeholder?: string;
  options?: readonly (readonly [string, string])[];
  step?: string;
  /** Shown only when adding (the skill's name) or only when editing. */
  only?: "add" | "edit";
}

export interface RecordLine {
  title: string;
  badges: string[];
  detail: string;
  extra?: string;
}

export interface KindSpec {
  kind: RecordKind;
  title: string;
  empty: string;
  /** Profile key holding the records; the statutory kind holds one record or none. */
  listKey: keyof EmployeeProfile;
  /** Endpoint segment below /hrms/employees/{id}/. */
  path: string;
  addTitle: string;
  editTitle(r: Rec): string;
  description: string;
  fields: Field[];
  initial(r: Rec | null): Form;
  canSave(f: Form, adding: boolean): boolean;
  body(f: Form, adding: boolean, stored: Rec | null): Record<string, unknown>;
  line(r: Rec): RecordLine;
  deleteLabel(r: Rec): string;
}

/** The mask the service writes over account numbers and identifiers for most viewers. */
export const MASK = "•";
export const KEEP_EXISTING = "Leave blank to keep existing";
export const isMasked = (v: unknown) => typeof v === "string" && v.includes(MASK);

const str = (v: unknown) => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");
const t = (f: Form, k: string) => str(f[k]).trim();
/** Trimmed text, null when blank. */
const orNull = (f: Form, k: string) => t(f, k) || null;
const numOrNull = (f: Form, k: string) => (t(f, k) === "" || !Number.isFinite(Number(t(f, k))) ? null : Number(t(f, k)));
const day = (v: unknown) => str(v).slice(0, 10);
const joined = (parts: unknown[], sep: string) =>
  parts
    .map((p) => str(p).trim())
    .filter(Boolean)
    .join(sep);
const spaced = (s: unknown) => str(s).replace(/_/g, " ");
const textsOf = (r: Rec | null, keys: string[]): Form => Object.fromEntries(keys.map((k) => [k, str(r?.[k])]));

const ADDRESS_TYPES = [
  ["home", "Home"],
  ["current", "Current"],
  ["permanent", "Permanent"],
  ["work", "Work"],
  ["other", "Other"],
] as const;
const ACCOUNT_TYPES = [
  ["savings", "Savings"],
  ["current", "Current"],
  ["salary", "Salary"],
  ["other", "Other"],
] as const;
export const PROFICIENCIES = [
  ["beginner", "Beginner"],
  ["intermediate", "Intermediate"],
  ["advanced", "Advanced"],
  ["expert", "Expert"],
] as const;
const STATUSES = [
  ["active", "Active"],
  ["inactive", "Inactive"],
] as const;

const ADDRESS_TEXTS = ["line1", "line2", "city", "state", "postalCode", "country"];
const STATUTORY_KEYS = ["countryCode", "taxId", "taxRegime", "pfNumber", "esiNumber", "aadhaarNumber", "passportNumber", "ptState"] as const;
export const STATUTORY_LABELS: Record<(typeof STATUTORY_KEYS)[number], string> = {
  countryCode: "Country",
  taxId: "Tax ID",
  taxRegime: "Tax regime",
  pfNumber: "PF number",
  esiNumber: "ESI number",
  aadhaarNumber: "Aadhaar",
  passportNumber: "Passport",
  ptState: "PT state",
};

export const SPECS: Record<RecordKind, KindSpec> = {
  addresses: {
    kind: "addresses",
    title: "Addresses",
    empty: "No addresses on file.",
    listKey: "addresses",
    path: "addresses",
    addTitle: "Add address",
    editTitle: () => "Edit address",
    description: "Home, current and permanent addresses for this employee.",
    fields: [
      { key: "type", label: "Type", kind: "select", options: ADDRESS_TYPES },
      { key: "line1", label: "Line 1", kind: "text", required: true },
      { key: "line2", label: "Line 2", kind: "text" },
      { key: "city", label: "City", kind: "text" },
      { key: "state", label: "State", kind: "text" },
      { key: "postalCode", label: "Postal code", kind: "text" },
      { key: "country", label: "Country", kind: "text" },
      { key: "isPrimary", label: "Primary address", kind: "check" },
    ],
    initial: (r) => ({ ...textsOf(r, ADDRESS_TEXTS), type: str(r?.type) || "home", isPrimary: r?.isPrimary === true }),
    canSave: (f) => !!t(f, "line1"),
    // Texts trimmed, blanks left out.
    body: (f) => {
      const out: Record<string, unknown> = { type: f.type || "home", isPrimary: f.isPrimary === true };
      for (const k of ADDRESS_TEXTS) if (t(f, k)) out[k] = t(f, k);
      return out;
    },
    line: (r) => ({
      title: spaced(r.type),
      badges: r.isPrimary ? ["Primary"] : [],
      detail: joined([r.line1, r.line2, r.city, r.state, r.postalCode, r.country], ", "),
    }),
    deleteLabel: (r) => `the ${str(r.type)} address`,
  },
  contacts: {
    kind: "contacts",
    title: "Emergency contacts",
    empty: "No emergency contacts on file.",
    listKey: "emergencyContacts",
    path: "emergency-contacts",
    addTitle: "Add emergency contact",
    editTitle: () => "Edit emergency contact",
    description: "People to reach if something happens to this employee.",
    fields: [
      { key: "name", label: "Name", kind: "text", required: true },
      { key: "relationship", label: "Relationship", kind: "text", placeholder: "e.g. Spouse" },
      { key: "phone", label: "Phone", kind: "text", required: true },
      { key: "email", label: "Email", kind: "text" },
      { key: "isPrimary", label: "Primary contact", kind: "check" },
    ],
    initial: (r) => ({ ...textsOf(r, ["name", "relationship", "phone", "email"]), isPrimary: r?.isPrimary === true }),
    canSave: (f) => !!t(f, "name") && !!t(f, "phone"),
    body: (f) => ({
      name: t(f, "name"),
      relationship: orNull(f, "relationship"),
      phone: t(f, "phone"),
      email: orNull(f, "email"),
      isPrimary: f.isPrimary === true,
    }),
    line: (r) => ({ title: str(r.name), badges: r.isPrimary ? ["Primary"] : [], detail: joined([r.relationship, r.phone, r.email], " · ") }),
    deleteLabel: (r) => str(r.name),
  },
  family: {
    kind: "family",
    title: "Family Information",
    empty: "No family members on file.",
    listKey: "familyMembers",
    path: "family-members",
    addTitle: "Add family member",
    editTitle: () => "Edit family member",
    description: "Family members and dependents for this employee.",
    fields: [
      { key: "name", label: "Name", kind: "text", required: true },
      { key: "relationship", label: "Relationship", kind: "text", placeholder: "e.g. Spouse" },
      { key: "dateOfBirth", label: "Date of birth", kind: "date" },
    ],
    initial: (r) => ({ ...textsOf(r, ["name", "relationship"]), dateOfBirth: day(r?.dateOfBirth) }),
    canSave: (f) => !!t(f, "name"),
    body: (f) => ({ name: t(f, "name"), relationship: orNull(f, "relationship"), dateOfBirth: orNull(f, "dateOfBirth") }),
    line: (r) => ({ title: str(r.name), badges: [], detail: joined([r.relationship, day(r.dateOfBirth)], " · ") }),
    deleteLabel: (r) => str(r.name),
  },
  education: {
    kind: "education",
    title: "Education Details",
    empty: "No education records on file.",
    listKey: "educations",
    path: "educations",
    addTitle: "Add education",
    editTitle: () => "Edit education",
    description: "Schools, degrees and fields of study for this employee.",
    fields: [
      { key: "schoolName", label: "School / institution", kind: "text" },
      { key: "degree", label: "Degree", kind: "text", placeholder: "e.g. B.Tech" },
      { key: "fieldOfStudy", label: "Field of study", kind: "text" },
      { key: "completionYear", label: "Completion year", kind: "number", step: "1" },
      { key: "notes", label: "Notes", kind: "text" },
    ],
    initial: (r) => textsOf(r, ["schoolName", "degree", "fieldOfStudy", "completionYear", "notes"]),
    canSave: (f) => !!t(f, "schoolName") || !!t(f, "degree"),
    body: (f) => ({
      schoolName: orNull(f, "schoolName"),
      degree: orNull(f, "degree"),
      fieldOfStudy: orNull(f, "fieldOfStudy"),
      completionYear: numOrNull(f, "completionYear"),
      notes: orNull(f, "notes"),
    }),
    line: (r) => {
      const degree = str(r.degree).trim();
      return {
        title: degree || str(r.schoolName).trim() || "—",
        badges: [],
        detail: joined([degree ? r.schoolName : null, r.fieldOfStudy, r.completionYear], " · "),
      };
    },
    deleteLabel: (r) => str(r.degree).trim() || str(r.schoolName).trim() || "this record",
  },
  experience: {
    kind: "experience",
    title: "Experience",
    empty: "No experience records.",
    listKey: "workExperiences",
    path: "work-experiences",
    addTitle: "Add experience",
    editTitle: () => "Edit experience",
    description: "Past and current roles held by this employee.",
    fields: [
      { key: "occupation", label: "Role / occupation", kind: "text", required: true },
      { key: "company", label: "Company", kind: "text" },
      { key: "durationYears", label: "Duration (years)", kind: "number", step: "0.5" },
      { key: "isCurrent", label: "Current role", kind: "check" },
      { key: "summary", label: "Summary", kind: "text" },
    ],
    initial: (r) => ({ ...textsOf(r, ["occupation", "company", "durationYears", "summary"]), isCurrent: r?.isCurrent === true }),
    canSave: (f) => !!t(f, "occupation") && (t(f, "durationYears") === "" || Number.isInteger(Number(t(f, "durationYears")) * 2)),
    body: (f) => ({
      occupation: t(f, "occupation"),
      company: orNull(f, "company"),
      durationYears: numOrNull(f, "durationYears"),
      isCurrent: f.isCurrent === true,
      summary: orNull(f, "summary"),
    }),
    line: (r) => ({
      title: str(r.occupation),
      badges: r.isCurrent ? ["Current"] : [],
      detail: joined([r.company, r.durationYears !== null && r.durationYears !== undefined ? `${str(r.durationYears)} yrs` : null], " · "),
      extra: str(r.summary) || undefined,
    }),
    deleteLabel: (r) => str(r.occupation).trim() || "this record",
  },
  bank: {
    kind: "bank",
    title: "Bank accounts",
    empty: "No bank accounts on file.",
    listKey: "bankAccounts",
    path: "bank-accounts",
    addTitle: "Add bank account",
    editTitle: () => "Edit bank account",
    description: "Salary payout accounts. Account numbers are stored securely and masked for most viewers.",
    fields: [
      { key: "accountHolderName", label: "Account holder name", kind: "text" },
      { key: "bankName", label: "Bank name", kind: "text", required: true },
      { key: "accountNumber", label: "Account number", kind: "text" },
      { key: "branch", label: "Branch", kind: "text" },
      { key: "ifsc", label: "IFSC", kind: "text" },
      { key: "swift", label: "SWIFT", kind: "text" },
      { key: "accountType", label: "Account type", kind: "select", options: ACCOUNT_TYPES },
      { key: "currency", label: "Currency", kind: "select", options: CURRENCIES.map((c) => [c, c] as const) },
      { key: "status", label: "Status", kind: "select", options: STATUSES },
      { key: "isPrimary", label: "Primary account", kind: "check" },
    ],
    // The stored number comes masked for most viewers: it is never put back into the field.
    initial: (r) => ({
      ...textsOf(r, ["accountHolderName", "bankName", "branch", "ifsc", "swift"]),
      accountNumber: "",
      accountType: str(r?.accountType) || "savings",
      currency: str(r?.currency) || "INR",
      status: str(r?.status) || "active",
      isPrimary: r?.isPrimary === true,
    }),
    canSave: (f, adding) => !!t(f, "bankName") && (!adding || !!t(f, "accountNumber")) && !isMasked(f.accountNumber),
    body: (f) => {
      const out: Record<string, unknown> = {
        accountHolderName: orNull(f, "accountHolderName"),
        bankName: t(f, "bankName"),
        branch: orNull(f, "branch"),
        ifsc: orNull(f, "ifsc"),
        swift: orNull(f, "swift"),
        accountType: f.accountType || "savings",
        currency: f.currency || "INR",
        status: f.status || "active",
        isPrimary: f.isPrimary === true,
      };
      // Blank when editing: the stored number stays.
      if (t(f, "accountNumber")) out.accountNumber = t(f, "accountNumber");
      return out;
    },
    line: (r) => ({
      title: str(r.bankName),
      badges: [...(r.isPrimary ? ["Primary"] : []), str(r.status) || "active"],
      detail: joined([r.accountNumber, r.ifsc, r.accountType, r.currency], " · "),
    }),
    deleteLabel: (r) => `the ${str(r.bankName)} account`,
  },
  statutory: {
    kind: "statutory",
    title: "Statutory",
    empty: "No statutory profile on file.",
    listKey: "statutoryProfile",
    path: "statutory",
    addTitle: "Statutory details",
    editTitle: () => "Statutory details",
    description: "Tax and social-security identifiers. Values are masked for most viewers.",
    fields: [
      { key: "countryCode", label: "Country code", kind: "text", required: true, placeholder: "IN" },
      { key: "taxId", label: "Tax ID (PAN)", kind: "text" },
      { key: "taxRegime", label: "Tax regime", kind: "text", placeholder: "e.g. new" },
      { key: "pfNumber", label: "PF number", kind: "text" },
      { key: "esiNumber", label: "ESI number", kind: "text" },
      { key: "aadhaarNumber", label: "Aadhaar number", kind: "text" },
      { key: "passportNumber", label: "Passport number", kind: "text" },
      { key: "ptState", label: "PT state", kind: "text" },
    ],
    // A masked value is never prefilled: written back, the mask would replace the real identifier.
    initial: (r) => Object.fromEntries(STATUTORY_KEYS.map((k) => [k, isMasked(r?.[k]) ? "" : str(r?.[k])])),
    canSave: (f) => !!t(f, "countryCode") && !STATUTORY_KEYS.some((k) => isMasked(f[k])),
    // The whole profile, blanks as null, except a masked field left blank: it keeps the stored value.
    body: (f, _adding, stored) => {
      const out: Record<string, unknown> = {};
      for (const k of STATUTORY_KEYS) {
        if (!t(f, k) && isMasked(stored?.[k])) continue;
        out[k] = orNull(f, k);
      }
      return out;
    },
    line: () => ({ title: "", badges: [], detail: "" }),
    deleteLabel: () => "",
  },
  skills: {
    kind: "skills",
    title: "Skills",
    empty: "No skills recorded.",
    listKey: "skills",
    path: "skills",
    addTitle: "Add skill",
    editTitle: (r) => `Edit ${skillName(r)}`,
    description: "Type a skill name — new skills are added to the organisation catalogue automatically.",
    fields: [
      { key: "skillName", label: "Skill", kind: "skill", required: true, placeholder: "Type a skill, e.g. React", only: "add" },
      { key: "proficiency", label: "Proficiency", kind: "select", options: PROFICIENCIES },
      { key: "yearsExperience", label: "Years of experience", kind: "number", step: "0.5" },
      { key: "certifiedAt", label: "Certified on", kind: "date" },
    ],
    initial: (r) => ({
      skillName: skillName(r),
      proficiency: str(r?.proficiency) || "intermediate",
      yearsExperience: str(r?.yearsExperience),
      certifiedAt: day(r?.certifiedAt),
    }),
    canSave: (f, adding) => !adding || !!t(f, "skillName"),
    body: (f, adding) => ({
      ...(adding ? { skillName: t(f, "skillName") } : {}),
      proficiency: f.proficiency || "intermediate",
      yearsExperience: numOrNull(f, "yearsExperience"),
      certifiedAt: orNull(f, "certifiedAt"),
    }),
    line: (r) => ({
      title: skillName(r) || "—",
      badges: r.proficiency ? [str(r.proficiency)] : [],
      detail:
        joined(
          [
            r.yearsExperience !== null && r.yearsExperience !== undefined ? `${str(r.yearsExperience)} yrs` : null,
            r.certifiedAt ? `certified ${day(r.certifiedAt)}` : null,
          ],
          " · ",
        ) || "—",
    }),
    deleteLabel: (r) => skillName(r) || "this skill",
  },
};

function skillName(r: Rec | null): string {
  const s = r?.skill as { name?: unknown } | null | undefined;
  return str(s?.name).trim();
}

/** "Delete " + label + "?" */
export const deleteQuestion = (k: KindSpec, r: Rec) => `Delete ${k.deleteLabel(r)}?`;

/** The statutory card's eight labelled values, "—" when empty. */
export function statutoryLines(s: StatutoryProfile | null | undefined): Array<[string, string]> {
  return STATUTORY_KEYS.map((k) => [STATUTORY_LABELS[k], str(s?.[k]).trim() || "—"]);
}

/** A field that reads "Leave blank to keep existing": a bank number when editing, any masked statutory value. */
export function keepsExisting(k: KindSpec, field: string, stored: Rec | null): boolean {
  if (!stored) return false;
  if (k.kind === "bank") return field === "accountNumber";
  return k.kind === "statutory" && isMasked(stored[field]);
}

/** The records of a kind on a profile (statutory: the one profile, when there is one). */
export function recordsOf(k: KindSpec, p: EmployeeProfile): Rec[] {
  const v = p[k.listKey] as unknown;
  if (k.kind === "statutory") return v ? [v as Rec] : [];
  return Array.isArray(v) ? (v as Rec[]) : [];
}

/** Catalogue names to suggest: those not already on the profile (compared trimmed and lower-cased). */
export function skillSuggestions(catalogue: readonly string[], onProfile: readonly { skill?: { name?: string | null } | null }[], typed = ""): string[] {
  const held = new Set(onProfile.map((s) => (s.skill?.name ?? "").trim().toLowerCase()));
  const q = typed.trim().toLowerCase();
  const seen = new Set<string>();
  return catalogue.filter((n) => {
    const key = n.trim().toLowerCase();
    if (!key || held.has(key) || seen.has(key) || (q && !key.includes(q))) return false;
    seen.add(key);
    return true;
  });
}

/** The primary record (address, emergency contact): the one marked primary, else the first. */
export function primaryOf<T extends { isPrimary?: unknown }>(list: readonly T[] | null | undefined): T | null {
  return list?.find((x) => x.isPrimary === true) ?? list?.[0] ?? null;
}
