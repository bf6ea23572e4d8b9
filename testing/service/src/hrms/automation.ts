// Automation rules that react to HR events (notify → a notification with its realtime push,
// create_task → a todo of the recipient, every run recorded), and the HR copilot: a daily brief and
// deterministic answers to the known questions inside the caller's data scope. `{{path}}`
// placeholders are filled by plain lookup, never evaluated.
import type { Ctx } from "../context.ts";
import { homeData } from "../home-store.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachable, type HrCaller } from "./access.ts";
import { inInbox } from "./approvals.ts";
import { orgDay } from "./day.ts";
import { designData, lookup, matches, readConditions, text, type Rule, type RuleAction } from "./design-store.ts";
import { hrChanged, onEmployeeEvent } from "./events.ts";
import { fullName } from "./records.ts";
import { hrData } from "./store.ts";

/** A notification for each user, pushed to their room as it is stored. */
export function notifyUsers(
  ctx: Ctx,
  orgId: string,
  userIds: string[],
  n: { type: string; title: string; body: string; resourceId?: string | null; actorId?: string | null; link?: string | null },
): void {
  for (const userId of new Set(userIds)) {
    const id = newId();
    const stored = {
      id,
      userId,
      organisationId: orgId,
      type: n.type,
      title: n.title,
      body: n.body,
      link: n.link ?? null,
      actorId: n.actorId ?? null,
      resourceId: n.resourceId ?? null,
      read: false,
      createdAt: now(),
    };
    ctx.store.notifications.set(id, stored);
    realtimeOf(ctx).emit(
      "notification.created",
      {
        id,
        title: n.title,
        body: n.body,
        resourceType: n.type,
        resourceId: stored.resourceId,
        actorId: stored.actorId,
        link: n.link ?? null,
        read: false,
        createdAt: stored.createdAt,
      },
      `user:${userId}`,
    );
  }
}

/** Replaces `{{a.b}}` with the looked-up value; a missing value leaves nothing. */
export function fill(template: string, facts: unknown): string {
  return template.replace(/\{\{\s*([\w.]+)\s*\}\}/g, (_, path: string) => {
    const v = lookup(facts, path);
    if (v === undefined || v === null) return "";
    return typeof v === "object" ? JSON.stringify(v) : String(v);
  });
}

export interface HrEvent {
  orgId: string;
  subject: string;
  actorId: string | null;
  payload: Record<string, unknown>;
}

function recipients(ctx: Ctx, e: HrEvent, a: RuleAction): string[] {
  switch (a.recipient) {
    case "actor":
      return e.actorId ? [e.actorId] : [];
    case "requester":
      return typeof e.payload.userId === "string" ? [e.payload.userId] : [];
    case "employee": {
      const emp = hrData(ctx).employees.find((x) => x.organisationId === e.orgId && x.id === a.employeeId);
      return emp?.userId ? [emp.userId] : [];
    }
    case "role": {
      const name = (a.roleName ?? "").toLowerCase();
      const roles = new Set([...ctx.store.roles.values()].filter((r) => r.organisationId === e.orgId && r.name.toLowerCase() === name).map((r) => r.id));
      return [...ctx.store.memberships.values()].filter((m) => m.organisationId === e.orgId && roles.has(m.roleId)).map((m) => m.userId);
    }
    default:
      return [];
  }
}

/** Runs every active rule of the organisation whose subject and conditions match. */
export function raiseHrEvent(ctx: Ctx, e: HrEvent): void {
  const d = designData(ctx);
  const facts = { payload: e.payload, eventType: e.subject, actorId: e.actorId };
  for (const rule of d.rules.filter((r) => r.organisationId === e.orgId && r.isActive && r.eventType === e.subject && matches(r.conditions, facts))) {
    let notified = 0;
    let tasks = 0;
    const missing: string[] = [];
    for (const a of rule.actions) {
      const to = recipients(ctx, e, a);
      if (!to.length) missing.push(a.recipient === "role" ? `No holder of role ${a.roleName ?? ""}` : `No ${a.recipient} to reach`);
      const title = fill(a.title, facts);
      if (a.type === "notify") {
        notifyUsers(ctx, e.orgId, to, { type: "hrms-automation", title, body: fill(a.body ?? "", facts), actorId: e.actorId });
        notified += to.length;
      } else
        for (const userId of to) {
          const id = newId();
          homeData(ctx).todos.set(id, { id, userId, organisationId: e.orgId, title, completed: false, dueDate: null, createdAt: now() });
          tasks++;
        }
    }
    const done = [
      notified ? `Notified ${notified} ${notified === 1 ? "person" : "people"}` : "",
      tasks ? `Created ${tasks} task${tasks === 1 ? "" : "s"}` : "",
    ].filter(Boolean);
    d.runs.push({
      id: newId(),
      ruleId: rule.id,
      organisationId: e.orgId,
      status: missing.length && !done.length ? "failed" : "success",
      eventType: e.subject,
      detail: [...done, ...missing].join("; "),
      createdAt: now(),
    });
    hrChanged(ctx, e.orgId, "automation.run", rule.id);
  }
}

const ACTIONS = ["notify", "create_task"];
const RECIPIENTS = ["actor", "requester", "role", "employee"];

function readActions(v: unknown): { ok: true; value: RuleAction[] } | { ok: false; message: string } {
  if (!Array.isArray(v) || !v.length) return { ok: false, message: "actions must list at least one action" };
  const out: RuleAction[] = [];
  for (const a of v) {
    if (!ACTIONS.includes(a?.type)) return { ok: false, message: "action type must be one of notify, create_task" };
    if (!RECIPIENTS.includes(a.recipient)) return { ok: false, message: "recipient must be one of actor, requester, role, employee" };
    const title = text(a.title);
    if (!title) return { ok: false, message: "every action needs a title" };
    const x: RuleAction = { type: a.type, recipient: a.recipient, title };
    if (a.recipient === "role") {
      const n = text(a.roleName);
      if (!n) return { ok: false, message: "a role action needs roleName" };
      x.roleName = n;
    }
    if (a.recipient === "employee") {
      const n = text(a.employeeId);
      if (!n) return { ok: false, message: "an employee action needs employeeId" };
      x.employeeId = n;
    }
    if (a.type === "notify" && text(a.body)) x.body = text(a.body)!;
    out.push(x);
  }
  return { ok: true, value: out };
}

const MODEL = "corvanta-hr-1";
export const COPILOT_PROMPTS = [
  "How many leaves do I have?",
  "Who is absent today?",
  "What approvals are pending?",
  "Which employees have probation reviews due this month?",
  "Show me my latest payslip",
  "Which documents expire this month?",
];

function answer(ctx: Ctx, c: HrCaller, question: string): { answer: string; model: string } {
  const hr = hrData(ctx);
  const today = orgDay(ctx, c.orgId);
  const month = today.slice(0, 7);
  const people = reachable(hr, c);
  const names = (list: string[]) => (list.length ? list.join(", ") : "nobody");
  switch (question.toLowerCase().replace(/[?.!\s]+$/, "")) {
    case "how many leaves do i have": {
      if (!c.self) return { answer: "You have no employee record, so no leave balance.", model: MODEL };
      const mine = hr.leaveBalances.filter((b) => b.employeeId === c.self!.id);
      const lines = mine.map((b) => {
        const type = hr.leaveTypes.find((t) => t.id === b.leaveTypeId);
        const used =
          b.openingUsed +
          hr.leaveRequests
            .filter((r) => r.employeeId === c.self!.id && r.leaveTypeId === b.leaveTypeId && r.status === "approved")
            .reduce((s, r) => s + r.days, 0);
        return `${type?.name ?? "Leave"}: ${b.entitled - used} of ${b.entitled} days left`;
      });
      return { answer: lines.length ? lines.join("\n") : "You have no leave allocations.", model: MODEL };
    }
    case "who is absent today": {
      const ids = new Set(people.map((e) => e.id));
      const away = hr.leaveRequests
        .filter((r) => ids.has(r.employeeId) && r.status === "approved" && r.startDate <= today && r.endDate >= today)
        .map((r) => r.employeeName);
      return { answer: away.length ? `On leave today: ${names(away)}.` : "Nobody in your scope is on leave today.", model: MODEL };
    }
    case "what approvals are pending": {
      const mine = designData(ctx).instances.filter((i) => i.organisationId === c.orgId && inInbox(ctx, i, c.user.id));
      return {
        answer: mine.length
          ? `${mine.length} waiting for you: ${mine.map((i) => String(i.context.title ?? i.entityType)).join(", ")}.`
          : "Nothing is waiting for your approval.",
        model: MODEL,
      };
    }
    case "which employees have probation reviews due this month": {
      const ids = new Map(people.map((e) => [e.id, fullName(e)]));
      const due = hr.probation
        .filter((p) => p.employeeId && ids.has(p.employeeId) && typeof p.endDate === "string" && p.endDate.startsWith(month) && p.status !== "completed")
        .map((p) => ids.get(p.employeeId!)!);
      return { answer: due.length ? `Probation reviews due this month: ${names(due)}.` : "No probation reviews are due this month.", model: MODEL };
    }
    case "show me my latest payslip":
      if (!c.self?.salary || !holds(ctx, c, "hrms.payroll.view")) return { answer: "No payslip is available to you.", model: MODEL };
      return { answer: `Latest monthly base pay: ${c.self.salary.base.toLocaleString("en-IN")} ${c.self.salary.currency ?? ""}`.trim() + ".", model: MODEL };
    case "which documents expire this month":
      return { answer: "No documents in your scope expire this month.", model: MODEL };
    default:
      return { answer: `I can answer these questions: ${COPILOT_PROMPTS.join(" ")}`, model: "none" };
  }
}

function brief(ctx: Ctx, c: HrCaller) {
  const d = designData(ctx);
  const hr = hrData(ctx);
  const first = c.self?.firstName ?? (c.user.firstName || "there");
  const hour = new Date().getUTCHours();
  const inbox = d.instances.filter((i) => i.organisationId === c.orgId && inInbox(ctx, i, c.user.id)).length;
  const people = reachable(hr, c).filter((e) => e.status === "active");
  const today = orgDay(ctx, c.orgId);
  const ids = new Set(people.map((e) => e.id));
  const away = hr.leaveRequests.filter((r) => ids.has(r.employeeId) && r.status === "approved" && r.startDate <= today && r.endDate >= today).length;
  const sections = [
    { title: "Your queue", lines: [inbox ? `${inbox} approval${inbox === 1 ? "" : "s"} waiting for you` : "No approvals waiting for you"] },
    { title: "Your people", lines: [`${people.length} active employee${people.length === 1 ? "" : "s"} in your scope`, `${away} on leave today`] },
  ];
  if (holds(ctx, c, "hrms.requisition.view")) {
    const live = d.requisitions.filter((r) => r.organisationId === c.orgId && ["submitted", "approved", "open"].includes(r.status));
    sections.push({
      title: "Hiring",
      lines: [
        `${live.filter((r) => r.status === "submitted").length} requisitions pending approval`,
        `${live.filter((r) => r.status !== "submitted").length} open positions`,
      ],
    });
  }
  return { greeting: `${hour < 12 ? "Good morning" : hour < 17 ? "Good afternoon" : "Good evening"}, ${first}`, sections };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => designData(ctx);
  onEmployeeEvent(ctx, (e) => {
    if (e.type !== "employee.created" && e.type !== "employee.terminated") return;
    const dept = hrData(ctx).departments.find((x) => x.id === e.employee.departmentId);
    raiseHrEvent(ctx, {
      orgId: e.orgId,
      subject: `corvanta.hrms.${e.type}`,
      actorId: e.actorId,
      payload: { employeeId: e.employee.id, employeeName: fullName(e.employee), userId: e.employee.userId, departmentName: dept?.name ?? null },
    });
  });

  const ruleView = (x: Rule) => ({ ...x, _count: { runs: D().runs.filter((y) => y.ruleId === x.id).length } });
  const rule = (c: HrCaller, id: string | undefined) => D().rules.find((x) => x.organisationId === c.orgId && x.id === id);
  r.get("/hrms/automation/rules", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.automation.view", "hrms.automation.manage");
    if (c)
      res.json(
        D()
          .rules.filter((x) => x.organisationId === c.orgId)
          .map(ruleView),
      );
  });
  r.post("/hrms/automation/rules", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.automation.manage");
    if (!c) return;
    const b = req.body ?? {};
    const problems: string[] = [];
    const name = text(b.name);
    if (!name) problems.push("name should not be empty");
    const subject = text(b.eventType);
    if (!subject || !/^[\w.*-]+$/.test(subject)) problems.push("eventType must be an event subject such as corvanta.hrms.employee.created");
    const conditions = readConditions(b.conditions);
    if (!conditions.ok) problems.push(conditions.message);
    const actions = readActions(b.actions);
    if (!actions.ok) problems.push(actions.message);
    if (problems.length || !conditions.ok || !actions.ok) return res.error(400, problems, "VALIDATION_FAILED");
    const x: Rule = {
      id: newId(),
      organisationId: c.orgId,
      name: name!,
      eventType: subject!,
      conditions: conditions.value,
      actions: actions.value,
      isActive: true,
      createdAt: now(),
    };
    D().rules.push(x);
    hrChanged(ctx, c.orgId, "automation.created", x.id);
    res.json(ruleView(x), 201);
  });
  r.patch("/hrms/automation/rules/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.automation.manage");
    if (!c) return;
    const x = rule(c, req.params.id);
    if (!x) return res.error(404, "Rule not found", "NOT_FOUND");
    if (typeof req.body?.isActive !== "boolean") return res.error(400, ["isActive must be a boolean"], "VALIDATION_FAILED");
    x.isActive = req.body.isActive;
    hrChanged(ctx, c.orgId, "automation.updated", x.id);
    res.json(ruleView(x));
  });
  r.delete("/hrms/automation/rules/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.automation.manage");
    if (!c) return;
    const x = rule(c, req.params.id);
    if (!x) return res.error(404, "Rule not found", "NOT_FOUND");
    D().rules.splice(D().rules.indexOf(x), 1);
    D().runs = D().runs.filter((y) => y.ruleId !== x.id);
    hrChanged(ctx, c.orgId, "automation.deleted", x.id);
    res.empty(204);
  });
  r.get("/hrms/automation/runs", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.automation.view", "hrms.automation.manage");
    if (!c) return;
    const ruleId = req.query.get("ruleId");
    res.json(
      D()
        .runs.filter((x) => x.organisationId === c.orgId && (!ruleId || x.ruleId === ruleId))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt)),
    );
  });

  r.get("/hrms/ai/brief", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.ai.use");
    if (!c) return;
    if (D().failing.has("brief")) return res.error(503, "The copilot is unavailable", "UNAVAILABLE");
    res.json(brief(ctx, c));
  });
  r.post("/hrms/ai/ask", async (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.ai.use");
    if (!c) return;
    const q = text(req.body?.question);
    if (!q) return res.error(400, ["question should not be empty"], "VALIDATION_FAILED");
    if (q.length > 2000) return res.error(400, ["question must be at most 2000 characters"], "VALIDATION_FAILED");
    const wait = D().copilotDelayMs;
    if (wait) await new Promise((ok) => setTimeout(ok, wait));
    if (D().failing.has("ask")) return res.error(503, "The copilot is unavailable", "UNAVAILABLE");
    res.json(answer(ctx, c, q));
  });

  // Test controls: copilot delay and failures, and raising an HR event by hand.
  r.post("/__control/hrms/copilot", (req, res) => {
    const b = req.body ?? {};
    if (typeof b.delayMs === "number") D().copilotDelayMs = Math.max(0, b.delayMs);
    if (Array.isArray(b.fail)) D().failing = new Set(b.fail.filter((x: unknown) => typeof x === "string"));
    res.json({ delayMs: D().copilotDelayMs, fail: [...D().failing] });
  });
  r.post("/__control/hrms/event", (req, res) => {
    const b = req.body ?? {};
    const subject = text(b.subject);
    if (!subject) return res.error(400, ["subject should not be empty"], "VALIDATION_FAILED");
    const orgId = text(b.organisationId) ?? [...ctx.store.organisations.keys()][0]!;
    const before = D().runs.length;
    raiseHrEvent(ctx, { orgId, subject, actorId: text(b.actorId), payload: b.payload && typeof b.payload === "object" ? b.payload : {} });
    res.json({ runs: D().runs.slice(before) });
  });
}
