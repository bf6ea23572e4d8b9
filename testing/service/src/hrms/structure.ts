// The named structure entries employees are assigned to: work locations (also offered by the
// recruiting job form), job grades and business units. Holders of `hrms.structure.manage` write
// them; an entry still held by an employee is not deleted, so no record points at nothing.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { hrCaller } from "./access.ts";
import { JOB_FORM, refusedInUse } from "./catalogue.ts";
import { hrChanged } from "./events.ts";
import { assignedTo, type HrData, type NamedEntry } from "./records.ts";
import { hrData } from "./store.ts";

type Kind = "locations" | "grades" | "businessUnits";
type Check = (v: unknown) => { ok: true; value: unknown } | { ok: false; message: string };

const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const optionalText: Check = (v) =>
  v === null || v === undefined || typeof v === "string" ? { ok: true, value: text(v) } : { ok: false, message: "must be a text" };

const zone: Check = (v) => {
  const t = text(v);
  if (v !== null && v !== undefined && typeof v !== "string") return { ok: false, message: "timezone must be a text" };
  if (t === null) return { ok: true, value: null };
  try {
    new Intl.DateTimeFormat("en", { timeZone: t });
    return { ok: true, value: t };
  } catch {
    return { ok: false, message: "timezone must be an IANA time zone such as Asia/Kolkata" };
  }
};

const rank: Check = (v) => {
  if (v === null || v === undefined || v === "") return { ok: true, value: null };
  const n = typeof v === "string" ? Number(v) : v;
  return typeof n === "number" && Number.isInteger(n) ? { ok: true, value: n } : { ok: false, message: "rank must be a whole number" };
};

interface KindSpec {
  path: string;
  key: Kind;
  /** Singular name in messages and `sync` tags. */
  label: string;
  tag: string;
  code: string;
  employeeKey: "locationId" | "gradeId" | "businessUnitId";
  read: string[];
  /** The fields besides `name`, each with its check. */
  fields: Record<string, Check>;
}

const KINDS: KindSpec[] = [
  {
    path: "/hrms/locations",
    key: "locations",
    label: "Location",
    tag: "location",
    code: "LOCATION",
    employeeKey: "locationId",
    read: ["hrms.structure.view", ...JOB_FORM],
    fields: { code: optionalText, city: optionalText, state: optionalText, country: optionalText, timezone: zone },
  },
  {
    path: "/hrms/job-grades",
    key: "grades",
    label: "Job grade",
    tag: "grade",
    code: "GRADE",
    employeeKey: "gradeId",
    read: ["hrms.structure.view"],
    fields: { code: optionalText, rank, description: optionalText },
  },
  {
    path: "/hrms/business-units",
    key: "businessUnits",
    label: "Business unit",
    tag: "business-unit",
    code: "BUSINESS_UNIT",
    employeeKey: "businessUnitId",
    read: ["hrms.structure.view"],
    fields: { code: optionalText, description: optionalText },
  },
];

function view(d: HrData, k: KindSpec, x: NamedEntry) {
  const out: Record<string, unknown> = { ...x, active: x.isActive, memberCount: assignedTo(d, k.employeeKey, x.id).length };
  if (k.key === "businessUnits") {
    const head = d.employees.find((e) => e.id === x.headEmployeeId);
    out.headEmployee = head ? { id: head.id, firstName: head.firstName, lastName: head.lastName } : null;
  }
  return out;
}

/** Reads the body's fields into `into`; only the keys present are touched. Answers 400 itself. */
function applyFields(res: Reply, k: KindSpec, b: Record<string, unknown>, into: Record<string, unknown>, creating: boolean): boolean {
  const problems: string[] = [];
  if (creating || "name" in b) {
    const name = text(b.name);
    if (!name) problems.push("name should not be empty");
    else into.name = name;
  }
  for (const [field, check] of Object.entries(k.fields)) {
    if (!(field in b)) continue;
    const r = check(b[field]);
    if (r.ok) into[field] = r.value;
    else problems.push(r.message.startsWith(field) ? r.message : `${field} ${r.message}`);
  }
  if ("isActive" in b) {
    if (typeof b.isActive !== "boolean") problems.push("isActive must be a boolean");
    else into.isActive = b.isActive;
  }
  if (problems.length) res.error(400, problems, "VALIDATION_FAILED");
  return problems.length === 0;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  for (const k of KINDS) {
    const list = () => hrData(ctx)[k.key];
    r.get(k.path, (req, res) => {
      const c = hrCaller(ctx, req, res, ...k.read);
      if (c)
        res.json(
          list()
            .filter((x) => x.organisationId === c.orgId)
            .map((x) => view(hrData(ctx), k, x)),
        );
    });
    r.post(k.path, (req, res) => {
      const c = hrCaller(ctx, req, res, "hrms.structure.manage");
      if (!c) return;
      const fresh: Record<string, unknown> = {};
      if (!applyFields(res, k, req.body ?? {}, fresh, true)) return;
      const x: NamedEntry = {
        ...Object.fromEntries(Object.keys(k.fields).map((f) => [f, null])),
        ...(k.key === "businessUnits" ? { headEmployeeId: null } : {}),
        ...fresh,
        id: newId(),
        organisationId: c.orgId,
        name: fresh.name as string,
        code: (fresh.code as string | null | undefined) ?? null,
        isActive: fresh.isActive !== false,
        createdAt: now(),
      };
      list().push(x);
      hrChanged(ctx, c.orgId, `${k.tag}.created`, x.id);
      res.json(view(hrData(ctx), k, x), 201);
    });
    r.patch(`${k.path}/:id`, (req, res) => {
      const c = hrCaller(ctx, req, res, "hrms.structure.manage");
      if (!c) return;
      const x = list().find((y) => y.organisationId === c.orgId && y.id === req.params.id);
      if (!x) return res.error(404, `${k.label} not found`, "NOT_FOUND");
      const next: Record<string, unknown> = {};
      if (!applyFields(res, k, req.body ?? {}, next, false)) return;
      Object.assign(x, next);
      hrChanged(ctx, c.orgId, `${k.tag}.updated`, x.id);
      res.json(view(hrData(ctx), k, x));
    });
    r.delete(`${k.path}/:id`, (req, res) => {
      const c = hrCaller(ctx, req, res, "hrms.structure.manage");
      if (!c) return;
      const d = hrData(ctx);
      const x = list().find((y) => y.organisationId === c.orgId && y.id === req.params.id);
      if (!x) return res.error(404, `${k.label} not found`, "NOT_FOUND");
      const n = assignedTo(d, k.employeeKey, x.id).length;
      if (n) return refusedInUse(res, k.code, x.name, n);
      list().splice(list().indexOf(x), 1);
      // Former staff keep no pointer to the removed entry.
      for (const e of d.employees) if (e[k.employeeKey] === x.id) e[k.employeeKey] = null;
      hrChanged(ctx, c.orgId, `${k.tag}.deleted`, x.id);
      res.empty(204);
    });
  }
}
