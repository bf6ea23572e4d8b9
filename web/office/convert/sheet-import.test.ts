import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { Workbook } from "../sheet/model/workbook";
import { applyImport, confirmTexts, planImport } from "./sheet-import";
import type { ImportedSheet, ReadWorkbook } from "./sheet-read";

function book(): Workbook {
  const b = new Workbook(new Y.Doc());
  b.ensureSheets();
  return b;
}
const sheet = (rows: string[][], extra: Partial<ImportedSheet> = {}): ImportedSheet => ({
  name: "Data",
  rows,
  styles: [],
  merges: [],
  clipped: false,
  ...extra,
});
const read = (...sheets: ImportedSheet[]): ReadWorkbook => ({ sheets, issues: [] });
/** Answers the confirmations in order and records the questions. */
const answers = (...replies: boolean[]) => {
  const asked: string[] = [];
  return { asked, confirm: async (text: string) => (asked.push(text), replies.shift() ?? false) };
};
const cells = (b: Workbook, id = "main") => {
  const out: Record<string, string> = {};
  b.index.forEach(id, (r, c, cell) => (out[`${r},${c}`] = cell.v + (cell.s ? JSON.stringify(cell.s) : "")));
  return out;
};

describe("importing into the spreadsheet", () => {
  it("refuses a file without any value", async () => {
    await expect(planImport(book(), "main", read(sheet([["", " "].map((v) => v.trim())])), answers().confirm)).rejects.toThrow("No data found in that file");
  });

  it("replaces the whole workbook after the confirmation, keeping validations", async () => {
    const b = book();
    b.setCells("main", [{ r: 5, c: 5, v: "old" }]);
    b.setList("validations", "main", [{ id: "v1", r1: 0, c1: 0, r2: 0, c2: 0, kind: "checkbox" }]);
    b.setList("merges", "main", [{ r1: 9, c1: 0, r2: 9, c2: 3 }]);
    const a = answers(true);
    const plan = await planImport(
      b,
      "main",
      read(
        sheet([["a", "b"]], {
          name: "Plan",
          styles: [
            { row: 0, column: 0, style: { b: true } },
            { row: 1, column: 1, style: { bg: "#FF0000" } },
          ],
          merges: [{ r1: 0, c1: 0, r2: 0, c2: 1 }],
        }),
        sheet([["x"]], { name: "plan", clipped: true }),
        sheet([["y"]], { name: "" }),
      ),
      a.confirm,
    );
    expect(a.asked).toEqual(["Import 3 sheets? This replaces ALL sheets and cell contents."]);
    const { message } = applyImport(b, plan!);
    expect(message).toBe("Imported 3 sheet(s) — some data exceeded the 10000×256 grid and was clipped");
    const list = b.sheets();
    expect(list.map((s) => s.name)).toEqual(["Plan", "plan 2", "Sheet3"]);
    expect(list[0]!.id).toBe("main");
    expect(cells(b)).toEqual({ "0,0": 'a{"b":true}', "0,1": "b", "1,1": '{"bg":"#FF0000"}' });
    expect(cells(b, list[1]!.id)).toEqual({ "0,0": "x" });
    expect(b.list("merges", "main")).toEqual([{ r1: 0, c1: 0, r2: 0, c2: 1 }]);
    expect(b.list("validations", "main")).toHaveLength(1);
  });

  it("imports into an empty sheet without asking", async () => {
    const b = book();
    const a = answers();
    const plan = await planImport(
      b,
      "main",
      read(
        sheet([
          ["1", "2"],
          ["3", "4"],
        ]),
      ),
      a.confirm,
    );
    expect(a.asked).toEqual([]);
    expect(applyImport(b, plan!).message).toBe("Imported 2 row(s)");
    expect(cells(b)).toEqual({ "0,0": "1", "0,1": "2", "1,0": "3", "1,1": "4" });
  });

  it("appends below the data leaving one empty row, keeping target styles and merges that do not overlap", async () => {
    const b = book();
    b.setCells("main", [
      { r: 0, c: 0, v: "top" },
      { r: 2, c: 0, v: "last" },
      { r: 4, c: 1, s: { i: true } },
    ]);
    b.setList("merges", "main", [{ r1: 4, c1: 0, r2: 4, c2: 1 }]);
    const a = answers(true);
    const plan = await planImport(
      b,
      "main",
      read(
        sheet([["n", "m"]], {
          merges: [
            { r1: 0, c1: 0, r2: 0, c2: 1 },
            { r1: 0, c1: 2, r2: 0, c2: 3 },
          ],
        }),
      ),
      a.confirm,
    );
    expect(a.asked).toEqual([confirmTexts.append(1)]);
    expect(confirmTexts.append(1)).toBe("Append 1 row(s) below existing data?\n\nOK = Append below existing data\nCancel = Replace ALL cells");
    applyImport(b, plan!);
    expect(cells(b)).toEqual({ "0,0": "top", "2,0": "last", "4,0": "n", "4,1": 'm{"i":true}' });
    expect(b.list("merges", "main")).toEqual([
      { r1: 4, c1: 0, r2: 4, c2: 1 },
      { r1: 4, c1: 2, r2: 4, c2: 3 },
    ]);
  });

  it("replaces all cells on Cancel then OK, and imports nothing on Cancel twice", async () => {
    const b = book();
    b.setCells("main", [{ r: 7, c: 7, v: "old", s: { b: true } }]);
    const twice = answers(false, false);
    expect(await planImport(b, "main", read(sheet([["new"]])), twice.confirm)).toBeNull();
    expect(twice.asked).toEqual([confirmTexts.append(1), "Replace ALL existing cell contents?"]);
    expect(cells(b)).toEqual({ "7,7": 'old{"b":true}' });
    const plan = await planImport(b, "main", read(sheet([["new"]])), answers(false, true).confirm);
    applyImport(b, plan!);
    expect(cells(b)).toEqual({ "0,0": "new" });
  });

  it("counts what falls beyond the grid as clipped", async () => {
    const b = book();
    const rows = Array.from({ length: 10_001 }, (_, i) => (i === 0 ? ["x".repeat(1)].concat(Array(256).fill("")).concat(["far"]) : [String(i)]));
    const plan = await planImport(b, "main", read(sheet(rows)), answers().confirm);
    expect(applyImport(b, plan!).message).toBe("Imported 10001 row(s) — some data clipped (grid is 10000×256)");
    expect(b.cell("main", 9_999, 0)?.v).toBe("9999");
  });
});
