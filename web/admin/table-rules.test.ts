import { describe, expect, it } from "vitest";
import { countLine, filterAndSort, nextSort, pageOf, tablePageButtons, visibleColumns, type SortState } from "./table-rules";

describe("sort cycle", () => {
  it("goes ascending, descending, off, and starts another column ascending", () => {
    const seen: Array<SortState | null> = [];
    let s: SortState | null = null;
    for (let i = 0; i < 4; i++) seen.push((s = nextSort(s, "name")));
    expect(seen).toEqual([{ column: "name", dir: "asc" }, { column: "name", dir: "desc" }, null, { column: "name", dir: "asc" }]);
    expect(nextSort({ column: "name", dir: "desc" }, "email")).toEqual({ column: "email", dir: "asc" });
  });
});

describe("search and sort", () => {
  type R = { name: string; n: number | null };
  const rows: R[] = [
    { name: "beta", n: 10 },
    { name: "Alpha", n: 9 },
    { name: "gamma", n: null },
    { name: "alpha 2", n: 100 },
  ];
  const text = (r: R) => r.name;
  const value = (r: R, c: string) => (c === "n" ? r.n : r.name);
  it.each<[string, string, SortState | null, string[]]>([
    ["no search, no sort keeps the order", "", null, ["beta", "Alpha", "gamma", "alpha 2"]],
    ["search ignores case", "ALPHA", null, ["Alpha", "alpha 2"]],
    ["text ascending", "", { column: "name", dir: "asc" }, ["Alpha", "alpha 2", "beta", "gamma"]],
    ["numbers by value, empty last", "", { column: "n", dir: "asc" }, ["Alpha", "beta", "alpha 2", "gamma"]],
    ["descending keeps empty last", "", { column: "n", dir: "desc" }, ["alpha 2", "beta", "Alpha", "gamma"]],
    ["search then sort", "a", { column: "name", dir: "desc" }, ["gamma", "beta", "alpha 2", "Alpha"]],
  ])("%s", (_, needle, sort, want) => expect(filterAndSort(rows, needle, text, sort, value).map((r) => r.name)).toEqual(want));
});

describe("paging", () => {
  const rows = Array.from({ length: 23 }, (_, i) => i + 1);
  it.each<[number, number, number[], number, number]>([
    [1, 10, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], 1, 3],
    [3, 10, [21, 22, 23], 3, 3],
    [9, 10, [21, 22, 23], 3, 3],
    [0, 25, rows, 1, 1],
  ])("page %i of %i rows", (page, size, want, shown, last) => {
    expect(pageOf(rows, page, size)).toEqual({ rows: want, page: shown, last });
  });
  it("shows one empty page without rows", () => expect(pageOf([], 4, 10)).toEqual({ rows: [], page: 1, last: 1 }));
  it.each<[number, number, Array<number | "…">]>([
    [1, 1, [1]],
    [1, 3, [1, 2, 3]],
    [5, 10, [1, "…", 4, 5, 6, "…", 10]],
    [2, 10, [1, 2, 3, "…", 10]],
    [10, 10, [1, "…", 9, 10]],
  ])("page %i of %i shows %j", (cur, last, want) => expect(tablePageButtons(cur, last)).toEqual(want));
  it.each<[number, number, number, string]>([
    [2, 10, 23, "Showing 11–20 of 23"],
    [3, 10, 23, "Showing 21–23 of 23"],
    [1, 10, 0, "Showing 0–0 of 0"],
  ])("count line of page %i", (p, s, t, want) => expect(countLine(p, s, t)).toBe(want));
});

it("keeps the chosen columns in the table's order", () => {
  const cols = [{ id: "a" }, { id: "b" }, { id: "c" }];
  expect(visibleColumns(cols, new Set(["b"])).map((c) => c.id)).toEqual(["a", "c"]);
});
