// Weekly timesheets (one per employee and Monday: manual lines, project time pulled in on submit,
// reviewed by HR) and the time-entry lock: project time is written only inside the ranges HR granted
// by approving access requests, so the lock holds here, not only in the page.
import type { Ctx, Reply } from "../context.ts";
import { homeData } from "../home-store.ts";
import { IDS } from "../seed.ts";
import { newId, now, type User } from "../store.ts";
import { holds, hrCaller, reachesId, type HrCaller } from "./access.ts";
import { orgDay, plusDays } from "./day.ts";
import { hrChanged } from "./events.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface TimesheetLine {
  id: string;
  date: string;
  label: string | null;
  minutes: number;
  billable: boolean;
  /** `manual`, or `time-entry` for project time pulled in on submit. */
  source: string;
  entryId?: string;
}

export interface Timesheet {
  id: string;
  organisationId: string;
  employeeId: string;
  weekStart: string;
  status: "draft" | "submitted" | "approved" | "rejected";
  reviewNote: string | null;
  lines: TimesheetLine[];
  createdAt: string;
  submittedAt: string | null;
  reviewedAt: string | null;
}

export interface AccessRequest {
  id: string;
  organisationId: string;
  userId: string;
  fromDate: string;
  toDate: string;
  reason: string | null;
  status: "pending" | "approved" | "rejected";
  reviewNote: string | null;
  createdAt: string;
}

export interface AccessGrant {
  id: string;
  organisationId: string;
  userId: string;
  fromDate: string;
  toDate: string;
  requestId: string | null;
}

interface TimesheetState {
  sheets: Timesheet[];
  requests: AccessRequest[];
  grants: AccessGrant[];
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const isDay = (v: unknown): v is string => typeof v === "string" && DAY.test(v) && !Number.isNaN(Date.parse(`${v}T00:00:00Z`));
const weekday = (day: string) => new Date(`${day}T12:00:00Z`).getUTCDay();
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
export const MAX_ENTRY_MINUTES = 1440;

export function timesheetState(ctx: Ctx): TimesheetState {
  let s = ctx.store.ext.get("hrms-timesheets") as TimesheetState | undefined;
  if (!s) {
    s = seedTimesheets(ctx, hrData(ctx));
    ctx.store.ext.set("hrms-timesheets", s);
  }
  return s;
}

/** Why the caller may not write project time on that day, or null when he may. */
export function entryRefusal(ctx: Ctx, orgId: string, user: User, day: string, manager: boolean): string | null {
  if (manager) return null;
  if (day > orgDay(ctx, orgId)) return "Time can't be logged for a future date.";
  const granted = timesheetState(ctx).grants.some((g) => g.organisationId === orgId && g.userId === user.id && g.fromDate <= day && g.toDate >= day);
  return granted ? null : `Time entry for ${day} needs HR approval — request access to unlock it.`;
}

/** The organisation's day of a time entry: its date, else the day it started. */
export const entryDay = (ctx: Ctx, orgId: string, e: Record<string, unknown>) =>
  typeof e.date === "string" ? e.date : orgDay(ctx, orgId, new Date(String(e.startedAt ?? e.createdAt ?? now())));

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => timesheetState(ctx);
  const D = () => hrData(ctx);
  const view = (x: Timesheet) => {
    const e = D().employees.find((y) => y.id === x.employeeId);
    return {
      ...x,
      employee: { firstName: e?.firstName ?? "", lastName: e?.lastName ?? "", userId: e?.userId ?? null },
      totalMinutes: x.lines.reduce((n, l) => n + l.minutes, 0),
    };
  };
  const reviewer = (c: HrCaller) => holds(ctx, c, "hrms.timesheet.manage");
  const sheetOf = (c: HrCaller, id: string | undefined) => S().sheets.find((x) => x.id === id && x.organisationId === c.orgId);
  /** The caller's own sheet that may still change; answers the refusal itself. */
  const editable = (c: HrCaller, id: string | undefined, res: Reply) => {
    const x = sheetOf(c, id);
    if (!x || (x.employeeId !== c.self?.id && !reachesId(D(), c, x.employeeId))) return void res.error(404, "Timesheet not found", "NOT_FOUND");
    if (x.employeeId !== c.self?.id) return void res.error(403, "Only the employee edits their own timesheet", "FORBIDDEN");
    if (x.status !== "draft" && x.status !== "rejected") return void res.error(409, `This timesheet is ${x.status} and can no longer change`, "CONFLICT");
    return x;
  };

  r.get("/hrms/timesheets", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const others = holds(ctx, c, "hrms.timesheet.view") || reviewer(c);
    const status = req.query.get("status");
    const employeeId = req.query.get("employeeId");
    res.json(
      S()
        .sheets.filter(
          (x) =>
            x.organisationId === c.orgId &&
            (x.employeeId === c.self?.id || (others && reachesId(D(), c, x.employeeId))) &&
            (!status || x.status === status) &&
            (!employeeId || x.employeeId === employeeId),
        )
        .sort((a, b) => b.weekStart.localeCompare(a.weekStart))
        .map(view),
    );
  });
  r.post("/hrms/timesheets", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    if (!c.self) return res.error(404, "No employee record", "NOT_FOUND");
    const weekStart = req.body?.weekStart;
    if (!isDay(weekStart) || weekday(weekStart) !== 1) return res.error(400, ["weekStart must be a Monday (YYYY-MM-DD)"], "VALIDATION_FAILED");
    if (S().sheets.some((x) => x.employeeId === c.self!.id && x.weekStart === weekStart))
      return res.error(409, `You already have a timesheet for the week of ${weekStart}`, "CONFLICT");
    const x: Timesheet = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: c.self.id,
      weekStart,
      status: "draft",
      reviewNote: null,
      lines: [],
      createdAt: now(),
      submittedAt: null,
      reviewedAt: null,
    };
    S().sheets.push(x);
    hrChanged(ctx, c.orgId, "timesheet.opened", x.id);
    res.json(view(x), 201);
  });
  r.post("/hrms/timesheets/:id/lines", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const x = editable(c, req.params.id, res);
    if (!x) return;
    const b = req.body ?? {};
    if (!isDay(b.date) || b.date < x.weekStart || b.date > plusDays(x.weekStart, 6))
      return res.error(400, [`date must be a day of the week of ${x.weekStart}`], "VALIDATION_FAILED");
    if (!Number.isInteger(b.minutes) || b.minutes < 1 || b.minutes > MAX_ENTRY_MINUTES)
      return res.error(400, ["minutes must be a whole number from 1 to 1440"], "VALIDATION_FAILED");
    x.lines.push({ id: newId(), date: b.date, label: text(b.label), minutes: b.minutes, billable: b.billable === true, source: "manual" });
    hrChanged(ctx, c.orgId, "timesheet.updated", x.id);
    res.json(view(x), 201);
  });
  r.delete("/hrms/timesheets/:id/lines/:lineId", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const x = editable(c, req.params.id, res);
    if (!x) return;
    const line = x.lines.find((l) => l.id === req.params.lineId);
    if (!line) return res.error(404, "Line not found", "NOT_FOUND");
    if (line.source !== "manual") return res.error(409, "Project time is pulled in from time entries; change the entry instead", "CONFLICT");
    x.lines.splice(x.lines.indexOf(line), 1);
    hrChanged(ctx, c.orgId, "timesheet.updated", x.id);
    res.empty(204);
  });
  r.post("/hrms/timesheets/:id/submit", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const x = editable(c, req.params.id, res);
    if (!x) return;
    pullIn(ctx, x, c.user.id);
    x.status = "submitted";
    x.submittedAt = now();
    x.reviewNote = null;
    hrChanged(ctx, c.orgId, "timesheet.submitted", x.id);
    res.json(view(x));
  });
  r.post("/hrms/timesheets/:id/review", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.timesheet.manage");
    if (!c) return;
    const x = sheetOf(c, req.params.id);
    if (!x || !reachesId(D(), c, x.employeeId)) return res.error(404, "Timesheet not found", "NOT_FOUND");
    const action = req.body?.action;
    if (action !== "approved" && action !== "rejected") return res.error(400, ["action must be approved or rejected"], "VALIDATION_FAILED");
    if (x.employeeId === c.self?.id) return res.error(403, "You cannot review your own timesheet", "FORBIDDEN");
    if (x.status !== "submitted") return res.error(409, "Only a submitted timesheet can be reviewed", "CONFLICT");
    x.status = action;
    x.reviewNote = text(req.body?.reviewNote);
    x.reviewedAt = now();
    hrChanged(ctx, c.orgId, `timesheet.${action}`, x.id);
    res.json(view(x));
  });

  // Access to write project time.
  const requestView = (q: AccessRequest) => {
    const e = D().employees.find((y) => y.organisationId === q.organisationId && y.userId === q.userId);
    const u = ctx.store.users.get(q.userId);
    return { ...q, employee: { firstName: e?.firstName ?? u?.firstName ?? "", lastName: e?.lastName ?? u?.lastName ?? "" } };
  };
  r.get("/hrms/timesheets/access-requests/mine", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const own = <T extends { organisationId: string; userId: string }>(x: T) => x.organisationId === c.orgId && x.userId === c.user.id;
    res.json({
      grants: S()
        .grants.filter(own)
        .map((g) => ({ fromDate: g.fromDate, toDate: g.toDate })),
      requests: S()
        .requests.filter(own)
        .map((q) => ({ id: q.id, status: q.status, fromDate: q.fromDate, toDate: q.toDate })),
    });
  });
  r.post("/hrms/timesheets/access-requests", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const b = req.body ?? {};
    if (!isDay(b.fromDate) || !isDay(b.toDate)) return res.error(400, ["fromDate and toDate must be dates"], "VALIDATION_FAILED");
    if (b.toDate < b.fromDate) return res.error(400, ["toDate must not be before fromDate"], "VALIDATION_FAILED");
    const q: AccessRequest = {
      id: newId(),
      organisationId: c.orgId,
      userId: c.user.id,
      fromDate: b.fromDate,
      toDate: b.toDate,
      reason: text(b.reason),
      status: "pending",
      reviewNote: null,
      createdAt: now(),
    };
    S().requests.push(q);
    hrChanged(ctx, c.orgId, "timesheet.access_requested", q.id);
    res.json(requestView(q), 201);
  });
  r.get("/hrms/timesheets/access-requests", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.timesheet.manage");
    if (!c) return;
    const status = req.query.get("status");
    res.json(
      S()
        .requests.filter((q) => q.organisationId === c.orgId && (!status || q.status === status))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(requestView),
    );
  });
  r.post("/hrms/timesheets/access-requests/:id/review", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.timesheet.manage");
    if (!c) return;
    const q = S().requests.find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    if (!q) return res.error(404, "Access request not found", "NOT_FOUND");
    const action = req.body?.action;
    if (action !== "approved" && action !== "rejected") return res.error(400, ["action must be approved or rejected"], "VALIDATION_FAILED");
    if (q.userId === c.user.id) return res.error(403, "You cannot review your own request", "FORBIDDEN");
    if (q.status !== "pending") return res.error(409, "This request was already reviewed", "CONFLICT");
    q.status = action;
    q.reviewNote = text(req.body?.reviewNote);
    if (action === "approved")
      S().grants.push({ id: newId(), organisationId: q.organisationId, userId: q.userId, fromDate: q.fromDate, toDate: q.toDate, requestId: q.id });
    hrChanged(ctx, c.orgId, `timesheet.access_${action}`, q.id);
    res.json(requestView(q));
  });
}

/** Replaces the sheet's pulled-in lines with the owner's project time entries of the week. */
function pullIn(ctx: Ctx, x: Timesheet, userId: string): void {
  const last = plusDays(x.weekStart, 6);
  const entries = homeData(ctx).timeEntries.filter((e) => {
    if (e.userId !== userId || e.organisationId !== x.organisationId) return false;
    const day = entryDay(ctx, x.organisationId, e);
    return day >= x.weekStart && day <= last;
  });
  x.lines = [
    ...x.lines.filter((l) => l.source === "manual"),
    ...entries.map((e) => ({
      id: newId(),
      date: entryDay(ctx, x.organisationId, e),
      label: (e.task as { title?: string } | null)?.title ?? (e.label as string | null) ?? (e.project as { name?: string } | null)?.name ?? null,
      minutes: Number(e.minutes ?? e.durationMinutes ?? 0),
      billable: e.billable === true,
      source: "time-entry",
      entryId: String(e.id),
    })),
  ];
}

/** Sheets in every state, access requests of every state and the grants they made. */
function seedTimesheets(ctx: Ctx, d: HrData): TimesheetState {
  const O = IDS.orgMain;
  const U = IDS.users;
  const today = orgDay(ctx, O);
  const monday = plusDays(today, -((weekday(today) + 6) % 7));
  const at = (days: number) => new Date(Date.now() + days * 86_400_000).toISOString();
  const has = new Set(d.employees.map((e) => e.id));
  const line = (weekStart: string, day: number, minutes: number, label: string, source = "manual", billable = false): TimesheetLine => ({
    id: newId(),
    date: plusDays(weekStart, day),
    label,
    minutes,
    billable,
    source,
  });
  const sheet = (
    id: string,
    employeeId: string,
    weeksBack: number,
    status: Timesheet["status"],
    lines: (w: string) => TimesheetLine[],
    note: string | null = null,
  ) => {
    const weekStart = plusDays(monday, -7 * weeksBack);
    return {
      id,
      organisationId: O,
      employeeId,
      weekStart,
      status,
      reviewNote: note,
      lines: lines(weekStart),
      createdAt: at(-7 * weeksBack),
      submittedAt: status === "draft" ? null : at(-7 * weeksBack + 5),
      reviewedAt: status === "approved" || status === "rejected" ? at(-7 * weeksBack + 6) : null,
    };
  };
  const sheets: Timesheet[] = [
    sheet("ts-nina-draft", "e-nina", 0, "draft", (w) => [line(w, 0, 240, "Design review")]),
    sheet("ts-jonas-sub", "e-jonas", 1, "submitted", (w) => [line(w, 0, 480, "Server patching"), line(w, 1, 450, "Incident follow-up", "time-entry", true)]),
    sheet("ts-lea-ok", "e-lea", 2, "approved", (w) => [line(w, 2, 420, "Interviews")], "Thanks"),
    sheet("ts-aisha-rej", "e-aisha", 1, "rejected", (w) => [line(w, 3, 60, "Misc")], "Please split the hours by project"),
    sheet("ts-lena-sub", "e-lena", 1, "submitted", (w) => [line(w, 0, 510, "Sprint planning"), line(w, 1, 480, "Code review")]),
  ].filter((x) => has.has(x.employeeId));
  const sunday = plusDays(monday, 6);
  const requests: AccessRequest[] = [
    {
      id: "tar-tara",
      userId: U.temp,
      fromDate: plusDays(monday, -7),
      toDate: plusDays(monday, -3),
      reason: "Forgot to log the release week",
      status: "pending" as const,
    },
    { id: "tar-milo", userId: U.member, fromDate: monday, toDate: sunday, reason: "Project work", status: "approved" as const },
    { id: "tar-greta", userId: U.hrAssistant, fromDate: plusDays(monday, -14), toDate: plusDays(monday, -10), reason: null, status: "rejected" as const },
  ].map((q) => ({ ...q, organisationId: O, reviewNote: q.status === "rejected" ? "That period is closed" : null, createdAt: at(-3) }));
  const grants: AccessGrant[] = [
    // Milo logs this week's and last week's project time.
    { id: "tag-milo", organisationId: O, userId: U.member, fromDate: monday, toDate: sunday, requestId: "tar-milo" },
    { id: "tag-milo-last", organisationId: O, userId: U.member, fromDate: plusDays(monday, -7), toDate: plusDays(monday, -1), requestId: null },
  ];
  return { sheets, requests, grants };
}
