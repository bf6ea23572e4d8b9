import { describe, expect, it } from "vitest";
import { csvField, toCsv } from "./csv";

describe("CSV cell", () => {
  // [value, quoted only when needed, every cell quoted]
  it.each<[unknown, string, string]>([
    ["plain", "plain", '"plain"'],
    ["Austin, TX", '"Austin, TX"', '"Austin, TX"'],
    ['Quinn "Q" Lee', '"Quinn ""Q"" Lee"', '"Quinn ""Q"" Lee"'],
    ["two\nlines", '"two\nlines"', '"two\nlines"'],
    ["cr\ronly", '"cr\ronly"', '"cr\ronly"'],
    ["=SUM(A1)", "'=SUM(A1)", '"\'=SUM(A1)"'],
    ["@cmd", "'@cmd", '"\'@cmd"'],
    ["+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0", "\"'+cmd|' /C calc'!A0\""],
    ["-A1", "'-A1", '"\'-A1"'],
    ["\tx", "'\tx", '"\'\tx"'],
    ["\rx", '"\'\rx"', '"\'\rx"'],
    ['=HYPERLINK("x","y")', '"\'=HYPERLINK(""x"",""y"")"', '"\'=HYPERLINK(""x"",""y"")"'],
    ["+91 98765 43210", "+91 98765 43210", '"+91 98765 43210"'],
    ["-(555) 123.45", "-(555) 123.45", '"-(555) 123.45"'],
    ["a=b", "a=b", '"a=b"'],
    [42, "42", '"42"'],
    [null, "", '""'],
    [undefined, "", '""'],
  ])("%j", (v, needed, always) => {
    expect(csvField(v)).toBe(needed);
    expect(csvField(v, "always")).toBe(always);
  });
});

describe("CSV text", () => {
  const rows = [
    [1, "x,y"],
    ["", null],
  ];
  it.each<[string, Parameters<typeof toCsv>[2], string]>([
    ["LF, quoted when needed", undefined, 'A,B\n1,"x,y"\n,'],
    ["CR LF", { eol: "\r\n" }, 'A,B\r\n1,"x,y"\r\n,'],
    ["every cell quoted", { quoting: "always" }, '"A","B"\n"1","x,y"\n"",""'],
    ["every cell quoted, CR LF", { quoting: "always", eol: "\r\n" }, '"A","B"\r\n"1","x,y"\r\n"",""'],
  ])("%s", (_, options, want) => expect(toCsv(["A", "B"], rows, options)).toBe(want));
  it("writes the header alone without rows", () => expect(toCsv(["Name", "Email"], [])).toBe("Name,Email"));
});
