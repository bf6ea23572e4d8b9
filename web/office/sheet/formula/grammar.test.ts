import { describe, expect, it } from "vitest";
import { cachedParse } from "./ast";
import { calc, valueOf } from "./fixture";

describe("tokens, precedence and values", () => {
  it.each([
    ["=-2^2", -4],
    ["=2^3^2", 512],
    ["=2^-1", 0.5],
    ["=1+2*3", 7],
    ["=(1+2)*3", 9],
    ["=7%3", 1],
    ["=-7%3", -1],
    ["=10/4", 2.5],
    ["=1/0", "#DIV/0!"],
    ["=5%0", "#DIV/0!"],
    ["=1<2", 1],
    ["=1+1=2", 1],
    ["=2>=3", 0],
    ["=1<>1", 0],
    ['="abc"="ABC"', 1],
    ['="b">"A"', 1],
    ['=10<"9"', 1], // text on either side compares both as text
    ['="say ""hi"""', 'say "hi"'],
    ['="open', "#VALUE!"],
    ["= 1 +   2", 3],
    ["=.5+1.", 1.5],
    ["=1.2.3", "#VALUE!"],
    ["=1e3", "#VALUE!"], // no exponent numbers: 1 followed by the cell E3
    ["=TRUE", "#NAME?"],
    ["=FOO(1)", "#NAME?"],
    ["=sum(1,2)", 3],
    ["=1&2", "#VALUE!"],
    ["=A1:B2", "#VALUE!"], // ranges only as arguments
    ["=SUM(A1:B2)+1", 1],
    ["=", "#VALUE!"],
    ["=(1", "#VALUE!"],
    ["=1 2", "#VALUE!"],
    ["=2^1024", "#NUM!"],
    ["=A1", 0], // empty becomes 0
    ['="12"+1', 13],
    ['="x"+1', "#VALUE!"],
    ['="#note"', "#note"],
  ])("%s → %s", (f, want) => {
    expect(calc(f)).toBe(want);
  });

  it("reads references up to column XFD and six row digits", () => {
    expect(calc("=XFD999999")).toBe(0);
    expect(calc("=XFE1")).toBe("#NAME?");
    expect(calc("=A1048577")).toBe("#NAME?");
    expect(calc("=LOG10(100)")).toBe(2); // shaped like a cell, but a call
  });

  it("keeps one parse per distinct formula text", () => {
    expect(cachedParse("A1+1")).toBe(cachedParse("A1+1"));
  });

  it.each([
    ["=A1", { A1: "#N/A" }, "#N/A"],
    ["=SUM(A1,2)", { A1: "#N/A" }, 2],
    ["=A1+1", { A1: " 41 " }, 42],
    ["=A1", { A1: "text" }, "text"],
    ["=SUM(A1:A3)", { A1: "1", A2: "x", A3: '="5"' }, 6], // numeric text inside a range is a number
    ["=ABS(A1:A3)", { A1: "-4", A2: "9" }, 4], // a range as a single value is its first
    ["=A1*2", { A1: "=1/0" }, "#DIV/0!"],
  ])("%s over %j → %s", (f, cells, want) => {
    expect(calc(f, cells)).toBe(want);
  });
});

describe("recalculation", () => {
  it("marks both cells of a cycle", () => {
    const book = { main: { cells: { A1: "=B1", B1: "=A1", C1: "=A1+1" } } };
    expect(valueOf(book, "main", "A1")).toBe("#CYCLE!");
    expect(valueOf(book, "main", "B1")).toBe("#CYCLE!");
    expect(valueOf(book, "main", "C1")).toBe("#CYCLE!");
  });

  it("a branch not taken does not see a cycle", () => {
    const book = { main: { cells: { A1: "=IF(1,5,B1)", B1: "=A1" } } };
    expect(valueOf(book, "main", "B1")).toBe(5);
  });

  it("follows chains longer than the stack from their far end", () => {
    const cells: Record<string, string> = { A20000: "1" };
    for (let r = 1; r < 20000; r++) cells[`A${r}`] = `=A${r + 1}+1`;
    expect(valueOf({ main: { cells } }, "main", "A1")).toBe(20000);
  }, 30_000); // 20,000 formulas: slow on a loaded machine, not a measure of speed

  it("finds a cycle longer than the stack", () => {
    const cells: Record<string, string> = {};
    for (let r = 1; r <= 3000; r++) cells[`A${r}`] = `=A${(r % 3000) + 1}`;
    expect(valueOf({ main: { cells } }, "main", "A1")).toBe("#CYCLE!");
  });

  const book = {
    main: { name: "Sheet1", cells: { A1: "2" } },
    s2: { name: "Data Q1", cells: { A1: "10", B2: "=Sheet1!A1*3" } },
    s3: { name: "It's", cells: { A1: "7" } },
  };
  it.each([
    ["='Data Q1'!A1+Sheet1!A1", 12],
    ["=s2!B2", 6], // by id
    ["=sheet1!a1", 2], // by name in any case
    ["='It''s'!A1", 7],
    ["=Nowhere!A1", 0], // an unknown sheet reads as empty
    ["=SUM('Data Q1'!A1:B2)", 16],
    ["=SUM(A1:'Data Q1'!A1)", 10], // the sheet of the second reference
  ])("%s → %s", (f, want) => {
    expect(valueOf({ ...book, main: { ...book.main, cells: { ...book.main.cells, C1: f } } }, "main", "C1")).toBe(want);
  });
});
