// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import {
  MAIL_ATTACHMENT_ATTR,
  MAIL_IMAGE_PLACEHOLDER,
  neutralizeMarkup,
  openableHref,
  sanitizeMailToFragment,
  sanitizeToFragment,
  sanitizeToString,
} from "./sanitize";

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

describe("mail profile", () => {
  const OWN = "/api/email/messages/m1/attachments/";
  const html = (input: string) => {
    const box = document.createElement("div");
    box.append(sanitizeMailToFragment(input, OWN));
    return box.innerHTML;
  };

  it.each([
    ["script", "<p>hi</p><script>window.pwned = 1</script>", "<p>hi</p>"],
    ["onerror", '<img src="x" onerror="window.pwned = 1" alt="chart">', `<span class="${MAIL_IMAGE_PLACEHOLDER}">chart</span>`],
    ["iframe", '<iframe src="https://x.test/" srcdoc="<b>x</b>"></iframe><p>t</p>', "<p>t</p>"],
    ["form", '<form action="https://x.test/"><input name="a"><button>go</button></form><p>t</p>', "go<p>t</p>"],
    ["meta refresh", '<meta http-equiv="refresh" content="0;url=https://x.test/"><p>t</p>', "<p>t</p>"],
    ["base", '<base href="https://evil.test/"><a href="https://ok.test/">l</a>', '<a href="https://ok.test/">l</a>'],
    ["svg", '<svg onload="window.pwned = 1"><script>1</script></svg><p>t</p>', "<p>t</p>"],
    ["javascript link", '<a href="javascript:window.pwned=1">x</a>', "<a>x</a>"],
    ["relative link", '<a href="/settings">x</a>', "<a>x</a>"],
    ["target", '<a href="https://ok.test/" target="_top">x</a>', '<a href="https://ok.test/">x</a>'],
    ["remote image", '<img src="https://tracker.test/p.gif" alt="Logo">', `<span class="${MAIL_IMAGE_PLACEHOLDER}">Logo</span>`],
    ["remote image without alt", '<img src="http://tracker.test/p.gif">', `<span class="${MAIL_IMAGE_PLACEHOLDER}">[image]</span>`],
    ["srcset", `<img src="${PNG}" srcset="https://tracker.test/2x.png 2x" alt="p">`, `<img src="${PNG}" alt="p">`],
    [
      "background",
      '<table background="https://tracker.test/bg.png"><tbody><tr><td>1</td></tr></tbody></table>',
      "<table><tbody><tr><td>1</td></tr></tbody></table>",
    ],
    ["media", '<video poster="https://x.test/p.png" src="https://x.test/v.mp4"></video><audio src="https://x.test/a.mp3"></audio><p>t</p>', "<p>t</p>"],
    ["own attachment", `<img src="${OWN}a7" alt="inline">`, `<img alt="inline" ${MAIL_ATTACHMENT_ATTR}="${OWN}a7">`],
    ["another message's path", `<img src="${OWN}../../m2/export" alt="x">`, `<span class="${MAIL_IMAGE_PLACEHOLDER}">x</span>`],
    ["url( style", '<p style="color: red; background-image: url(https://tracker.test/bg.png)">t</p>', '<p style="color: red;">t</p>'],
    ["fixed position", '<div style="position: fixed; top: 0; font-weight: bold">t</div>', '<div style="top: 0px; font-weight: bold;">t</div>'],
    ["sticky position", '<div style="position: sticky">t</div>', "<div>t</div>"],
    ["relative position kept", '<div style="position: relative">t</div>', '<div style="position: relative;">t</div>'],
  ])("%s", (_case, input, output) => expect(html(input)).toBe(output.replace(' style=""', "")));

  it("leaves the document profile's images alone", () => {
    sanitizeMailToFragment(`<img src="${OWN}a1">`, OWN);
    expect(sanitizeToString(`<img src="${OWN}a1" alt="a">`)).toBe("a");
  });
});
