import { describe, expect, it } from "vitest";
import { ChunkBuffer } from "./chunks";

describe("chunk order", () => {
  const c = (seq: number) => ({ seq, chunk: String.fromCharCode(96 + seq) });
  const cases: Array<[string, number[][], string, boolean]> = [
    ["in order", [[1, 2, 3]], "abc", false],
    ["a repeat adds nothing", [[1, 2], [2], [1, 2]], "ab", false],
    ["a late chunk already drawn adds nothing", [[1, 2, 3], [2]], "abc", false],
    ["a realtime chunk overtaking the log read waits for it", [[3], [1, 2]], "abc", false],
    ["a gap holds what follows it", [[1], [3, 4]], "a", true],
    ["the gap filled draws the rest in order", [[1], [4, 3], [2]], "abcd", false],
  ];
  it.each(cases)("%s", (_, batches, want, gap) => {
    const b = new ChunkBuffer();
    expect(batches.map((x) => b.add(x.map(c))).join("")).toBe(want);
    expect(b.hasGap).toBe(gap);
  });
  it("knows where to read on after the gap", () => {
    const b = new ChunkBuffer();
    b.add([c(1), c(2), c(5)]);
    expect(b.contiguous).toBe(2);
  });
});
