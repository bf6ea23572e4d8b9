import { test, before, after, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { hrData } from "../src/hrms/store.ts";
import { openRecord } from "../src/hrms/attendance.ts";
import { orgDay, orgInstant } from "../src/hrms/day.ts";
import { designData } from "../src/hrms/design-store.ts";
import { publishRealtime } from "../src/realtime/hub.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  const org = d.seed.ids.orgMain;
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};
const O = () => d.seed.ids.orgMain;
const ago = (iso: string, minutes: number) => new Date(Date.parse(iso) - minutes * 60_000).toISOString();

test("one record a day; breaks from presence states add up and check-out fixes the worked minutes", async () => {
  const sam = await as("sam@corvanta.test");
  const inn = (await sam("POST", "/hrms/attendance/checkin")).json;
  assert.equal((await sam("POST", "/hrms/attendance/checkin")).status, 409);
  const rec = hrData(d.ctx).attendance.find((a) => a.id === inn.id)!;
  // Two hours in; a 15-minute lunch ended, then a tea break switched to out of office (one break).
  rec.checkInAt = ago(rec.checkInAt!, 120);
  await sam("POST", "/hrms/attendance/presence", { status: "lunch" });
  rec.breakStartedAt = ago(rec.breakStartedAt!, 15);
  assert.equal((await sam("POST", "/hrms/attendance/presence", { status: null })).json.breakMinutes, 15);
  await sam("POST", "/hrms/attendance/presence", { status: "tea_break" });
  rec.breakStartedAt = ago(rec.breakStartedAt!, 10);
  const ooo = (await sam("POST", "/hrms/attendance/presence", { status: "out_of_office" })).json;
  assert.ok(ooo.breakStartedAt, "switching presence keeps the break running");
  const out = (await sam("POST", "/hrms/attendance/checkout")).json;
  assert.deepEqual([out.breakMinutes, out.breakStartedAt, out.workMinutes, out.checkOut === out.checkOutAt], [25, null, 95, true]);
  const mine = (await sam("GET", `/hrms/attendance?employeeId=e-sam&from=${inn.date}&to=${inn.date}`)).json;
  assert.equal(mine.length, 1);
  // Another employee's days need the attendance view.
  assert.equal((await sam("GET", "/hrms/attendance?employeeId=e-member")).status, 403);
});

test("a check-in after 09:30 on the organisation's clock is late", () => {
  const day = orgDay(d.ctx, O());
  const cases: Array<[string, string]> = [
    ["09:30", "present"],
    ["09:31", "late"],
  ];
  for (const [hhmm, want] of cases) {
    const at = orgInstant(d.ctx, O(), `${day}T${hhmm}:00`)!.toISOString();
    assert.equal(openRecord(d.ctx, hrData(d.ctx), O(), "e-nobody", at).status, want, hhmm);
  }
});

test("the seed holds about 90 days with every status, an open day today and pending corrections", async () => {
  const hana = await as("hana@corvanta.test");
  const today = orgDay(d.ctx, O());
  const all = (await hana("GET", "/hrms/attendance")).json as Array<{ status: string; date: string; checkIn: string | null; checkOut: string | null }>;
  for (const s of ["present", "late", "absent", "on_leave", "wfh", "half_day"])
    assert.ok(
      all.some((a) => a.status === s),
      s,
    );
  assert.ok(all.some((a) => a.date === today && a.checkIn && !a.checkOut));
  const pending = (await hana("GET", "/hrms/attendance/corrections?status=pending")).json;
  assert.ok(pending.length >= 2);
  const types = (await hana("GET", "/hrms/leave/types")).json.map((t: { accrual: string }) => t.accrual);
  for (const a of ["monthly", "quarterly", "half_yearly", "upfront", "none", "annual"]) assert.ok(types.includes(a), a);
  const states = new Set((await hana("GET", "/hrms/leave/requests")).json.map((l: { status: string }) => l.status));
  assert.deepEqual([...states].sort(), ["approved", "cancelled", "manager_approved", "pending", "rejected"]);
});

test("a correction asked by its owner and approved by an approver rewrites the day", async () => {
  const sam = await as("sam@corvanta.test");
  const rec = (await sam("GET", "/hrms/attendance?employeeId=e-sam")).json.filter((a: { checkIn: string | null }) => a.checkIn).at(-1);
  const body = { attendanceId: rec.id, reason: "Badge failed", requestedCheckInAt: `${rec.date}T08:00:00`, requestedCheckOutAt: `${rec.date}T17:30:00` };
  assert.equal((await (await as("hana@corvanta.test"))("POST", "/hrms/attendance/corrections", body)).status, 404, "only the owner asks");
  const x = await sam("POST", "/hrms/attendance/corrections", body);
  assert.equal(x.status, 201);
  assert.equal((await sam("POST", `/hrms/attendance/corrections/${x.json.id}/approve`, {})).status, 403);
  const lena = await as("lena@corvanta.test");
  assert.equal((await lena("POST", `/hrms/attendance/corrections/${x.json.id}/approve`, { reviewNote: "ok" })).json.status, "approved");
  const after = (await sam("GET", `/hrms/attendance?employeeId=e-sam&from=${rec.date}&to=${rec.date}`)).json[0];
  assert.equal(after.checkInAt, orgInstant(d.ctx, O(), `${rec.date}T08:00:00`)!.toISOString());
  assert.equal(after.workMinutes, 570 - after.breakMinutes);
  assert.equal(after.status, "present");
});

test("leave goes through the manager, then HR; a manager-approved request is no longer the applicant's to cancel", async () => {
  const sam = await as("sam@corvanta.test");
  const lena = await as("lena@corvanta.test");
  const hana = await as("hana@corvanta.test");
  const before = (await sam("GET", "/hrms/leave/balances")).json.find((b: { leaveTypeId: string }) => b.leaveTypeId === "lt-annual");
  const day = orgDay(d.ctx, O());
  const start = `${Number(day.slice(0, 4)) + 1}-02-02`;
  const l = await sam("POST", "/hrms/leave/requests", {
    leaveTypeId: "lt-annual",
    startDate: start,
    endDate: `${start.slice(0, 8)}04`,
    days: 3,
    reason: "Trip",
  });
  assert.equal(l.status, 201);
  assert.equal((await sam("POST", `/hrms/leave/requests/${l.json.id}/approve`, {})).status, 403);
  assert.equal((await lena("POST", `/hrms/leave/requests/${l.json.id}/approve`, {})).json.status, "manager_approved");
  assert.equal((await sam("POST", `/hrms/leave/requests/${l.json.id}/cancel`, {})).status, 409);
  assert.equal((await lena("POST", `/hrms/leave/requests/${l.json.id}/approve`, {})).status, 403, "the second level is HR's");
  assert.equal((await hana("POST", `/hrms/leave/requests/${l.json.id}/approve`, {})).json.status, "approved");
  const after = (await sam("GET", "/hrms/leave/balances")).json.find((b: { leaveTypeId: string }) => b.leaveTypeId === "lt-annual");
  assert.deepEqual([after.used - before.used, after.remaining - before.remaining], [3, -3]);
  // A pending one is cancelled by its applicant only.
  const p = (await sam("POST", "/hrms/leave/requests", { leaveTypeId: "lt-sick", startDate: `${start.slice(0, 8)}20`, endDate: `${start.slice(0, 8)}20` }))
    .json;
  assert.equal((await lena("POST", `/hrms/leave/requests/${p.id}/cancel`, {})).status, 403);
  assert.equal((await sam("POST", `/hrms/leave/requests/${p.id}/cancel`, {})).json.status, "cancelled");
  assert.equal((await sam("POST", "/hrms/leave/requests", { leaveTypeId: "lt-sick", startDate: "2030-03-10", endDate: "2030-03-09" })).status, 400);
});

describe("a leave_request workflow takes over the approval of the requests it matches", () => {
  // Sam's manager is Lena; Hana holds HR Manager. Only requests of more than two days match.
  const apply = async (who: (m: string, p: string, b?: unknown) => Promise<{ status: number; json: any }>, day: string, days: number) =>
    (
      await who("POST", "/hrms/leave/requests", {
        leaveTypeId: "lt-annual",
        startDate: day,
        endDate: `${day.slice(0, 8)}${String(Number(day.slice(8)) + days - 1).padStart(2, "0")}`,
        days,
      })
    ).json;
  const setup = async () => {
    const [sam, lena, hana] = await Promise.all(["sam", "lena", "hana"].map((n) => as(`${n}@corvanta.test`)));
    const wf = await hana("POST", "/hrms/approvals/workflows", {
      name: "Long leave",
      entityType: "leave_request",
      conditions: [{ path: "entity.days", op: "gt", value: 2 }],
      steps: [
        { label: "Manager", approverKind: "manager" },
        { label: "HR", approverKind: "role", approverRef: "HR Manager" },
      ],
    });
    assert.equal(wf.status, 201);
    const year = Number(orgDay(d.ctx, O()).slice(0, 4)) + 1;
    const annual = async () => (await sam("GET", "/hrms/leave/balances")).json.find((b: { leaveTypeId: string }) => b.leaveTypeId === "lt-annual").used;
    const instanceOf = (id: string) => designData(d.ctx).instances.find((i) => i.entityType === "leave_request" && i.entityId === id);
    return { sam, lena, hana, year, annual, instanceOf };
  };

  it("approves step by step: the direct routes answer for the current step only, the balance moves on the last approval", async () => {
    const { sam, lena, hana, year, annual, instanceOf } = await setup();
    const seen: string[] = [];
    publishRealtime(d.ctx, { emit: (event, payload: any) => event === "sync" && seen.push(payload.tag) });
    const used = await annual();
    const l = await apply(sam, `${year}-02-02`, 3);
    const i = instanceOf(l.id)!;
    assert.deepEqual([l.status, i.status, i.currentStep, i.requesterEmployeeId], ["pending", "pending", 0, "e-sam"]);
    assert.ok((await lena("GET", "/hrms/approvals/inbox")).json.some((x: { entityId: string }) => x.entityId === l.id));
    // HR may not skip the manager's step while the engine holds the request.
    const early = await hana("POST", `/hrms/leave/requests/${l.id}/approve`, {});
    assert.deepEqual([early.status, early.json.message], [403, "This request is not waiting for your decision"]);
    assert.equal((await lena("POST", `/hrms/leave/requests/${l.id}/approve`, {})).json.status, "manager_approved");
    assert.equal(i.currentStep, 1);
    assert.equal((await sam("POST", `/hrms/leave/requests/${l.id}/cancel`, {})).status, 409);
    assert.equal((await lena("POST", `/hrms/leave/requests/${l.id}/approve`, {})).status, 403, "the second step is HR's");
    assert.equal(await annual(), used, "nothing is taken before the last approval");
    // The last step decided in the approvals inbox reaches the leave request.
    assert.equal((await hana("POST", `/hrms/approvals/instances/${i.id}/decide`, { decision: "approve", note: "Enjoy" })).status, 200);
    const done = (await sam("GET", "/hrms/leave/requests?mine=true")).json.find((x: { id: string }) => x.id === l.id);
    assert.deepEqual([done.status, done.reviewNote, i.status], ["approved", "Enjoy", "approved"]);
    assert.equal(await annual(), used + 3);
    assert.deepEqual(
      seen.filter((t) => t.startsWith("hrms.leave.") || t.startsWith("hrms.approval.")),
      ["hrms.approval.created", "hrms.leave.requested", "hrms.leave.manager_approved", "hrms.approval.decided", "hrms.leave.approved", "hrms.approval.decided"],
    );
  });

  it("a rejection at any step ends the request with its note; a cancelled request withdraws its approval", async () => {
    const { sam, lena, year, annual, instanceOf } = await setup();
    const used = await annual();
    const l = await apply(sam, `${year}-03-02`, 4);
    const r = await lena("POST", `/hrms/leave/requests/${l.id}/reject`, { reviewNote: "Release week" });
    assert.deepEqual([r.json.status, r.json.reviewNote, instanceOf(l.id)!.status], ["rejected", "Release week", "rejected"]);
    assert.equal(await annual(), used);
    const w = await apply(sam, `${year}-04-06`, 3);
    assert.equal((await sam("POST", `/hrms/leave/requests/${w.id}/cancel`, {})).json.status, "cancelled");
    assert.equal(instanceOf(w.id)!.status, "cancelled");
    assert.ok(!(await lena("GET", "/hrms/approvals/inbox")).json.some((x: { entityId: string }) => x.entityId === w.id));
  });

  it("a request the workflow does not match keeps the manager-then-HR levels, with no approval opened", async () => {
    const { sam, hana, year, instanceOf } = await setup();
    const l = await apply(sam, `${year}-05-04`, 2);
    assert.equal(instanceOf(l.id), undefined);
    assert.equal((await hana("POST", `/hrms/leave/requests/${l.id}/approve`, {})).json.status, "approved", "HR approves directly");
  });
});

test("a used leave type is deactivated instead of deleted; an unused one goes", async () => {
  const hana = await as("hana@corvanta.test");
  assert.deepEqual((await hana("DELETE", "/hrms/leave/types/lt-annual")).json, { deactivated: true });
  const fresh = (
    await hana("POST", "/hrms/leave/types", {
      name: "Volunteer",
      code: "VOL",
      annualQuota: 2,
      quotaPeriod: "year",
      accrual: "upfront",
      isPaid: true,
      isActive: true,
    })
  ).json;
  assert.deepEqual((await hana("DELETE", `/hrms/leave/types/${fresh.id}`)).json, { deactivated: false });
  const types = (await hana("GET", "/hrms/leave/types")).json;
  assert.equal(types.find((t: { id: string }) => t.id === "lt-annual").isActive, false);
  assert.ok(!types.some((t: { id: string }) => t.id === fresh.id));
  assert.equal((await (await as("sam@corvanta.test"))("POST", "/hrms/leave/types", { name: "X", code: "X" })).status, 403);
});

test("encashments move pending → approved → paid, and are decided by leave managers only", async () => {
  const sam = await as("sam@corvanta.test");
  const hana = await as("hana@corvanta.test");
  assert.equal((await sam("POST", "/hrms/leave/encashments", { leaveTypeId: "lt-sick", days: 1 })).status, 400, "not encashable");
  assert.equal((await sam("POST", "/hrms/leave/encashments", { leaveTypeId: "lt-annual", days: 0.3 })).status, 400);
  const x = (await sam("POST", "/hrms/leave/encashments", { leaveTypeId: "lt-annual", days: 1.5 })).json;
  assert.equal(x.leaveType.name, "Annual");
  assert.equal((await sam("POST", `/hrms/leave/encashments/${x.id}/review`, { action: "approved" })).status, 403);
  assert.equal((await hana("POST", `/hrms/leave/encashments/${x.id}/review`, { action: "paid" })).status, 409);
  assert.equal((await hana("POST", `/hrms/leave/encashments/${x.id}/review`, { action: "approved" })).json.status, "approved");
  assert.equal((await hana("POST", `/hrms/leave/encashments/${x.id}/review`, { action: "paid" })).json.status, "paid");
});

test("a private event is seen by its creator only; organisation-wide ones need the leave manager's right", async () => {
  const sam = await as("sam@corvanta.test");
  const hana = await as("hana@corvanta.test");
  const milo = await as("milo@corvanta.test");
  const ev = { title: "Gym", startAt: "2031-05-05T06:00:00.000Z", endAt: "2031-05-05T07:00:00.000Z", allDay: false };
  assert.equal((await sam("POST", "/hrms/calendar/events", { ...ev, visibility: "organisation" })).status, 403);
  assert.equal((await sam("POST", "/hrms/calendar/events", { ...ev, visibility: "private" })).status, 201);
  assert.equal((await hana("POST", "/hrms/calendar/events", { ...ev, title: "All hands", visibility: "organisation" })).status, 201);
  const q = "/hrms/calendar?from=2031-05-01T00:00:00.000Z&to=2031-05-31T23:59:59.000Z";
  const titles = async (who: typeof sam) => (await who("GET", q)).json.events.map((e: { title: string }) => e.title).sort();
  assert.deepEqual(await titles(sam), ["All hands", "Gym"]);
  assert.deepEqual(await titles(milo), ["All hands"]);
  assert.deepEqual(await titles(hana), ["All hands"]);
  // Recurring holidays come back every year.
  const may = (await milo("GET", q)).json.holidays.map((h: { title: string }) => h.title);
  assert.deepEqual(may, ["Labour Day"]);
});
