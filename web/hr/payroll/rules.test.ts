import { describe, expect, it } from "vitest";
import {
  amounts,
  deductionRows,
  deductionsByNet,
  deductionsBySum,
  earningRows,
  keyLabel,
  panelStatus,
  payrollPageButtons,
  dayCounts,
  type Payslip,
} from "./figures";
import {
  costTrend,
  csvFileName,
  departmentSlices,
  hubActions,
  mainButton,
  monthRange,
  pageActions,
  payslipFileName,
  periodOfMonth,
  policyProblem,
  processedCard,
  reasonText,
  skipToast,
  slabText,
  stepper,
  trendBars,
  type Policy,
} from "./rules";
import { annualBars, dated, financialYear, nextPayout, ownPayslips, slipReference, years } from "./mine";

const slip = (over: Partial<Payslip>): Payslip => ({
  id: "p1",
  employeeId: "e1",
  payrollPeriodId: "pp",
  currency: "INR",
  status: "processed",
  createdAt: "2026-03-30T00:00:00Z",
  ...over,
});
const ALL = { view: true, process: true, manage: true, export: true };
const NONE = { view: true, process: false, manage: false, export: false };

describe("payslip figures", () => {
  it("reads both spellings the same, and the two deduction rules differ", () => {
    const short = slip({ gross: 1000, net: 800, deductions: { tds: 150, employeePf: 30 } });
    const long = slip({ grossPay: 1000, netPay: 800, deductions: { tds: 150, employeePf: 30 } });
    expect(amounts(long)).toEqual(amounts(short));
    expect([deductionsByNet(long), deductionsBySum(long)]).toEqual([200, 180]);
    expect(deductionsByNet(slip({ gross: 1000 }))).toBeNull();
  });
  it("lists fixed keys first, sums maps, keeps day counts and employer contributions out of earnings", () => {
    const p = slip({
      earnings: {
        bonus_pay: 10,
        specialAllowance: 5,
        base: 100,
        otherAllowances: { phone: 10, internet: 15, note: "x" },
        payableDays: 30,
        scheduledDays: 31,
        employerContributions: { pf: 12 },
      },
      deductions: { "meal--card": 3, professionalTax: 200, tds: 9 },
    });
    expect(earningRows(p).map((r) => [r.label, r.amount])).toEqual([
      ["Basic Salary", 100],
      ["Other Allowances", 25],
      ["Special Allowance", 5],
      ["Bonus Pay", 10],
    ]);
    expect(deductionRows(p).map((r) => r.label)).toEqual(["TDS (Tax Deducted at Source)", "Professional Tax", "Meal Card"]);
    expect(dayCounts(p)).toEqual([
      { label: "Scheduled Days", value: 31 },
      { label: "Payable Days", value: 30 },
    ]);
  });
  it.each([
    ["leaveEncashment", "Leave Encashment"],
    ["night_shift-pay", "Night Shift Pay"],
    ["__", "Amount"],
  ])("labels %s as %s", (key, label) => expect(keyLabel(key)).toBe(label));
  it("shows a draft payslip as pending in the panel", () => expect([panelStatus("draft"), panelStatus("paid")]).toEqual(["pending", "paid"]));
  it.each([
    [1, [1]],
    [5, [1, 2, 3, 4, 5]],
    [6, [1, 2, 3, 4, 5, 6]],
    [9, [1, 2, 3, 4, 5, "…", 9]],
  ])("%i pages give %j", (n, want) => expect(payrollPageButtons(n)).toEqual(want));
});

describe("Run Payroll", () => {
  const periods = [
    { id: "a", startDate: "2026-10-01", endDate: "2026-10-31", status: "processed" },
    { id: "b", startDate: "2026-02-01", endDate: "2026-02-28", status: "draft" },
  ];
  it("finds the month's period by its prefix and the month's range", () => {
    expect(periodOfMonth(periods, 2026, 2)?.id).toBe("b");
    expect(periodOfMonth(periods, 2026, 3)).toBeUndefined();
    expect(monthRange(2028, 2)).toEqual({ startDate: "2028-02-01", endDate: "2028-02-29" });
  });
  it("names the month before, January's being December", () => {
    expect(reasonText(["missing_prior_records"], 1)).toBe("No December attendance/timesheet");
    expect(reasonText(["no_salary", "joined_in_period_month", "odd"], 5)).toBe("No salary configured · Joined this month — payable next month · Not eligible");
  });
  const only = (r: Partial<typeof ALL>) => ({ ...NONE, ...r });
  it.each([
    ["draft", ALL, 2, { label: "Process payroll", action: "process", disabled: false }],
    ["draft", ALL, 0, { label: "Process payroll", action: "process", disabled: true }],
    ["processed", only({ process: true }), 1, { label: "Approve payroll", action: "approve", disabled: true }],
    ["approved", ALL, 0, { label: "Mark as paid", action: "mark-paid", disabled: false }],
    ["paid", ALL, 0, { label: "Already paid", action: null, disabled: true }],
    ["processing", ALL, 1, null],
    ["hr_review", ALL, 1, null],
    [undefined, only({ manage: true }), 0, { label: "Create & run", action: "create", disabled: true }],
    [undefined, only({ process: true }), 3, { label: "Create & run", action: "create", disabled: true }],
  ])("%s with %j and %i ticked", (status, rights, ticked, want) => expect(mainButton(status ? { status } : undefined, rights, ticked)).toEqual(want));
  it("words the skip toast by count", () => {
    expect(skipToast(["A", "B", "C", "D", "E"])).toEqual({
      title: "5 employees skipped",
      body: "A, B, C and 2 more — check joining month and prior-month attendance/timesheet.",
    });
    expect(skipToast(["A"])?.title).toBe("1 employee skipped");
    expect(skipToast([])).toBeNull();
  });
});

describe("cards and charts", () => {
  const rows = [
    { periodId: "c", name: "December 2026", status: "draft", headcount: 0, grossTotal: 0, netTotal: 0 },
    { periodId: "b", name: "November 2026", status: "paid", headcount: 2, grossTotal: 1100, netTotal: 900 },
    { periodId: "a", name: null, status: "locked", headcount: 2, grossTotal: 1000, netTotal: 450 },
  ];
  it("trends the gross against the previous row only when both have a total", () => {
    expect([costTrend(rows, "b"), costTrend(rows, "a"), costTrend([{ ...rows[1]!, grossTotal: 900 }, rows[2]!], "b")]).toEqual(["+10%", null, "-10%"]);
  });
  it("keeps non-draft or paid-out rows, oldest left, with a floor of 4%", () => {
    expect(trendBars(rows)).toEqual([
      { periodId: "a", label: "#1", net: 450, height: 50 },
      { periodId: "b", label: "Novemb", net: 900, height: 100 },
    ]);
  });
  it.each([
    ["draft", ["In Progress", "Pending", "Pending", "Pending"], 0],
    ["processed", ["Completed", "Completed", "In Progress", "Pending"], 4],
    ["hr_review", ["Completed", "Completed", "In Progress", "Pending"], 4],
    ["finance_review", ["Completed", "Completed", "In Progress", "Pending"], 4],
    ["approved", ["Completed", "Completed", "Completed", "In Progress"], 4],
    ["paid", ["Completed", "Completed", "Completed", "Completed"], 4],
    ["locked", ["Completed", "Completed", "Completed", "Completed"], 4],
    ["odd", ["Pending", "Pending", "Pending", "Pending"], 0],
  ])("%s: the stepper and the Processed card", (status, states, processed) => {
    expect(stepper(status).map((s) => s.state)).toEqual(states);
    expect(processedCard(status, 4, 8)).toEqual({ value: processed, subtitle: `${processed * 12.5}% of total` });
  });
  it("rings six departments and Others in the fixed colours", () => {
    const slips = ["A", "B", "C", "D", "E", "F", "G", "H", null].map((d, i) => slip({ id: String(i), departmentName: d, net: 100 - i }));
    const ring = departmentSlices(slips);
    expect(ring.map((s) => s.name)).toEqual(["A", "B", "C", "D", "E", "F", "Others"]);
    expect(ring.map((s) => s.colour)).toEqual(["#6366f1", "#3b82f6", "#10b981", "#f59e0b", "#fb923c", "#f43f5e", "#94a3b8"]);
    expect(ring[6]!.amount).toBe(94 + 93 + 92);
    expect(departmentSlices([slip({ net: 5 })])[0]!.name).toBe("—");
  });
});

describe("actions and files", () => {
  it.each([
    ["draft", ALL, ["Process"]],
    ["draft", { ...NONE, export: true }, []],
    ["processed", ALL, ["Approve", "Export CSV"]],
    ["approved", ALL, ["Mark paid", "Export CSV"]],
    ["locked", ALL, ["Email payslips", "Export CSV"]],
    ["paid", NONE, []],
  ])("page: %s with %j", (status, rights, want) => expect(pageActions(status, rights)).toEqual(want));
  it.each([
    ["draft", ["Process", "CSV", "Bank advice"]],
    ["processing", ["CSV", "Bank advice"]],
    ["processed", ["Process", "HR review", "Approve", "CSV", "Bank advice"]],
    ["hr_review", ["Process", "Finance review", "Approve", "CSV", "Bank advice"]],
    ["finance_review", ["Process", "Approve", "CSV", "Bank advice"]],
    ["approved", ["Process", "Mark paid", "CSV", "Bank advice"]],
    ["paid", ["Lock", "CSV", "Bank advice"]],
    ["locked", ["CSV", "Bank advice"]],
  ])("hub: %s", (status, want) => expect(hubActions(status, true)).toEqual(want));
  it("names files by the two sanitisers", () => {
    expect(csvFileName("2026-10-01 – 2026-10-31")).toBe("payroll-2026-10-01_2026-10-31.csv");
    expect(payslipFileName("October 2026 (final)")).toBe("payslip-october-2026-final-.pdf");
  });
});

describe("policy", () => {
  const base: Policy = {
    employeePfRate: 0.12,
    employerPfRate: 0.12,
    employeeEsiRate: 0.0075,
    employerEsiRate: 0.0325,
    cessRate: 0.04,
    pfMonthlyWageCeiling: 15000,
    esiMonthlyGrossCeiling: 21000,
    standardDeductionAnnual: 75000,
    rebateTaxableIncomeLimit: 1200000,
    rebateMaximum: 60000,
    taxSlabs: [
      { upTo: 400000, rate: 0 },
      { upTo: null, rate: 0.3 },
    ],
  };
  it.each([
    ["as it is", {}, null],
    ["an open slab added after the open one", { taxSlabs: [...base.taxSlabs, { upTo: null, rate: 0 }] }, "Tax slabs must rise, with only the last one open."],
    [
      "falling bounds",
      {
        taxSlabs: [
          { upTo: 800000, rate: 0 },
          { upTo: 400000, rate: 0 },
          { upTo: null, rate: 0.3 },
        ],
      },
      "Tax slabs must rise, with only the last one open.",
    ],
    ["no open slab", { taxSlabs: [{ upTo: 400000, rate: 0 }] }, "Tax slabs must rise, with only the last one open."],
    [
      "a slab rate of 30",
      {
        taxSlabs: [
          { upTo: 400000, rate: 0 },
          { upTo: null, rate: 30 },
        ],
      },
      "Rates are fractions from 0 to 1.",
    ],
    ["a negative cess", { cessRate: -0.1 }, "Rates are fractions from 0 to 1."],
  ])("%s", (_, over, want) => expect(policyProblem({ ...base, ...over })).toBe(want));
  it("words slabs", () =>
    expect([slabText({ upTo: 400000, rate: 0.05 }, String), slabText({ upTo: null, rate: 0.3 }, String)]).toEqual(["≤ 400000: 5%", "Above: 30%"]));
});

describe("My Payroll", () => {
  const periods = [
    { id: "p11", name: null, startDate: "2026-11-01", endDate: "2026-11-30", status: "paid" },
    { id: "p10", name: "Oct run", startDate: "2026-10-01", endDate: "2026-10-31", status: "paid" },
  ];
  it("keeps only the user's own payslips; without a record only for self-service", () => {
    const list = [slip({ employeeId: "me" }), slip({ employeeId: "you" })];
    expect(ownPayslips(list, "me", ALL).map((p) => p.employeeId)).toEqual(["me"]);
    expect(ownPayslips(list, null, ALL)).toEqual([]);
    expect(ownPayslips(list, null, NONE)).toHaveLength(2);
  });
  it("dates, labels and years payslips, newest first", () => {
    const d = dated(
      [
        slip({ id: "x", payrollPeriodId: "p10", gross: 10, net: 8 }),
        slip({ id: "y", payrollPeriodId: "p11", gross: 20, net: 15 }),
        slip({ id: "z", payrollPeriodId: "gone", createdAt: "2025-05-03T00:00:00Z" }),
      ],
      periods,
    );
    expect(d.map((x) => x.label)).toEqual(["November 2026", "Oct run", "May 2025"]);
    expect(years(d, 2030)).toEqual([2026, 2025]);
    expect(years([], 2030)).toEqual([2030]);
    const bars = annualBars(d, 2026);
    expect([bars[9], bars[10], bars[0]]).toEqual([
      { month: "Oct", gross: 10, net: 8 },
      { month: "Nov", gross: 20, net: 15 },
      { month: "Jan", gross: 0, net: 0 },
    ]);
  });
  it("pays out next on the first of next month when every period ended", () => {
    const now = Date.parse("2026-12-17T10:00:00Z");
    expect(nextPayout(periods, "2026-12-17", now)).toEqual({ date: "2027-01-01", inDays: 15 });
    expect(nextPayout([...periods, { id: "d", startDate: "2026-12-01", endDate: "2026-12-31", status: "draft" }], "2026-12-17", now).date).toBe("2026-12-31");
  });
  it("shortens references over twelve characters and names the financial year", () => {
    expect([slipReference("abcdefghijkl"), slipReference("abcdefghijklm")]).toEqual(["abcdefghijkl", "abcdef…jklm"]);
    expect([financialYear(2026), financialYear(2099)]).toEqual(["2026-27", "2099-00"]);
  });
});
