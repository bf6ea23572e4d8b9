// How one payslip is computed from an employee's salary and the organisation's payroll policy. Pure and
// deterministic: the same salary, policy and extras give the same figures, rounded to whole rupees.
//
// - Gross: base + HRA + special allowance + other allowances, then one-off earnings and approved
//   payroll reimbursements.
// - Employee PF: the PF rate on the base, the base capped at the monthly wage ceiling (unless the salary
//   turns PF off); the employer pays its own rate on the same wage.
// - Employee ESI: only while the monthly gross (salary parts) stays at or under the gross ceiling and the
//   salary does not turn ESI off; the rate on that gross.
// - Professional tax: the salary's own figure, else 200 a month.
// - TDS: the monthly salary gross times twelve, less the standard deduction and the salary's declared
//   annual deductions, taxed through the slabs of the new regime; a taxable income up to the rebate limit
//   gets up to the rebate maximum off; cess on what remains; a twelfth of it each month.
// - Net: gross less all deductions (never below 0).

import type { Salary } from "./records.ts";

export interface TaxSlab {
  upTo: number | null;
  rate: number;
}

export interface PayrollPolicy {
  employeePfRate: number;
  employerPfRate: number;
  employeeEsiRate: number;
  employerEsiRate: number;
  cessRate: number;
  pfMonthlyWageCeiling: number;
  esiMonthlyGrossCeiling: number;
  standardDeductionAnnual: number;
  rebateTaxableIncomeLimit: number;
  rebateMaximum: number;
  taxSlabs: TaxSlab[];
}

/** The Indian statutory figures of the new regime (FY 2025-26). */
export const INDIAN_POLICY: PayrollPolicy = {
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
    { upTo: 800000, rate: 0.05 },
    { upTo: 1200000, rate: 0.1 },
    { upTo: 1600000, rate: 0.15 },
    { upTo: 2000000, rate: 0.2 },
    { upTo: 2400000, rate: 0.25 },
    { upTo: null, rate: 0.3 },
  ],
};

/** Why a policy cannot be used, else null: slabs rising with one open slab last, rates 0–1. */
export function policyFault(p: PayrollPolicy): string | null {
  const rates = [p.employeePfRate, p.employerPfRate, p.employeeEsiRate, p.employerEsiRate, p.cessRate, ...p.taxSlabs.map((s) => s.rate)];
  if (rates.some((r) => typeof r !== "number" || !Number.isFinite(r) || r < 0 || r > 1)) return "Rates are fractions from 0 to 1.";
  const amounts = [p.pfMonthlyWageCeiling, p.esiMonthlyGrossCeiling, p.standardDeductionAnnual, p.rebateTaxableIncomeLimit, p.rebateMaximum];
  if (amounts.some((a) => typeof a !== "number" || !Number.isFinite(a) || a < 0)) return "Amounts must be numbers of 0 or more.";
  const slabs = p.taxSlabs;
  if (!slabs.length || slabs[slabs.length - 1]!.upTo !== null) return "Tax slabs must rise, with only the last one open.";
  let prev = 0;
  for (const s of slabs.slice(0, -1)) {
    if (typeof s.upTo !== "number" || !Number.isFinite(s.upTo) || s.upTo <= prev) return "Tax slabs must rise, with only the last one open.";
    prev = s.upTo;
  }
  return null;
}

/** Tax on an annual taxable income through the slabs. */
export function slabTax(income: number, slabs: TaxSlab[]): number {
  let tax = 0;
  let floor = 0;
  for (const s of slabs) {
    const top = s.upTo ?? Infinity;
    if (income > floor) tax += (Math.min(income, top) - floor) * s.rate;
    floor = top;
  }
  return tax;
}

export interface Extras {
  /** One-off earnings by component. */
  earnings?: Record<string, number>;
  /** One-off deductions by component. */
  deductions?: Record<string, number>;
  /** Approved payroll reimbursements, summed. */
  reimbursement?: number;
  scheduledDays?: number;
  payableDays?: number;
}

export interface Computed {
  gross: number;
  net: number;
  earnings: Record<string, number | Record<string, number>>;
  deductions: Record<string, number | Record<string, number>>;
}

const r0 = (n: number) => Math.round(n);

export function computePayslip(s: Salary, p: PayrollPolicy, x: Extras = {}): Computed {
  const parts = { base: s.base, hra: s.hra ?? 0, specialAllowance: s.specialAllowance ?? 0, otherAllowances: s.otherAllowances ?? 0 };
  const salaryGross = parts.base + parts.hra + parts.specialAllowance + parts.otherAllowances;
  const earnings: Computed["earnings"] = { base: parts.base };
  if (parts.hra) earnings.hra = parts.hra;
  if (parts.otherAllowances) earnings.otherAllowances = parts.otherAllowances;
  if (parts.specialAllowance) earnings.specialAllowance = parts.specialAllowance;
  if (x.reimbursement) earnings.expenseReimbursement = r0(x.reimbursement);
  const oneOff = x.earnings ?? {};
  if (Object.keys(oneOff).length) earnings.adjustments = Object.fromEntries(Object.entries(oneOff).map(([k, v]) => [k, r0(v)]));
  const pfWage = Math.min(parts.base, p.pfMonthlyWageCeiling);
  const pfOn = s.pfEnabled !== false;
  const esiOn = s.esiEnabled !== false && salaryGross <= p.esiMonthlyGrossCeiling;
  const taxable = Math.max(0, salaryGross * 12 - p.standardDeductionAnnual - (s.annualTaxableDeductions ?? 0));
  let tax = slabTax(taxable, p.taxSlabs);
  if (taxable <= p.rebateTaxableIncomeLimit) tax = Math.max(0, tax - p.rebateMaximum);
  tax *= 1 + p.cessRate;
  const deductions: Computed["deductions"] = {
    tds: r0(tax / 12),
    employeePf: pfOn ? r0(pfWage * p.employeePfRate) : 0,
    employeeEsi: esiOn ? r0(salaryGross * p.employeeEsiRate) : 0,
    professionalTax: s.professionalTax ?? 200,
  };
  for (const [k, v] of Object.entries(x.deductions ?? {})) deductions[k] = r0(v);
  earnings.employerContributions = {
    pf: pfOn ? r0(pfWage * p.employerPfRate) : 0,
    esi: esiOn ? r0(salaryGross * p.employerEsiRate) : 0,
  };
  if (x.scheduledDays !== undefined) earnings.scheduledDays = x.scheduledDays;
  if (x.payableDays !== undefined) earnings.payableDays = x.payableDays;
  const gross = salaryGross + (x.reimbursement ? r0(x.reimbursement) : 0) + Object.values(oneOff).reduce((a, v) => a + r0(v), 0);
  const totalDeductions = Object.values(deductions).reduce<number>((a, v) => a + (typeof v === "number" ? v : 0), 0);
  return { gross, net: Math.max(0, gross - totalDeductions), earnings, deductions };
}
