// The plan summary table: which columns it has and how a variance reads.
export interface SummaryRow {
  departmentId: string | null;
  departmentName: string;
  plannedHeadcount: number;
  actualHeadcount: number;
  openPositions: number;
  headcountVariance: number;
  salaryBudget?: number;
  actualSalaryCost?: number;
}

const BASE = ["Department", "Planned", "Actual", "Open roles", "Variance"];

/** The salary columns appear only when a department carries a `salaryBudget` key. */
export const summaryColumns = (rows: readonly SummaryRow[]) => (rows.some((r) => "salaryBudget" in r) ? [...BASE, "Salary budget", "Actual cost"] : BASE);

export const varianceText = (n: number) => ({ text: n > 0 ? `+${n}` : String(n), warning: n < 0 });

export const thousands = (n: number | undefined | null) => (typeof n === "number" ? n.toLocaleString("en-US") : "—");

export const positionBody = (v: { title: string; headcount: string; min: string; max: string }) => ({
  title: v.title.trim(),
  headcount: Number(v.headcount) || 1,
  salaryBandMin: v.min.trim() === "" ? null : Number(v.min),
  salaryBandMax: v.max.trim() === "" ? null : Number(v.max),
});

export const budgetBody = (v: { label: string; planned: string; budget: string }) => ({
  label: v.label.trim(),
  plannedHeadcount: Number(v.planned) || 0,
  salaryBudget: Number(v.budget) || 0,
});
