// Onboarding: the templates, the instances (opened for a new hire by the employee-created hook, for
// a hired candidate by recruiting, or started by HR, also as an alumni rehire), their checklists
// with due dates from the start date, conversion of a candidate into an employee (probation starts),
// cancellation, and the welcome e-mail.
import type { Ctx } from "../context.ts";
import { sendMail } from "../outbox.ts";
import { findUserByEmail, newId, now } from "../store.ts";
import { holds, hrCaller, reaches, refuse, type HrCaller } from "./access.ts";
import { apply } from "./employees.ts";
import { employeeEvent, hrChanged, onEmployeeEvent } from "./events.ts";
import { addDays, caseOf, employeeOf, invalid, isDay, taskOf, text, today, visibleCase } from "./lifecycle.ts";
import { openPreboarding } from "./preboarding.ts";
import { startProbationFor } from "./probation.ts";
import { blankEmployee, type HrData, type LifecycleRecord, type OnboardingTemplate } from "./records.ts";
import { hrData } from "./store.ts";

const VIEW = "hrms.onboarding.view";
const MANAGE = "hrms.onboarding.manage";

/** The checklist used when no template is chosen. */
export const DEFAULT_CHECKLIST: OnboardingTemplate["tasks"] = [
  { title: "Sign the employment contract", description: null, category: "Paperwork", dueDaysOffset: 0, sortOrder: 0 },
  { title: "Submit ID and bank details", description: null, category: "Paperwork", dueDaysOffset: 1, sortOrder: 1 },
  { title: "Set up laptop and device", description: null, category: "IT Setup", dueDaysOffset: 0, sortOrder: 2 },
  { title: "Create email account", description: null, category: "IT Setup", dueDaysOffset: 0, sortOrder: 3 },
  { title: "Grant Slack and Jira access", description: null, category: "IT Setup", dueDaysOffset: 1, sortOrder: 4 },
  { title: "Meet the team", description: null, category: "Orientation", dueDaysOffset: 2, sortOrder: 5 },
  { title: "Read the employee handbook", description: null, category: "Orientation", dueDaysOffset: 5, sortOrder: 6 },
];

export interface OnboardingInstance extends LifecycleRecord {
  sourceType: string;
  candidateName: string | null;
  candidateEmail: string | null;
  templateId: string | null;
  startDate: string;
  completedAt: string | null;
}

const instances = (d: HrData) => d.onboarding as OnboardingInstance[];

/** A new instance with its checklist due from the start date. */
export function newOnboarding(
  d: HrData,
  orgId: string,
  start: string,
  more: Partial<OnboardingInstance> & { sourceType: string },
  template?: OnboardingTemplate,
): OnboardingInstance {
  const items = [...(template?.tasks ?? DEFAULT_CHECKLIST)].sort((a, b) => a.sortOrder - b.sortOrder);
  const x: OnboardingInstance = {
    id: newId(),
    organisationId: orgId,
    employeeId: null,
    status: "pending",
    candidateName: null,
    candidateEmail: null,
    templateId: template?.id ?? null,
    startDate: start,
    completedAt: null,
    createdAt: now(),
    ...more,
    tasks: items.map((t) => ({
      id: newId(),
      title: t.title,
      description: t.description,
      category: t.category,
      status: "pending",
      dueDate: addDays(start, t.dueDaysOffset ?? 0),
      completedAt: null,
    })),
  };
  instances(d).push(x);
  return x;
}

export function onboardingView(d: HrData, x: OnboardingInstance) {
  const e = employeeOf(d, x.employeeId);
  const t = d.onboardingTemplates.find((y) => y.id === x.templateId);
  return {
    ...x,
    employee: e ? { id: e.id, firstName: e.firstName, lastName: e.lastName, employeeNumber: e.employeeNumber } : null,
    template: t ? { id: t.id, name: t.name } : null,
  };
}

/** A template body checked: a name, and a title on every task. */
function templateOf(b: Record<string, unknown>): Omit<OnboardingTemplate, "id" | "organisationId" | "createdAt" | "isActive"> | string {
  const name = text(b.name);
  if (!name) return "name should not be empty";
  if (b.tasks !== undefined && !Array.isArray(b.tasks)) return "tasks must be an array";
  const tasks: OnboardingTemplate["tasks"] = [];
  for (const [i, raw] of ((b.tasks as unknown[]) ?? []).entries()) {
    const t = (raw ?? {}) as Record<string, unknown>;
    const title = text(t.title);
    if (!title) return `tasks.${i}.title should not be empty`;
    const off = t.dueDaysOffset;
    if (off !== undefined && off !== null && !(typeof off === "number" && Number.isInteger(off) && off >= 0))
      return `tasks.${i}.dueDaysOffset must be a whole number`;
    tasks.push({
      title,
      description: text(t.description),
      category: text(t.category),
      dueDaysOffset: typeof off === "number" ? off : null,
      sortOrder: typeof t.sortOrder === "number" ? t.sortOrder : i,
    });
  }
  return { name, description: text(b.description), tasks };
}

/** Moves the instance after a task changed: work started, everything done, or reopened. */
function settle(x: OnboardingInstance): void {
  const done = x.tasks.length > 0 && x.tasks.every((t) => t.status === "completed");
  if (done) {
    x.status = "completed";
    x.completedAt = now();
  } else if (x.status === "completed" || (x.status === "pending" && x.tasks.some((t) => t.status === "completed"))) {
    x.status = "in_progress";
    x.completedAt = null;
  }
}

/** Recruiting's "hired" decision: a pending onboarding for the candidate and his preboarding. */
export function openHire(ctx: Ctx, orgId: string, candidate: { name: string; email: string | null; applicationId: string }): void {
  const d = hrData(ctx);
  if (instances(d).some((x) => x.applicationId === candidate.applicationId)) return;
  const start = addDays(today(ctx, orgId), 14);
  const x = newOnboarding(d, orgId, start, {
    sourceType: "interview",
    candidateName: candidate.name,
    candidateEmail: candidate.email,
    applicationId: candidate.applicationId,
  });
  openPreboarding(ctx, orgId, { candidateName: candidate.name, candidateEmail: candidate.email, applicationId: candidate.applicationId, employeeId: null });
  hrChanged(ctx, orgId, "onboarding.created", x.id);
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);
  const templateFor = (c: HrCaller, id: string | undefined) => D().onboardingTemplates.find((t) => t.id === id && t.organisationId === c.orgId);

  r.get("/hrms/onboarding/templates", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (c) res.json(D().onboardingTemplates.filter((t) => t.organisationId === c.orgId));
  });
  r.post("/hrms/onboarding/templates", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const t = templateOf(req.body ?? {});
    if (typeof t === "string") return invalid(res, t);
    const made: OnboardingTemplate = { id: newId(), organisationId: c.orgId, isActive: true, createdAt: now(), ...t };
    D().onboardingTemplates.push(made);
    hrChanged(ctx, c.orgId, "onboarding.template", made.id);
    res.json(made, 201);
  });
  r.patch("/hrms/onboarding/templates/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const t = templateFor(c, req.params.id);
    if (!t) return res.error(404, "Template not found", "NOT_FOUND");
    const b = (req.body ?? {}) as Record<string, unknown>;
    const next = templateOf({ name: b.name ?? t.name, description: b.description ?? t.description, tasks: b.tasks ?? t.tasks });
    if (typeof next === "string") return invalid(res, next);
    Object.assign(t, next, typeof b.isActive === "boolean" ? { isActive: b.isActive } : {});
    hrChanged(ctx, c.orgId, "onboarding.template", t.id);
    res.json(t);
  });
  r.delete("/hrms/onboarding/templates/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const t = templateFor(c, req.params.id);
    if (!t) return res.error(404, "Template not found", "NOT_FOUND");
    D().onboardingTemplates.splice(D().onboardingTemplates.indexOf(t), 1);
    hrChanged(ctx, c.orgId, "onboarding.template", t.id);
    res.empty(204);
  });

  r.get("/hrms/onboarding", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const status = req.query.get("status");
    const d = D();
    res.json(
      instances(d)
        .filter((x) => visibleCase(d, c, x) && (!status || x.status === status))
        .map((x) => onboardingView(d, x)),
    );
  });

  // Starting: for a record that has none running, or a rehire of an alumni eligible for it.
  r.post("/hrms/onboarding", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const d = D();
    const b = (req.body ?? {}) as Record<string, unknown>;
    let e = employeeOf(d, b.employeeId);
    if (!e || e.organisationId !== c.orgId) return res.error(404, "Employee not found", "NOT_FOUND");
    if (!reaches(d, c, e)) return refuse(res);
    let template: OnboardingTemplate | undefined;
    if (b.templateId !== undefined && b.templateId !== null && b.templateId !== "") {
      template = templateFor(c, String(b.templateId));
      if (!template || !template.isActive) return invalid(res, "Template not found");
    }
    if (b.startDate !== undefined && !isDay(b.startDate)) return invalid(res, "startDate must be a date");
    let sourceType = "manual";
    if (e.status === "terminated") {
      const alumni = d.alumni.find((a) => a.employeeId === e!.id && a.organisationId === c.orgId);
      if (!alumni || alumni.status !== "active" || !alumni.eligibleForRehire)
        return res.error(409, "This alumni record isn't marked eligible for rehire", "NOT_ELIGIBLE");
      const number = text(b.employeeNumber);
      if (!number) return invalid(res, "employeeNumber should not be empty");
      if (d.employees.some((x) => x.organisationId === c.orgId && x.employeeNumber === number))
        return res.error(409, "This employee code is already in use", "CONFLICT");
      const work = text(b.workEmail);
      const personal = text(b.personalEmail);
      if (work && personal && work.toLowerCase() === personal.toLowerCase()) return invalid(res, "Work email and personal email must be different.");
      // The terminated record stays as history; the rehire is a new active record under the same login.
      const old = e;
      const fresh = { ...old, id: newId(), status: "active" as const, employeeNumber: number, createdAt: now(), updatedAt: now() };
      fresh.workEmail = work ?? old.workEmail;
      fresh.personalEmail = personal ?? old.personalEmail;
      fresh.joiningDate = isDay(b.startDate) ? b.startDate : today(ctx, c.orgId);
      fresh.confirmationDate = null;
      old.userId = null;
      old.membershipId = null;
      const login = fresh.userId ? ctx.store.users.get(fresh.userId) : undefined;
      if (login && work && work.toLowerCase() !== login.email.toLowerCase() && !findUserByEmail(ctx.store, work)) login.email = work.toLowerCase();
      d.employees.push(fresh);
      alumni.status = "rehired";
      employeeEvent(ctx, { type: "employee.created", orgId: c.orgId, employee: fresh, actorId: c.user.id, suppressLifecycleAutomation: true });
      e = fresh;
      sourceType = "rehire";
      if (b.skipChecklist === true) {
        hrChanged(ctx, c.orgId, "alumni.rehired", alumni.id);
        return res.json({ id: null, skipped: true, employee: { id: fresh.id } }, 201);
      }
    } else {
      const running = instances(d).filter((x) => x.employeeId === e!.id && ["pending", "in_progress"].includes(x.status));
      // The checklist the new-hire hook opened a moment ago, untouched, gives way to the one chosen now.
      const fresh = running.find((x) => x.sourceType === "new_hire" && x.status === "pending" && !x.tasks.some((t) => t.status === "completed"));
      if (running.length && !fresh) return res.error(409, "This employee already has an onboarding in progress", "CONFLICT");
      if (fresh) {
        d.onboarding.splice(d.onboarding.indexOf(fresh), 1);
        sourceType = "new_hire";
      }
    }
    const start = isDay(b.startDate) ? b.startDate : (e.joiningDate ?? today(ctx, c.orgId));
    const x = newOnboarding(d, c.orgId, start, { sourceType, employeeId: e.id }, template);
    hrChanged(ctx, c.orgId, "onboarding.created", x.id);
    res.json(onboardingView(d, x), 201);
  });

  r.post("/hrms/onboarding/:id/tasks/:taskId/:action", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const x = caseOf(ctx, c, res, instances(D()), req.params.id, "Onboarding");
    if (!x) return;
    const t = taskOf(x, res, req.params.taskId);
    if (!t) return;
    if (x.status === "cancelled") return res.error(409, "This onboarding was cancelled", "CONFLICT");
    const action = req.params.action;
    if (action !== "complete" && action !== "reopen") return invalid(res, "action must be complete or reopen");
    t.status = action === "complete" ? "completed" : "pending";
    t.completedAt = action === "complete" ? now() : null;
    settle(x);
    hrChanged(ctx, c.orgId, "onboarding.task", x.id);
    res.json(onboardingView(D(), x));
  });

  r.post("/hrms/onboarding/:id/cancel", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const x = caseOf(ctx, c, res, instances(D()), req.params.id, "Onboarding");
    if (!x) return;
    if (x.status === "completed" || x.status === "cancelled") return res.error(409, `A ${x.status} onboarding cannot be cancelled`, "CONFLICT");
    x.status = "cancelled";
    hrChanged(ctx, c.orgId, "onboarding.cancelled", x.id);
    res.json(onboardingView(D(), x));
  });

  // A hired candidate becomes an employee linked to a member's login; his probation starts.
  r.post("/hrms/onboarding/:id/convert", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    if (!holds(ctx, c, "hrms.employee.create")) return refuse(res);
    const d = D();
    const x = caseOf(ctx, c, res, instances(d), req.params.id, "Onboarding");
    if (!x) return;
    if (x.status !== "pending" || x.sourceType !== "interview" || x.employeeId)
      return res.error(409, "Only a pending candidate onboarding can be converted", "CONFLICT");
    const b = (req.body ?? {}) as Record<string, unknown>;
    if (!text(b.userId)) return invalid(res, "userId should not be empty");
    const e = blankEmployee(newId(), c.orgId, "", "", now());
    const keys = [
      "firstName",
      "lastName",
      "workEmail",
      "personalEmail",
      "phone",
      "departmentId",
      "designationId",
      "managerEmployeeId",
      "joiningDate",
      "employmentType",
      "employeeNumber",
      "gender",
      "userId",
    ];
    const body = Object.fromEntries(keys.filter((k) => b[k] !== undefined).map((k) => [k, b[k]]));
    for (const k of ["firstName", "lastName"]) if (!text(body[k])) return invalid(res, `${k} should not be empty`);
    const no = apply(ctx, c, d, e, body);
    if (no) return res.error(no.status, no.message, no.code);
    e.joiningDate ??= x.startDate;
    d.employees.push(e);
    x.employeeId = e.id;
    for (const p of d.preboarding) if (p.applicationId && p.applicationId === x.applicationId && !p.employeeId) p.employeeId = e.id;
    employeeEvent(ctx, { type: "employee.created", orgId: c.orgId, employee: e, actorId: c.user.id, suppressLifecycleAutomation: true });
    const probation = startProbationFor(ctx, c.orgId, e.id, e.joiningDate ?? x.startDate, 90, e.managerEmployeeId);
    hrChanged(ctx, c.orgId, "onboarding.converted", x.id);
    res.json({ ...onboardingView(d, x), probationId: probation.id });
  });

  r.post("/hrms/onboarding/:id/welcome-email", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const d = D();
    const x = caseOf(ctx, c, res, instances(d), req.params.id, "Onboarding");
    if (!x) return;
    const e = employeeOf(d, x.employeeId);
    // A rehire's work address may not exist yet: his personal one comes first.
    const order = x.sourceType === "rehire" ? [e?.personalEmail, e?.workEmail] : [e?.workEmail, e?.personalEmail, x.candidateEmail];
    const to = order.find((v): v is string => !!v);
    if (!to) return invalid(res, "No email on record");
    const name = e?.firstName ?? x.candidateName ?? "there";
    const org = ctx.store.organisations.get(c.orgId)?.name ?? "Corvanta";
    sendMail(ctx, {
      to,
      subject: `Welcome to ${org}`,
      text: `Hello ${name},\n\nWelcome to ${org}! Your first day is ${x.startDate}. Your onboarding checklist is ready.`,
      kind: "onboarding-welcome",
      organisationId: c.orgId,
    });
    res.json({ emails: [to] });
  });

  onEmployeeEvent(ctx, (ev) => {
    if (ev.type !== "employee.created" || ev.suppressLifecycleAutomation) return;
    const d = hrData(ctx);
    const x = newOnboarding(d, ev.orgId, ev.employee.joiningDate ?? today(ctx, ev.orgId), { sourceType: "new_hire", employeeId: ev.employee.id });
    hrChanged(ctx, ev.orgId, "onboarding.created", x.id);
  });
}
