import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { Evaluation } from "../formula/evaluate";
import type { CellStyle } from "../model/cell";
import { Workbook } from "../model/workbook";
import { extractFormula, sourceText } from "./ai";
import { chartBars } from "./chart";
import { copyAreas, pasteEdits } from "./clipboard";
import { cellLook, mixColors, ruleLimits } from "./conditional";
import { findMatches } from "./find";
import { toggleMerge } from "./merges";
import { parseNameBox, rangeLabel } from "./names";
import { sortRows } from "./sort";
import { checkEntry, listOptions } from "./validation";

const sheets = [
  { id: "main", name: "Sheet1" },
  { id: "s2", name: "Sales 'Q1'" },
];

describe("name box", () => {
  it.each([
    ["B3", { sheet: "main", area: { r1: 2, c1: 1, r2: 2, c2: 1 } }],
    [" c5:a1 ", { sheet: "main", area: { r1: 0, c1: 0, r2: 4, c2: 2 } }],
    ["sheet1!B2", { sheet: "main", area: { r1: 1, c1: 1, r2: 1, c2: 1 } }],
    ["'Sales ''Q1'''!A1:B2", { sheet: "s2", area: { r1: 0, c1: 0, r2: 1, c2: 1 } }],
    ["hello", { error: "Enter a cell or range like B3 or A1:C5" }],
    ["A1:B2:C3", { error: "Enter a cell or range like B3 or A1:C5" }],
    ["IW1", { error: "Cell is outside the grid" }],
    ["A10001", { error: "Cell is outside the grid" }],
    ["Nope!A1", { error: 'Unknown sheet "Nope"' }],
  ])("%s → %j", (text, want) => {
    expect(parseNameBox(text, sheets, "main")).toEqual(want);
  });

  it.each([
    [[{ r1: 0, c1: 0, r2: 0, c2: 0 }], "A1"],
    [[{ r1: 4, c1: 2, r2: 0, c2: 0 }], "A1:C5"],
    [
      [
        { r1: 0, c1: 0, r2: 1, c2: 1 },
        { r1: 5, c1: 3, r2: 5, c2: 3 },
      ],
      "2 areas (A1:D6)",
    ],
  ])("label of %j is %s", (areas, want) => {
    expect(rangeLabel(areas)).toBe(want);
  });
});

describe("merging", () => {
  const m = [{ r1: 0, c1: 0, r2: 1, c2: 1 }];
  it.each([
    ["a single cell inside unmerges", m, [{ r1: 1, c1: 1, r2: 1, c2: 1 }], { r: 1, c: 1 }, []],
    ["a single cell outside does nothing", m, [{ r1: 5, c1: 5, r2: 5, c2: 5 }], { r: 5, c: 5 }, null],
    ["an overlapping area replaces", m, [{ r1: 1, c1: 1, r2: 3, c2: 1 }], { r: 1, c: 1 }, [{ r1: 1, c1: 1, r2: 3, c2: 1 }]],
    [
      "areas are added in order",
      m,
      [
        { r1: 5, c1: 0, r2: 6, c2: 0 },
        { r1: 2, c1: 4, r2: 2, c2: 5 },
        { r1: 9, c1: 9, r2: 9, c2: 9 },
      ],
      { r: 5, c: 0 },
      [m[0], { r1: 2, c1: 4, r2: 2, c2: 5 }, { r1: 5, c1: 0, r2: 6, c2: 0 }],
    ],
  ])("%s", (_name, merges, areas, active, want) => {
    expect(toggleMerge(merges, areas, active)).toEqual(want);
  });
});

describe("sort", () => {
  it("moves whole rows: values, styles and formulas with their rows", () => {
    const w = new Workbook(new Y.Doc());
    w.ensureSheets();
    const red: CellStyle = { bg: "#ff0000" };
    w.setCells("main", [
      { r: 0, c: 0, v: "Name" },
      { r: 1, c: 0, v: "item 10", s: red },
      { r: 1, c: 1, v: "=B$1+C2" },
      { r: 2, c: 0, v: "item 9" },
      { r: 2, c: 1, v: "=C3*2" },
      { r: 3, c: 0, v: "", s: { b: true } },
      { r: 4, c: 0, v: "apple" },
      { r: 2, c: 2, v: "4" },
      { r: 1, c: 2, v: "1" },
    ]);
    const ev = new Evaluation(w.source());
    const shown = (r: number, c: number) => String(ev.value("main", r, c) ?? "");
    w.setCells(
      "main",
      sortRows(4, 0, (r, c) => w.cell("main", r, c), shown),
    );
    const col = (c: number) => [1, 2, 3, 4].map((r) => w.cell("main", r, c));
    expect(col(0)).toEqual([{ v: "apple" }, { v: "item 9" }, { v: "item 10", s: red }, { v: "", s: { b: true } }]);
    // Formulas keep pointing at their own row; "$" rows stay.
    expect(col(1).map((x) => x?.v)).toEqual([undefined, "=C3*2", "=B$1+C4", undefined]);
    expect(col(2).map((x) => x?.v)).toEqual([undefined, "4", "1", undefined]);
    expect(w.cell("main", 0, 0)?.v).toBe("Name");
  });
});

describe("copy and paste", () => {
  const raw: Record<string, string> = { "0,0": "1", "0,1": "=A1*2", "1,0": "x", "1,1": "=A2" };
  const shownV: Record<string, string> = { "0,0": "1", "0,1": "2", "1,0": "x", "1,1": "x" };
  const reader = {
    raw: (r: number, c: number) => raw[`${r},${c}`] ?? "",
    shown: (r: number, c: number) => shownV[`${r},${c}`] ?? "",
    style: (r: number, c: number) => (r === 0 && c === 0 ? { b: true } : undefined),
  };
  const copy = copyAreas([{ r1: 0, c1: 0, r2: 1, c2: 1 }], reader);

  it("copies areas side by side, missing rows empty", () => {
    expect(copy.text).toBe("1\t2\nx\tx");
    expect(
      copyAreas(
        [
          { r1: 0, c1: 0, r2: 1, c2: 0 },
          { r1: 0, c1: 1, r2: 0, c2: 1 },
        ],
        reader,
      ).text,
    ).toBe("1\t2\nx\t");
  });

  it.each([
    [
      "all",
      [
        { r: 5, c: 5, v: "1", s: { b: true } },
        { r: 5, c: 6, v: "=F6*2", s: null },
        { r: 6, c: 5, v: "x", s: null },
        { r: 6, c: 6, v: "=F7", s: null },
      ],
    ],
    [
      "values",
      [
        { r: 5, c: 5, v: "1" },
        { r: 5, c: 6, v: "2" },
        { r: 6, c: 5, v: "x" },
        { r: 6, c: 6, v: "x" },
      ],
    ],
    [
      "formats",
      [
        { r: 5, c: 5, s: { b: true } },
        { r: 5, c: 6, s: null },
        { r: 6, c: 5, s: null },
        { r: 6, c: 6, s: null },
      ],
    ],
    [
      "transpose",
      [
        { r: 5, c: 5, v: "1", s: { b: true } },
        { r: 6, c: 5, v: "=E7*2", s: null },
        { r: 5, c: 6, v: "x", s: null },
        { r: 6, c: 6, v: "=F7", s: null },
      ],
    ],
  ] as const)("pastes the internal copy: %s", (mode, want) => {
    expect(pasteEdits(copy.text, copy, mode, 5, 5)).toEqual(want);
  });

  it("splits other text into lines and tabs, skipping cells beyond the grid", () => {
    expect(pasteEdits("a\tb\r\nc\n", copy, "all", 9999, 255)).toEqual([{ r: 9999, c: 255, v: "a" }]);
    expect(pasteEdits("a\tb\nc\n", null, "transpose", 0, 0)).toEqual([
      { r: 0, c: 0, v: "a" },
      { r: 1, c: 0, v: "b" },
      { r: 0, c: 1, v: "c" },
    ]);
  });
});

describe("conditional formatting", () => {
  const vals: Record<string, number | string> = { "0,0": 10, "1,0": 20, "2,0": 30, "3,0": "x" };
  const value = (r: number, c: number) => vals[`${r},${c}`] ?? null;
  const bar = { id: "b", r1: 0, c1: 0, r2: 3, c2: 0, kind: "dataBar" as const };
  const scale = { id: "s", r1: 0, c1: 0, r2: 3, c2: 0, kind: "colorScale" as const };
  const limits = new Map([
    ["b", ruleLimits(bar, value)],
    ["s", ruleLimits(scale, value)],
  ]);

  it("bars and scales follow the range's minimum and maximum", () => {
    expect(limits.get("b")).toEqual({ min: 10, max: 30 });
    expect(cellLook([bar], limits, 1, 0, 20).bar).toEqual({ fraction: 0.5, color: "#6366f1" });
    expect(cellLook([bar], limits, 0, 0, 10).bar?.fraction).toBe(0);
    expect(cellLook([scale], limits, 1, 0, 20).bg).toBe(mixColors("#f87171", "#4ade80", 0.5));
    expect(mixColors("#000000", "#ffffff", 0.5)).toBe("#808080");
    const same = new Map([["b", { min: 5, max: 5 }]]);
    expect(cellLook([bar], same, 0, 0, 5).bar?.fraction).toBe(0); // equal limits divide by 1
  });

  it("applies rules in order, the later match winning", () => {
    const rules = [
      { id: "1", r1: 0, c1: 0, r2: 9, c2: 0, kind: "gt" as const, v1: "15" },
      { id: "2", r1: 0, c1: 0, r2: 9, c2: 0, kind: "between" as const, v1: "25", v2: "35", color: "#000001" },
      { id: "3", r1: 0, c1: 0, r2: 9, c2: 0, kind: "eq" as const, v1: "X" },
    ];
    expect(cellLook(rules, limits, 1, 0, 20).bg).toBe("#fecaca");
    expect(cellLook(rules, limits, 2, 0, 30).bg).toBe("#000001");
    expect(cellLook(rules, limits, 3, 0, "x").bg).toBe("#fde68a");
    expect(cellLook(rules, limits, 0, 0, 10).bg).toBeUndefined();
  });
});

describe("chart geometry", () => {
  it("lays bars in slots over the baseline", () => {
    const bars = chartBars(["North", "", "A very long label"], [50, -100, "x"]);
    expect(bars.map((b) => b.label)).toEqual(["North", "Item 2", "A very long "]);
    expect(bars[0]).toMatchObject({ x: 24 + (90 - 58.5) / 2, w: 58.5, h: 59, y: 86 });
    expect(bars[1]).toMatchObject({ h: 118, y: 145 });
    expect(bars[2].h).toBe(0);
    expect(chartBars([], Array(100).fill(1))[0].w).toBe(4);
  });
});

describe("AI formula extraction", () => {
  it.each([
    ["=SUM(A1:A3)", "=SUM(A1:A3)"],
    ["You can use `=SUM(B2:B9)`.", "=SUM(B2:B9)"],
    ["Try this (=AVERAGE(C1:C4)).", "=AVERAGE(C1:C4)"],
    ["Intro line\nResult: =A1*2;\n=B1", "=A1*2"],
    ["x = 5", null],
    ["No formula here", null],
    ["a == b", null],
    ["=(A1+B1)/2!", "=(A1+B1)/2"],
  ])("%j → %s", (answer, want) => {
    expect(extractFormula(answer)).toBe(want);
  });

  it("sends at most 30 rows and 15 columns", () => {
    const rows = Array.from({ length: 40 }, () => Array.from({ length: 20 }, () => "v"));
    const text = sourceText("B2", "A1:T40", rows);
    expect(text.startsWith("Active cell: B2. Selected range A1:T40 as TSV:\n")).toBe(true);
    expect(text.split("\n").length).toBe(31);
    expect(text.split("\n")[1].split("\t").length).toBe(15);
  });
});

describe("validation", () => {
  const rule = { id: "v", r1: 0, c1: 0, r2: 0, c2: 0, kind: "number" as const, min: 1, max: 10 };
  it.each([
    ["0", "Value must be ≥ 1"],
    ["11", "Value must be ≤ 10"],
    ["5", null],
    ["=0", null],
    ["abc", null],
  ])("%s → %s", (text, want) => {
    expect(checkEntry(rule, text)).toBe(want);
  });

  it("lists options from items or distinct values of a range", () => {
    const shown = (r: number) => ["A", "B", "A", "", "C"][r] ?? "";
    expect(listOptions("A1:A5", (r) => shown(r))).toEqual(["A", "B", "C"]);
    expect(listOptions(" x, y ,,z", shown)).toEqual(["x", "y", "z"]);
    expect(listOptions("A1:A10000", () => String(Math.random())).length).toBe(500);
  });
});

describe("find", () => {
  it("orders matches by row and column, any case", () => {
    const cells: [number, number, string][] = [
      [2, 0, "Apple"],
      [0, 3, "pineapple"],
      [0, 1, "APP"],
      [1, 1, "pear"],
    ];
    expect(findMatches("app", cells)).toEqual([
      { r: 0, c: 1 },
      { r: 0, c: 3 },
      { r: 2, c: 0 },
    ]);
  });
});
