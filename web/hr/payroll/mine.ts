// My Payroll's rules: whose payslips are kept, their dates, labels and years, the cards, the annual
// bars, references and the tax proof's financial year.
import { amounts, deductionsByNet, type Payslip } from "./figures";
import type { Period, Rights } from "./rules";

const DAY_MS = 86_400_000;
const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];
export const SHORT_MONTHS = MONTHS.map((m) => m.slice(0, 3));

/** Only the user's own payslips: by his record when known, else the service's list for self-service. */
export function ownPayslips(list: readonly Payslip[], selfId: string | null | undefined, r: Rights): Payslip[] {
  if (selfId) return list.filter((p) => p.employeeId === selfId);
  return r.manage || r.process || r.export ? [] : [...list];
}

export interface Dated {
  slip: Payslip;
  date: string;
  label: string;
  period: Period | undefined;
}

/** Each payslip with its date (its period's start, else its creation) and label, newest first. */
export function dated(list: readonly Payslip[], periods: readonly Period[]): Dated[] {
  return list
    .map((slip) => {
      const period = periods.find((p) => p.id === slip.payrollPeriodId);
      const date = period?.startDate ?? slip.createdAt.slice(0, 10);
      const y = Number(date.slice(0, 4));
      const m = Number(date.slice(5, 7));
      return { slip, date, period, label: period?.name || `${MONTHS[m - 1]} ${y}` };
    })
    .sort((a, b) => b.date.localeCompare(a.date));
}

/** The years offered, newest first; the current year when there are no payslips. */
export function years(list: readonly Dated[], thisYear: number): number[] {
  const ys = [...new Set(list.map((d) => Number(d.date.slice(0, 4))))].sort((a, b) => b - a);
  return ys.length ? ys : [thisYear];
}

/** "Next Payout": the earliest period end not in the past, else the first of next month, and days to it. */
export function nextPayout(periods: readonly Period[], today: string, nowMs: number): { date: string; inDays: number } {
  const ends = periods
    .map((p) => p.endDate)
    .filter((e) => e >= today)
    .sort();
  let date = ends[0];
  if (!date) {
    const y = Number(today.slice(0, 4));
    const m = Number(today.slice(5, 7));
    date = m === 12 ? `${y + 1}-01-01` : `${y}-${String(m + 1).padStart(2, "0")}-01`;
  }
  return { date, inDays: Math.max(0, Math.ceil((Date.parse(`${date}T00:00:00Z`) - nowMs) / DAY_MS)) };
}

/** The twelve months of a year: the largest gross and net among each month's payslips. */
export function annualBars(list: readonly Dated[], year: number): Array<{ month: string; gross: number; net: number }> {
  return SHORT_MONTHS.map((month, i) => {
    const mine = list.filter((d) => Number(d.date.slice(0, 4)) === year && Number(d.date.slice(5, 7)) === i + 1);
    return {
      month,
      gross: Math.max(0, ...mine.map((d) => amounts(d.slip).gross ?? 0)),
      net: Math.max(0, ...mine.map((d) => amounts(d.slip).net ?? 0)),
    };
  });
}

/** A payslip's reference: the id, or its first six and last four characters around "…" when longer than twelve. */
export const slipReference = (id: string) => (id.length > 12 ? `${id.slice(0, 6)}…${id.slice(-4)}` : id);

/** The year's sums for "Tax & Investments". */
export function yearTotals(list: readonly Dated[], year: number): { gross: number; deductions: number } {
  const mine = list.filter((d) => Number(d.date.slice(0, 4)) === year);
  return {
    gross: mine.reduce((a, d) => a + (amounts(d.slip).gross ?? 0), 0),
    deductions: mine.reduce((a, d) => a + (deductionsByNet(d.slip) ?? 0), 0),
  };
}

/** 2026 → "2026-27". */
export const financialYear = (year: number) => `${year}-${String((year + 1) % 100).padStart(2, "0")}`;
