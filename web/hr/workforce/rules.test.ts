import { expect, test } from "vitest";
import { budgetBody, positionBody, summaryColumns, varianceText } from "./rules";

const row = { departmentId: null, departmentName: "Unassigned", plannedHeadcount: 2, actualHeadcount: 1, openPositions: 1, headcountVariance: -1 };

test("salary columns only when a department carries a salary budget; variance sign and warning", () => {
  expect(summaryColumns([row])).toEqual(["Department", "Planned", "Actual", "Open roles", "Variance"]);
  expect(summaryColumns([row, { ...row, salaryBudget: 0 }])).toHaveLength(7);
  expect([varianceText(2), varianceText(0), varianceText(-3)]).toEqual([
    { text: "+2", warning: false },
    { text: "0", warning: false },
    { text: "-3", warning: true },
  ]);
});

test("position and budget bodies fall back to their defaults", () => {
  expect(positionBody({ title: " SRE ", headcount: "", min: "", max: "90" })).toEqual({ title: "SRE", headcount: 1, salaryBandMin: null, salaryBandMax: 90 });
  expect(budgetBody({ label: "Eng", planned: "", budget: "" })).toEqual({ label: "Eng", plannedHeadcount: 0, salaryBudget: 0 });
});
