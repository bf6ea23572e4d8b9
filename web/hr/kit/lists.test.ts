import { describe, expect, it } from "vitest";
import { ApiError } from "@/api/errors";
import { vsLastQuarter, quarterTrend } from "./change";
import { pageButtons, runBulk, showingText } from "./lists";

describe("page buttons", () => {
  it.each([
    [0, [1]],
    [1, [1]],
    [4, [1, 2, 3, 4]],
    [5, [1, 2, 3, 4, 5]],
    [6, [1, 2, 3, 4, "…", 6]],
    [40, [1, 2, 3, 4, "…", 40]],
  ])("%i pages → %j", (n, want) => expect(pageButtons(n)).toEqual(want));
  it.each([
    [1, 10, 0, "Showing 0 of 0"],
    [1, 10, 7, "Showing 1–7 of 7"],
    [3, 25, 60, "Showing 51–60 of 60"],
  ])("page %i of size %i over %i", (p, s, n, want) => expect(showingText(p, s, n)).toBe(want));
});

describe("bulk calls", () => {
  it("runs one at a time, keeps going after a refusal and reports it with the service's message", async () => {
    let running = 0;
    let most = 0;
    const seen: string[] = [];
    const r = await runBulk(
      ["a", "b", "c"],
      async (id) => {
        running++;
        most = Math.max(most, running);
        await new Promise((f) => setTimeout(f, 1));
        running--;
        seen.push(id);
        if (id === "b") throw new ApiError(409, "Designation is assigned to 2 employees");
      },
      "Couldn't delete.",
    );
    expect(most).toBe(1);
    expect(seen).toEqual(["a", "b", "c"]);
    expect(r).toEqual({ done: ["a", "c"], failed: [{ id: "b", message: "Designation is assigned to 2 employees." }] });
  });
});

describe("quarter figures", () => {
  const today = "2026-05-10";
  it.each([
    ["more this quarter", ["2026-04-02", "2026-05-01", "2026-01-15"], "+100%"],
    ["fewer", ["2026-04-02", "2026-02-01", "2026-03-31"], "-50%"],
    ["nothing before", ["2026-04-02"], null],
  ])("vs last quarter: %s", (_, dates, want) => expect(vsLastQuarter(dates, today, "Asia/Kolkata")?.text ?? null).toBe(want));
  it("a date-time late on the last day of March is April in Kolkata", () =>
    expect(quarterTrend(["2026-03-31T20:00:00Z"], today, "Asia/Kolkata")).toEqual({ text: "+1 this qtr", up: true }));
});
