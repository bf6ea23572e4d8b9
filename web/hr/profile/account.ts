// My Account's rules: which section is being edited, the checklist and its percent, the calls the
// "Personal Information" save makes, and the body of "Edit my details".
import type { Employee, EmployeeProfile } from "../kit/types";

export type SectionId = "personal" | "contact" | "address" | "emergency" | "education" | "experience" | "skills";
export type Values = Record<string, string>;

export interface AccountState {
  /** The one section in edit mode, or null when all are read-only. */
  editing: SectionId | null;
  values: Values;
  saving: boolean;
  error: string;
}

export type AccountAction =
  | { type: "edit"; section: SectionId; stored: Values }
  | { type: "change"; key: string; value: string }
  | { type: "cancel" }
  | { type: "tab" }
  | { type: "saving" }
  | { type: "saved" }
  | { type: "failed"; message: string };

export const idleAccount: AccountState = { editing: null, values: {}, saving: false, error: "" };

export function accountReducer(s: AccountState, a: AccountAction): AccountState {
  switch (a.type) {
    case "edit":
      // Another section in edit mode keeps the mode; entering resets to the stored values.
      if (s.editing && s.editing !== a.section) return s;
      return { editing: a.section, values: { ...a.stored }, saving: false, error: "" };
    case "change":
      return s.editing ? { ...s, values: { ...s.values, [a.key]: a.value } } : s;
    case "cancel":
    case "tab":
    case "saved":
      return idleAccount;
    case "saving":
      return { ...s, saving: true, error: "" };
    case "failed":
      // The section stays in edit mode with the typed values and its message.
      return { ...s, saving: false, error: a.message };
  }
}

export interface ChecklistItem {
  label: string;
  done: boolean;
}

interface UserLike {
  firstName?: string | null;
  lastName?: string | null;
  avatarFileId?: string | null;
}

const filled = (v: unknown) => typeof v === "string" && v.trim() !== "";

/**
 * The profile checklist. Bank and statutory items count only when the profile carries their key;
 * "Documents" only once the document list has loaded (`documents` null before).
 */
export function checklist(user: UserLike | null, e: Employee | null, profile: EmployeeProfile | null, documents: readonly unknown[] | null): ChecklistItem[] {
  const fullName = (x: UserLike | null) => filled(x?.firstName) && filled(x?.lastName);
  if (!e)
    return [
      { label: "Profile photo", done: filled(user?.avatarFileId) },
      { label: "Full name", done: fullName(user) },
    ];
  const items: ChecklistItem[] = [
    { label: "Profile photo", done: filled(user?.avatarFileId) || filled(e.avatarFileId) },
    { label: "Full name", done: fullName(e) },
    { label: "Gender", done: filled(e.gender) },
    { label: "Date of birth", done: filled(e.dateOfBirth) },
    { label: "Phone number", done: filled(e.phone) },
    { label: "Personal email", done: filled(e.personalEmail) },
    { label: "Address", done: (profile?.addresses.length ?? 0) > 0 || filled(e.address) },
    { label: "Emergency contact", done: (profile?.emergencyContacts.length ?? 0) > 0 || filled(e.emergencyContactName) },
    { label: "Education", done: (profile?.educations.length ?? 0) > 0 },
    { label: "Work experience", done: (profile?.workExperiences.length ?? 0) > 0 },
    { label: "Skills", done: (profile?.skills.length ?? 0) > 0 },
  ];
  if (profile && "bankAccounts" in profile) items.push({ label: "Bank account", done: (profile.bankAccounts?.length ?? 0) > 0 });
  if (profile && "statutoryProfile" in profile) items.push({ label: "Statutory details", done: profile.statutoryProfile != null });
  if (documents) items.push({ label: "Documents", done: documents.length > 0 });
  return items;
}

export const completeness = (items: readonly ChecklistItem[]) => (items.length ? Math.round((items.filter((i) => i.done).length / items.length) * 100) : 0);

export type PersonalCall = { to: "employee"; body: Record<string, unknown> } | { to: "user"; body: { firstName: string; lastName: string } };

/**
 * The "Personal Information" save: the own record when there is one, then the user account's names
 * unless a record exists and both names are unchanged.
 */
export function personalCalls(v: Values, user: UserLike | null, hasRecord: boolean): PersonalCall[] {
  const firstName = (v.firstName ?? "").trim();
  const lastName = (v.lastName ?? "").trim();
  const calls: PersonalCall[] = [];
  if (hasRecord) calls.push({ to: "employee", body: { firstName, lastName, gender: v.gender || null, dateOfBirth: v.dateOfBirth || null } });
  const same = firstName === (user?.firstName ?? "").trim() && lastName === (user?.lastName ?? "").trim();
  if (!hasRecord || !same) calls.push({ to: "user", body: { firstName, lastName } });
  return calls;
}

/** "Edit my details": names trimmed, every other blank as null. */
export const MY_DETAILS_KEYS = [
  "firstName",
  "lastName",
  "phone",
  "personalEmail",
  "dateOfBirth",
  "gender",
  "address",
  "emergencyContactName",
  "emergencyContactPhone",
] as const;

export function myDetailsBody(v: Values): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const k of MY_DETAILS_KEYS) {
    const t = (v[k] ?? "").trim();
    out[k] = k === "firstName" || k === "lastName" ? t : t || null;
  }
  return out;
}

/** "full_time" → "Full Time"; "Employee" without a record. */
export function employmentTypeWords(t: string | null | undefined): string {
  if (!t) return "Employee";
  return t
    .split("_")
    .filter(Boolean)
    .map((w) => w[0].toUpperCase() + w.slice(1))
    .join(" ");
}

/** Emergency-contact relationships offered, a stored one outside the list first. */
export const RELATIONSHIPS = ["Mother", "Father", "Spouse", "Sibling", "Child", "Guardian", "Partner", "Friend", "Other"];
export function relationshipChoices(stored: string | null | undefined): string[] {
  const s = (stored ?? "").trim();
  return s && !RELATIONSHIPS.includes(s) ? [s, ...RELATIONSHIPS] : RELATIONSHIPS;
}
