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
/** Entries by their name, ignoring case; the first of a name wins, as a search through the list would find it. */
function byName<T>(list: readonly T[], name: (x: T) => string | null | undefined): Map<string, T> {
  const map = new Map<string, T>();
  for (const x of list) {
    const n = name(x)?.toLowerCase();
    if (n && !map.has(n)) map.set(n, x);
  }
  return map;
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

/** The employee rows of the file's rows (header first) and the warnings, in row order. */
export function buildRows(rows: readonly string[][], lists: Lists): { rows: BuiltRow[]; warnings: string[] } {
  if (rows.length < 2) return { rows: [], warnings: [HEADER_WARNING] };
  const at = columnsOf(rows[0]!);
  if (at.firstName === undefined || at.lastName === undefined) return { rows: [], warnings: [NAMES_WARNING] };
  const warnings: string[] = [];
  // Looked up once per list, not per row: a file of thousands of rows against hundreds of employees.
  const departments = byName(lists.departments, (x) => x.name);
  const designations = byName(lists.designations, (x) => x.title ?? x.name);
  const managers = byName(lists.employees, (x) => x.workEmail);
  const built = rows.slice(1).map((cells, i): BuiltRow => {
    const n = i + 2;
    const get = (f: Field) => {
      const c = at[f];
      const v = c === undefined ? "" : (cells[c] ?? "").trim();
      return v || undefined;
    };
    const warn = (what: string, v: string, tail: string) => warnings.push(`Row ${n}: ${what} "${v}" ${tail}`);
    const body: ImportRow = {};
    for (const f of PLAIN) {
      const v = get(f);
      if (v) body[f] = v;
    }
    const work = get("workEmail");
    if (work) body.workEmail = work.toLowerCase();
    const personal = get("personalEmail");
    if (personal) body.personalEmail = personal.toLowerCase();
    const type = get("employmentType");
    if (type) {
      if (TYPES.includes(key(type))) body.employmentType = key(type);
      else warn("unknown employment type", type, "— defaulted to full_time.");
    }
    const gender = get("gender");
    if (gender) {
      if (GENDERS.includes(key(gender))) body.gender = key(gender);
      else warn("unknown gender", gender, "— left blank.");
    }
    const dep = get("department");
    let department: string | undefined;
    if (dep) {
      const d = departments.get(dep.toLowerCase());
      if (d) {
        body.departmentId = d.id;
        department = d.name;
      } else warn("department", dep, "not found — left blank.");
    }
    const des = get("designation");
    if (des) {
      const d = designations.get(des.toLowerCase());
      if (d) body.designationId = d.id;
      else warn("designation", des, "not found — left blank.");
    }
    const manager = get("manager");
    if (manager) {
      const m = managers.get(manager.toLowerCase());
      if (m) body.managerEmployeeId = m.id;
      else warn("manager", manager, "not found — left blank.");
    }
    if (!body.firstName || !body.lastName) warnings.push(`Row ${n}: missing first or last name — this row will fail.`);
    return { row: n, body, ...(department ? { department } : {}) };
  });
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
