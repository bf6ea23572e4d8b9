// Development: feedback and recognition with their visibility (public to all, managers only, private
// to the recipient) and anonymity, and 1:1 meetings that create a meeting of the meetings area,
// notify the report, keep agenda, action items (mirrored into the assignee's to-dos) and notes
// (private ones only ever go back to their author).
import type { Ctx, Reply } from "../context.ts";
import { homeData } from "../home-store.ts";
import { makeMeeting } from "../meetings-seed.ts";
import { allMeetings, findMeeting } from "../meetings-store.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reaches, type HrCaller } from "./access.ts";
import { notifyUsers } from "./automation.ts";
import { hrChanged } from "./events.ts";
import type { Employee, HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Feedback {
  id: string;
  organisationId: string;
  employeeId: string;
  /** Kept for the author's own reads and counts; never sent to others when anonymous. */
  authorEmployeeId: string | null;
  authorUserId: string;
  kind: "praise" | "constructive" | "request";
  visibility: "public" | "manager" | "private";
  isAnonymous: boolean;
  message: string;
  createdAt: string;
}
export interface ActionItem {
  id: string;
  text: string;
  assigneeEmployeeId: string | null;
  dueDate: string | null;
  status: "open" | "done";
  externalTodoId: string | null;
}
export interface OneOnOne {
  id: string;
  organisationId: string;
  employeeId: string;
  managerEmployeeId: string;
  scheduledAt: string;
  durationMinutes: number;
  recurrence: "none" | "weekly" | "biweekly" | "monthly";
  meetingId: string | null;
  meetingLink: string | null;
  status: "scheduled" | "completed" | "cancelled";
  summary: string | null;
  agendaItems: Array<{ id: string; text: string; isDone: boolean }>;
  actionItems: ActionItem[];
  notes: Array<{ id: string; text: string; visibility: "shared" | "private"; authorUserId: string; authorEmployeeId: string | null; createdAt: string }>;
  createdAt: string;
}
export interface DevState {
  feedback: Feedback[];
  oneOnOnes: OneOnOne[];
}

const KINDS = ["praise", "constructive", "request"];
const VISIBILITIES = ["public", "manager", "private"];
const RECURRENCES = ["none", "weekly", "biweekly", "monthly"];
const DAY = /^\d{4}-\d{2}-\d{2}$/;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");

export function devState(ctx: Ctx): DevState {
  let s = ctx.store.ext.get("hrms-development") as DevState | undefined;
  if (!s) {
    s = { feedback: [], oneOnOnes: [] };
    ctx.store.ext.set("hrms-development", s);
    seedDevelopment(ctx, hrData(ctx), s);
  }
  return s;
}

/** The meeting of the meetings area a 1:1 is held in: hosted by the manager, the report invited. */
function meetingFor(ctx: Ctx, orgId: string, manager: Employee, report: Employee, scheduledAt: string, minutes: number, recurrence: string, by: string) {
  const host = manager.userId ?? by;
  const m = makeMeeting({
    organisationId: orgId,
    title: `1:1 ${manager.firstName} / ${report.firstName}`,
    scheduledAt,
    durationMinutes: minutes,
    recurrence: recurrence === "weekly" || recurrence === "monthly" ? recurrence : null,
    createdBy: host,
    invitees: [...new Set([manager.userId, report.userId].filter((u): u is string => !!u && u !== host))].map((userId) => ({ userId })),
  });
  allMeetings(ctx).push(m);
  return m;
}

function seedDevelopment(ctx: Ctx, d: HrData, s: DevState): void {
  const at = (minutes: number) => new Date(Date.now() + minutes * 60_000).toISOString();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const who = (id: string) => d.employees.find((e) => e.organisationId === org && e.id === id);
    const [sam, milo, lena, tara, hana] = ["e-sam", "e-member", "e-lena", "e-tara", "e-hr"].map(who);
    if (!sam || !milo || !lena || !tara || !hana || !sam.userId || !milo.userId || !lena.userId || !tara.userId || !hana.userId) continue;
    const fb = (
      from: Employee,
      to: Employee,
      kind: Feedback["kind"],
      visibility: Feedback["visibility"],
      isAnonymous: boolean,
      message: string,
      minutesAgo: number,
    ) =>
      s.feedback.push({
        id: newId(),
        organisationId: org,
        employeeId: to.id,
        authorEmployeeId: from.id,
        authorUserId: from.userId!,
        kind,
        visibility,
        isAnonymous,
        message,
        createdAt: at(-minutesAgo),
      });
    fb(lena, sam, "praise", "public", false, "Great release week, thank you!", 90);
    fb(milo, sam, "constructive", "manager", true, "Reviews of my changes take days.", 3 * 1440);
    fb(sam, lena, "request", "private", false, "Could we plan the on-call rota earlier?", 10 * 1440);
    fb(tara, milo, "constructive", "public", true, "Stand-up notes would help the team.", 20 * 1440);
    fb(hana, tara, "praise", "public", false, "Thanks for onboarding the new joiners.", 50 * 1440);
    fb(sam, milo, "constructive", "private", true, "Please flag blockers sooner.", 2 * 1440);

    const one = (manager: Employee, report: Employee, minutesFromNow: number, status: OneOnOne["status"], link: string | null) => {
      const scheduledAt = at(minutesFromNow);
      const o: OneOnOne = {
        id: newId(),
        organisationId: org,
        employeeId: report.id,
        managerEmployeeId: manager.id,
        scheduledAt,
        durationMinutes: 30,
        recurrence: "biweekly",
        meetingId: link ? null : meetingFor(ctx, org, manager, report, scheduledAt, 30, "none", manager.userId!).id,
        meetingLink: link,
        status,
        summary: status === "completed" ? "Agreed on the release checklist." : null,
        agendaItems: [],
        actionItems: [],
        notes: [],
        createdAt: at(minutesFromNow - 7 * 1440),
      };
      s.oneOnOnes.push(o);
      return o;
    };
    const past = one(lena, sam, -6 * 1440, "completed", null);
    past.agendaItems.push({ id: newId(), text: "Release checklist", isDone: true }, { id: newId(), text: "Conference budget", isDone: false });
    past.actionItems.push(
      { id: newId(), text: "Draft the checklist", assigneeEmployeeId: sam.id, dueDate: null, status: "done", externalTodoId: null },
      { id: newId(), text: "Ask finance about the budget", assigneeEmployeeId: lena.id, dueDate: null, status: "open", externalTodoId: null },
    );
    past.notes.push(
      {
        id: newId(),
        text: "Sam wants to lead the next release.",
        visibility: "shared",
        authorUserId: lena.userId,
        authorEmployeeId: lena.id,
        createdAt: at(-6 * 1440),
      },
      {
        id: newId(),
        text: "Consider Sam for the lead role.",
        visibility: "private",
        authorUserId: lena.userId,
        authorEmployeeId: lena.id,
        createdAt: at(-6 * 1440),
      },
    );
    const next = one(lena, sam, 3 * 1440, "scheduled", null);
    next.agendaItems.push({ id: newId(), text: "On-call rota", isDone: false });
    one(lena, milo, 2 * 1440, "scheduled", "https://meet.example.test/lena-milo-weekly");
    one(lena, tara, -20 * 1440, "cancelled", null);
    one(hana, milo, -40 * 1440, "completed", null);
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => devState(ctx);
  const D = () => hrData(ctx);
  const emp = (id: string | null | undefined) => (id ? D().employees.find((e) => e.id === id) : undefined);
  const person = (e: Employee | undefined) => {
    if (!e) return null;
    const des = D().designations.find((x) => x.id === e.designationId);
    return { id: e.id, firstName: e.firstName, lastName: e.lastName, designation: des ? { title: des.title } : null };
  };

  // Feedback.
  const feedbackManager = (c: HrCaller) => holds(ctx, c, "hrms.feedback.manage");
  const authored = (c: HrCaller, f: Feedback) => f.authorUserId === c.user.id;
  const sees = (c: HrCaller, f: Feedback) => {
    if (f.organisationId !== c.orgId) return false;
    const recipient = !!c.self && f.employeeId === c.self.id;
    if (authored(c, f) || recipient || f.visibility === "public") return true;
    if (f.visibility === "private") return false;
    // Managers only: HR's feedback managers in reach, and the recipient's line manager.
    const e = emp(f.employeeId);
    return !!e && ((feedbackManager(c) && reaches(D(), c, e)) || (!!c.self && e.managerEmployeeId === c.self.id));
  };
  const feedbackView = (c: HrCaller, f: Feedback) => {
    const { authorUserId: _u, authorEmployeeId, ...rest } = f;
    // An anonymous item names its author to its author alone.
    const named = !f.isAnonymous || authored(c, f);
    return { ...rest, employee: person(emp(f.employeeId)), ...(named ? { authorEmployeeId, author: person(emp(authorEmployeeId)) } : {}) };
  };
  const feedbackReaders = ["hrms.feedback.view", "hrms.feedback.manage", "hrms.access"];
  r.get("/hrms/feedback", (req, res) => {
    const c = hrCaller(ctx, req, res, ...feedbackReaders);
    if (!c) return;
    const q = req.query;
    res.json(
      S()
        .feedback.filter((f) => sees(c, f) && (!q.get("employeeId") || f.employeeId === q.get("employeeId")) && (!q.get("kind") || f.kind === q.get("kind")))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map((f) => feedbackView(c, f)),
    );
  });
  r.post("/hrms/feedback", (req, res) => {
    const c = hrCaller(ctx, req, res, ...feedbackReaders);
    if (!c) return;
    const b = req.body ?? {};
    const to = emp(text(b.employeeId));
    if (!to || to.organisationId !== c.orgId) return invalid(res, "employeeId is not an employee of this organisation");
    const kind = String(b.kind ?? "");
    if (!KINDS.includes(kind)) return invalid(res, `kind must be one of ${KINDS.join(", ")}`);
    const visibility = String(b.visibility ?? "public");
    if (!VISIBILITIES.includes(visibility)) return invalid(res, `visibility must be one of ${VISIBILITIES.join(", ")}`);
    const message = text(b.message);
    if (!message) return invalid(res, "message should not be empty");
    const f: Feedback = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: to.id,
      authorEmployeeId: c.self?.id ?? null,
      authorUserId: c.user.id,
      kind: kind as Feedback["kind"],
      visibility: visibility as Feedback["visibility"],
      // Recognition is always named.
      isAnonymous: kind !== "praise" && b.isAnonymous === true,
      message,
      createdAt: now(),
    };
    S().feedback.push(f);
    hrChanged(ctx, c.orgId, "feedback.created", f.id);
    res.json(feedbackView(c, f), 201);
  });

  // 1:1s: the manager and the report take part; holders of the manage right reach those in their scope.
  const oneManager = (c: HrCaller) => holds(ctx, c, "hrms.oneonone.manage");
  const party = (c: HrCaller, o: OneOnOne) => !!c.self && (o.employeeId === c.self.id || o.managerEmployeeId === c.self.id);
  const seesOne = (c: HrCaller, o: OneOnOne) => {
    if (o.organisationId !== c.orgId) return false;
    if (party(c, o)) return true;
    const e = emp(o.employeeId);
    return oneManager(c) && !!e && reaches(D(), c, e);
  };
  const oneView = (c: HrCaller, o: OneOnOne) => ({
    ...o,
    employee: person(emp(o.employeeId)),
    manager: person(emp(o.managerEmployeeId)),
    actionItems: o.actionItems.map((a) => ({ ...a, assignee: person(emp(a.assigneeEmployeeId)) })),
    // Private notes go back to their author only.
    notes: o.notes
      .filter((n) => n.visibility === "shared" || n.authorUserId === c.user.id)
      .map(({ authorUserId: _u, authorEmployeeId, ...n }) => ({ ...n, author: person(emp(authorEmployeeId)) })),
  });
  const oneReaders = ["hrms.oneonone.view", "hrms.oneonone.manage"];
  r.get("/hrms/one-on-ones", (req, res) => {
    const c = hrCaller(ctx, req, res, ...oneReaders);
    if (!c) return;
    const q = req.query;
    res.json(
      S()
        .oneOnOnes.filter(
          (o) => seesOne(c, o) && (!q.get("employeeId") || o.employeeId === q.get("employeeId")) && (!q.get("status") || o.status === q.get("status")),
        )
        .sort((a, b) => a.scheduledAt.localeCompare(b.scheduledAt))
        .map((o) => oneView(c, o)),
    );
  });
  const minutesOf = (v: unknown) => (Number.isInteger(v) && (v as number) >= 15 && (v as number) % 15 === 0 ? (v as number) : null);
  const instant = (v: unknown) => {
    const t = typeof v === "string" ? Date.parse(v) : NaN;
    return Number.isNaN(t) ? null : new Date(t).toISOString();
  };
  r.post("/hrms/one-on-ones", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.oneonone.manage");
    if (!c) return;
    const b = req.body ?? {};
    // The caller with a record holds the 1:1 as its manager; others name the manager.
    const manager = c.self ?? emp(text(b.managerEmployeeId));
    if (!manager || manager.organisationId !== c.orgId) return invalid(res, "managerEmployeeId is required");
    const report = emp(text(b.employeeId));
    if (!report || report.organisationId !== c.orgId || report.id === manager.id)
      return invalid(res, "employeeId must be another employee of this organisation");
    const scheduledAt = instant(b.scheduledAt);
    if (!scheduledAt) return invalid(res, "scheduledAt must be an ISO date");
    const minutes = b.durationMinutes === undefined ? 30 : minutesOf(b.durationMinutes);
    if (!minutes) return invalid(res, "durationMinutes must be 15 or more in steps of 15");
    const recurrence = String(b.recurrence ?? "none");
    if (!RECURRENCES.includes(recurrence)) return invalid(res, `recurrence must be one of ${RECURRENCES.join(", ")}`);
    const m = meetingFor(ctx, c.orgId, manager, report, scheduledAt, minutes, recurrence, c.user.id);
    const o: OneOnOne = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: report.id,
      managerEmployeeId: manager.id,
      scheduledAt,
      durationMinutes: minutes,
      recurrence: recurrence as OneOnOne["recurrence"],
      meetingId: m.id,
      meetingLink: null,
      status: "scheduled",
      summary: null,
      agendaItems: [],
      actionItems: [],
      notes: [],
      createdAt: now(),
    };
    S().oneOnOnes.push(o);
    if (report.userId)
      notifyUsers(ctx, c.orgId, [report.userId], {
        type: "meeting",
        title: "1:1 scheduled",
        body: `${manager.firstName} ${manager.lastName} scheduled a 1:1 with you`,
        resourceId: m.id,
        actorId: c.user.id,
      });
    hrChanged(ctx, c.orgId, "oneonone.created", o.id);
    res.json(oneView(c, o), 201);
  });
  /** A 1:1 the caller takes part in or manages; answers 404 itself. */
  const oneOf = (c: HrCaller, id: string | undefined, res: Reply) => {
    const o = S().oneOnOnes.find((x) => x.id === id && seesOne(c, x));
    if (!o) res.error(404, "1:1 not found", "NOT_FOUND");
    return o;
  };
  const changed = (c: HrCaller, o: OneOnOne, tag: string, res: Reply, status = 200) => {
    hrChanged(ctx, c.orgId, `oneonone.${tag}`, o.id);
    res.json(oneView(c, o), status);
  };
  const stillScheduled = (o: OneOnOne, res: Reply) => {
    if (o.status === "scheduled") return true;
    res.error(409, `A ${o.status} 1:1 cannot change`, "INVALID_STATE");
    return false;
  };
  r.patch("/hrms/one-on-ones/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, ...oneReaders);
    if (!c) return;
    const o = oneOf(c, req.params.id, res);
    if (!o || !stillScheduled(o, res)) return;
    const b = req.body ?? {};
    const scheduledAt = b.scheduledAt === undefined ? o.scheduledAt : instant(b.scheduledAt);
    if (!scheduledAt) return invalid(res, "scheduledAt must be an ISO date");
    const minutes = b.durationMinutes === undefined ? o.durationMinutes : minutesOf(b.durationMinutes);
    if (!minutes) return invalid(res, "durationMinutes must be 15 or more in steps of 15");
    if (b.meetingLink !== undefined) {
      if (o.meetingId) return invalid(res, "a 1:1 with a linked meeting takes no meeting link");
      const link = text(b.meetingLink);
      if (link && !/^https?:\/\//i.test(link)) return invalid(res, "meetingLink must be an http or https address");
      o.meetingLink = link;
    }
    o.scheduledAt = scheduledAt;
    o.durationMinutes = minutes;
    const m = o.meetingId ? findMeeting(ctx, o.meetingId) : undefined;
    if (m) Object.assign(m, { scheduledAt, durationMinutes: minutes });
    changed(c, o, "updated", res);
  });
  for (const [path, to] of [
    ["cancel", "cancelled"],
    ["complete", "completed"],
  ] as const)
    r.post(`/hrms/one-on-ones/:id/${path}`, (req, res) => {
      const c = hrCaller(ctx, req, res, ...oneReaders);
      if (!c) return;
      const o = oneOf(c, req.params.id, res);
      if (!o || !stillScheduled(o, res)) return;
      o.status = to;
      if (to === "completed") o.summary = text(req.body?.summary);
      changed(c, o, to, res);
    });
  /** The 1:1 holding an item, as this caller reaches it. */
  const holding = (c: HrCaller, res: Reply, has: (o: OneOnOne) => boolean) => {
    const o = S().oneOnOnes.find((x) => has(x) && seesOne(c, x));
    if (!o) res.error(404, "Item not found", "NOT_FOUND");
    return o;
  };
  r.post("/hrms/one-on-ones/:id/agenda-items", (req, res) => {
    const c = hrCaller(ctx, req, res, ...oneReaders);
    if (!c) return;
    const o = oneOf(c, req.params.id, res);
    if (!o) return;
    const t = text(req.body?.text);
    if (!t) return invalid(res, "text should not be empty");
    o.agendaItems.push({ id: newId(), text: t, isDone: false });
    changed(c, o, "agenda", res, 201);
  });
  r.patch("/hrms/one-on-ones/agenda-items/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, ...oneReaders);
    if (!c) return;
    const o = holding(c, res, (x) => x.agendaItems.some((a) => a.id === req.params.id));
    if (!o) return;
    o.agendaItems.find((a) => a.id === req.params.id)!.isDone = req.body?.isDone === true;
    changed(c, o, "agenda", res);
  });
  r.post("/hrms/one-on-ones/:id/action-items", (req, res) => {
    const c = hrCaller(ctx, req, res, ...oneReaders);
    if (!c) return;
    const o = oneOf(c, req.params.id, res);
    if (!o) return;
    const b = req.body ?? {};
    const t = text(b.text);
    if (!t) return invalid(res, "text should not be empty");
    const assigneeId = text(b.assigneeEmployeeId) ?? o.employeeId;
    if (assigneeId !== o.employeeId && assigneeId !== o.managerEmployeeId) return invalid(res, "assigneeEmployeeId must be the manager or the report");
    const dueDate = typeof b.dueDate === "string" && DAY.test(b.dueDate) ? b.dueDate : null;
    const assignee = emp(assigneeId);
    let externalTodoId: string | null = null;
    // Mirrored into the assignee's to-do list when the assignee signs in.
    if (assignee?.userId) {
      externalTodoId = newId();
      homeData(ctx).todos.set(externalTodoId, {
        id: externalTodoId,
        userId: assignee.userId,
        organisationId: c.orgId,
        title: t,
        completed: false,
        dueDate,
        createdAt: now(),
      });
    }
    o.actionItems.push({ id: newId(), text: t, assigneeEmployeeId: assigneeId, dueDate, status: "open", externalTodoId });
    changed(c, o, "action", res, 201);
  });
  r.patch("/hrms/one-on-ones/action-items/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, ...oneReaders);
    if (!c) return;
    const o = holding(c, res, (x) => x.actionItems.some((a) => a.id === req.params.id));
    if (!o) return;
    // Done is for good.
    if (req.body?.status !== "done") return invalid(res, "status must be done");
    const a = o.actionItems.find((x) => x.id === req.params.id)!;
    a.status = "done";
    const todo = a.externalTodoId ? homeData(ctx).todos.get(a.externalTodoId) : undefined;
    if (todo) todo.completed = true;
    changed(c, o, "action", res);
  });
  r.post("/hrms/one-on-ones/:id/notes", (req, res) => {
    const c = hrCaller(ctx, req, res, ...oneReaders);
    if (!c) return;
    const o = oneOf(c, req.params.id, res);
    if (!o) return;
    const t = text(req.body?.text);
    if (!t) return invalid(res, "text should not be empty");
    const visibility = req.body?.visibility ?? "shared";
    if (visibility !== "shared" && visibility !== "private") return invalid(res, "visibility must be one of shared, private");
    o.notes.push({ id: newId(), text: t, visibility, authorUserId: c.user.id, authorEmployeeId: c.self?.id ?? null, createdAt: now() });
    changed(c, o, "note", res, 201);
  });
}
