// Data migration jobs: created from an uploaded file (or a connected provider), previewed by parsing
// the file and matching its rows to employees (work e-mail or employee number: none → created, one →
// updated, several → review, a missing required field → failed), confirmed into a run that a timer
// (or a control) steps through `queued` → `running` → `completed`/`completed_with_errors`, cancelled,
// rolled back (created records removed, updated ones restored), with items, a report, saved mapping
// templates and the employee export.
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachable } from "./access.ts";
import { employeeEvent, hrChanged } from "./events.ts";
import { integrationOf } from "./integrations.ts";
import { invalid } from "./lifecycle.ts";
import { MAX_ROWS, readTable, type Table } from "./migration-parse.ts";
import { blankEmployee, type Employee, type HrData } from "./records.ts";
import { hrData } from "./store.ts";

export const MODULES = ["employees", "departments", "designations", "leave_balances", "leave", "attendance", "shifts", "timesheets"];
const REQUIRED: Record<string, string[]> = {
  employees: ["first_name", "last_name"],
  departments: ["name"],
  designations: ["name"],
  leave_balances: ["leave_type", "year", "entitled"],
  leave: ["leave_type", "start_date", "end_date"],
  attendance: ["date"],
  shifts: ["shift_name", "effective_from"],
  timesheets: ["week_start", "date", "minutes"],
};
export const SENSITIVE = new Set([
  "date_of_birth",
  "gender",
  "address",
  "emergency_contact_name",
  "emergency_contact_phone",
  "pan_number",
  "aadhaar_number",
  "uan_number",
]);
const SENSITIVE_REFUSAL = "Confirming a job that maps sensitive fields requires the hrms.migration.sensitive_export permission";

/** Employee fields the double writes, by target field. */
const EMPLOYEE_FIELDS: Record<string, keyof Employee> = {
  employee_number: "employeeNumber",
  first_name: "firstName",
  last_name: "lastName",
  work_email: "workEmail",
  personal_email: "personalEmail",
  phone: "phone",
  joining_date: "joiningDate",
  confirmation_date: "confirmationDate",
  date_of_birth: "dateOfBirth",
  gender: "gender",
  address: "address",
  emergency_contact_name: "emergencyContactName",
  emergency_contact_phone: "emergencyContactPhone",
  employment_type: "employmentType",
};

type Status = "draft" | "validating" | "previewed" | "queued" | "running" | "cancelling" | "cancelled" | "completed" | "completed_with_errors" | "failed";

interface Mapping {
  sourceField: string;
  targetField: string;
  transform?: "lowercase";
}

interface Item {
  id: string;
  sourceKey: string;
  status: "failed" | "review" | "applied" | "skipped" | "pending";
  action: string;
  error: string | null;
  record: Record<string, string>;
  /** The employee or catalogue entry written, and what it held before an update. */
  targetId?: string;
  before?: Record<string, unknown>;
}

export interface Job {
  id: string;
  organisationId: string;
  source: string;
  module: string;
  integrationId: string | null;
  sourceFileId: string | null;
  mapping: Mapping[];
  dryRun: boolean;
  status: Status;
  stats: Record<string, number>;
  error: string | null;
  createdAt: string;
  createdBy: string;
  rolledBackAt: string | null;
  items: Item[];
}

interface Template {
  id: string;
  organisationId: string;
  name: string;
  module: string;
  source: string;
  mapping: Mapping[];
}

interface State {
  jobs: Job[];
  templates: Template[];
  /** Milliseconds between a run's steps; 0 leaves stepping to the control. */
  stepMs: number;
}

export type MigrationFile = { name: string; mime: string; bytes: Buffer };
type FileReader = (fileId: string, orgId: string) => MigrationFile | undefined;
const readers = new WeakMap<Ctx, FileReader>();

/** The files module lends its stored uploads here at start-up (it sits above this one). */
export function onMigrationFile(ctx: Ctx, reader: FileReader): void {
  readers.set(ctx, reader);
}

function state(ctx: Ctx): State {
  let s = ctx.store.ext.get("hrms-migrations") as State | undefined;
  if (!s) ctx.store.ext.set("hrms-migrations", (s = { jobs: [], templates: [], stepMs: 700 }));
  return s;
}

export const jobView = ({ items: _i, organisationId: _o, ...j }: Job) => j;

const lower = (s: string | undefined) => (s ?? "").trim().toLowerCase();

/** The rows of the file (or the provider) as records of target fields. */
function recordsOf(table: Table, mapping: Mapping[]): Array<Record<string, string>> {
  const at = mapping.map((m) => ({ ...m, col: table.header.indexOf(m.sourceField) }));
  return table.rows.map((row) => {
    const rec: Record<string, string> = {};
    for (const m of at) {
      if (m.col < 0) continue;
      let v = (row[m.col] ?? "").trim();
      if (m.transform === "lowercase") v = v.toLowerCase();
      if (v && rec[m.targetField] === undefined) rec[m.targetField] = v;
    }
    // A single full-name column fills both names.
    if (rec.full_name && !(rec.first_name && rec.last_name)) {
      const [first, ...rest] = rec.full_name.split(/\s+/);
      rec.first_name ??= first!;
      if (rest.length) rec.last_name ??= rest.join(" ");
    }
    return rec;
  });
}

/** Records a provider answers: one that already exists here (by e-mail) and two new people. */
function providerRecords(d: HrData, orgId: string, module: string): Array<Record<string, string>> {
  if (module !== "employees") return [{ name: "Imported A" }, { name: "Imported B" }];
  const known = d.employees.find((e) => e.organisationId === orgId && e.workEmail);
  return [
    ...(known ? [{ external_id: "P-1", first_name: known.firstName, last_name: known.lastName, work_email: known.workEmail! }] : []),
    { external_id: "P-2", first_name: "Priya", last_name: "Raman", work_email: "priya.raman@provider.corvanta.test" },
    { external_id: "P-3", first_name: "Jonas", last_name: "Weber", work_email: "jonas.weber@provider.corvanta.test" },
  ];
}

function matches(d: HrData, orgId: string, rec: Record<string, string>): Employee[] {
  const email = lower(rec.work_email);
  const num = lower(rec.employee_number);
  if (!email && !num) return [];
  return d.employees.filter(
    (e) => e.organisationId === orgId && ((email && lower(e.workEmail ?? "") === email) || (num && lower(e.employeeNumber ?? "") === num)),
  );
}

function judge(d: HrData, job: Job, rec: Record<string, string>, row: number): Item {
  const sourceKey = rec.work_email || rec.employee_number || rec.external_id || rec.name || `row ${row}`;
  const item: Item = { id: newId(), sourceKey, status: "pending", action: "create", error: null, record: rec };
  const missing = REQUIRED[job.module]!.filter((f) => !rec[f]);
  if (missing.length) return { ...item, status: "failed", action: "none", error: `Missing required field: ${missing.join(", ")}` };
  if (job.module === "employees") {
    const found = matches(d, job.organisationId, rec);
    if (found.length > 1) return { ...item, status: "review", action: "review", error: `Matches ${found.length} employees` };
    if (found.length === 1) return { ...item, action: "update", targetId: found[0]!.id };
    return item;
  }
  if (job.module === "departments" || job.module === "designations") {
    const list =
      job.module === "departments" ? d.departments.map((x) => [x.id, x.name, x.organisationId]) : d.designations.map((x) => [x.id, x.title, x.organisationId]);
    const hit = list.find(([, n, o]) => o === job.organisationId && lower(n) === lower(rec.name));
    return hit ? { ...item, action: "update", targetId: hit[0] } : item;
  }
  // The remaining modules hang off an employee.
  const found = matches(d, job.organisationId, rec);
  if (found.length === 0) return { ...item, status: "failed", action: "none", error: "No employee matches this row" };
  if (found.length > 1) return { ...item, status: "review", action: "review", error: `Matches ${found.length} employees` };
  return { ...item, targetId: found[0]!.id };
}

const statsOf = (items: Item[]) => {
  const s = { total: items.length, created: 0, updated: 0, failed: 0, review: 0, skipped: 0 };
  for (const i of items) {
    if (i.status === "failed") s.failed++;
    else if (i.status === "review") s.review++;
    else if (i.status === "skipped" && i.action === "none") s.skipped++;
    else if (i.action === "update") s.updated++;
    else if (i.action === "create") s.created++;
  }
  return s;
};

function writeEmployee(e: Employee, d: HrData, rec: Record<string, string>): void {
  for (const [field, key] of Object.entries(EMPLOYEE_FIELDS)) if (rec[field]) (e as unknown as Record<string, unknown>)[key] = rec[field];
  const dep = rec.department && d.departments.find((x) => x.organisationId === e.organisationId && lower(x.name) === lower(rec.department));
  if (dep) e.departmentId = dep.id;
  const des = rec.designation && d.designations.find((x) => x.organisationId === e.organisationId && lower(x.title) === lower(rec.designation));
  if (des) e.designationId = des.id;
  e.updatedAt = now();
}

/** Writes a run's pending items; a dry run only marks them. */
function apply(ctx: Ctx, job: Job): void {
  const d = hrData(ctx);
  for (const item of job.items) {
    if (item.status !== "pending") continue;
    if (job.dryRun) {
      item.status = "skipped";
      continue;
    }
    item.status = "applied";
    if (job.module === "employees") {
      if (item.action === "update") {
        const e = d.employees.find((x) => x.id === item.targetId)!;
        item.before = { ...e };
        writeEmployee(e, d, item.record);
        employeeEvent(ctx, { type: "employee.updated", orgId: job.organisationId, employee: e, actorId: job.createdBy });
      } else {
        const e = blankEmployee(newId(), job.organisationId, item.record.first_name!, item.record.last_name!, now());
        writeEmployee(e, d, item.record);
        d.employees.push(e);
        item.targetId = e.id;
        employeeEvent(ctx, { type: "employee.created", orgId: job.organisationId, employee: e, actorId: job.createdBy, suppressLifecycleAutomation: true });
      }
    } else if (job.module === "departments" && item.action === "create") {
      const id = newId();
      d.departments.push({
        id,
        organisationId: job.organisationId,
        name: item.record.name!,
        description: item.record.description ?? null,
        isActive: true,
        createdAt: now(),
      });
      item.targetId = id;
    } else if (job.module === "designations" && item.action === "create") {
      const id = newId();
      d.designations.push({
        id,
        organisationId: job.organisationId,
        title: item.record.name!,
        level: item.record.level ?? null,
        departmentId: null,
        isActive: true,
        createdAt: now(),
      });
      item.targetId = id;
    }
  }
}

/** One step of a run or a cancellation. */
function step(ctx: Ctx, job: Job): void {
  switch (job.status) {
    case "queued":
      job.status = "running";
      break;
    case "running":
      apply(ctx, job);
      job.stats = statsOf(job.items);
      job.status = job.items.some((i) => i.status === "failed") ? "completed_with_errors" : "completed";
      if (job.integrationId) {
        const x = integrationOf(ctx, job.organisationId, job.integrationId);
        if (x) x.lastMigrationAt = now();
      }
      break;
    case "cancelling":
      job.status = "cancelled";
      break;
    default:
      return;
  }
  hrChanged(ctx, job.organisationId, "migration.updated", job.id);
}

const ACTIVE: Status[] = ["queued", "running", "cancelling"];

function schedule(ctx: Ctx, job: Job): void {
  const s = state(ctx);
  if (!s.stepMs) return;
  const t = setTimeout(() => {
    // A reset in between leaves this job behind.
    if (!state(ctx).jobs.includes(job) || !ACTIVE.includes(job.status)) return;
    step(ctx, job);
    if (ACTIVE.includes(job.status)) schedule(ctx, job);
  }, s.stepMs);
  t.unref?.();
}

const csvCell = (v: unknown) => {
  const s = v == null ? "" : String(v);
  return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
};
export const csvText = (rows: unknown[][]) => rows.map((r) => r.map(csvCell).join(",")).join("\r\n") + "\r\n";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => state(ctx);
  const PREVIEW = "hrms.migration.preview";
  const IMPORT = "hrms.migration.import";
  const jobOf = (orgId: string, id: unknown) => S().jobs.find((j) => j.id === id && j.organisationId === orgId);
  const wrong = (res: Parameters<Parameters<typeof r.get>[1]>[1], j: Job, what: string) =>
    res.error(409, `Cannot ${what} a migration that is ${j.status}`, "INVALID_STATE");

  r.get("/hrms/integrations/mappings", (req, res) => {
    const c = hrCaller(ctx, req, res, PREVIEW);
    if (!c) return;
    const module = req.query.get("module");
    res.json(
      S()
        .templates.filter((t) => t.organisationId === c.orgId && (!module || t.module === module))
        .map(({ organisationId: _o, ...t }) => t),
    );
  });

  r.post("/hrms/integrations/mappings", (req, res) => {
    const c = hrCaller(ctx, req, res, PREVIEW);
    if (!c) return;
    const b = req.body ?? {};
    if (typeof b.name !== "string" || !b.name.trim()) return invalid(res, "name should not be empty");
    if (!MODULES.includes(b.module)) return invalid(res, "Unknown module");
    const mapping = mappingOf(b.mapping);
    if (typeof mapping === "string") return invalid(res, mapping);
    const t: Template = { id: newId(), organisationId: c.orgId, name: b.name.trim(), module: b.module, source: String(b.source ?? "csv"), mapping };
    S().templates.push(t);
    res.json({ id: t.id }, 201);
  });

  r.get("/hrms/integrations/migrations", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.integration.view", "hrms.migration.view");
    if (c)
      res.json(
        S()
          .jobs.filter((j) => j.organisationId === c.orgId)
          .map(jobView)
          .reverse(),
      );
  });

  r.post("/hrms/integrations/migrations", (req, res) => {
    const c = hrCaller(ctx, req, res, PREVIEW);
    if (!c) return;
    const b = req.body ?? {};
    if (b.direction !== "import" || b.target !== "corvanta") return invalid(res, "Only imports into corvanta are supported");
    if (!MODULES.includes(b.module)) return invalid(res, "Unknown module");
    const mapping = mappingOf(b.mapping ?? []);
    if (typeof mapping === "string") return invalid(res, mapping);
    const source = typeof b.source === "string" ? b.source : "";
    let integrationId: string | null = null;
    let sourceFileId: string | null = null;
    if (source === "csv") {
      if (typeof b.sourceFileId !== "string" || !readers.get(ctx)?.(b.sourceFileId, c.orgId)) return invalid(res, "Upload the source file first");
      if (!mapping.length) return invalid(res, "Map at least one column");
      sourceFileId = b.sourceFileId;
    } else {
      const x = integrationOf(ctx, c.orgId, b.integrationId);
      if (!x || x.provider !== source) return invalid(res, "Unknown integration");
      if (x.status !== "connected") return res.error(409, "The integration is not connected", "CONFLICT");
      integrationId = x.id;
    }
    const job: Job = {
      id: newId(),
      organisationId: c.orgId,
      source,
      module: b.module,
      integrationId,
      sourceFileId,
      mapping,
      dryRun: b.dryRun === true,
      status: "draft",
      stats: {},
      error: null,
      createdAt: now(),
      createdBy: c.user.id,
      rolledBackAt: null,
      items: [],
    };
    S().jobs.push(job);
    hrChanged(ctx, c.orgId, "migration.created", job.id);
    res.json(jobView(job), 201);
  });

  r.post("/hrms/integrations/migrations/:id/preview", async (req, res) => {
    const c = hrCaller(ctx, req, res, PREVIEW);
    if (!c) return;
    const job = jobOf(c.orgId, req.params.id);
    if (!job) return res.error(404, "Migration not found", "NOT_FOUND");
    if (job.status !== "draft" && job.status !== "previewed") return wrong(res, job, "preview");
    job.status = "validating";
    const d = hrData(ctx);
    let records: Array<Record<string, string>>;
    if (job.sourceFileId) {
      const f = readers.get(ctx)?.(job.sourceFileId, c.orgId);
      let table: Table | null = null;
      try {
        table = f ? await readTable(f.name, f.mime, f.bytes) : null;
      } catch {
        table = null;
      }
      if (!table || table.rows.length > MAX_ROWS) {
        job.status = "failed";
        job.error = !table ? "The file could not be read as CSV, TSV or XLSX" : "Files are limited to 20,000 rows";
        hrChanged(ctx, c.orgId, "migration.updated", job.id);
        return res.error(400, job.error, "VALIDATION_FAILED");
      }
      const unknown = job.mapping.filter((m) => !table!.header.includes(m.sourceField)).map((m) => m.sourceField);
      if (unknown.length) {
        job.status = "draft";
        return res.error(400, `Columns not found in the file: ${unknown.join(", ")}`, "VALIDATION_FAILED");
      }
      records = recordsOf(table, job.mapping);
    } else records = providerRecords(d, c.orgId, job.module);
    job.items = records.map((rec, i) => judge(d, job, rec, i + 2));
    job.stats = statsOf(job.items);
    job.status = "previewed";
    hrChanged(ctx, c.orgId, "migration.updated", job.id);
    res.json({ stats: job.stats });
  });

  r.post("/hrms/integrations/migrations/:id/confirm", (req, res) => {
    const c = hrCaller(ctx, req, res, PREVIEW, IMPORT);
    if (!c) return;
    const job = jobOf(c.orgId, req.params.id);
    if (!job) return res.error(404, "Migration not found", "NOT_FOUND");
    if (job.status !== "previewed") return wrong(res, job, "confirm");
    if (!job.dryRun && job.mapping.some((m) => SENSITIVE.has(m.targetField)) && !holds(ctx, c, "hrms.migration.sensitive_export"))
      return res.error(403, SENSITIVE_REFUSAL, "FORBIDDEN");
    job.status = "queued";
    hrChanged(ctx, c.orgId, "migration.updated", job.id);
    schedule(ctx, job);
    res.json(jobView(job));
  });

  r.post("/hrms/integrations/migrations/:id/cancel", (req, res) => {
    const c = hrCaller(ctx, req, res, IMPORT);
    if (!c) return;
    const job = jobOf(c.orgId, req.params.id);
    if (!job) return res.error(404, "Migration not found", "NOT_FOUND");
    if (job.status !== "queued" && job.status !== "running") return wrong(res, job, "cancel");
    job.status = "cancelling";
    hrChanged(ctx, c.orgId, "migration.updated", job.id);
    res.json(jobView(job));
  });

  const rollbackable = (job: Job) => (job.status === "completed" || job.status === "completed_with_errors") && !job.dryRun && !job.rolledBackAt;

  r.post("/hrms/integrations/migrations/:id/rollback-preview", (req, res) => {
    const c = hrCaller(ctx, req, res, IMPORT);
    if (!c) return;
    const job = jobOf(c.orgId, req.params.id);
    if (!job) return res.error(404, "Migration not found", "NOT_FOUND");
    if (!rollbackable(job)) return wrong(res, job, "roll back");
    const plan = job.items.flatMap((i) =>
      i.status === "applied"
        ? [{ sourceKey: i.sourceKey, action: i.action === "update" ? "restore" : "delete" }]
        : i.status === "review"
          ? [{ sourceKey: i.sourceKey, action: "review" }]
          : [],
    );
    res.json({ plan });
  });

  r.post("/hrms/integrations/migrations/:id/rollback", (req, res) => {
    const c = hrCaller(ctx, req, res, IMPORT);
    if (!c) return;
    const job = jobOf(c.orgId, req.params.id);
    if (!job) return res.error(404, "Migration not found", "NOT_FOUND");
    if (!rollbackable(job)) return wrong(res, job, "roll back");
    const d = hrData(ctx);
    for (const i of job.items) {
      if (i.status !== "applied") continue;
      if (job.module === "employees" && i.action === "update" && i.before) {
        const e = d.employees.find((x) => x.id === i.targetId);
        if (e) Object.assign(e, i.before);
      } else if (i.action === "create" && i.targetId) {
        if (job.module === "employees") d.employees = d.employees.filter((x) => x.id !== i.targetId);
        if (job.module === "departments") d.departments = d.departments.filter((x) => x.id !== i.targetId);
        if (job.module === "designations") d.designations = d.designations.filter((x) => x.id !== i.targetId);
      }
      i.status = "skipped";
      i.action = "rolled_back";
    }
    job.rolledBackAt = now();
    hrChanged(ctx, c.orgId, "migration.rolled_back", job.id);
    res.json(jobView(job));
  });

  r.get("/hrms/integrations/migrations/:id/items", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.integration.view", "hrms.migration.view");
    if (!c) return;
    const job = jobOf(c.orgId, req.params.id);
    if (!job) return res.error(404, "Migration not found", "NOT_FOUND");
    const status = req.query.get("status");
    const skip = Math.max(0, Number(req.query.get("skip") ?? 0) || 0);
    const list = job.items.filter((i) => !status || i.status === status).slice(skip, skip + 100);
    res.json(list.map(({ id, sourceKey, status: s, action, error }) => ({ id, sourceKey, status: s, action, error })));
  });

  r.get("/hrms/integrations/migrations/:id/report", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.integration.view", "hrms.migration.view");
    if (!c) return;
    const job = jobOf(c.orgId, req.params.id);
    if (!job) return res.error(404, "Migration not found", "NOT_FOUND");
    const rows = [["sourceKey", "status", "action", "error"], ...job.items.map((i) => [i.sourceKey, i.status, i.action, i.error ?? ""])];
    res.header("content-disposition", `attachment; filename="migration-${job.id}-report.csv"`);
    res.send(csvText(rows), "text/csv");
  });

  r.get("/hrms/integrations/migrations/export/employees", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.migration.export");
    if (!c) return;
    if (!holds(ctx, c, "hrms.employee.export")) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    if ((req.query.get("format") ?? "csv") !== "csv") return invalid(res, "format must be csv");
    const d = hrData(ctx);
    const name = (id: string | null, list: Array<{ id: string; name?: string; title?: string }>) => {
      const x = list.find((y) => y.id === id);
      return x?.name ?? x?.title ?? "";
    };
    const rows = [
      ["employee_number", "first_name", "last_name", "work_email", "department", "designation", "joining_date", "employment_type", "status"],
      ...reachable(d, c).map((e) => [
        e.employeeNumber ?? "",
        e.firstName,
        e.lastName,
        e.workEmail ?? "",
        name(e.departmentId, d.departments),
        name(e.designationId, d.designations),
        e.joiningDate ?? "",
        e.employmentType,
        e.status,
      ]),
    ];
    res.header("content-disposition", 'attachment; filename="employees-export.csv"');
    res.send(csvText(rows), "text/csv");
  });

  // Stepping: {stepMs} sets the timer (0 stops it); /step moves every active job one state on.
  r.post("/__control/hrms/migrations", (req, res) => {
    const ms = req.body?.stepMs;
    if (typeof ms === "number" && ms >= 0) S().stepMs = ms;
    res.json({ stepMs: S().stepMs });
  });
  r.post("/__control/hrms/migrations/step", (_req, res) => {
    const active = S().jobs.filter((j) => ACTIVE.includes(j.status));
    for (const j of active) step(ctx, j);
    res.json(active.map(jobView));
  });
}

function mappingOf(v: unknown): Mapping[] | string {
  if (!Array.isArray(v)) return "mapping must be a list";
  const out: Mapping[] = [];
  for (const m of v) {
    if (!m || typeof m.sourceField !== "string" || typeof m.targetField !== "string" || !m.sourceField || !m.targetField)
      return "Each mapping needs sourceField and targetField";
    out.push({ sourceField: m.sourceField, targetField: m.targetField, ...(m.transform === "lowercase" ? { transform: "lowercase" as const } : {}) });
  }
  return out;
}
