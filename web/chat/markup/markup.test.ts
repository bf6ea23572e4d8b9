import { describe, expect, it } from "vitest";
import { decodeMentions, encodeMentions } from "./mentions";
import { firstUrl, parseInline, parseMarkup, type Inline } from "./parse";

const people = [
  { id: "u-ann", name: "Ann" },
  { id: "u-annlee", name: "Ann Lee" },
  { id: "u-bo", name: "Bo" },
];

describe("mention encoding", () => {
  it.each([
    ["@Ann Lee hi", "<@u-annlee> hi"],
    ["@Ann hi", "<@u-ann> hi"],
    ["hi @Ann", "hi <@u-ann>"],
    ["@Anna", "@Anna"],
    ["@Ann1", "@Ann1"],
    ["@Ann.", "@Ann."],
    ["@Ann-x", "@Ann-x"],
    ["@Ann_x", "@Ann_x"],
    ["@Ann, @Bo!", "<@u-ann>, <@u-bo>!"],
    ["mail ann@Bo.com or x@Bo", "mail ann@Bo.com or x@Bo"],
    ["(@Bo)", "(<@u-bo>)"],
  ])("%s", (text, encoded) => {
    expect(encodeMentions(text, people)).toBe(encoded);
  });

  it("ignores blank candidate names", () => {
    expect(encodeMentions("@ x", [{ id: "blank", name: " " }])).toBe("@ x");
  });

  it.each([
    ["<@u-ann> and <@u-annlee>", "@Ann and @Ann Lee"],
    ["<@nobody>", "@nobody"],
    ["<@bad id>", "<@bad id>"],
  ])("decodes %s", (text, shown) => {
    const names: Record<string, string> = { "u-ann": "Ann", "u-annlee": "Ann Lee" };
    expect(decodeMentions(text, (id) => names[id])).toBe(shown);
  });
});

// A compact form of inline tokens for the tables.
function show(tokens: Inline[]): string {
  return tokens
    .map((t) => {
      switch (t.t) {
        case "text":
          return t.text;
        case "code":
          return `code(${t.text})`;
        case "link":
          return `link(${t.label}|${t.url})`;
        case "url":
          return `url(${t.url})`;
        case "mention":
          return `mention(${t.id})`;
        case "atName":
          return `at(${t.name})`;
        default:
          return `${t.t}(${show(t.children)})`;
      }
    })
    .join("");
}

describe("inline markup", () => {
  it.each([
    ["**bold** and *it*", "strong(bold) and em(it)"],
    ["***both***", "strongEm(both)"],
    ["~~gone~~ ~also~", "strike(gone) strike(also)"],
    ["*one\ntwo*", "*one\ntwo*"],
    ["**one\ntwo**", "strong(one\ntwo)"],
    ["*a**b*", "em(a**b)"],
    ["** **x", "strong( )x"],
    ["**open", "**open"],
    ["a * b", "a * b"],
    ["`x*y*` and ``", "code(x*y*) and ``"],
    ["`a\nb`", "`a\nb`"],
    ["[site](https://e.com/a) [no](ftp://x)", "link(site|https://e.com/a) [no](ftp://x)"],
    ["see https://e.com/x?y=1. next", "see url(https://e.com/x?y=1). next"],
    ["(http://e.com)", "(url(http://e.com))"],
    ["javascript:alert(1)", "javascript:alert(1)"],
    ["hi <@u1> and @ada.l", "hi mention(u1) and at(ada.l)"],
    ["ann@corvanta.test", "ann@corvanta.test"],
    ["**bold *in* it**", "strong(bold em(in) it)"],
  ])("%j", (text, shape) => {
    expect(show(parseInline(text))).toBe(shape);
  });
});

describe("blocks", () => {
  it.each([
    ["```js|app.js\nlet a = 1;\n```", [{ t: "code", lang: "js", title: "app.js", code: "let a = 1;" }]],
    ["```\nplain\n```", [{ t: "code", lang: "", title: "", code: "plain" }]],
    ["```JSON\n{}\n```", [{ t: "code", lang: "json", title: "", code: "{}" }]],
    ["```not a lang line\ncode\n```", [{ t: "code", lang: "", title: "", code: "not a lang line\ncode\n" }]],
  ])("fence %j", (content, blocks) => {
    expect(parseMarkup(content).filter((b) => b.t === "code")).toEqual(blocks);
  });

  it("splits lists when their kind changes and keeps quotes, headings and paragraphs", () => {
    const blocks = parseMarkup("intro\nmore\n- a\n* b\n1. c\n2) d\n+ e\n> said\n## Title\n\nend");
    expect(blocks.map((b) => (b.t === "list" ? `${b.ordered ? "ol" : "ul"}${b.items.length}` : b.t))).toEqual([
      "paragraph",
      "ul2",
      "ol2",
      "ul1",
      "quote",
      "heading",
      "paragraph",
    ]);
    const first = blocks[0]!;
    expect(first.t === "paragraph" && show(first.inline)).toBe("intro\nmore");
  });

  it("text around a fence stays markup", () => {
    const blocks = parseMarkup("look\n```py\nx=1\n```\n**done**");
    expect(blocks.map((b) => b.t)).toEqual(["paragraph", "code", "paragraph"]);
  });
});

describe("first URL", () => {
  it.each([
    ["go to https://e.com/a, now", "https://e.com/a"],
    ["'https://e.com/q'", "https://e.com/q"],
    ["<https://e.com/x>", "https://e.com/x"],
    ["none here", null],
    ["https://", null],
  ])("%s", (text, url) => {
    expect(firstUrl(text)).toBe(url);
  });
});
