// The HR calendar: events (private ones seen only by their creator; organisation-wide ones written
// only by leave managers) and the organisation's holidays, recurring ones on every year asked for.
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller } from "./access.ts";
import { orgInstant } from "./day.ts";
import { hrChanged } from "./events.ts";
import type { CalendarEvent, HrData, Holiday } from "./records.ts";
import { hrData } from "./store.ts";

const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const instant = (v: unknown) => (typeof v === "string" && !Number.isNaN(Date.parse(v)) ? new Date(v).toISOString() : null);

/** The holidays of the organisation as calendar items between two instants. */
export function holidayItems(ctx: Ctx, d: HrData, orgId: string, from: string, to: string) {
  const out: Array<Record<string, unknown>> = [];
  const firstYear = Number(from.slice(0, 4)) - 1;
  const lastYear = Number(to.slice(0, 4)) + 1;
  const item = (h: Holiday, day: string) => {
    const startAt = orgInstant(ctx, orgId, `${day}T00:00:00`)!.toISOString();
    const endAt = orgInstant(ctx, orgId, `${day}T23:59:59`)!.toISOString();
    if (endAt < from || startAt > to) return;
    out.push({
      id: `${h.id}:${day}`,
      holidayId: h.id,
      title: h.name,
      description: null,
      startAt,
      endAt,
      allDay: true,
      type: "holiday",
      visibility: "organisation",
    });
  };
  for (const h of d.holidays.filter((x) => x.organisationId === orgId)) {
    if (!h.isRecurring) item(h, h.date);
    else for (let y = firstYear; y <= lastYear; y++) if (Number(h.date.slice(0, 4)) <= y) item(h, `${y}${h.date.slice(4, 10)}`);
  }
  return out.sort((a, b) => String(a.startAt).localeCompare(String(b.startAt)));
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);

  r.get("/hrms/calendar", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const from = instant(req.query.get("from")) ?? "0000-01-01T00:00:00.000Z";
    const to = instant(req.query.get("to")) ?? "9999-12-31T23:59:59.999Z";
    const seen = (e: CalendarEvent) => e.organisationId === c.orgId && (e.visibility === "organisation" || e.createdBy === c.user.id);
    res.json({
      events: D()
        .calendarEvents.filter((e) => seen(e) && e.endAt >= from && e.startAt <= to)
        .sort((a, b) => a.startAt.localeCompare(b.startAt)),
      holidays: holidayItems(ctx, D(), c.orgId, from, to),
    });
  });
  r.post("/hrms/calendar/events", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const b = req.body ?? {};
    const visibility = b.visibility === "organisation" ? "organisation" : "private";
    if (visibility === "organisation" && !holds(ctx, c, "hrms.leave.manage"))
      return res.error(403, "Only leave managers can publish organisation-wide events", "FORBIDDEN");
    const title = text(b.title);
    const startAt = instant(b.startAt);
    const endAt = instant(b.endAt);
    if (!title) return res.error(400, ["title should not be empty"], "VALIDATION_FAILED");
    if (!startAt || !endAt) return res.error(400, ["startAt and endAt must be date-times"], "VALIDATION_FAILED");
    if (endAt < startAt) return res.error(400, ["endAt must not be before startAt"], "VALIDATION_FAILED");
    const e: CalendarEvent = {
      id: newId(),
      organisationId: c.orgId,
      title,
      description: text(b.description),
      startAt,
      endAt,
      allDay: b.allDay === true,
      type: typeof b.type === "string" && b.type && b.type !== "holiday" ? b.type : "event",
      visibility,
      createdBy: c.user.id,
      createdAt: now(),
    };
    D().calendarEvents.push(e);
    hrChanged(ctx, c.orgId, "calendar.event_created", e.id);
    res.json(e, 201);
  });
}
