// The quick staff import: a CSV file's rows turned into employee rows for the service, with a warning
// for every value that is left out, the preview's cut-offs and the result's lines.
import type { Department, Designation, Employee } from "../kit/types";

export const HEADER_WARNING = "The file needs a header row plus at least one employee.";
export const NAMES_WARNING = "Couldn't find firstName/lastName columns — expected headers like firstName, lastName, workEmail, department.";
export const READ_FAILED = "Couldn't read that file — export it as CSV and try again.";
export const PREVIEW_ROWS = 50;
export const PREVIEW_WARNINGS = 20;

type Field =
  | "firstName"
  | "lastName"
  | "workEmail"
  | "personalEmail"
  | "phone"
  | "employeeNumber"
  | "department"
  | "designation"
  | "manager"
  | "joiningDate"
  | "employmentType"
  | "dateOfBirth"
  | "gender"
  | "address"
  | "emergencyContactName"
  | "emergencyContactPhone";

const ALIASES: Record<string, Field> = {
  firstname: "firstName",
  lastname: "lastName",
  workemail: "workEmail",
  email: "workEmail",
  personalemail: "personalEmail",
  phone: "phone",
  employeenumber: "employeeNumber",
  employeeno: "employeeNumber",
  empno: "employeeNumber",
  department: "department",
  departmentname: "department",
  designation: "designation",
  designationname: "designation",
  title: "designation",
  jobtitle: "designation",
  manageremail: "manager",
  manager: "manager",
  joiningdate: "joiningDate",
  joined: "joiningDate",
  joindate: "joiningDate",
  employmenttype: "employmentType",
  type: "employmentType",
  dateofbirth: "dateOfBirth",
  dob: "dateOfBirth",
  gender: "gender",
  sex: "gender",
  address: "address",
  emergencycontact: "emergencyContactName",
  emergencycontactname: "emergencyContactName",
  emergencyphone: "emergencyContactPhone",
  emergencycontactphone: "emergencyContactPhone",
};

const TYPES = ["full_time", "part_time", "contract", "consultant", "intern"];
const GENDERS = ["male", "female", "other", "prefer_not_to_say"];

/** The field a header names, if any: letters a–z only, lower-cased. */
export const aliasOf = (header: string): Field | undefined => ALIASES[header.toLowerCase().replace(/[^a-z]/g, "")];

/** Each field's column: the first column naming it wins. */
export function columnsOf(header: readonly string[]): Partial<Record<Field, number>> {
  const at: Partial<Record<Field, number>> = {};
  header.forEach((h, i) => {
    const f = aliasOf(h.trim());
    if (f && at[f] === undefined) at[f] = i;
  });
  return at;
}

export interface ImportRow {
  firstName?: string;
  lastName?: string;
  workEmail?: string;
  personalEmail?: string;
  phone?: string;
  employeeNumber?: string;
  joiningDate?: string;
  dateOfBirth?: string;
  address?: string;
  emergencyContactName?: string;
  emergencyContactPhone?: string;
  employmentType?: string;
  gender?: string;
  departmentId?: string;
  designationId?: string;
  managerEmployeeId?: string;
}

/** What the preview shows of a row besides the row itself. */
export interface BuiltRow {
  row: number;
  body: ImportRow;
  department?: string;
}

export interface Lists {
  departments: readonly Department[];
  designations: readonly Designation[];
  employees: readonly Employee[];
}

const key = (s: string) => s.toLowerCase().replace(/[\s-]+/g, "_");
/**
 * A lookup of entries by their name, ignoring case; the first of a name wins, as a search through the
 * list would find it. Each distinct value of the file is looked up once: a file repeats a handful.
 */
function byName<T>(list: readonly T[], name: (x: T) => string | null | undefined): (value: string) => T | undefined {
  const map = new Map<string, T>();
  for (const x of list) {
    const n = name(x)?.toLowerCase();
    if (n && !map.has(n)) map.set(n, x);
  }
  const seen = new Map<string, T | undefined>();
  return (value) => {
    if (seen.has(value)) return seen.get(value);
    const found = map.get(value.toLowerCase());
    seen.set(value, found);
    return found;
  };
}
const PLAIN: Array<Field & keyof ImportRow> = [
  "firstName",
  "lastName",
  "phone",
  "employeeNumber",
  "joiningDate",
  "dateOfBirth",
  "address",
  "emergencyContactName",
  "emergencyContactPhone",
];

/** A cell trimmed, or undefined when it is blank or its column is absent. */
function cellAt(cells: readonly string[], column: number | undefined): string | undefined {
  if (column === undefined) return undefined;
  const v = cells[column];
  return v ? v.trim() || undefined : undefined;
}

/** A value normalised once per distinct value (a file of thousands of rows repeats a handful); null when not allowed. */
function chooser(allowed: readonly string[]): (value: string) => string | null {
  const seen = new Map<string, string | null>();
  return (value) => {
    let k = seen.get(value);
    if (k === undefined) {
      const n = key(value);
      k = allowed.includes(n) ? n : null;
      seen.set(value, k);
    }
    return k;
  };
}

/**
 * The employee rows of the file's rows (header first) and the warnings, in row order. A file may hold
 * thousands of rows: the columns, the lists and each distinct choice are looked up once, not per row.
 */
export function buildRows(rows: readonly string[][], lists: Lists): { rows: BuiltRow[]; warnings: string[] } {
  if (rows.length < 2) return { rows: [], warnings: [HEADER_WARNING] };
  const at = columnsOf(rows[0]!);
  if (at.firstName === undefined || at.lastName === undefined) return { rows: [], warnings: [NAMES_WARNING] };
  const warnings: string[] = [];
  const departments = byName(lists.departments, (x) => x.name);
  const designations = byName(lists.designations, (x) => x.title ?? x.name);
  const managers = byName(lists.employees, (x) => x.workEmail);
  const plain = PLAIN.filter((f) => at[f] !== undefined).map((f) => [f, at[f]!] as const);
  const typeOf = chooser(TYPES);
  const genderOf = chooser(GENDERS);
  const built = new Array<BuiltRow>(rows.length - 1);
  for (let i = 1; i < rows.length; i++) {
    const cells = rows[i]!;
    const n = i + 1;
    const body: ImportRow = {};
    for (const [f, c] of plain) {
      const v = cellAt(cells, c);
      if (v) body[f] = v;
    }
    const work = cellAt(cells, at.workEmail);
    if (work) body.workEmail = work.toLowerCase();
    const personal = cellAt(cells, at.personalEmail);
    if (personal) body.personalEmail = personal.toLowerCase();
    const type = cellAt(cells, at.employmentType);
    if (type) {
      const k = typeOf(type);
      if (k) body.employmentType = k;
      else warnings.push(`Row ${n}: unknown employment type "${type}" — defaulted to full_time.`);
    }
    const gender = cellAt(cells, at.gender);
    if (gender) {
      const k = genderOf(gender);
      if (k) body.gender = k;
      else warnings.push(`Row ${n}: unknown gender "${gender}" — left blank.`);
    }
    const row: BuiltRow = { row: n, body };
    const dep = cellAt(cells, at.department);
    if (dep) {
      const d = departments(dep);
      if (d) {
        body.departmentId = d.id;
        row.department = d.name;
      } else warnings.push(`Row ${n}: department "${dep}" not found — left blank.`);
    }
    const des = cellAt(cells, at.designation);
    if (des) {
      const d = designations(des);
      if (d) body.designationId = d.id;
      else warnings.push(`Row ${n}: designation "${des}" not found — left blank.`);
    }
    const manager = cellAt(cells, at.manager);
    if (manager) {
      const m = managers(manager);
      if (m) body.managerEmployeeId = m.id;
      else warnings.push(`Row ${n}: manager "${manager}" not found — left blank.`);
    }
    if (!body.firstName || !body.lastName) warnings.push(`Row ${n}: missing first or last name — this row will fail.`);
    built[i - 1] = row;
  }
  return { rows: built, warnings };
}

/** The first `limit` entries and the "…and {n} more" line, if any. */
export function cutOff<T>(list: readonly T[], limit: number): { shown: T[]; more: string | null } {
  return { shown: list.slice(0, limit), more: list.length > limit ? `…and ${list.length - limit} more` : null };
}

export interface ImportLine {
  row: number;
  name?: string | null;
  error: string;
}
export interface ImportResult {
  created: number;
  invited?: number;
  failed?: ImportLine[];
  inviteFailed?: ImportLine[];
}

/** "Row 3 (Ada Lovelace) — error"; the name part only when known. */
export const resultLine = (l: ImportLine) => `Row ${l.row} ${l.name ? `(${l.name}) ` : ""}— ${l.error}`;

export const resultSummary = (r: ImportResult, invite: boolean) => `${r.created} employees created${invite ? `, ${r.invited ?? 0} invited` : ""}.`;
