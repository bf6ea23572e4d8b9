import { describe, expect, it } from "vitest";
import { changeFromEmpty, vsLastQuarter } from "@/hr/kit/change";
import { reference } from "@/hr/kit/records";
import { colourHash, PERSON_COLOURS } from "@/ui/colour-hash";
import {
  activity,
  adminCsv,
  adminRef,
  byCategoryThisQuarter,
  CATEGORY_COLOURS,
  categoryColour,
  claimStatusBars,
  fileSize,
  filterAdmin,
  filterMine,
  monthlySpend,
  monthlyTrend,
  myCards,
  myCsv,
  myPageButtons,
  myRef,
  NO_ADMIN_FILTER,
  NO_MY_FILTER,
  policyText,
  progress,
  reviewActions,
  statusSlices,
  workflow,
  type Claim,
} from "./rules";

const claim = (over: Partial<Claim> = {}): Claim => ({
  id: "clm-0001",
  employeeId: "e-sam",
  employee: { firstName: "Sam", lastName: "Ortiz" },
  manager: { firstName: "Lena", lastName: "Vogel" },
  categoryId: "c1",
  category: { name: "Travel", code: "travel" },
  title: "Cab",
  description: null,
  amount: 100,
  currency: "INR",
  expenseDate: "2026-11-10",
  receiptFileId: null,
  reimbursementMethod: "manual",
  status: "submitted",
  approvals: [],
  paidAt: null,
  createdAt: "2026-11-10T09:00:00.000Z",
  updatedAt: "2026-11-10T09:00:00.000Z",
  ...over,
});

describe("references", () => {
  it.each([
    ["administrator, letters and digits padded", adminRef({ id: "abc-12", createdAt: "2026-03-01T00:00:00Z" }, 2030), "EXP-2026-C12"],
    ["administrator, a two-character id", adminRef({ id: "x7", createdAt: "2025-03-01T00:00:00Z" }, 2030), "EXP-2025-0X7"],
    ["administrator, no creation date", adminRef({ id: "x7", createdAt: "" }, 2030), "EXP-2030-0X7"],
    [
      "My Expenses: the expense's year, the id's last three as they are",
      myRef({ id: "abc-12", createdAt: "2026-03-01", expenseDate: "2024-12-31" }, 2030),
      "EXP-2024--12",
    ],
    ["My Expenses without an expense date", myRef({ id: "x7", createdAt: "2025-01-01", expenseDate: "" }, 2030), "EXP-2025-X7"],
    ["loans, padded", reference("LN", "9a", "2026-01-01", 2030), "LN-2026-09A"],
    ["loans, other characters dropped", reference("LN", "ln_9a", null, 2030), "LN-2030-N9A"],
  ])("%s", (_, got, want) => expect(got).toBe(want));
});

describe("change figures across a year boundary", () => {
  // On 10 January the previous quarter is October–December of the year before.
  const today = "2027-01-10";
  it.each([
    ["one this quarter, none before: no trend", ["2027-01-02"], null],
    ["two before, one now: −50%", ["2027-01-02", "2026-10-05", "2026-12-31"], { text: "-50%", up: false }],
    ["none now, one before: −100%", ["2026-11-01"], { text: "-100%", up: false }],
    ["September is two quarters back", ["2027-01-02", "2026-09-30"], null],
  ])("administrator: %s", (_, dates, want) => expect(vsLastQuarter(dates, today, "UTC")).toEqual(want));
  it.each([
    [3, 0, "+100%"],
    [0, 0, "0%"],
    [1, 2, "-50%"],
    [3, 2, "+50%"],
    [2, 2, "0%"],
  ])("My Expenses: %i now, %i before → %s", (now, before, want) => expect(changeFromEmpty(now, before)).toBe(want));
  it("My Expenses' cards read January against the year before's last quarter", () => {
    const cards = myCards(
      [
        claim({ createdAt: "2027-01-03T10:00:00Z", status: "paid", paidAt: "2027-01-05T10:00:00Z", amount: 300 }),
        claim({ createdAt: "2026-12-20T10:00:00Z", status: "rejected" }),
      ],
      today,
      "UTC",
    );
    expect(cards.map((c) => [c.label, c.value, c.change])).toEqual([
      ["Total Claims", 2, "0%"],
      ["Pending Approval", 0, "0%"],
      ["Approved", 1, "+100%"],
      ["Total Claimed", "₹300", "+100%"],
      ["Reimbursed", "₹300", "+100%"],
    ]);
  });
});

describe("the review table", () => {
  const manager = { approve: true, manage: false, self: "e-lena" };
  const finance = { approve: false, manage: true, self: "e-hr" };
  const owner = { approve: false, manage: false, self: "e-sam" };
  it.each([
    ["manager on submitted", claim(), manager, { step: "manager", markPaid: false, cancel: false }],
    ["manager without manage on manager_approved", claim({ status: "manager_approved" }), manager, { step: null, markPaid: false, cancel: false }],
    ["finance on manager_approved", claim({ status: "manager_approved" }), finance, { step: "finance", markPaid: false, cancel: false }],
    ["manage also takes the manager step", claim(), finance, { step: "manager", markPaid: false, cancel: false }],
    ["approved manual: Mark paid", claim({ status: "approved" }), finance, { step: null, markPaid: true, cancel: false }],
    [
      "approved payroll: never Mark paid",
      claim({ status: "approved", reimbursementMethod: "payroll" }),
      finance,
      { step: null, markPaid: false, cancel: false },
    ],
    ["the owner cancels a submitted claim", claim(), owner, { step: null, markPaid: false, cancel: true }],
    ["the owner's manager_approved claim: nothing", claim({ status: "manager_approved" }), owner, { step: null, markPaid: false, cancel: false }],
    ["a manager's own claim is not his to review", claim({ employeeId: "e-lena" }), manager, { step: null, markPaid: false, cancel: true }],
  ])("%s", (_, c, r, want) => expect(reviewActions(c, r)).toEqual(want));
});

describe("approval steps", () => {
  const a = (step: "manager" | "finance", action: "approved" | "rejected", at = "2026-11-11T10:00:00Z") => ({
    id: step,
    step,
    action,
    note: null,
    actorId: "u",
    createdAt: at,
  });
  it.each([
    ["submitted", claim(), ["pending", "pending", "pending"], "0/3"],
    ["finance rejected", claim({ status: "rejected", approvals: [a("manager", "approved"), a("finance", "rejected")] }), ["done", "failed", "failed"], "1/3"],
    ["paid", claim({ status: "paid", approvals: [a("manager", "approved"), a("finance", "approved")] }), ["done", "done", "done"], "3/3"],
    ["cancelled", claim({ status: "cancelled" }), ["pending", "pending", "failed"], "0/3"],
  ])("administrator progress: %s", (_, c, states, text) => {
    const p = progress(c);
    expect(p.steps.map((s) => s.state)).toEqual(states);
    expect(p.text).toBe(text);
  });
  it("My Expenses' workflow names the manager, the stage waiting and the payment route", () => {
    const when = (iso: string) => iso.slice(0, 10);
    expect(workflow(claim(), when).map((s) => [s.state, s.detail])).toEqual([
      ["pending", "Pending"],
      ["waiting", "Pending"],
      ["waiting", "Manual payment"],
    ]);
    const approved = claim({
      status: "approved",
      reimbursementMethod: "payroll",
      approvals: [a("manager", "approved"), a("finance", "approved", "2026-11-12T10:00:00Z")],
    });
    expect(workflow(approved, when).map((s) => [s.state, s.detail])).toEqual([
      ["approved", "Approved by Lena Vogel · 2026-11-11"],
      ["approved", "Approved · 2026-11-12"],
      ["pending", "Via next payroll"],
    ]);
    expect(
      workflow(claim({ status: "paid", paidAt: "2026-11-13T00:00:00Z", approvals: [a("manager", "approved"), a("finance", "approved")] }), when)[2],
    ).toMatchObject({
      state: "done",
      detail: "Paid · 2026-11-13",
    });
  });
  it("activity: submitted, each approval, reimbursed; newest first", () => {
    const c = claim({
      status: "paid",
      paidAt: "2026-11-14T00:00:00Z",
      approvals: [a("manager", "approved", "2026-11-11T00:00:00Z"), a("finance", "approved", "2026-11-12T00:00:00Z")],
    });
    expect(activity(c).map((x) => x.text)).toEqual(["Reimbursed", "Finance approved", "Manager approved", "Claim submitted"]);
  });
});

describe("charts", () => {
  const today = "2026-11-20";
  const list = [
    claim({ amount: 100, expenseDate: "2026-11-01" }),
    claim({ amount: 50, expenseDate: "2026-10-01", category: { name: "Meals", code: "meals" } }),
    claim({ amount: 25, expenseDate: "2026-09-30", category: { name: "Meals", code: "meals" } }),
    claim({ amount: 999, expenseDate: "2026-11-02", status: "rejected" }),
    claim({ amount: 10, expenseDate: "2026-06-01", status: "cancelled" }),
  ];
  it("expense by category keeps this quarter's live claims", () => {
    const c = byCategoryThisQuarter(list, today);
    expect(c.slices).toEqual([
      ["Travel", 100],
      ["Meals", 50],
    ]);
    expect(c.labels).toEqual(["67% · ₹100", "33% · ₹50"]);
  });
  it("six categories fold the smallest into Other", () => {
    const six = ["a", "b", "c", "d", "e", "f"].map((n, i) => claim({ amount: 60 - i * 10, category: { name: n, code: n } }));
    expect(byCategoryThisQuarter(six, today).slices.map(([n]) => n)).toEqual(["a", "b", "c", "d", "e", "Other"]);
  });
  it("claims status lists only groups with claims", () => {
    expect(statusSlices(list).map((s) => `${s.label} ${s.text}`)).toEqual(["Pending 3 (60%)", "Rejected 1 (20%)", "Cancelled 1 (20%)"]);
  });
  it.each([
    ["administrator trend: floor 6, full 96", monthlyTrend(list, today).map((b) => b.height), [6, 6, 6, 24, 48, 96]],
    ["My Expenses spend: floor 3, full 80", monthlySpend(list, today).map((b) => b.height), [3, 3, 3, 20, 40, 80]],
  ])("%s", (_, got, want) => expect(got).toEqual(want));
  it("claim status bars: all six, floor 4, faded when empty", () => {
    const bars = claimStatusBars(list);
    expect(bars.map((b) => [b.status, b.height, b.faded])).toEqual([
      ["submitted", 72, false],
      ["manager_approved", 4, true],
      ["approved", 4, true],
      ["paid", 4, true],
      ["rejected", 24, false],
      ["cancelled", 24, false],
    ]);
  });
  it("no claims in six months: every bar at its floor", () => expect(monthlyTrend([], today).every((b) => b.height === 6)).toBe(true));
});

describe("the colour hash", () => {
  const h = (s: string) => {
    let x = 0;
    for (const ch of s) x = (Math.imul(x, 31) + ch.charCodeAt(0)) | 0;
    return Math.abs(x);
  };
  it.each(["travel", "meals", "", "a-very-long-category-code-that-overflows-32-bits"])("category %j picks from six, people from ten", (code) => {
    expect(categoryColour(code)).toBe(CATEGORY_COLOURS[h(code) % 6]);
    expect(colourHash(code)).toBe(PERSON_COLOURS[h(code) % 10]);
  });
});

describe("filters and pages", () => {
  const list = [
    claim({ id: "a-1", title: "Cab to airport", expenseDate: "2026-11-18" }),
    claim({ id: "b-2", title: "Lunch", reimbursementMethod: "payroll", expenseDate: "2026-08-01", employee: { firstName: "Milo", lastName: "Fischer" } }),
    claim({ id: "c-3", title: "Old", expenseDate: "2025-05-01", status: "paid" }),
  ];
  it.each([
    ["search by reference", { search: "0b2" }, ["b-2"]],
    ["search by employee", { search: "milo" }, ["b-2"]],
    ["last 7 days by expense date", { range: "7" as const }, ["a-1"]],
    ["payroll method", { method: "payroll" as const }, ["b-2"]],
    ["employee name", { employee: "Sam Ortiz" }, ["a-1", "c-3"]],
  ])("administrator: %s", (_, f, ids) => expect(filterAdmin(list, { ...NO_ADMIN_FILTER, ...f }, "2026-11-20", 2026).map((c) => c.id)).toEqual(ids));
  it.each([
    ["this year", { range: "year" as const }, ["a-1", "b-2"]],
    ["last year", { range: "last-year" as const }, ["c-3"]],
    ["search by own reference", { search: "exp-2025-c-3" }, ["c-3"]],
  ])("My Expenses: %s", (_, f, ids) => expect(filterMine(list, { ...NO_MY_FILTER, ...f }, "2026-11-20", 2026).map((c) => c.id)).toEqual(ids));
  it.each([
    [1, 1, [1]],
    [9, 2, [1, 2, 3, 4]],
    [9, 7, [1, 2, 3, 4, 7]],
  ])("%i pages on page %i → %j", (pages, current, want) => expect(myPageButtons(pages, current)).toEqual(want));
});

describe("exports", () => {
  const c = claim({
    id: "x7",
    title: 'Say "hi"',
    description: "=HYPERLINK(1)",
    employee: { firstName: "=cmd", lastName: "Ortiz" },
    status: "manager_approved",
  });
  it("administrator: every field quoted, quotes doubled, LF lines, status spaced, formulas defused", () => {
    expect(adminCsv([c], 2026)).toBe(
      '"ID","Employee","Category","Title","Amount","Currency","Date","Reimbursement","Status"\n' +
        '"EXP-2026-0X7","\'=cmd Ortiz","Travel","Say ""hi""","100","INR","2026-11-10","Manual","manager approved"',
    );
  });
  it("My Expenses: labels and payment method words", () => {
    const csv = myCsv([claim({ title: "@SUM(A1)", reimbursementMethod: "payroll", status: "approved" })], 2026);
    expect(csv.split("\n")[1]).toBe('"EXP-2026-001","2026-11-10","Travel","\'@SUM(A1)","100","INR","Next Payroll","Finance Approved"');
  });
});

describe("small texts", () => {
  it.each([
    [1_048_576, "1.0 MB"],
    [3_500_000, "3.3 MB"],
    [200, "1 KB"],
    [10_240, "10 KB"],
  ])("%i bytes → %s", (n, want) => expect(fileSize(n)).toBe(want));
  it.each([
    [{ maxClaimAmount: 5000, requiresReceiptAbove: 1000 }, "cap ₹5,000 · receipt above ₹1,000"],
    [{ maxClaimAmount: null, requiresReceiptAbove: null }, "—"],
    [{ maxClaimAmount: 0, requiresReceiptAbove: 500 }, "— · receipt above ₹500"],
  ])("policy %j", (p, want) => expect(policyText(p)).toBe(want));
});
