import { describe, expect, it } from "vitest";
import { fenceLanguage, impactQuery, splitAnswer } from "./ai-rules";

describe("answer splitting", () => {
  const cases: Array<[string, string, unknown[]]> = [
    [
      "plain paragraphs",
      "One.\n\nTwo.",
      [
        { kind: "text", text: "One." },
        { kind: "text", text: "Two." },
      ],
    ],
    [
      "text, code, text",
      "Look:\n```ts\nconst a = 1;\n```\nDone.",
      [
        { kind: "text", text: "Look:" },
        { kind: "code", lang: "ts", code: "const a = 1;" },
        { kind: "text", text: "Done." },
      ],
    ],
    ["a fence without a language", "```\nx\ny\n```", [{ kind: "code", lang: "", code: "x\ny" }]],
    [
      "an unclosed fence runs to the end",
      "A\n```js\nlet b;",
      [
        { kind: "text", text: "A" },
        { kind: "code", lang: "js", code: "let b;" },
      ],
    ],
    ["markup stays text", "<b>hi</b>", [{ kind: "text", text: "<b>hi</b>" }]],
  ];
  it.each(cases)("%s", (_, text, want) => expect(splitAnswer(text)).toEqual(want));
});

describe("impact input", () => {
  it.each([
    ["src/charge.ts", { path: "src/charge.ts" }],
    ["charge.ts", { path: "charge.ts" }],
    ["lib/", { path: "lib/" }],
    ["charge", { symbol: "charge" }],
    ["Charge.create", { path: "Charge.create" }],
    ["v1.2", { symbol: "v1.2" }],
    ["  main  ", { symbol: "main" }],
  ])("%s", (input, want) => expect(impactQuery(input)).toEqual(want));
});

it.each([
  ["ts", "typescript"],
  ["TSX", "typescript"],
  ["json", "json"],
  ["", ""],
])("fence %s loads %s", (a, b) => expect(fenceLanguage(a)).toBe(b));
