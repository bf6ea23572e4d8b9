import { describe, expect, it } from "vitest";
import { cssOf, LineDisplay, lineText, parseText } from "./ansi";

const texts = (s: string) => parseText(s).map(lineText);

describe("cleaning", () => {
  const cases: Array<[string, string, string[]]> = [
    ["progress lines keep the text after the last CR", "10%\r50%\r100%", ["100%"]],
    ["a CRLF ending is a line end", "a\r\nb\r\n", ["a", "b"]],
    ["CSI cursor moves and erases go", "a\x1b[2K\x1b[1Gb\x1b[3A\x1b[?25lc", ["abc"]],
    ["OSC titles end at BEL or ST", "\x1b]0;title\x07x\x1b]2;t\x1b\\y", ["xy"]],
    ["charset and keypad selections go", "\x1b(Ba\x1b)0b\x1b=c\x1b>d", ["abcd"]],
    ["other control characters go, tabs stay", "a\x07b\x08c\td\x00", ["abc\td"]],
    ["lines split at newlines", "one\ntwo\n\nfour", ["one", "two", "", "four"]],
  ];
  it.each(cases)("%s", (_, raw, want) => expect(texts(raw)).toEqual(want));
});

describe("colours and weights", () => {
  it("bold red, then 22 ends bold, then 39 ends the colour", () => {
    const [line] = parseText("\x1b[1;31mA\x1b[22mB\x1b[39mC");
    expect(line!.map((r) => [r.text, r.style])).toEqual([
      ["A", { bold: true, color: "#f87171" }],
      ["B", { color: "#f87171" }],
      ["C", {}],
    ]);
  });
  it.each([
    [90, "#9ca3af"],
    [91, "#fca5a5"],
    [92, "#86efac"],
    [93, "#fde047"],
    [94, "#93c5fd"],
    [95, "#d8b4fe"],
    [96, "#67e8f9"],
    [97, "#ffffff"],
    [30, "#6b7280"],
    [37, "#e5e7eb"],
  ])("code %i is %s", (n, color) => expect(parseText(`\x1b[${n}mx`)[0]![0]!.style.color).toBe(color));
  it("dim, italic and underline, ended by 22, 23, 24 and reset by 0 or an empty SGR", () => {
    const [line] = parseText("\x1b[2;3;4ma\x1b[22mb\x1b[23mc\x1b[24md\x1b[1me\x1b[0mf\x1b[1mg\x1b[mh");
    expect(line!.map((r) => [r.text, cssOf(r.style)])).toEqual([
      ["a", { opacity: 0.6, fontStyle: "italic", textDecoration: "underline" }],
      ["b", { fontStyle: "italic", textDecoration: "underline" }],
      ["c", { textDecoration: "underline" }],
      ["d", {}],
      ["e", { fontWeight: 600 }],
      ["f", {}],
      ["g", { fontWeight: 600 }],
      ["h", {}],
    ]);
  });
  it("a colour set before a CR still colours the text after it, and carries to the next line", () => {
    const lines = parseText("\x1b[32m10%\r50%\nnext");
    expect(lines.map((l) => l.map((r) => [r.text, r.style.color]))).toEqual([[["50%", "#4ade80"]], [["next", "#4ade80"]]]);
  });
});

describe("streaming", () => {
  it("an escape split across chunks is neither shown nor lost", () => {
    const d = new LineDisplay();
    d.push("ok \x1b[3");
    expect(d.lines().map(lineText)).toEqual(["ok "]);
    d.push("1mred\n");
    expect(d.lines()[0]!.map((r) => [r.text, r.style.color])).toEqual([
      ["ok ", undefined],
      ["red", "#f87171"],
    ]);
  });
  it("a progress line rewritten over chunks shows its newest state", () => {
    const d = new LineDisplay();
    d.push("10%");
    d.push("\r50%");
    expect(d.lines().map(lineText)).toEqual(["50%"]);
    d.push("\r100%\ndone\n");
    expect(d.lines().map(lineText)).toEqual(["100%", "done"]);
  });
});
