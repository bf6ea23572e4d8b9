import { afterEach, describe, expect, it, vi } from "vitest";
import {
  applyBody,
  applyCountText,
  balanceText,
  canCancel,
  dayMarks,
  encashBody,
  holidaysCard,
  inclusiveDays,
  leaveIcon,
  leavesCards,
  leavesToday,
  policyLine,
  rejectWithNote,
  ringCards,
  sixWeeks,
  tableQuota,
  typeBody,
  typeFormOf,
  type LeaveRequest,
  type LeaveType,
} from "./rules";

const req = (id: string, startDate: string, endDate: string, status: string, days?: number): LeaveRequest => ({
  id,
  employeeId: "e",
  startDate,
  endDate,
  status,
  days,
});
const same = (d: string) => d;

describe("day counts", () => {
  it.each([
    ["2026-03-10", "2026-03-09", "End date must be on or after the start date.", false],
    ["2026-03-10", "2026-03-10", "1 day requested.", true],
    // Berlin moves its clocks on 29 March: every day still counts.
    ["2026-03-27", "2026-03-31", "5 days requested.", true],
    ["2026-03-10", "", null, false],
  ])("%s → %s", (from, to, text, ok) => expect(applyCountText(from, to)).toEqual({ text, ok }));
  it("the count holds with the machine in Berlin", () => {
    vi.stubEnv("TZ", "Europe/Berlin");
    expect(inclusiveDays("2026-03-28", "2026-03-30")).toBe(3);
    vi.unstubAllEnvs();
  });
  it("a five-day request over a weekend sends days 5", () =>
    expect(applyBody({ leaveTypeId: "t", from: "2026-03-13", to: "2026-03-17", reason: " " })).toEqual({
      leaveTypeId: "t",
      startDate: "2026-03-13",
      endDate: "2026-03-17",
      days: 5,
    }));
  it("no body without a type or with the end first", () => {
    expect(applyBody({ leaveTypeId: "", from: "2026-03-13", to: "2026-03-17", reason: "" })).toBeNull();
    expect(applyBody({ leaveTypeId: "t", from: "2026-03-10", to: "2026-03-09", reason: "" })).toBeNull();
  });
  it.each([
    ["0", null],
    ["", null],
    ["-1", null],
    ["1.5", { leaveTypeId: "t", days: 1.5 }],
  ])("encashing %s days sends %o", (days, want) => expect(encashBody({ leaveTypeId: "t", days, reason: "" })).toEqual(want));
  it.each([
    [{ leaveTypeId: "t", entitled: 1, used: 0, remaining: 1 }, "Sick", "You have 1 day of Sick remaining."],
    [{ leaveTypeId: "t", entitled: 5, used: 0, remaining: 5 }, null, "You have 5 days of this leave remaining."],
  ])("balance line", (b, name, want) => expect(balanceText(b, name)).toBe(want));
});

describe("cards", () => {
  it("with no balances: 0, out of 0 days, empty rings", () => {
    const cards = ringCards([], [], "2026-03-10", same);
    expect(cards.map((c) => [c.label, c.value, c.subtitle, c.percent])).toEqual([
      ["Available Leaves", 0, "out of 0 days", 0],
      ["Used Leaves", 0, "this year", 0],
      ["Pending Requests", 0, "awaiting approval", 0],
      ["Upcoming Leaves", 0, "nothing scheduled", 0],
    ]);
  });
  it("rings are clamped; pending counts both states; upcoming from the earliest approved", () => {
    const own = [
      req("a", "2026-03-20", "2026-03-22", "approved"),
      req("b", "2026-03-12", "2026-03-12", "approved", 1),
      req("c", "2026-04-01", "2026-04-01", "manager_approved"),
      req("d", "2026-02-01", "2026-02-01", "pending"),
    ];
    const cards = ringCards([{ leaveTypeId: "t", entitled: 2, used: 5, remaining: -3 }], own, "2026-03-10", same);
    expect(cards.map((c) => [c.value, c.unit, c.percent, c.subtitle])).toEqual([
      [-3, "days", 0, "out of 2 days"],
      [5, "days", 100, "this year"],
      [2, "requests", 50, "awaiting approval"],
      [4, "days", 100, "next leave on 2026-03-12"],
    ]);
  });
});

describe("the calendar's marks", () => {
  it("42 days from the Sunday on or before the first", () => {
    const d = sixWeeks(2026, 4);
    expect([d[0], d[41], d.length]).toEqual(["2026-03-29", "2026-05-09", 42]);
  });
  it("approved over pending over events; spans day by day", () => {
    const marks = dayMarks(
      [req("a", "2026-03-10", "2026-03-11", "approved"), req("p", "2026-03-11", "2026-03-13", "pending"), req("x", "2026-03-20", "2026-03-20", "rejected")],
      [{ id: "h", name: "Holi", date: "2026-03-13" }],
      [{ startAt: "2026-03-14T04:00:00Z", endAt: "2026-03-15T04:00:00Z" }],
      "Asia/Kolkata",
    );
    expect(Object.fromEntries(marks)).toEqual({
      "2026-03-10": "approved",
      "2026-03-11": "approved",
      "2026-03-12": "pending",
      "2026-03-13": "pending",
      "2026-03-14": "event",
      "2026-03-15": "event",
    });
  });
  it("a span stops after 62 days", () => expect(dayMarks([req("a", "2026-01-01", "2026-12-31", "approved")], [], [], null).size).toBe(62));
});

describe("cards of a request and of the policy", () => {
  it.each([
    ["Sick Leave", "x", "medical"],
    ["ANNUAL", "x", "travel"],
    ["Work From Home", "x", "home"],
    ["Casual", "x", "casual"],
    ["Personal errand", "x", "personal"],
    // "ab" = 97 + 98 = 195; 195 mod 4 = 3.
    ["Bereavement", "ab", "generic-3"],
    [null, "", "generic-0"],
  ])("%s", (name, id, want) => expect(leaveIcon(name, id)).toBe(want));
  it.each([
    ["pending", true, true],
    ["manager_approved", true, false],
    ["pending", false, false],
  ])("cancel of %s (may apply %s)", (status, may, want) => expect(canCancel(req("a", "", "", status), may)).toBe(want));

  const t = (more: Partial<LeaveType>): LeaveType => ({ id: "t", name: "Annual", ...more });
  it.each([
    [
      t({ code: "AL", isPaid: true, accrual: "half_yearly", carryForward: 5, maxConsecutiveDays: 15, encashable: true, encashmentCap: 10 }),
      "AL · Paid leave · half yearly accrual · carries up to 5d · max 15d/request · encashable (≤10d)",
    ],
    [t({ isPaid: false, accrual: "upfront", encashable: true }), "Unpaid leave · encashable"],
    [t({}), "Paid leave"],
  ])("policy line %#", (type, want) => expect(policyLine(type)).toBe(want));
  it.each([
    [t({ annualQuota: 20, quotaPeriod: "year", accrual: "half_yearly" }), "20/yr · half yearly"],
    [t({ annualQuota: 20, quotaPeriod: "year", accrual: "annual" }), "20/yr"],
    [t({ annualQuota: 1, quotaPeriod: "month", accrual: "monthly" }), "1/mo"],
  ])("quota %#", (type, want) => expect(tableQuota(type)).toBe(want));

  it.each([
    [[], { count: "0 holidays", line: "No holidays configured yet." }],
    [[{ id: "1", name: "Old", date: "2026-01-01" }], { count: "1 holidays", line: "Company holidays are excluded from your leave balance." }],
    [
      [
        { id: "1", name: "D", date: "2026-04-01" },
        { id: "2", name: "Yesterday", date: "2026-03-09" },
        { id: "3", name: "B", date: "2026-03-20" },
        { id: "4", name: "C", date: "2026-03-25" },
      ],
      { count: "4 holidays", line: "Yesterday (2026-03-09) · B (2026-03-20) · C (2026-03-25)" },
    ],
  ])("holidays card %#", (list, want) => expect(holidaysCard(list, "2026-03-10", same)).toEqual(want));
});

describe("policy form", () => {
  it("crediting only for yearly quotas; monthly ones send monthly", () => {
    const f = { ...typeFormOf(t0), period: "month" as const, credited: "quarterly" };
    expect(typeBody(f)).toMatchObject({ quotaPeriod: "month", accrual: "monthly" });
    expect(typeBody({ ...f, period: "year" })).toMatchObject({ quotaPeriod: "year", accrual: "quarterly" });
    expect(typeBody({ ...f, quota: "" })).not.toHaveProperty("annualQuota");
    expect(typeBody({ ...f, code: " " })).toBeNull();
  });
  it("editing reads an unknown crediting as Monthly and a missing isPaid as unticked", () =>
    expect(typeFormOf({ id: "x", name: "X", accrual: "none", quotaPeriod: "year" })).toMatchObject({ credited: "monthly", isPaid: false, isActive: true }));
});
const t0: LeaveType = { id: "t", name: "Study", code: "ST", annualQuota: 6, quotaPeriod: "year", accrual: "quarterly", isPaid: true };

describe("the leaves page's day", () => {
  afterEach(() => vi.unstubAllEnvs());
  it("at 01:30 in India with the machine in UTC it is already the Indian day", () => {
    vi.stubEnv("TZ", "UTC");
    const now = new Date("2026-03-09T20:00:00Z"); // 01:30 on 10 March in Kolkata
    const today = leavesToday(now, "Asia/Kolkata");
    expect(today).toBe("2026-03-10");
    const requests = [
      req("a", "2026-03-10", "2026-03-10", "approved"),
      req("b", "2026-03-11", "2026-03-12", "approved"),
      req("c", "2026-03-10", "2026-03-10", "pending"),
    ];
    expect(leavesCards(requests, 3, 10, today)).toEqual({ present: "3/10", planned: 1, unplanned: 1, pending: 1 });
  });
});

describe("rejecting with a note", () => {
  it.each([
    ["dismissed", null, false, []],
    ["empty", "  ", true, [undefined]],
    ["with a note", " too busy ", true, ["too busy"]],
  ])("%s", async (_, answer, done, calls) => {
    const send = vi.fn(async () => undefined);
    expect(await rejectWithNote(async () => answer, send)).toBe(done);
    expect(send.mock.calls.map((c) => (c as unknown[])[0])).toEqual(calls);
  });
});
