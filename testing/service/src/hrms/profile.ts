// An employee's personal records: addresses, emergency contacts, family, education, experience, bank
// accounts, the statutory identifiers and skills, read as one profile and changed one record at a
// time; and the employee's own changes to his record (PATCH /hrms/employees/me).
//
// Account numbers and statutory identifiers are shown in the clear only to payroll managers; the
// employee himself and HR editors see them masked with "•" (last four kept); every other viewer gets
// neither key. A value carrying the mask is refused, so a masked value sent back can never overwrite
// the stored one.
import type { Ctx, Reply, Request } from "../context.ts";
import { newId } from "../store.ts";
import { designData } from "./design-store.ts";
import { holds, hrCaller, reaches, refuse, type HrCaller } from "./access.ts";
import { apply, employeeViews, seesSalary } from "./employees.ts";
import { employeeEvent, hrChanged } from "./events.ts";
import type { Employee, EmployeeSkill, HrData } from "./records.ts";
import { hrData } from "./store.ts";

type Row = { id: string; employeeId: string } & Record<string, unknown>;
type View = "clear" | "masked" | "hidden";

interface Statutory {
  countryCode: string;
  taxId: string | null;
  taxRegime: string | null;
  pfNumber: string | null;
  esiNumber: string | null;
  aadhaarNumber: string | null;
  passportNumber: string | null;
  ptState: string | null;
}

export interface ProfileData {
  addresses: Row[];
  familyMembers: Row[];
  educations: Row[];
  workExperiences: Row[];
  bankAccounts: Row[];
  statutory: Map<string, Statutory>;
  /** Test control: a user's view of the protected values, instead of the one his rights give. */
  views: Map<string, View>;
}

const STATUTORY_KEYS = ["countryCode", "taxId", "taxRegime", "pfNumber", "esiNumber", "aadhaarNumber", "passportNumber", "ptState"] as const;
/** The statutory values that identify a person; the rest (country, regime, state) are shown as they are. */
const IDENTIFIERS = new Set(["taxId", "pfNumber", "esiNumber", "aadhaarNumber", "passportNumber"]);
const MASK = "•";

function seed(): ProfileData {
  const row = (id: string, employeeId: string, more: Record<string, unknown>): Row => ({ id, employeeId, ...more });
  return {
    addresses: [
      row("addr-milo", "e-member", {
        type: "permanent",
        line1: "12 MG Road",
        line2: null,
        city: "Pune",
        state: "Maharashtra",
        postalCode: "411001",
        country: "India",
        isPrimary: true,
      }),
    ],
    familyMembers: [row("fam-milo", "e-member", { name: "Clara Fischer", relationship: "Spouse", dateOfBirth: "1991-04-12" })],
    educations: [
      row("edu-milo", "e-member", { schoolName: "TU Munich", degree: "M.Sc.", fieldOfStudy: "Computer Science", completionYear: 2014, notes: null }),
    ],
    workExperiences: [
      row("exp-milo", "e-member", {
        occupation: "Software Engineer",
        company: "Nordlicht GmbH",
        summary: "Payments backend.",
        durationYears: 3.5,
        isCurrent: false,
      }),
    ],
    bankAccounts: [
      row("bank-milo", "e-member", {
        accountHolderName: "Milo Fischer",
        bankName: "HDFC Bank",
        branch: "Pune Camp",
        accountNumber: "50100123456789",
        ifsc: "HDFC0000123",
        swift: null,
        accountType: "salary",
        currency: "INR",
        isPrimary: true,
        status: "active",
      }),
    ],
    statutory: new Map([
      [
        "e-member",
        {
          countryCode: "IN",
          taxId: "ABCPF1234K",
          taxRegime: "old",
          pfNumber: "MHPUN00123450000012345",
          esiNumber: null,
          aadhaarNumber: "123456789012",
          passportNumber: "Z1234567",
          ptState: "Maharashtra",
        },
      ],
    ]),
    views: new Map(),
  };
}

export function profileData(ctx: Ctx): ProfileData {
  let d = ctx.store.ext.get("hrms-profile") as ProfileData | undefined;
  if (!d) ctx.store.ext.set("hrms-profile", (d = seed()));
  return d;
}

/** How the caller sees an employee's account numbers and statutory values. */
function viewOf(ctx: Ctx, c: HrCaller, e: Employee): View {
  const set = profileData(ctx).views.get(c.user.id);
  if (set) return set;
  if (holds(ctx, c, "hrms.payroll.manage")) return "clear";
  if (c.self?.id === e.id || holds(ctx, c, "hrms.employee.edit")) return "masked";
  return "hidden";
}

/** The last four characters kept, the rest (at least four) replaced by the mask. */
export const masked = (v: string) => MASK.repeat(Math.max(4, v.length - 4)) + (v.length > 4 ? v.slice(-4) : "");
const maskIf = (v: unknown, view: View) => (view === "masked" && typeof v === "string" && v ? masked(v) : v);

const strip = ({ employeeId: _e, ...rest }: { employeeId: string } & Record<string, unknown>) => rest;

function bankView(a: Row, view: View) {
  return { ...strip(a), accountNumber: maskIf(a.accountNumber, view) };
}

function statutoryView(s: Statutory | undefined, view: View) {
  if (!s) return null;
  const out: Record<string, unknown> = {};
  for (const k of STATUTORY_KEYS) out[k] = IDENTIFIERS.has(k) ? maskIf(s[k], view) : s[k];
  return out;
}

export function profileOf(ctx: Ctx, c: HrCaller, e: Employee): Record<string, unknown> {
  const d = hrData(ctx);
  const p = profileData(ctx);
  const view = viewOf(ctx, c, e);
  const mine = <T extends { employeeId: string }>(list: T[]) => list.filter((x) => x.employeeId === e.id);
  const out: Record<string, unknown> = {
    addresses: mine(p.addresses).map(strip),
    emergencyContacts: mine(d.emergencyContacts).map((x) => strip(x as unknown as Row)),
    familyMembers: mine(p.familyMembers).map(strip),
    educations: mine(p.educations).map(strip),
    workExperiences: mine(p.workExperiences).map(strip),
    skills: mine(d.employeeSkills).map((x) => strip(x as unknown as Row)),
  };
  if (view !== "hidden") {
    out.bankAccounts = mine(p.bankAccounts).map((a) => bankView(a, view));
    out.statutoryProfile = statutoryView(p.statutory.get(e.id), view);
  }
  return out;
}

// ---- body rules ----

type Check = string | undefined;
type Rule = (v: unknown) => { value: unknown } | { error: string };

const textRule =
  (required = false): Rule =>
  (v) => {
    if (v === null || v === undefined || v === "") return required ? { error: "should not be empty" } : { value: null };
    if (typeof v !== "string") return { error: "must be a string" };
    const t = v.trim();
    if (!t && required) return { error: "should not be empty" };
    return { value: t || null };
  };
const oneOf =
  (values: string[], fallback: string): Rule =>
  (v) =>
    v === null || v === undefined || v === ""
      ? { value: fallback }
      : typeof v === "string" && values.includes(v)
        ? { value: v }
        : { error: `must be one of ${values.join(", ")}` };
const flag: Rule = (v) => (v === undefined || v === null ? { value: false } : typeof v === "boolean" ? { value: v } : { error: "must be a boolean" });
const dateRule: Rule = (v) =>
  v === null || v === undefined || v === ""
    ? { value: null }
    : typeof v === "string" && /^\d{4}-\d{2}-\d{2}/.test(v) && !Number.isNaN(Date.parse(v.slice(0, 10)))
      ? { value: v.slice(0, 10) }
      : { error: "must be a date" };
const yearRule: Rule = (v) =>
  v === null || v === undefined || v === ""
    ? { value: null }
    : Number.isInteger(v) && (v as number) > 1900 && (v as number) < 2200
      ? { value: v }
      : { error: "must be a year" };
const halfYears: Rule = (v) =>
  v === null || v === undefined || v === ""
    ? { value: null }
    : typeof v === "number" && v >= 0 && v <= 80 && Number.isInteger(v * 2)
      ? { value: v }
      : { error: "must be a number of years in steps of 0.5" };
/** An identifier: a mask character means a masked value came back, which would overwrite the real one. */
const secretRule =
  (required = false): Rule =>
  (v) => {
    if (typeof v === "string" && v.includes(MASK)) return { error: "must not contain masked characters" };
    return textRule(required)(v);
  };

const ADDRESS_TYPES = ["home", "current", "permanent", "work", "other"];
const ACCOUNT_TYPES = ["savings", "current", "salary", "other"];
const CURRENCIES = ["INR", "USD", "EUR", "GBP", "AED", "SGD", "AUD", "CAD"];
const PROFICIENCY = ["beginner", "intermediate", "advanced", "expert"];

interface Kind {
  path: string;
  list: (ctx: Ctx) => Row[];
  fields: Record<string, Rule>;
  /** Fields only required when adding (a PATCH may leave them out). */
  requiredOnAdd?: string[];
  check?: (r: Record<string, unknown>) => Check;
  protectedView?: boolean;
  view?: (r: Row, v: View) => Record<string, unknown>;
}

const KINDS: Kind[] = [
  {
    path: "addresses",
    list: (ctx) => profileData(ctx).addresses,
    fields: {
      type: oneOf(ADDRESS_TYPES, "home"),
      line1: textRule(true),
      line2: textRule(),
      city: textRule(),
      state: textRule(),
      postalCode: textRule(),
      country: textRule(),
      isPrimary: flag,
    },
  },
  {
    path: "emergency-contacts",
    list: (ctx) => hrData(ctx).emergencyContacts as unknown as Row[],
    fields: { name: textRule(true), relationship: textRule(), phone: textRule(true), email: textRule(), isPrimary: flag },
  },
  {
    path: "family-members",
    list: (ctx) => profileData(ctx).familyMembers,
    fields: { name: textRule(true), relationship: textRule(), dateOfBirth: dateRule },
  },
  {
    path: "educations",
    list: (ctx) => profileData(ctx).educations,
    fields: { schoolName: textRule(), degree: textRule(), fieldOfStudy: textRule(), completionYear: yearRule, notes: textRule() },
    check: (r) => (r.schoolName || r.degree ? undefined : "schoolName or degree should not be empty"),
  },
  {
    path: "work-experiences",
    list: (ctx) => profileData(ctx).workExperiences,
    fields: { occupation: textRule(true), company: textRule(), summary: textRule(), durationYears: halfYears, isCurrent: flag },
  },
  {
    path: "bank-accounts",
    list: (ctx) => profileData(ctx).bankAccounts,
    fields: {
      accountHolderName: textRule(),
      bankName: textRule(true),
      branch: textRule(),
      accountNumber: secretRule(),
      ifsc: textRule(),
      swift: textRule(),
      accountType: oneOf(ACCOUNT_TYPES, "savings"),
      currency: oneOf(CURRENCIES, "INR"),
      isPrimary: flag,
      status: oneOf(["active", "inactive"], "active"),
    },
    requiredOnAdd: ["accountNumber"],
    protectedView: true,
    view: bankView,
  },
];

/** Reads the body's known fields: all of them when adding, those present when changing. */
function readFields(res: Reply, k: Kind, b: Record<string, unknown>, adding: boolean): Record<string, unknown> | undefined {
  const out: Record<string, unknown> = {};
  const problems: string[] = [];
  for (const [f, rule] of Object.entries(k.fields)) {
    if (!adding && !(f in b)) continue;
    const r = rule(b[f]);
    if ("error" in r) problems.push(`${f} ${r.error}`);
    else out[f] = r.value;
  }
  for (const f of adding ? (k.requiredOnAdd ?? []) : []) if (!out[f]) problems.push(`${f} should not be empty`);
  if (problems.length) {
    res.error(400, problems, "VALIDATION_FAILED");
    return undefined;
  }
  return out;
}

/** One primary per employee: a record made primary takes the mark from the others. */
function keepOnePrimary(list: Row[], r: Row): void {
  if (r.isPrimary !== true) return;
  for (const x of list) if (x.employeeId === r.employeeId && x.id !== r.id) x.isPrimary = false;
}

/**
 * The employee whose records the caller may change: himself, an HR editor or a payroll manager
 * reaching the record. Answers the refusal itself.
 */
function editable(ctx: Ctx, req: Request, res: Reply): { c: HrCaller; e: Employee; d: HrData } | undefined {
  const c = hrCaller(ctx, req, res);
  if (!c) return undefined;
  const d = hrData(ctx);
  const e = d.employees.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
  if (!e) {
    res.error(404, "Employee not found", "NOT_FOUND");
    return undefined;
  }
  const own = c.self?.id === e.id;
  if (!own && !((holds(ctx, c, "hrms.employee.edit") || holds(ctx, c, "hrms.payroll.manage")) && reaches(d, c, e))) {
    refuse(res);
    return undefined;
  }
  return { c, e, d };
}

const changed = (ctx: Ctx, c: HrCaller, e: Employee) => hrChanged(ctx, c.orgId, "profile.updated", e.id);

// Own-record fields an employee may change himself; role, team and pay stay with HR.
const OWN_FIELDS = ["firstName", "lastName", "phone", "personalEmail", "dateOfBirth", "gender", "address", "emergencyContactName", "emergencyContactPhone"];

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const base = "/hrms/employees/:id";

  // "me" reads the caller's own profile, so My Account need not wait for the own record first.
  r.get(`${base}/profile`, (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const d = hrData(ctx);
    if (req.params.id === "me" && !c.self) return res.error(404, "No employee record", "NOT_FOUND");
    const id = req.params.id === "me" ? c.self!.id : req.params.id;
    const e = d.employees.find((x) => x.id === id && x.organisationId === c.orgId);
    if (!e) return res.error(404, "Employee not found", "NOT_FOUND");
    const own = c.self?.id === e.id;
    if (!own && !(holds(ctx, c, "hrms.employee.view") && reaches(d, c, e))) return refuse(res);
    res.json(profileOf(ctx, c, e));
  });

  for (const k of KINDS) {
    const show = (c: HrCaller, e: Employee, x: Row) => (k.view ? k.view(x, viewOf(ctx, c, e)) : strip(x));
    // Bank records are changed only by those who may see them.
    const allowed = (res: Reply, c: HrCaller, e: Employee) => {
      if (k.protectedView && viewOf(ctx, c, e) === "hidden") {
        refuse(res);
        return false;
      }
      return true;
    };
    r.post(`${base}/${k.path}`, (req, res) => {
      const a = editable(ctx, req, res);
      if (!a || !allowed(res, a.c, a.e)) return;
      const fields = readFields(res, k, (req.body ?? {}) as Record<string, unknown>, true);
      if (!fields) return;
      const problem = k.check?.(fields);
      if (problem) return res.error(400, [problem], "VALIDATION_FAILED");
      const list = k.list(ctx);
      const row: Row = { id: newId(), employeeId: a.e.id, ...fields };
      list.push(row);
      keepOnePrimary(list, row);
      changed(ctx, a.c, a.e);
      res.json(show(a.c, a.e, row), 201);
    });
    r.patch(`${base}/${k.path}/:rowId`, (req, res) => {
      const a = editable(ctx, req, res);
      if (!a || !allowed(res, a.c, a.e)) return;
      const list = k.list(ctx);
      const row = list.find((x) => x.id === req.params.rowId && x.employeeId === a.e.id);
      if (!row) return res.error(404, "Record not found", "NOT_FOUND");
      const fields = readFields(res, k, (req.body ?? {}) as Record<string, unknown>, false);
      if (!fields) return;
      const next = { ...row, ...fields };
      // A required value cannot be blanked by a change either (a blank account number is simply left out).
      for (const f of k.requiredOnAdd ?? []) if (f in fields && !fields[f]) next[f] = row[f];
      const problem = k.check?.(next);
      if (problem) return res.error(400, [problem], "VALIDATION_FAILED");
      Object.assign(row, next);
      keepOnePrimary(list, row);
      changed(ctx, a.c, a.e);
      res.json(show(a.c, a.e, row));
    });
    r.delete(`${base}/${k.path}/:rowId`, (req, res) => {
      const a = editable(ctx, req, res);
      if (!a || !allowed(res, a.c, a.e)) return;
      const list = k.list(ctx);
      const i = list.findIndex((x) => x.id === req.params.rowId && x.employeeId === a.e.id);
      if (i < 0) return res.error(404, "Record not found", "NOT_FOUND");
      list.splice(i, 1);
      changed(ctx, a.c, a.e);
      res.json({ ok: true });
    });
  }

  // The whole statutory profile: an absent key keeps its value, null clears it.
  r.put(`${base}/statutory`, (req, res) => {
    const a = editable(ctx, req, res);
    if (!a) return;
    if (viewOf(ctx, a.c, a.e) === "hidden") return refuse(res);
    const b = (req.body ?? {}) as Record<string, unknown>;
    const p = profileData(ctx);
    const old = p.statutory.get(a.e.id);
    const next: Statutory = old
      ? { ...old }
      : { countryCode: "IN", taxId: null, taxRegime: null, pfNumber: null, esiNumber: null, aadhaarNumber: null, passportNumber: null, ptState: null };
    const problems: string[] = [];
    for (const k of STATUTORY_KEYS) {
      if (!(k in b)) continue;
      const rule = k === "countryCode" ? secretRule(true) : secretRule();
      const v = rule(b[k]);
      if ("error" in v) problems.push(`${k} ${v.error}`);
      else (next as unknown as Record<string, unknown>)[k] = v.value;
    }
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    p.statutory.set(a.e.id, next);
    changed(ctx, a.c, a.e);
    res.json(statutoryView(next, viewOf(ctx, a.c, a.e)));
  });

  const skillsOf = (d: HrData, e: Employee) => d.employeeSkills.filter((s) => s.employeeId === e.id);
  const skillView = (s: EmployeeSkill) => strip(s as unknown as Row);
  const skillFields = (res: Reply, b: Record<string, unknown>, adding: boolean) => {
    const out: Partial<EmployeeSkill> = {};
    const problems: string[] = [];
    const rules: Record<string, Rule> = {
      proficiency: oneOf(PROFICIENCY, "intermediate"),
      yearsExperience: halfYears,
      certifiedAt: dateRule,
    };
    for (const [f, rule] of Object.entries(rules)) {
      if (!adding && !(f in b)) continue;
      const v = rule(b[f]);
      if ("error" in v) problems.push(`${f} ${v.error}`);
      else (out as Record<string, unknown>)[f] = v.value;
    }
    if (problems.length) {
      res.error(400, problems, "VALIDATION_FAILED");
      return undefined;
    }
    return out;
  };

  r.get(`${base}/skills`, (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const d = hrData(ctx);
    const e = d.employees.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!e) return res.error(404, "Employee not found", "NOT_FOUND");
    if (c.self?.id !== e.id && !(holds(ctx, c, "hrms.employee.view") && reaches(d, c, e))) return refuse(res);
    res.json(skillsOf(d, e).map(skillView));
  });

  // A name the catalogue does not know is added to it (the organisation's skills catalogue).
  r.post(`${base}/skills`, (req, res) => {
    const a = editable(ctx, req, res);
    if (!a) return;
    const b = (req.body ?? {}) as Record<string, unknown>;
    const name = typeof b.skillName === "string" ? b.skillName.trim() : "";
    if (!name) return res.error(400, ["skillName should not be empty"], "VALIDATION_FAILED");
    const fields = skillFields(res, b, true);
    if (!fields) return;
    const key = name.toLowerCase();
    if (skillsOf(a.d, a.e).some((s) => s.skill.name.trim().toLowerCase() === key)) return res.error(409, "The employee already has this skill", "CONFLICT");
    const catalogue = designData(ctx).skills;
    let entry = catalogue.find((s) => s.organisationId === a.c.orgId && s.name.trim().toLowerCase() === key);
    if (!entry) {
      entry = { id: newId(), organisationId: a.c.orgId, name, category: null, description: null, isActive: true, createdAt: new Date().toISOString() };
      catalogue.push(entry);
      hrChanged(ctx, a.c.orgId, "skill.created", entry.id);
    }
    const s: EmployeeSkill = {
      id: newId(),
      employeeId: a.e.id,
      skill: { id: entry.id, name: entry.name },
      proficiency: fields.proficiency ?? "intermediate",
      yearsExperience: fields.yearsExperience ?? null,
      certifiedAt: fields.certifiedAt ?? null,
    };
    a.d.employeeSkills.push(s);
    changed(ctx, a.c, a.e);
    res.json(skillView(s), 201);
  });

  r.patch(`${base}/skills/:rowId`, (req, res) => {
    const a = editable(ctx, req, res);
    if (!a) return;
    const s = a.d.employeeSkills.find((x) => x.id === req.params.rowId && x.employeeId === a.e.id);
    if (!s) return res.error(404, "Record not found", "NOT_FOUND");
    const fields = skillFields(res, (req.body ?? {}) as Record<string, unknown>, false);
    if (!fields) return;
    Object.assign(s, fields);
    changed(ctx, a.c, a.e);
    res.json(skillView(s));
  });

  r.delete(`${base}/skills/:rowId`, (req, res) => {
    const a = editable(ctx, req, res);
    if (!a) return;
    const i = a.d.employeeSkills.findIndex((x) => x.id === req.params.rowId && x.employeeId === a.e.id);
    if (i < 0) return res.error(404, "Record not found", "NOT_FOUND");
    a.d.employeeSkills.splice(i, 1);
    changed(ctx, a.c, a.e);
    res.json({ ok: true });
  });

  // The employee's own record: the personal fields only (others in the body are ignored).
  r.patch("/hrms/employees/me", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    if (!c.self) return res.error(404, "No employee record", "NOT_FOUND");
    const b = (req.body ?? {}) as Record<string, unknown>;
    const mine: Record<string, unknown> = {};
    for (const k of OWN_FIELDS) if (k in b) mine[k] = b[k];
    const d = hrData(ctx);
    const next: Employee = { ...c.self };
    const no = apply(ctx, c, d, next, mine);
    if (no) return res.error(no.status, no.message, no.code);
    next.updatedAt = new Date().toISOString();
    Object.assign(c.self, next);
    employeeEvent(ctx, { type: "employee.updated", orgId: c.orgId, employee: c.self, actorId: c.user.id });
    res.json(employeeViews(d, seesSalary(ctx, c))(c.self));
  });

  // Test control: how a user sees the protected values ("clear", "masked", "hidden"; null: by his rights).
  r.post("/__control/hrms/profile-view", (req, res) => {
    const user = [...ctx.store.users.values()].find((u) => u.email === req.body?.email);
    if (!user) return res.error(404, "No such user", "NOT_FOUND");
    const v = req.body?.view;
    if (v === null) profileData(ctx).views.delete(user.id);
    else if (v === "clear" || v === "masked" || v === "hidden") profileData(ctx).views.set(user.id, v);
    else return res.error(400, ["view must be clear, masked, hidden or null"], "VALIDATION_FAILED");
    res.json({ email: user.email, view: v });
  });

  // Test control: what the service holds, unmasked (journeys check that nothing was overwritten).
  r.get("/__control/hrms/profile/:id", (req, res) => {
    const p = profileData(ctx);
    const id = req.params.id;
    res.json({ bankAccounts: p.bankAccounts.filter((x) => x.employeeId === id).map(strip), statutoryProfile: p.statutory.get(id) ?? null });
  });
}
