import { describe, expect, it } from "vitest";
import { neutralizeMarkup, openableHref, sanitizeToFragment, sanitizeToString } from "./sanitize";

const PNG = "data:image/png;base64,iVBORw0KGgo=";

describe("document sanitiser", () => {
  it.each([
    ["<p>hi</p><script>alert(1)</script>", "<p>hi</p>"],
    ['<img src="x" onerror="alert(1)" alt="chart">', "chart"],
    ['<p style="color:red" onclick="x()">t</p>', "<p>t</p>"],
    ["<style>body{display:none}</style><p>t</p>", "<p>t</p>"],
    ['<img src="https://tracker.example/p.png" alt="Logo">', "Logo"],
    ['<a href="javascript:alert(1)">x</a>', "<a>x</a>"],
    ['<a href="/relative/page">x</a>', "<a>x</a>"],
    ['<a href="other.html">x</a>', "<a>x</a>"],
    ['<a href="mailto:a@b.test" target="_blank">mail</a>', '<a href="mailto:a@b.test">mail</a>'],
    ['<a href="https://example.com/">web</a>', '<a href="https://example.com/">web</a>'],
    [`<img src="${PNG}" alt="pic">`, `<img src="${PNG}" alt="pic">`],
    ['<form action="https://x"><input name="a"></form><p>t</p>', "<p>t</p>"],
    ['<iframe src="https://x"></iframe><p>t</p>', "<p>t</p>"],
    ['<base href="https://evil/"><meta http-equiv="refresh" content="0;url=https://x"><p>t</p>', "<p>t</p>"],
    ["<table><tr><td>1</td></tr></table>", "<table><tbody><tr><td>1</td></tr></tbody></table>"],
  ])("%s → %s", (input, output) => expect(sanitizeToString(input)).toBe(output));

  it("builds nodes without markup strings", () => {
    const frag = sanitizeToFragment('<h1>T</h1><a href="https://x.test/">l</a>');
    expect(frag.querySelector("h1")?.textContent).toBe("T");
    expect(openableHref(frag.querySelector("a"))).toBe("https://x.test/");
  });

  it("offers no href for links it did not keep", () => {
    const frag = sanitizeToFragment('<a href="file:///etc/passwd">x</a>');
    expect(openableHref(frag.querySelector("a"))).toBeNull();
  });
});

describe("markup neutralised before the browser parses it", () => {
  it.each([
    ['<img src="x" onerror="alert(1)">', '<img src="x" data-removed-onerror="alert(1)">'],
    ['<p title="a>b" style="x" ONCLICK=go()>', '<p title="a>b" data-removed-style="x" data-removed-ONCLICK=go()>'],
    ['<base href="https://x/"><STYLE>p{}</STYLE>', '<x-removed-base href="https://x/"></x-removed-base><x-removed-style>p{}</x-removed-style>'],
    ["<p>a > b, onerror=1</p>", "<p>a > b, onerror=1</p>"],
    ['<a href="https://x/?style=1">l</a>', '<a href="https://x/?style=1">l</a>'],
  ])("%s", (input, out) => expect(neutralizeMarkup(input)).toBe(out));

  it("style text survives nowhere, the text of other elements does", () => {
    expect(sanitizeToString("<style>p{color:red}</style><p>kept</p>")).toBe("<p>kept</p>");
  });
});
