// The migration's modules and their target fields, the column-name suggestions (synonyms, then the
// containment rule), the candidate-view export of the recruiting provider, the mapping sent with a
// job, the template's name and the sensitive-field texts.
export interface TargetField {
  key: string;
  label: string;
  required?: boolean;
  sensitive?: boolean;
}
export interface MigrationModule {
  key: string;
  label: string;
  fields: TargetField[];
}

const f = (key: string, label: string, mark = ""): TargetField => ({
  key,
  label,
  ...(mark === "*" ? { required: true } : {}),
  ...(mark === "s" ? { sensitive: true } : {}),
});

const EMPLOYEE_FIELDS: TargetField[] = [
  f("external_id", "External ID"),
  f("employee_number", "Employee Number"),
  f("first_name", "First Name", "*"),
  f("last_name", "Last Name", "*"),
  f("full_name", "Full Name (single column)"),
  f("work_email", "Work Email"),
  f("personal_email", "Personal Email"),
  f("phone", "Phone"),
  f("department", "Department"),
  f("designation", "Designation"),
  f("location", "Location"),
  f("manager_email", "Manager Email"),
  f("manager_employee_number", "Manager Employee No."),
  f("joining_date", "Joining Date"),
  f("confirmation_date", "Confirmation Date"),
  f("exit_date", "Exit Date"),
  f("employment_type", "Employment Type"),
  f("status", "Status"),
  f("date_of_birth", "Date of Birth", "s"),
  f("gender", "Gender", "s"),
  f("address", "Address", "s"),
  f("emergency_contact_name", "Emergency Contact", "s"),
  f("emergency_contact_phone", "Emergency Phone", "s"),
  f("pan_number", "PAN / Tax ID", "s"),
  f("aadhaar_number", "Aadhaar Number", "s"),
  f("uan_number", "UAN / PF Number", "s"),
  f("source_of_hire", "Source of Hire"),
  f("onboarding_status", "Onboarding Status (external)"),
  f("education", "Education Entries"),
  f("experience", "Experience Entries"),
];
const CATALOGUE_FIELDS = [
  f("external_id", "External ID"),
  f("name", "Name / Title", "*"),
  f("description", "Description"),
  f("parent_name", "Parent Department"),
  f("department", "Department"),
  f("level", "Level"),
];
const WHO = [f("employee_number", "Employee Number"), f("work_email", "Work Email")];

export const MODULES: MigrationModule[] = [
  { key: "employees", label: "Employees", fields: EMPLOYEE_FIELDS },
  { key: "departments", label: "Departments", fields: CATALOGUE_FIELDS },
  { key: "designations", label: "Designations", fields: CATALOGUE_FIELDS },
  {
    key: "leave_balances",
    label: "Leave balances",
    fields: [
      ...WHO,
      f("leave_type", "Leave Type", "*"),
      f("year", "Year", "*"),
      f("entitled", "Entitled Days", "*"),
      f("used", "Used Days"),
      f("carried_in", "Carried-in Days"),
      f("accrued", "Accrued Days"),
    ],
  },
  {
    key: "leave",
    label: "Leave requests (historical)",
    fields: [
      ...WHO,
      f("leave_type", "Leave Type", "*"),
      f("start_date", "Start Date", "*"),
      f("end_date", "End Date", "*"),
      f("days", "Days"),
      f("reason", "Reason"),
      f("status", "Status"),
    ],
  },
  {
    key: "attendance",
    label: "Attendance (historical, create-only)",
    fields: [
      ...WHO,
      f("date", "Date", "*"),
      f("check_in", "Check In (HH:MM)"),
      f("check_out", "Check Out (HH:MM)"),
      f("status", "Status"),
      f("work_minutes", "Work Minutes"),
      f("notes", "Notes"),
    ],
  },
  {
    key: "shifts",
    label: "Shift assignments",
    fields: [...WHO, f("shift_name", "Shift Name", "*"), f("effective_from", "Effective From", "*"), f("effective_to", "Effective To")],
  },
  {
    key: "timesheets",
    label: "Timesheet entries",
    fields: [
      ...WHO,
      f("week_start", "Week Start", "*"),
      f("date", "Entry Date", "*"),
      f("minutes", "Minutes", "*"),
      f("label", "Label / Note"),
      f("billable", "Billable"),
    ],
  },
];

export const SKIP = "Skip this column";
export const moduleOf = (key: string) => MODULES.find((m) => m.key === key);
export const moduleName = (key: string) => key.replace(/_/g, " ");

/** A field in the mapping choice: its label, " *" when required, " (sensitive)" when sensitive. */
export const choiceLabel = (x: TargetField) => x.label + (x.required ? " *" : "") + (x.sensitive ? " (sensitive)" : "");

const SYNONYMS: Record<string, string[]> = {
  employee_number: [
    "employee id",
    "emp id",
    "employee number",
    "emp no",
    "employee no",
    "emp code",
    "staff id",
    "personnel number",
    "associate id",
    "user id",
    "ecode",
    "employee code",
    "employeeid",
  ],
  external_id: ["external id"],
  first_name: ["first name", "given name", "givenname"],
  full_name: ["employee name", "full name", "name", "emp name", "associate name"],
  last_name: ["last name", "surname", "family name", "lastname", "middle name"],
  work_email: ["email", "work email", "official email", "email id", "e mail", "mail id", "company email", "office email"],
  personal_email: ["personal email"],
  phone: ["phone", "mobile", "mobile phone", "phone number", "mobile number", "contact number", "contact no", "cell phone"],
  department: ["department", "dept", "dept name", "department name", "function", "sub department"],
  designation: ["designation", "job title", "title", "position", "role", "grade"],
  location: ["location", "work location", "office", "branch", "city", "site", "base location"],
  manager_email: ["manager", "manager email", "reporting to", "reporting manager", "supervisor", "reporting to email", "manager mail", "l1 manager"],
  joining_date: ["date of joining", "joining date", "doj", "join date", "date of join", "hire date", "joined date", "dateofjoining", "onboarding date"],
  confirmation_date: ["confirmation date"],
  exit_date: ["exit date", "relieving date", "last working day", "resignation date", "separation date", "lwd"],
  employment_type: ["employment type", "employee type", "emp type", "worker type"],
  status: ["status", "employee status", "employment status", "emp status", "current status"],
  date_of_birth: ["date of birth", "dob", "birth date", "birthday", "dateofbirth"],
  gender: ["gender"],
  address: ["address"],
  emergency_contact_name: ["emergency contact", "emergency contact name"],
  emergency_contact_phone: ["emergency phone", "emergency contact phone"],
};
const SYNONYM_OF = new Map(Object.entries(SYNONYMS).flatMap(([field, names]) => names.map((n) => [n, field] as const)));
export const SYNONYM_COUNT = SYNONYM_OF.size;

/** Lower-cased, every run of characters other than a–z and 0–9 as one space, trimmed. */
export const normaliseColumn = (name: string) =>
  name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, " ")
    .trim();

/** The employee field a column name suggests, or null. */
export function suggestEmployeeField(column: string): string | null {
  const n = normaliseColumn(column);
  const hit = SYNONYM_OF.get(n);
  if (hit) return hit;
  const field = EMPLOYEE_FIELDS.find((x) => {
    const k = x.key.replace(/_/g, " ");
    return n === k || n.includes(k);
  });
  return field?.key ?? null;
}

/** The suggestion for a module: the employee-based one when it is a field of the module, else skipped (""). */
export function suggest(column: string, module: string, candidate = false): string {
  const m = moduleOf(module);
  const s = (candidate ? CANDIDATE_FIELDS[column.trim().toLowerCase()] : undefined) ?? suggestEmployeeField(column);
  return s && m?.fields.some((x) => x.key === s) ? s : "";
}

// ---- the recruiting provider's candidate-view export ----

export const CANDIDATE_NOTE = "Zoho Recruit Candidate View detected — repeated Education and Experience rows are merged into each employee automatically.";
export const CANDIDATE_LOCK = "Zoho Recruit Candidate View only carries employee records — other modules are disabled for this file.";
export const PSEUDO_COLUMNS: Record<string, string> = {
  education: "Education entries (merged rows)",
  experience: "Experience entries (merged rows)",
};
const CANDIDATE_MARKS = ["zoho_link_id", "first name", "email id"];
const CANDIDATE_FIELDS: Record<string, string> = {
  zoho_link_id: "external_id",
  "first name": "first_name",
  "last name": "last_name",
  "email id": "personal_email",
  "official email": "work_email",
  department: "department",
  designation: "designation",
  "source of hire": "source_of_hire",
  "onboarding status": "onboarding_status",
  "pan card number": "pan_number",
  "aadhaar card number": "aadhaar_number",
  "uan number": "uan_number",
};

/** Whether the first two rows are the candidate view's section labels and column names. */
export function isCandidateView(first: readonly string[], second: readonly string[]): boolean {
  const labels = first.filter((c) => c.trim()).length;
  return labels >= 1 && labels <= 8 && second.some((c) => CANDIDATE_MARKS.includes(c.trim().toLowerCase()));
}

/**
 * The columns offered for a candidate view: the main section's names from the second row (a
 * non-empty first-row cell starts a section), the two merged pseudo-columns, and "Designation" when
 * the file has none.
 */
export function candidateColumns(first: readonly string[], second: readonly string[]): string[] {
  const out: string[] = [];
  let section = "main";
  second.forEach((name, i) => {
    const label = (first[i] ?? "").trim().toLowerCase();
    if (label) section = label === "education" || label === "experience" ? label : "main";
    if (section === "main" && name.trim()) out.push(name.trim());
  });
  if (!out.some((c) => c.toLowerCase() === "designation")) out.push("Designation");
  return [...out, "education", "experience"];
}

/** Columns and the suggested choice per column for a file's first two rows. */
export function columnsFor(header: readonly string[], second: readonly string[], module: string) {
  const candidate = isCandidateView(header, second);
  const columns = candidate ? candidateColumns(header, second) : header.filter((c) => c.trim());
  const choice: Record<string, string> = {};
  for (const c of columns) choice[c] = PSEUDO_COLUMNS[c] ? (module === "employees" ? c : "") : suggest(c, module, candidate);
  return { candidate, columns, choice };
}

// ---- the mapping and what is said about it ----

export interface MappingEntry {
  sourceField: string;
  targetField: string;
  transform?: "lowercase";
}

const LOWERCASE = new Set(["work_email", "personal_email", "manager_email"]);

/** The columns whose chosen field belongs to the module, in column order. */
export function buildMapping(columns: readonly string[], choice: Readonly<Record<string, string>>, module: string): MappingEntry[] {
  const m = moduleOf(module);
  return columns.flatMap((c) => {
    const t = choice[c];
    if (!t || !m?.fields.some((x) => x.key === t)) return [];
    return [{ sourceField: c, targetField: t, ...(LOWERCASE.has(t) ? { transform: "lowercase" as const } : {}) }];
  });
}

/** "{source} → {module} YYYY-MM-DD", the day being the organisation's today. */
export const templateName = (source: string, module: string, today: string) => `${source} → ${module} ${today}`;

/** Labels of the sensitive fields the mapping uses. */
export function sensitiveLabels(mapping: readonly MappingEntry[], module: string): string[] {
  const fields = moduleOf(module)?.fields ?? [];
  return [
    ...new Set(
      mapping
        .map((e) => fields.find((x) => x.key === e.targetField))
        .filter((x) => x?.sensitive)
        .map((x) => x!.label),
    ),
  ];
}

export const mappingSensitiveText = (labels: readonly string[]) =>
  `Sensitive fields mapped (${labels.join(", ")}) — preview works, but running the import needs the sensitive-export permission (hr_admin). Set them to "${SKIP}" to run it yourself, or have an admin confirm the job. Dry runs are unaffected.`;

export const previewSensitiveText = (labels: readonly string[]) =>
  `This job maps sensitive fields (${labels.join(", ")}) — confirming needs the sensitive-export permission (hr_admin). Go back and unmap them, or ask an admin to run it.`;
