import { describe, expect, it } from "vitest";
import { drillEntries, payrollTotal, spacedKey, workTime } from "./format";

describe("analytics texts", () => {
  it("work time as {h}h {m}m", () => expect([workTime(0), workTime(485), workTime(59)]).toEqual(["0h 0m", "8h 5m", "0h 59m"]));

  it("the payroll total is rupees with Indian grouping, not dollars", () => {
    expect(payrollTotal(5670335)).toBe("₹56,70,335.00");
    expect(payrollTotal(1200, "EUR")).toBe("€1,200.00");
    expect(payrollTotal(5670335)).not.toContain("$");
  });

  it("keys are spaced before capitals", () => expect(spacedKey("avgWorkMinutes")).toBe("avg Work Minutes"));

  it("renders figures, maps and the first twelve list items", () => {
    const list = Array.from({ length: 14 }, (_, i) => ({ name: `E${i}`, active: i % 2 === 0 }));
    const entries = drillEntries({
      domain: "leave",
      totalNet: 1234567,
      hasLockedPeriod: true,
      note: "ok",
      byStatus: { approved: 3, pending: 1 },
      nested: null,
      requestsList: list,
      tags: ["a", 2],
    });
    expect(entries).toEqual([
      { kind: "figure", key: "total Net", text: "1,234,567" },
      { kind: "figure", key: "has Locked Period", text: "yes" },
      { kind: "figure", key: "note", text: "ok" },
      { kind: "map", key: "by Status", badges: ["approved: 3", "pending: 1"] },
      { kind: "figure", key: "nested", text: "—" },
      { kind: "list", key: "requests List", items: list.slice(0, 12).map((x, i) => `name: E${i} · active: ${x.active ? "yes" : "no"}`), more: 2 },
      { kind: "list", key: "tags", items: ["a", "2"], more: 0 },
    ]);
    expect(drillEntries({ deep: { inner: { x: 1 } } })).toEqual([{ kind: "map", key: "deep", badges: ['inner: {"x":1}'] }]);
  });
});
