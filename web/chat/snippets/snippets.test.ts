// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { GRAMMARS, LANGUAGES, extensionOf } from "./languages";
import { detectLanguage, snippetFileName, snippetMessage } from "./snippet";
import { parseMarkup } from "../markup/parse";

describe("snippet text", () => {
  it.each([
    ["comment, language and title", "look", "ts", "app.ts", "let a = 1;  \n\n", "look\n```ts|app.ts\nlet a = 1;\n```"],
    ["a title with bars and line breaks", "", "json", "a|b||c\r\nd", "{}", "```json|a b c d\n{}\n```"],
    ["no language and no title", "", "", "", "x", "```\nx\n```"],
  ])("%s", (_n, comment, lang, title, code, text) => {
    expect(snippetMessage(comment, lang, title, code)).toBe(text);
  });

  it("reads back through the markup as the same language, title and code", () => {
    const text = snippetMessage("hi", "python", "run|me", "print(1)\n");
    expect(parseMarkup(text).find((b) => b.t === "code")).toEqual({ t: "code", lang: "python", title: "run me", code: "print(1)" });
  });

  it.each([
    ["report", "python", "report.py"],
    ["", "json", "Untitled.json"],
    ['a/b\\c:d*e?f"g<h>i|j', "ts", "a b c d e f g h i j.ts"],
    [" // ", "html", "Untitled.html"],
    ["notes", "", "notes.txt"],
    ["notes", "brainfuck", "notes.brainfuck"],
  ])("file name of %j in %j", (title, lang, name) => {
    expect(snippetFileName(title, lang)).toBe(name);
  });
});

describe("languages", () => {
  it("offers 54 entries behind 53 grammars, html through xml", () => {
    expect(LANGUAGES).toHaveLength(54);
    expect(GRAMMARS).toHaveLength(53);
    expect(GRAMMARS).not.toContain("html");
    expect(GRAMMARS).toContain("plaintext");
    expect(extensionOf("objectivec")).toBe("m");
    expect(LANGUAGES.find((l) => l.value === "")?.label).toBe("Plain text");
  });

  const guess = () => "python";
  it.each([
    ["abc", null],
    [" a b c ", null],
    ['{"a": 1}', "json"],
    ["[1, 2, 3]", "json"],
    ["{not json}", "python"],
    ["print('hello')", "python"],
  ])("detects %j", (code, lang) => {
    expect(detectLanguage(code, guess)).toBe(lang);
  });
});

describe("highlighter", () => {
  it("registers exactly the grammars behind the languages", async () => {
    const { GRAMMAR_FNS } = await import("./hljs-bundle");
    expect(Object.keys(GRAMMAR_FNS).sort()).toEqual([...GRAMMARS].sort());
  });

  it("highlights into spans only and escapes what it cannot", async () => {
    const { loadHighlighter, highlightHtml, autoLanguage } = await import("./highlight");
    const hljs = await loadHighlighter();
    const html = highlightHtml(hljs, 'const a = "<img src=x onerror=alert(1)>";', "typescript");
    expect(html).toContain('<span class="hljs-keyword">const</span>');
    expect(html).not.toMatch(/<img/);
    expect(highlightHtml(null, "<b>&", "ts")).toBe("&lt;b&gt;&amp;");
    const guessed = detectLanguage("SELECT id, name FROM users WHERE active = 1 ORDER BY name;", (c) => autoLanguage(hljs, c));
    expect(GRAMMARS).toContain(guessed);
    expect(guessed).not.toBe("plaintext");
  });
});
