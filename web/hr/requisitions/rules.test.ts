import { describe, expect, test } from "vitest";
import {
  cardFigures,
  filterRequisitions,
  headcountProgress,
  hiringProgress,
  NO_FILTERS,
  openingsByDepartment,
  passesDate,
  recentActivity,
  rejectWithNote,
  requisitionBody,
  requisitionActions,
  requisitionRef,
  salaryBand,
  stepStates,
  type ApprovalInstance,
  type Requisition,
} from "./rules";

const req = (over: Partial<Requisition> = {}): Requisition => ({
  id: "r1",
  title: "Engineer",
  status: "draft",
  headcount: 1,
  filledCount: 0,
  employmentType: "full_time",
  createdAt: "2026-03-01T10:00:00Z",
  updatedAt: "2026-03-02T10:00:00Z",
  ...over,
});

test("the reference keeps the last three letters or digits, upper-cased and padded", () => {
  expect(requisitionRef({ id: "ab-9", createdAt: "2026-05-01T00:00:00Z" }, 2030)).toBe("REQ-2026-AB9");
  expect(requisitionRef({ id: "x1", createdAt: "2026-05-01T00:00:00Z" }, 2030)).toBe("REQ-2026-0X1");
  expect(requisitionRef({ id: "x1", createdAt: "" }, 2030)).toBe("REQ-2030-0X1");
});

describe("actions by status and permission", () => {
  const ALL = ["hrms.requisition.create", "hrms.requisition.approve", "hrms.requisition.manage"];
  const cases: Array<[string, string | null, string[], string[]]> = [
    ["draft", null, ALL, ["Submit for approval", "Cancel requisition"]],
    ["draft", null, ["hrms.requisition.create"], ["Submit for approval"]],
    ["submitted", null, ALL, ["Approve", "Reject", "Cancel requisition"]],
    ["submitted", null, ["hrms.requisition.manage"], ["Cancel requisition"]],
    ["approved", null, [], ["Post opening"]],
    ["approved", null, ALL, ["Post opening", "Put on hold", "Close"]],
    ["approved", "job-1", ALL, ["Put on hold", "Close"]],
    ["open", "job-1", ALL, ["Put on hold", "Close"]],
    ["on_hold", "job-1", ALL, ["Resume", "Close"]],
    ["rejected", null, ALL, []],
    ["closed", "job-1", ALL, []],
    ["cancelled", null, ALL, []],
  ];
  test.each(cases)("%s (opening %s) with %j", (status, jobOpeningId, held, want) => {
    expect(requisitionActions({ status, jobOpeningId }, (p) => held.includes(p)).map((a) => a.menu)).toEqual(want);
  });
  test("the panel's labels differ where the table says, and questions come with close, cancel and reject", () => {
    const panel = requisitionActions({ status: "approved", jobOpeningId: null }, () => true).map((a) => a.panel);
    expect(panel).toEqual(["Post opening", "Put on Hold", "Close"]);
    const draft = requisitionActions({ status: "draft" }, () => true);
    expect(draft.map((a) => [a.panel, a.confirm ?? null])).toEqual([
      ["Submit", null],
      ["Cancel Requisition", "Cancel this requisition?"],
    ]);
    expect(requisitionActions({ status: "submitted" }, () => true).find((a) => a.key === "reject")?.prompt).toBe("Rejection reason (optional):");
  });
});

describe("rejecting through the note prompt", () => {
  const cases: Array<[string, string | null, Array<string | undefined> | null]> = [
    ["dismissed: nothing is sent", null, null],
    ["empty: rejected without a reason", "", [undefined]],
    ["blank: rejected without a reason", "   ", [undefined]],
    ["a note: sent trimmed", "  No budget ", ["No budget"]],
  ];
  test.each(cases)("%s", async (_, answer, want) => {
    const sent: Array<string | undefined> = [];
    const went = await rejectWithNote(
      async () => answer,
      async (r) => void sent.push(r),
    );
    expect(went).toBe(want !== null);
    expect(sent).toEqual(want ?? []);
  });
});

test("card trends compare this quarter with the last, else count this quarter", () => {
  const list = [
    req({ id: "a", status: "submitted", createdAt: "2026-05-01T10:00:00Z", updatedAt: "2026-05-03T10:00:00Z" }),
    req({ id: "b", status: "submitted", createdAt: "2026-02-01T10:00:00Z", updatedAt: "2026-05-04T10:00:00Z" }),
    req({ id: "c", status: "closed", createdAt: "2026-01-05T10:00:00Z", updatedAt: "2026-02-04T10:00:00Z" }),
  ];
  const figs = Object.fromEntries(cardFigures(list, "2026-05-20", "UTC").map((c) => [c.key, [c.count, c.trend?.text ?? null, c.trend?.up ?? null]]));
  expect(figs).toEqual({
    total: [3, "-50%", false],
    pending: [2, "+2 this qtr", true],
    open: [0, null, null],
    hold: [0, null, null],
    closed: [1, "-100%", false],
  });
});

describe("target date filters", () => {
  const now = new Date("2026-05-20T12:00:00Z");
  const cases: Array<[string | null, string, boolean]> = [
    [null, "overdue", false],
    [null, "next30", false],
    [null, "quarter", false],
    [null, "", true],
    ["2026-05-01", "overdue", true],
    ["2026-06-10", "overdue", false],
    ["2026-06-10", "next30", true],
    ["2026-07-30", "next30", false],
    ["2026-07-30", "next90", true],
    ["2026-06-30", "quarter", true],
    ["2026-07-01", "quarter", false],
  ];
  test.each(cases)("%s with %s → %s", (d, f, want) => {
    expect(passesDate({ targetStartDate: d }, f as never, now, "UTC")).toBe(want);
  });
  test("the list is newest first and the search reads the reference and the hiring manager", () => {
    const list = [
      req({ id: "old-1", createdAt: "2026-01-01T00:00:00Z", hiringManager: { firstName: "Lena", lastName: "Vogel" } }),
      req({ id: "new-abc", createdAt: "2026-04-01T00:00:00Z" }),
    ];
    expect(filterRequisitions(list, NO_FILTERS, now, "UTC", 2026).map((r) => r.id)).toEqual(["new-abc", "old-1"]);
    expect(filterRequisitions(list, { ...NO_FILTERS, search: "vogel" }, now, "UTC", 2026).map((r) => r.id)).toEqual(["old-1"]);
    expect(filterRequisitions(list, { ...NO_FILTERS, search: "req-2026-abc" }, now, "UTC", 2026).map((r) => r.id)).toEqual(["new-abc"]);
  });
});

test("openings by department: live only, zeros dropped, top five and Other, shares rounded", () => {
  const d = (name: string | null, headcount: number, filledCount = 0, status = "open") =>
    req({ department: name ? { name } : null, headcount, filledCount, status });
  const list = [d("A", 6), d("B", 5), d("C", 4), d("D", 3), d("E", 2), d("F", 1), d(null, 1), d("Z", 2, 2), d("X", 9, 0, "closed"), d("A", 1, 5)];
  const got = openingsByDepartment(list);
  expect(got.total).toBe(22);
  expect(got.rows.map((r) => [r.name, r.count, r.share])).toEqual([
    ["A", 6, 27],
    ["B", 5, 23],
    ["C", 4, 18],
    ["D", 3, 14],
    ["E", 2, 9],
    ["Other", 2, 9],
  ]);
  expect(openingsByDepartment([d("X", 3, 3)])).toEqual({ total: 0, rows: [] });
});

test("hiring progress counts over-filled requisitions as filled with none open", () => {
  expect(hiringProgress([req({ headcount: 3, filledCount: 5 })])).toEqual({ filled: 5, open: 0, pct: 100 });
  expect(hiringProgress([req({ headcount: 4, filledCount: 1 }), req({ headcount: 9, status: "closed" })])).toEqual({ filled: 1, open: 3, pct: 25 });
  expect(hiringProgress([req({ headcount: 0 })])).toBeNull();
  expect(headcountProgress({ headcount: 3, filledCount: 5 })).toEqual({ text: "5/3 filled", pct: 100 });
  expect(headcountProgress({ headcount: 0, filledCount: 0 }).pct).toBe(0);
});

test("recent activity merges requisition and approval events, newest six first", () => {
  const r = req({
    id: "r1",
    title: "SRE",
    status: "rejected",
    approvedAt: null,
    createdAt: "2026-01-01T00:00:00Z",
    updatedAt: "2026-01-09T00:00:00Z",
    hiringManager: { firstName: "Lena", lastName: "Vogel" },
  });
  const posted = req({
    id: "r2",
    title: "QA",
    status: "open",
    jobOpeningId: "j",
    approvedAt: "2026-01-05T00:00:00Z",
    createdAt: "2026-01-02T00:00:00Z",
    updatedAt: "2026-01-06T00:00:00Z",
  });
  const i: ApprovalInstance = {
    id: "i",
    entityType: "requisition",
    entityId: "r1",
    status: "rejected",
    currentStep: 0,
    createdAt: "2026-01-03T00:00:00Z",
    requesterEmployee: { firstName: "Sam", lastName: "Ortiz" },
    actions: [{ id: "a", stepOrder: 0, decision: "reject", actorId: "u-hana", createdAt: "2026-01-08T00:00:00Z" }],
  };
  const rows = recentActivity([r, posted], [i], (u) => (u === "u-hana" ? "Hana Sato" : ""));
  expect(rows.map((x) => [x.at.slice(8, 10), x.action, x.details, x.by])).toEqual([
    ["09", "Requisition Rejected", "SRE", "Lena Vogel"],
    ["08", "Approval Step Rejected", "SRE", "Hana Sato"],
    ["06", "Posted to Job Openings", "QA", "—"],
    ["05", "Requisition Approved", "QA", "—"],
    ["03", "Submitted for Approval", "SRE", "Sam Ortiz"],
    ["02", "Requisition Created", "QA", "—"],
  ]);
  expect(recentActivity([r], null, () => "").some((x) => x.action.startsWith("Approval") || x.action.startsWith("Submitted"))).toBe(false);
});

test("salary band: the en-IN symbol, or the code when the currency is unknown", () => {
  const cases: Array<[number | null, number | null, string, string]> = [
    [1800000, 2800000, "INR", "₹ 18,00,000 – 28,00,000"],
    [1800000, null, "INR", "₹ 18,00,000+"],
    [null, 90000, "USD", "$ 90,000+"],
    [null, null, "INR", "—"],
    [100, 200, "NOPE1", "NOPE1 100 – 200"],
  ];
  for (const [lo, hi, cur, want] of cases) expect(salaryBand({ salaryBandMin: lo, salaryBandMax: hi, currency: cur })).toBe(want);
});

test("approval step states", () => {
  const steps = ["a", "b", "c"].map((id) => ({ id, label: id, approverKind: "role" }));
  const base = { workflow: { name: "W", steps }, actions: [] };
  expect(stepStates({ ...base, status: "pending", currentStep: 1, actions: [{ id: "x", stepOrder: 0, decision: "approve", createdAt: "" }] })).toEqual([
    "approved",
    "Awaiting",
    "Queued",
  ]);
  expect(stepStates({ ...base, status: "pending", currentStep: 2 })).toEqual(["Done", "Done", "Awaiting"]);
  expect(stepStates({ ...base, status: "rejected", currentStep: 1, actions: [{ id: "x", stepOrder: 1, decision: "reject", createdAt: "" }] })).toEqual([
    "Done",
    "rejected",
    "Done",
  ]);
});

test("the draft's body sends ids or null, numbers or null, and no blank reason", () => {
  const blank = {
    title: "  Data Engineer ",
    departmentId: "",
    designationId: "des-1",
    locationId: "",
    hiringManagerEmployeeId: "e-1",
    headcount: "",
    employmentType: "contract",
    salaryBandMin: "1800000",
    salaryBandMax: "",
    targetStartDate: "",
    reason: "  ",
  };
  expect(requisitionBody(blank)).toEqual({
    title: "Data Engineer",
    departmentId: null,
    designationId: "des-1",
    locationId: null,
    hiringManagerEmployeeId: "e-1",
    headcount: 1,
    employmentType: "contract",
    salaryBandMin: 1800000,
    salaryBandMax: null,
    targetStartDate: null,
  });
  expect(requisitionBody({ ...blank, headcount: "0", reason: " Growth ", targetStartDate: "2026-09-01" })).toMatchObject({
    headcount: 1,
    reason: "Growth",
    targetStartDate: "2026-09-01",
  });
});
