import { describe, expect, it, vi } from "vitest";
import * as Y from "yjs";
import { parseCellKey, readCell, writeCell } from "./cell";
import { openWorkbook } from "./open";
import { cleanSheetName, uniqueSheetName } from "./sheet-names";
import { Workbook } from "./workbook";

const sync = (a: Y.Doc, b: Y.Doc) => {
  Y.applyUpdate(b, Y.encodeStateAsUpdate(a));
  Y.applyUpdate(a, Y.encodeStateAsUpdate(b));
};

describe("cell JSON", () => {
  it.each([
    ['{"v":"12"}', { v: "12" }],
    ['{"v":"x","s":{"b":true}}', { v: "x", s: { b: true } }],
    ['{"s":{"bg":"#ffffff"}}', { v: "", s: { bg: "#ffffff" } }],
    ["plain text", { v: "plain text" }],
    ["{not json", { v: "{not json" }],
    ['{"a":1}', { v: '{"a":1}' }],
    ["=A1+1", { v: "=A1+1" }],
    ['{"v":"say \\"hi\\"\\n"}', { v: 'say "hi"\n' }],
    ['{"v":""}', { v: "" }],
  ])("%s reads as %j", (stored, want) => {
    expect(readCell(stored)).toEqual(want);
  });

  it.each([
    ["main:3,4", { sheet: "main", r: 3, c: 4 }],
    ["3,4", { sheet: null, r: 3, c: 4 }],
    ["s:x:10,0", { sheet: "s:x", r: 10, c: 0 }],
    ["main:3,", null],
    ["main:,4", null],
    ["main:3,4x", null],
    ["main:3", null],
    ["view", null],
  ])("key %s reads as %j", (key, want) => expect(parseCellKey(key)).toEqual(want));

  it("leaves out empty styles and removes empty cells", () => {
    expect(writeCell({ v: "1", s: {} })).toBe('{"v":"1"}');
    expect(writeCell({ v: "", s: { b: false } })).toBeNull();
    expect(writeCell({ v: "", s: { i: true } })).toBe('{"v":"","s":{"i":true}}');
  });
});

describe("sheet names", () => {
  it.each([
    ["  Q1 [draft]: a*b?/c\\ ", [], "Q1 draft abc"],
    ["", [], "Sheet"],
    ["[]", [], "Sheet"],
    ["x".repeat(40), [], "x".repeat(31)],
    ["Data", ["data"], "Data 2"],
    ["Data", ["data", "Data 2", "DATA 3"], "Data 4"],
    ["y".repeat(31), ["y".repeat(31)], "y".repeat(28) + " 2"],
  ])("%j among %j → %j", (name, others, want) => {
    expect(uniqueSheetName(name, others)).toBe(want);
  });

  it("falls back to four random characters after 99", () => {
    const others = ["Data", ...Array.from({ length: 98 }, (_, i) => `Data ${i + 2}`)];
    expect(uniqueSheetName("Data", others, () => 0)).toBe("Data aaaa");
    expect(cleanSheetName(" a ")).toBe("a");
  });
});

describe("workbook", () => {
  it("indexes cells from change events, local and remote", () => {
    const a = new Y.Doc();
    const b = new Y.Doc();
    const wa = new Workbook(a);
    const wb = new Workbook(b);
    wa.ensureSheets();
    wa.setCells("main", [
      { r: 0, c: 0, v: "1" },
      { r: 2, c: 3, v: "=A1", s: { b: true } },
    ]);
    sync(a, b);
    const seen = vi.fn();
    wb.index.onChange(seen);
    expect(wb.cell("main", 2, 3)).toEqual({ v: "=A1", s: { b: true } });
    wa.setCells("main", [{ r: 2, c: 3, v: "" }]);
    sync(a, b);
    expect(wb.cell("main", 2, 3)).toEqual({ v: "", s: { b: true } }); // emptying keeps the style
    expect(seen).toHaveBeenCalledWith(new Set(["main"]));
    wa.setCells("main", [{ r: 2, c: 3, s: null }]);
    sync(a, b);
    expect(wb.cell("main", 2, 3)).toBeUndefined();
    expect(wb.s.cells.has("main:2,3")).toBe(false);
  });

  it("skips writes outside the grid", () => {
    const w = new Workbook(new Y.Doc());
    w.setCells("main", [
      { r: 10000, c: 0, v: "x" },
      { r: 0, c: 256, v: "x" },
    ]);
    expect(w.s.cells.size).toBe(0);
  });

  it("moves legacy keys under main and still reads them before that", () => {
    const doc = new Y.Doc();
    doc.getMap<string>("sheet.cells").set("1,2", "old text");
    doc.getMap<string>("sheet.cells").set("0,0", '{"v":"5"}');
    const w = new Workbook(doc);
    expect(w.cell("main", 1, 2)).toEqual({ v: "old text" });
    w.ensureSheets();
    expect(w.sheets()).toEqual([{ id: "main", name: "Sheet1" }]);
    expect([...w.s.cells.keys()].sort()).toEqual(["main:0,0", "main:1,2"]);
    expect(w.cell("main", 1, 2)).toEqual({ v: "old text" });
  });

  it("creates the first sheet only after the room has answered", async () => {
    const room = new Y.Doc();
    const existing = new Workbook(room);
    existing.ensureSheets();
    existing.addSheet();
    const fresh = new Y.Doc();
    let answer!: () => void;
    const { book, ready } = openWorkbook({ doc: fresh, synced: new Promise((r) => (answer = r)) });
    await Promise.resolve();
    expect(book.sheets()).toEqual([]); // nothing written before the sync
    sync(room, fresh);
    answer();
    await ready;
    sync(room, fresh);
    expect(book.sheets().map((s) => s.name)).toEqual(["Sheet1", "Sheet2"]);
    expect(room.getArray("sheet.sheets").length).toBe(2);
  });

  it("counts two first records made at once as one", () => {
    const a = new Y.Doc();
    const b = new Y.Doc();
    new Workbook(a).ensureSheets();
    const wb = new Workbook(b);
    wb.ensureSheets();
    sync(a, b);
    expect(b.getArray("sheet.sheets").length).toBe(2);
    expect(wb.sheets()).toEqual([{ id: "main", name: "Sheet1" }]);
  });

  it("adds, renames and deletes sheets with their cells and merges", () => {
    const w = new Workbook(new Y.Doc());
    w.ensureSheets();
    const s2 = w.addSheet();
    expect(s2.name).toBe("Sheet2");
    w.renameSheet(s2.id, "sheet1");
    expect(w.sheets()[1].name).toBe("sheet1 2");
    w.setCells(s2.id, [{ r: 0, c: 0, v: "x" }]);
    w.setList("merges", s2.id, [{ r1: 0, c1: 0, r2: 1, c2: 1 }]);
    w.deleteSheet(s2.id);
    expect(w.sheets().map((s) => s.id)).toEqual(["main"]);
    expect(w.s.cells.size).toBe(0);
    expect(w.s.merges.has(s2.id)).toBe(false);
    w.deleteSheet("main"); // the last sheet stays
    expect(w.sheets().length).toBe(1);
  });

  it("undoes only local changes, each cell write and the view change after it a step of its own", () => {
    const a = new Y.Doc();
    const b = new Y.Doc();
    const w = new Workbook(a);
    const other = new Workbook(b);
    w.ensureSheets();
    // All within the undo manager's 300 ms of gathering.
    w.setCells("main", [{ r: 0, c: 0, v: "1" }]);
    w.setCells("main", [{ r: 0, c: 1, v: "2" }]);
    w.setView("main", { freezeAt: { r: 1, c: 1 } });
    sync(a, b);
    other.setCells("main", [{ r: 5, c: 5, v: "theirs" }]);
    sync(a, b);
    w.undo.undo();
    expect(w.view("main").freezeAt).toBeNull();
    expect(w.cell("main", 0, 1)?.v).toBe("2");
    w.undo.undo();
    expect(w.cell("main", 0, 1)).toBeUndefined();
    expect(w.cell("main", 0, 0)?.v).toBe("1");
    w.undo.undo();
    expect(w.cell("main", 0, 0)).toBeUndefined();
    expect(w.cell("main", 5, 5)?.v).toBe("theirs");
    expect(w.sheets().length).toBe(1); // setting up the first sheet is not an undo step
    w.undo.redo();
    expect(w.cell("main", 0, 0)?.v).toBe("1");
    expect(w.cell("main", 0, 1)).toBeUndefined();
  });

  it("gathers view changes less than 300 ms apart into one step", () => {
    const w = new Workbook(new Y.Doc());
    w.ensureSheets();
    w.setCells("main", [{ r: 0, c: 0, v: "1" }]);
    for (const filterText of ["a", "ab", "abc"]) w.setView("main", { filterText });
    w.undo.undo();
    expect(w.view("main").filterText).toBe("");
    expect(w.cell("main", 0, 0)?.v).toBe("1");
  });
});
