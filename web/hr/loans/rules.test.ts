import { describe, expect, it } from "vitest";
import {
  disbursements,
  filterLoans,
  firstEmiDate,
  history,
  inr,
  installmentLabel,
  loanActions,
  loanCharts,
  loansCsv,
  NO_LOAN_FILTER,
  paidLine,
  paymentProblem,
  type Installment,
  type Loan,
} from "./rules";

const loan = (over: Partial<Loan> = {}): Loan => ({
  id: "ln-1",
  kind: "loan",
  employeeId: "e-sam",
  employee: { firstName: "Sam", lastName: "Ortiz" },
  principal: 30000,
  interestRate: 0,
  tenureMonths: 3,
  emiAmount: 10000,
  outstanding: 30000,
  currency: "INR",
  reason: "Move",
  status: "requested",
  createdAt: "2026-10-01T00:00:00Z",
  updatedAt: "2026-10-01T00:00:00Z",
  approvedAt: null,
  disbursedAt: null,
  closedAt: null,
  installments: [],
  payments: [],
  ...over,
});
const inst = (sequence: number, status: string, dueDate = `2026-1${sequence}-01`): Installment => ({
  id: `i${sequence}`,
  sequence,
  dueDate,
  amount: 10000,
  principalComponent: 10000,
  interestComponent: 0,
  status,
});

describe("actions by status and right", () => {
  const none = { approve: false, reject: false, disburse: false, recordPayment: false, settle: false, cancel: false };
  it.each([
    ["requested, manager", "requested", true, "e-hr", { ...none, approve: true, reject: true, cancel: true }],
    ["requested, owner", "requested", false, "e-sam", { ...none, cancel: true }],
    ["approved, owner: no cancel any more", "approved", false, "e-sam", none],
    ["approved, manager", "approved", true, "e-hr", { ...none, disburse: true, cancel: true }],
    ["disbursed, manager", "disbursed", true, "e-hr", { ...none, recordPayment: true, settle: true }],
    ["disbursed, owner", "disbursed", false, "e-sam", none],
    ["closed, manager", "closed", true, "e-hr", none],
    ["requested, someone else", "requested", false, "e-milo", none],
  ])("%s", (_, status, manage, self, want) => expect(loanActions(loan({ status }), manage, self)).toEqual(want));
});

describe("instalments", () => {
  it.each([
    [inst(1, "scheduled", "2026-11-01"), "Due"],
    [inst(2, "scheduled", "2026-11-20"), "Upcoming"],
    [inst(3, "deducted"), "Deducted"],
    [inst(3, "paid"), "Paid"],
  ])("%j on 2026-11-20 → %s", (i, want) => expect(installmentLabel(i, "2026-11-20")).toBe(want));
  it.each([
    [[inst(1, "deducted"), inst(2, "deducted"), inst(3, "deducted")], "(3 of 3 paid)"],
    [[inst(1, "paid"), inst(2, "deducted"), inst(3, "scheduled")], "(2 of 3 paid)"],
    [[], "(0 of 0 paid)"],
  ])("paid line", (list, want) => expect(paidLine(list)).toBe(want));
  it("first EMI date: the first scheduled, else the first", () => {
    expect(firstEmiDate([inst(2, "scheduled"), inst(1, "paid")])).toBe("2026-12-01");
    expect(firstEmiDate([inst(2, "paid"), inst(1, "paid")])).toBe("2026-11-01");
    expect(firstEmiDate([])).toBeNull();
  });
  it.each([
    ["0", "Enter an amount above 0."],
    ["", "Enter an amount above 0."],
    ["-5", "Enter an amount above 0."],
    ["abc", "Enter an amount above 0."],
    ["0.01", null],
  ])("payment %j", (raw, want) => expect(paymentProblem(raw)).toBe(want));
});

describe("history", () => {
  it.each([
    [
      "repaid",
      loan({ status: "closed", approvedAt: "2026-10-02", disbursedAt: "2026-10-03", closedAt: "2026-12-01", payments: [] }),
      ["Completed", "Disbursed", "Approved & scheduled", "Loan requested"],
    ],
    [
      "settled",
      loan({
        kind: "advance",
        status: "closed",
        approvedAt: "2026-10-02",
        disbursedAt: "2026-10-03",
        closedAt: "2026-10-09",
        payments: [{ id: "p", kind: "settlement", amount: 1, method: "x", reference: null, createdAt: "2026-10-09" }],
      }),
      ["Settled early", "Disbursed", "Approved & scheduled", "Salary Advance requested"],
    ],
    ["rejected", loan({ status: "rejected", updatedAt: "2026-10-05" }), ["Rejected", "Loan requested"]],
  ])("%s", (_, l, want) => expect(history(l).map((h) => h.text)).toEqual(want));
});

describe("charts, lists and export", () => {
  const list = [
    loan({ id: "a", status: "disbursed", outstanding: 20000, disbursedAt: "2026-10-05" }),
    loan({ id: "b", kind: "advance", principal: 10000, outstanding: 0, status: "closed", approvedAt: "2026-09-01" }),
    loan({ id: "c", status: "rejected", employee: { firstName: "=Milo", lastName: "F" } }),
  ];
  it("charts leave out rejected and cancelled loans", () => {
    expect(loanCharts(list)).toEqual({
      byKind: [
        ["Loan", 30000],
        ["Salary Advance", 10000],
      ],
      principal: 40000,
      repaid: 20000,
      outstanding: 20000,
      percent: 50,
    });
  });
  it.each([
    [{ balance: "outstanding" as const }, ["a", "c"]],
    [{ balance: "repaid" as const }, ["b"]],
    [{ search: "salary" }, ["b"]],
    [{ kind: "loan" }, ["a", "c"]],
  ])("filter %j", (f, ids) => expect(filterLoans(list, { ...NO_LOAN_FILTER, ...f }, 2026).map((l) => l.id)).toEqual(ids));
  it("disbursements: newest by disbursement, approval or creation", () => expect(disbursements(list).map((l) => l.id)).toEqual(["a", "b"]));
  it("CSV: quoted, labels, formulas defused", () => {
    expect(loansCsv([list[2]!], 2026)).toBe(
      '"ID","Employee","Type","Principal","Interest %","Tenure","EMI","Outstanding","Status"\n"LN-2026-00C","\'=Milo F","Loan","30000","0","3","10000","30000","Rejected"',
    );
  });
});

describe("amounts", () => {
  // EMIs and balances carry paise from the schedule; the screens show whole rupees.
  it.each([
    [60889.14, "₹60,889"],
    [10549.5, "₹10,550"],
    [1200000, "₹12,00,000"],
    [0, "₹0"],
  ])("%s → %s", (n, want) => expect(inr(n)).toBe(want));
});
