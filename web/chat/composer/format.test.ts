import { describe, expect, it } from "vitest";
import { mentionMatches, mentionQuery, slashMatches, toggleFormat } from "./format";

describe("formatting toggles", () => {
  const sel = (text: string) => {
    const start = text.indexOf("[");
    const end = text.indexOf("]") - 1;
    return { text: text.replace("[", "").replace("]", ""), start, end };
  };
  it.each([
    ["wraps a plain selection in bold", "a [x] b", "**", "a **[x]** b"],
    ["Bold unwraps a selection wrapped in double asterisks", "[**x**]", "**", "[x]"],
    ["Italic on a bold selection wraps it again", "[**x**]", "*", "*[**x**]*"],
    ["removes markers directly around the selection", "**[x]**", "**", "[x]"],
    ["Italic unwraps single asterisks", "[*x*]", "*", "[x]"],
    ["Italic does not strip the doubled markers around", "**[x]**", "*", "***[x]***"],
    ["Strikethrough unwraps", "~~[x]~~", "~~", "[x]"],
    ["wraps an empty selection", "a[]", "**", "a**[]**"],
  ])("%s", (_name, before, marker, after) => {
    const b = sel(before);
    const out = toggleFormat(b.text, b.start, b.end, marker);
    const a = sel(after);
    expect(out).toEqual({ text: a.text, start: a.start, end: a.end });
  });
});

describe("triggers", () => {
  it.each([
    ["@", ""],
    ["hi @an", "an"],
    ["hi\n@a.b", "a.b"],
    ["mail a@b", null],
    ["@an lee", null],
    ["no", null],
  ])("mention before caret %j", (text, q) => {
    expect(mentionQuery(text)).toBe(q);
  });

  it.each([
    ["/", ["/task", "/remind", "/meeting", "/poll"]],
    ["/re", ["/remind"]],
    ["/x", []],
    ["/task now", null],
    ["task", null],
  ])("slash %j", (text, names) => {
    const got = slashMatches(text);
    expect(got === null ? null : got.map((c) => c.name)).toEqual(names);
  });

  it("lists at most six members whose name holds the query, ignoring case", () => {
    const members = ["Ann", "Anna", "Joanne", "Dan", "Hannah", "Nancy", "Ana", "Bo"].map((name) => ({ name }));
    expect(mentionMatches(members, "AN").map((m) => m.name)).toEqual(["Ann", "Anna", "Joanne", "Dan", "Hannah", "Nancy"]);
  });
});
