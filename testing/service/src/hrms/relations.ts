// Employee-relations cases: confidential concerns raised by anyone with a relations right, triaged,
// assigned, commented on (HR only or shared with the reporter), resolved with an outcome (a warning
// recorded against the employee) and closed. The filer is kept privately on every case: callers
// without `hrms.relations.view` or `manage` get only the cases they raised, and an anonymous case
// never carries its reporter; raised without "Regarding" (so about the filer) it names nobody to HR.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, type HrCaller } from "./access.ts";
import { hrChanged } from "./events.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface CaseComment {
  id: string;
  authorEmployeeId: string | null;
  authorUserId: string;
  body: string;
  visibility: "internal" | "shared";
  createdAt: string;
}
export interface HrCase {
  id: string;
  organisationId: string;
  caseRef: string;
  type: string;
  subject: string;
  description: string;
  priority: string;
  isAnonymous: boolean;
  /** The employee the case is about. */
  employeeId: string | null;
  /** Who raised it: never sent for an anonymous case. */
  filerUserId: string;
  filerEmployeeId: string | null;
  assigneeEmployeeId: string | null;
  status: string;
  resolution: { outcome: string; summary: string | null; resolvedAt: string } | null;
  warning: { severity: string; reason: string | null; employeeId: string | null; issuedAt: string } | null;
  comments: CaseComment[];
  createdAt: string;
  updatedAt: string;
}

const TYPES = ["grievance", "general", "harassment", "misconduct", "workplace_safety"];
const PRIORITIES = ["low", "medium", "high", "urgent"];
const TRIAGE = ["open", "under_investigation", "action_required"];
const OUTCOMES = ["upheld", "dismissed", "settled", "warning_issued"];
const SEVERITIES = ["verbal", "written", "final"];
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");

export function caseState(ctx: Ctx): HrCase[] {
  let s = ctx.store.ext.get("hrms-relations") as HrCase[] | undefined;
  if (!s) {
    s = [];
    ctx.store.ext.set("hrms-relations", s);
    seedCases(hrData(ctx), s);
  }
  return s;
}

const refOf = (s: HrCase[], orgId: string, at: string) =>
  `ER-${at.slice(0, 4)}-${String(s.filter((x) => x.organisationId === orgId).length + 1).padStart(4, "0")}`;

function seedCases(d: HrData, s: HrCase[]): void {
  const at = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const who = (id: string) => d.employees.find((e) => e.organisationId === org && e.id === id);
    const sam = who("e-sam");
    const milo = who("e-member");
    const hana = who("e-hr");
    const nina = who("e-nina");
    if (!sam || !milo || !hana || !nina || !sam.userId || !milo.userId || !hana.userId) continue;
    const add = (x: Partial<HrCase> & Pick<HrCase, "subject" | "filerUserId" | "filerEmployeeId" | "employeeId" | "status">, days: number) => {
      const createdAt = at(days);
      s.push({
        id: newId(),
        organisationId: org,
        caseRef: refOf(s, org, createdAt),
        type: "grievance",
        description: `${x.subject}.`,
        priority: "medium",
        isAnonymous: false,
        assigneeEmployeeId: null,
        resolution: null,
        warning: null,
        comments: [],
        createdAt,
        updatedAt: createdAt,
        ...x,
      });
      return s[s.length - 1]!;
    };
    // Sam raised an anonymous concern about himself (no "Regarding"): HR must not learn who.
    const anon = add(
      {
        subject: "Workload pressure in my team",
        filerUserId: sam.userId,
        filerEmployeeId: sam.id,
        employeeId: sam.id,
        isAnonymous: true,
        status: "open",
        priority: "high",
      },
      20,
    );
    anon.comments.push(
      { id: newId(), authorEmployeeId: hana.id, authorUserId: hana.userId, body: "Checking the team's rota first.", visibility: "internal", createdAt: at(19) },
      {
        id: newId(),
        authorEmployeeId: hana.id,
        authorUserId: hana.userId,
        body: "Thanks for raising this, we are looking into it.",
        visibility: "shared",
        createdAt: at(18),
      },
    );
    add(
      {
        subject: "Remarks in stand-up",
        filerUserId: milo.userId,
        filerEmployeeId: milo.id,
        employeeId: nina.id,
        isAnonymous: true,
        status: "under_investigation",
        assigneeEmployeeId: hana.id,
        type: "harassment",
      },
      9,
    );
    add(
      {
        subject: "Desk ergonomics",
        filerUserId: sam.userId,
        filerEmployeeId: sam.id,
        employeeId: sam.id,
        status: "action_required",
        type: "general",
        priority: "low",
      },
      6,
    );
    add(
      {
        subject: "Shift swap refused",
        filerUserId: milo.userId,
        filerEmployeeId: milo.id,
        employeeId: milo.id,
        status: "resolved",
        resolution: { outcome: "dismissed", summary: "Swap rules were applied correctly.", resolvedAt: at(30) },
      },
      40,
    );
    add(
      {
        subject: "Late payment of overtime",
        filerUserId: sam.userId,
        filerEmployeeId: sam.id,
        employeeId: sam.id,
        status: "closed",
        resolution: { outcome: "upheld", summary: "Overtime paid with the next run.", resolvedAt: at(70) },
      },
      80,
    );
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const C = () => caseState(ctx);
  const D = () => hrData(ctx);
  const hr = (c: HrCaller) => holds(ctx, c, "hrms.relations.view") || holds(ctx, c, "hrms.relations.manage");
  const sees = (c: HrCaller, x: HrCase) => x.organisationId === c.orgId && (hr(c) || x.filerUserId === c.user.id);
  const person = (id: string | null | undefined) => {
    const e = D().employees.find((y) => y.id === id);
    if (!e) return null;
    const dep = D().departments.find((y) => y.id === e.departmentId);
    return { id: e.id, firstName: e.firstName, lastName: e.lastName, workEmail: e.workEmail, department: dep ? { id: dep.id, name: dep.name } : null };
  };
  /** The case as this caller may read it: no reporter when anonymous, no self-subject of an anonymous filer but to the filer. */
  const view = (c: HrCaller, x: HrCase) => {
    const filer = x.filerUserId === c.user.id;
    const hideSubject = x.isAnonymous && x.employeeId === x.filerEmployeeId && !filer;
    const comments = x.comments
      .filter((m) => m.visibility === "shared" || hr(c))
      .map((m) => {
        // A reply of an anonymous filer names nobody either.
        const anonymousAuthor = x.isAnonymous && m.authorUserId === x.filerUserId && !filer;
        return {
          id: m.id,
          body: m.body,
          visibility: m.visibility,
          createdAt: m.createdAt,
          author: anonymousAuthor ? null : person(m.authorEmployeeId),
        };
      });
    const { filerUserId: _u, filerEmployeeId: _e, warning, ...rest } = x;
    return {
      ...rest,
      ...(hr(c) ? { warning } : {}),
      employee: hideSubject ? null : person(x.employeeId),
      ...(x.isAnonymous ? {} : { reporter: person(x.filerEmployeeId) }),
      comments,
      _count: { comments: comments.length },
    };
  };
  const caseOf = (c: HrCaller, id: string | undefined) => C().find((x) => x.id === id && sees(c, x));
  const changed = (x: HrCase, tag: string) => {
    x.updatedAt = now();
    hrChanged(ctx, x.organisationId, `relations.${tag}`, x.id);
  };

  r.get("/hrms/hr-cases", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.relations.file", "hrms.relations.view", "hrms.relations.manage");
    if (!c) return;
    const q = req.query;
    const hidden = (x: HrCase) => x.isAnonymous && x.employeeId === x.filerEmployeeId && x.filerUserId !== c.user.id;
    res.json(
      C()
        .filter(
          (x) =>
            sees(c, x) &&
            (!q.get("status") || x.status === q.get("status")) &&
            (!q.get("type") || x.type === q.get("type")) &&
            // Filtering by employee must not reveal an anonymous filer's own case either.
            (!q.get("employeeId") || (x.employeeId === q.get("employeeId") && !hidden(x))),
        )
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map((x) => view(c, x)),
    );
  });
  r.get("/hrms/hr-cases/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.relations.file", "hrms.relations.view", "hrms.relations.manage");
    if (!c) return;
    const x = caseOf(c, req.params.id);
    if (!x) return res.error(404, "Case not found", "NOT_FOUND");
    res.json(view(c, x));
  });
  r.post("/hrms/hr-cases", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.relations.file", "hrms.relations.view", "hrms.relations.manage");
    if (!c) return;
    const b = req.body ?? {};
    const type = b.type ?? "grievance";
    if (!TYPES.includes(type)) return invalid(res, `type must be one of ${TYPES.join(", ")}`);
    const priority = b.priority ?? "medium";
    if (!PRIORITIES.includes(priority)) return invalid(res, `priority must be one of ${PRIORITIES.join(", ")}`);
    const subject = text(b.subject);
    const description = text(b.description);
    if (!subject || !description) return invalid(res, "subject and description should not be empty");
    const about = text(b.employeeId);
    if (about && about !== c.self?.id) {
      if (!hr(c)) return res.error(403, "Only HR can raise a case about another employee", "FORBIDDEN");
      if (!D().employees.some((e) => e.organisationId === c.orgId && e.id === about)) return invalid(res, "employeeId is not an employee of this organisation");
    }
    const at = now();
    const x: HrCase = {
      id: newId(),
      organisationId: c.orgId,
      caseRef: refOf(C(), c.orgId, at),
      type,
      subject,
      description,
      priority,
      isAnonymous: b.isAnonymous === true,
      employeeId: about ?? c.self?.id ?? null,
      filerUserId: c.user.id,
      filerEmployeeId: c.self?.id ?? null,
      assigneeEmployeeId: null,
      status: "open",
      resolution: null,
      warning: null,
      comments: [],
      createdAt: at,
      updatedAt: at,
    };
    C().push(x);
    changed(x, "filed");
    res.json(view(c, x), 201);
  });

  /** An HR step on an open case; answers the refusal itself. */
  const manageRoute = (method: "patch" | "post", path: string, act: (c: HrCaller, x: HrCase, b: Record<string, unknown>, res: Reply) => string | null) =>
    r[method](`/hrms/hr-cases/:id/${path}`, (req, res) => {
      const c = hrCaller(ctx, req, res, "hrms.relations.view", "hrms.relations.manage");
      if (!c) return;
      const x = caseOf(c, req.params.id);
      if (!x) return res.error(404, "Case not found", "NOT_FOUND");
      const tag = act(c, x, req.body ?? {}, res);
      if (!tag) return;
      changed(x, tag);
      res.json(view(c, x));
    });
  const settled = (x: HrCase) => x.status === "resolved" || x.status === "closed";
  const wrong = (res: Reply, x: HrCase) => {
    res.error(409, `A ${x.status} case cannot change that way`, "INVALID_STATE");
    return null;
  };
  manageRoute("patch", "status", (_c, x, b, res) => {
    if (!TRIAGE.includes(String(b.status))) {
      invalid(res, `status must be one of ${TRIAGE.join(", ")}`);
      return null;
    }
    if (settled(x)) return wrong(res, x);
    x.status = String(b.status);
    return x.status;
  });
  manageRoute("patch", "assignee", (c, x, b, res) => {
    const to = b.assigneeEmployeeId == null || b.assigneeEmployeeId === "" ? null : String(b.assigneeEmployeeId);
    if (to && !D().employees.some((e) => e.organisationId === c.orgId && e.id === to)) {
      invalid(res, "assigneeEmployeeId is not an employee of this organisation");
      return null;
    }
    if (x.status === "closed") return wrong(res, x);
    x.assigneeEmployeeId = to;
    return "assigned";
  });
  manageRoute("post", "resolve", (_c, x, b, res) => {
    if (!OUTCOMES.includes(String(b.outcome))) {
      invalid(res, `outcome must be one of ${OUTCOMES.join(", ")}`);
      return null;
    }
    if (settled(x)) return wrong(res, x);
    let warning: HrCase["warning"] = null;
    if (b.outcome === "warning_issued") {
      const w = (b.warning ?? {}) as Record<string, unknown>;
      const severity = w.severity ?? "written";
      if (!SEVERITIES.includes(String(severity))) {
        invalid(res, `warning.severity must be one of ${SEVERITIES.join(", ")}`);
        return null;
      }
      warning = { severity: String(severity), reason: text(w.reason), employeeId: x.employeeId, issuedAt: now() };
    }
    x.resolution = { outcome: String(b.outcome), summary: text(b.summary), resolvedAt: now() };
    x.warning = warning;
    x.status = "resolved";
    return "resolved";
  });
  manageRoute("post", "close", (_c, x, _b, res) => {
    if (x.status === "closed") return wrong(res, x);
    x.status = "closed";
    return "closed";
  });
  // Comments: HR chooses the visibility; the filer's are always shared with HR.
  r.post("/hrms/hr-cases/:id/comments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.relations.file", "hrms.relations.view", "hrms.relations.manage");
    if (!c) return;
    const x = caseOf(c, req.params.id);
    if (!x) return res.error(404, "Case not found", "NOT_FOUND");
    const body = text(req.body?.body);
    if (!body) return invalid(res, "body should not be empty");
    const wanted = req.body?.visibility ?? (hr(c) ? "internal" : "shared");
    if (wanted !== "internal" && wanted !== "shared") return invalid(res, "visibility must be one of internal, shared");
    if (wanted === "internal" && !hr(c)) return res.error(403, "Only HR can write HR-only comments", "FORBIDDEN");
    if (x.status === "closed") return res.error(409, "A closed case takes no more comments", "INVALID_STATE");
    x.comments.push({ id: newId(), authorEmployeeId: c.self?.id ?? null, authorUserId: c.user.id, body, visibility: wanted, createdAt: now() });
    changed(x, "commented");
    res.json(view(c, x), 201);
  });
}
