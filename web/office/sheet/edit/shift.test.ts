import { describe, expect, it } from "vitest";
import { shiftFormula } from "./shift";

describe("reference shifting", () => {
  it.each([
    ["=A1+B2", 1, 1, "=B2+C3"],
    ["=$A1+A$1+$A$1", 2, 2, "=$A3+C$1+$A$1"],
    ['="A1"&A1', 1, 0, '="A1"&A2'],
    ['="say ""A1"""+A1', 1, 0, '="say ""A1"""+A2'],
    ["=SUM(A1:B3)", 3, 0, "=SUM(A4:B6)"],
    ["=Sheet2!B2*2", 0, 1, "=Sheet2!C2*2"],
    ["='Q1 A1'!A1", 1, 0, "='Q1 A1'!A2"],
    ["=LOG10(A1)", 1, 0, "=LOG10(A2)"], // a call is not a reference
    ["=A1B+_A1+x.A1+A1_", 1, 0, "=A1B+_A1+x.A1+A1_"], // neighbours that block a match
    ["=A1", -1, 0, "=#REF!"],
    ["=A1", 0, -1, "=#REF!"],
    ["=A10000", 1, 0, "=#REF!"],
    ["=IV1", 0, 1, "=#REF!"],
    ["=IU1", 0, 1, "=IV1"],
    ["=$A$1", -5, -5, "=$A$1"],
    ["plain A1", 1, 1, "plain A1"],
  ])("%s by (%i, %i) → %s", (f, dr, dc, want) => {
    expect(shiftFormula(f, dr, dc)).toBe(want);
  });
});
