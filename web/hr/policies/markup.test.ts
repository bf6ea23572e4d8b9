// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { firstLine, markupForEditor, normaliseColor, normalisePolicyHtml, policyPlainText, RULE_LINE, tokenizePolicy, wordCount } from "./markup";

describe("normalisePolicyHtml", () => {
  it.each([
    ["rgb() colour becomes hex", '<p><span style="color: rgb(185, 28, 28)">red</span></p>', '<p><font color="#b91c1c">red</font></p>'],
    [
      "a colour equal to its parent's is dropped",
      '<p><font color="#B91C1C">a<span style="color:#b91c1c">b</span></font></p>',
      '<p><font color="#b91c1c">ab</font></p>',
    ],
    ["a javascript: link is dropped, its text kept", '<p><a href="javascript:alert(1)">click</a></p>', "<p>click</p>"],
    [
      "http, https and mailto links stay",
      '<p><a href="https://x.test/a?b=1&amp;c=2" target="_blank">x</a></p>',
      '<p><a href="https://x.test/a?b=1&amp;c=2">x</a></p>',
    ],
    ["H1 becomes h2", "<h1>Title</h1>", "<h2>Title</h2>"],
    ["H5 becomes h3", "<h5>Small</h5>", "<h3>Small</h3>"],
    ["bare text in a list becomes an item", "<ul>loose<li>one</li></ul>", "<ul><li>loose</li><li>one</li></ul>"],
    ["a division of blocks is unwrapped", "<div><p>a</p><h2>b</h2></div>", "<p>a</p><h2>b</h2>"],
    ["a division of text becomes a paragraph", "<div>just text</div>", "<p>just text</p>"],
    [
      "rows inside tbody are kept",
      "<table><tbody><tr><th><p>H</p></th></tr><tr><td>c</td></tr></tbody></table>",
      "<table><tr><th>H</th></tr><tr><td>c</td></tr></table>",
    ],
    ["top-level text becomes a paragraph; blank text is dropped", "hello <b>you</b>\n<p>x</p>  ", "<p>hello <b>you</b>\n</p><p>x</p>"],
    ["strong, em, ins, del map to b, i, u, s", "<p><strong>1</strong><em>2</em><ins>3</ins><del>4</del></p>", "<p><b>1</b><i>2</i><u>3</u><s>4</s></p>"],
    ["a line break becomes a newline; text is escaped", "<p>a<br>b &lt;c&gt; &amp;</p>", "<p>a\nb &lt;c&gt; &amp;</p>"],
    [
      "alignment center is kept, left is not",
      '<p style="text-align: center">c</p><p style="text-align: left">l</p>',
      '<p style="text-align: center">c</p><p>l</p>',
    ],
    ["scripts, styles and images leave no markup", '<p onclick="x()">a<img src=x onerror="y()"><script>z()</script></p>', "<p>az()</p>"],
    ["list items holding paragraphs are flattened", "<ol><li><p>one</p></li></ol>", "<ol><li>one</li></ol>"],
    ["a rule stays", "<p>a</p><hr><p>b</p>", "<p>a</p><hr><p>b</p>"],
    [
      "the text colour is read among other declarations, not the background's",
      "<p><span style='background-color: #ffffff;COLOR : #15803D'>g</span></p>",
      '<p><font color="#15803d">g</font></p>',
    ],
  ])("%s", (_name, input, want) => {
    expect(normalisePolicyHtml(input)).toBe(want);
  });

  it.each([
    ["#ABC", "#abc"],
    ["rgba(0, 128, 255, 0.5)", "#0080ff"],
    ["red", null],
    ["#12", null],
  ])("colour %s → %s", (input, want) => expect(normaliseColor(input)).toBe(want));

  it("stored colours and alignment come back to the editor as data attributes", () => {
    expect(markupForEditor('<p style="text-align: center"><font color="#b91c1c">r</font></p>')).toBe(
      '<p data-align="center"><span data-color="#b91c1c">r</span></p>',
    );
    expect(markupForEditor("a\nb")).toBe("<p>a</p><p>b</p>");
  });
});

describe("policyPlainText", () => {
  it.each([
    ["a rule is 20 box lines", "<p>a</p><hr><p>b</p>", `a\n${RULE_LINE}\nb`],
    ["entities decode, numeric as code points", "<p>&amp; &lt;x&gt; &quot;q&quot; &#39;s&#39; &#8212; &#x41;&nbsp;</p>", "& <x> \"q\" 's' — A"],
    ["three newlines become two", "<p>a</p><p></p><p></p><p>b</p>", "a\n\nb"],
    ["list items start with a bullet", "<ul><li>one</li><li>two</li></ul>", "• one\n• two"],
    ["cells are spaced, rows end lines", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"],
    ["a body without < is plain already", "Line 1\n\n\n\nLine 2 &amp;", "Line 1\n\n\n\nLine 2 &amp;"],
  ])("%s", (_n, body, want) => expect(policyPlainText(body)).toBe(want));

  it("counts words and finds the first line", () => {
    expect(wordCount("<h2>Purpose</h2><p>Be <b>kind</b> always.</p><hr>")).toBe(4);
    expect(firstLine("<p></p><h2>  Purpose </h2><p>x</p>")).toBe("Purpose");
  });
});

describe("tokenizePolicy", () => {
  it("reads blocks and runs; colours only as hex, links only web or mail", () => {
    const blocks = tokenizePolicy(
      '<h2 style="text-align: center">T</h2><p>a <b>b<i>c</i></b> <font color="#b91c1c">r</font><font color="red">n</font> <a href="https://x.test">l</a><a href="javascript:x">j</a></p>' +
        "<ul><li>one</li></ul><ol><li>two</li></ol><hr><table><tr><th>H</th></tr><tr><td>c&amp;d</td></tr></table><blockquote>q\nr</blockquote>",
    );
    expect(blocks).toEqual([
      { kind: "h2", align: "center", runs: [{ text: "T" }] },
      {
        kind: "p",
        align: null,
        runs: [
          { text: "a " },
          { text: "b", bold: true },
          { text: "c", bold: true, italic: true },
          { text: " " },
          { text: "r", color: "#b91c1c" },
          { text: "n " },
          { text: "l", href: "https://x.test" },
          { text: "j" },
        ],
      },
      { kind: "list", ordered: false, items: [[{ text: "one" }]] },
      { kind: "list", ordered: true, items: [[{ text: "two" }]] },
      { kind: "rule" },
      { kind: "table", rows: [[{ header: true, runs: [{ text: "H" }] }], [{ header: false, runs: [{ text: "c&d" }] }]] },
      { kind: "quote", align: null, runs: [{ text: "q\nr" }] },
    ]);
  });

  it("markup text never turns into elements", () => {
    const [p] = tokenizePolicy("<p>&lt;img src=x onerror=alert(1)&gt;</p>");
    expect(p).toEqual({ kind: "p", align: null, runs: [{ text: "<img src=x onerror=alert(1)>" }] });
  });
});
