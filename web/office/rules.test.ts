import { describe, expect, it } from "vitest";
import { aiParagraphs, mergePage, modifiedLabel, nextSort, officeSize, requestText, sequencer, sortDocs, uploadRefusal, type ListedDoc } from "./rules";
import { headingNumbers, statistics } from "./word/headings";
import { pageGeometry, pageRule, pageSettings, zoomOf } from "./word/page";
import { colourHash } from "@/ui/colour-hash";

describe("office rules", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [99.94 * 1024, "99.9 KB"],
    [100 * 1024, "100 KB"],
    [5 * 1024 ** 2, "5.0 MB"],
    [250 * 1024 ** 3, "250 GB"],
    [2 * 1024 ** 4, "2.0 TB"],
  ])("size %d → %s", (b, t) => expect(officeSize(b)).toBe(t));

  it.each([
    [{ name: "big.bin", size: 209_715_200 }, null],
    [{ name: "big.bin", size: 209_715_201 }, "big.bin is larger than the 200 MB upload limit."],
    [{ name: "setup.EXE", size: 10 }, "setup.EXE: this file type can't be uploaded."],
    [{ name: "app.Js", size: 10 }, "app.Js: this file type can't be uploaded."],
    [{ name: "notes.json", size: 10 }, null],
    [{ name: "exe", size: 10 }, null],
  ])("upload %o", (f, want) => expect(uploadRefusal(f)).toBe(want));

  it("only the newest list answer counts; page 0 replaces, later pages merge by id", () => {
    const s = sequencer();
    const a = s.next();
    const b = s.next();
    expect([s.isLatest(a), s.isLatest(b)]).toEqual([false, true]);
    const d = (id: string, title = id) => ({ id, title });
    expect(mergePage([d("1"), d("2")], [d("2", "two"), d("3")], 50)).toEqual([d("1"), d("2", "two"), d("3")]);
    expect(mergePage([d("1")], [d("9")], 0)).toEqual([d("9")]);
  });

  it("sorting: names without case, modified falls back to updatedAt, directions per column", () => {
    const doc = (title: string, lastEditedAt: string | null, updatedAt: string) => ({ id: title, title, lastEditedAt, updatedAt }) as ListedDoc;
    const docs = [
      doc("beta", null, "2026-01-03T00:00:00Z"),
      doc("Alpha", "2026-01-01T00:00:00Z", "2026-01-09T00:00:00Z"),
      doc("gamma", "2026-01-02T00:00:00Z", "2026-01-02T00:00:00Z"),
    ];
    expect(sortDocs(docs, { column: "modified", dir: "desc" }).map((d) => d.title)).toEqual(["beta", "gamma", "Alpha"]);
    expect(sortDocs(docs, { column: "name", dir: "asc" }).map((d) => d.title)).toEqual(["Alpha", "beta", "gamma"]);
    expect(nextSort({ column: "modified", dir: "desc" }, "modified")).toEqual({ column: "modified", dir: "asc" });
    expect(nextSort({ column: "modified", dir: "desc" }, "name")).toEqual({ column: "name", dir: "asc" });
    expect(nextSort({ column: "name", dir: "asc" }, "modified")).toEqual({ column: "modified", dir: "desc" });
  });

  it("request text and AI text", () => {
    expect(requestText("sheet", "  ")).toBe("Hi! Could you please share a spreadsheet with me?");
    expect(requestText("doc", "For Q3")).toBe("Hi! Could you please share a document with me?\n\nFor Q3");
    expect(aiParagraphs("One\ntwo & <b>\n\n\nThree")).toBe("<p>One<br>two &amp; &lt;b&gt;</p><p>Three</p>");
  });

  it.each([
    [
      [1, 2, 2, 1, 3],
      ["1", "1.1", "1.2", "2", "2.0.1"],
    ],
    [
      [2, 1],
      ["0.1", "1"],
    ],
    [[3], ["0.0.1"]],
    [
      [0, 9],
      ["1", "1.0.0.0.0.1"],
    ],
  ])("heading numbers %o", (levels, want) => expect(headingNumbers(levels)).toEqual(want));

  it("statistics count blank-separated words, characters and text blocks", () => {
    expect(statistics(["  Hello   world ", "", "x"])).toEqual({ words: 3, characters: 17, paragraphs: 3 });
  });

  it.each([
    [{}, { widthMm: 210, heightMm: 297, marginMm: 25.4 }],
    [
      { size: "Letter", orientation: "landscape", margin: "narrow" },
      { widthMm: 279.4, heightMm: 215.9, marginMm: 19 },
    ],
    [
      { size: "Custom", customWidthMm: 100, customHeightMm: 2000, gutterMm: 5, margin: "wide" },
      { widthMm: 100, heightMm: 297, marginMm: 55.8 },
    ],
    [
      { size: "B5", orientation: "sideways", margin: 3, gutterMm: -1 },
      { widthMm: 210, heightMm: 297, marginMm: 25.4 },
    ],
  ])("page geometry of %o", (raw, want) => {
    const g = pageGeometry(pageSettings(raw));
    expect({ widthMm: +g.widthMm.toFixed(2), heightMm: +g.heightMm.toFixed(2), marginMm: +g.marginMm.toFixed(2) }).toEqual(want);
  });

  it("page settings keep texts only when not blank, fall back on bad colours and zooms", () => {
    const s = pageSettings({ header: "  ", footer: "F", backgroundColor: "red", borderColor: "#000" });
    expect([s.header, s.footer, s.backgroundColor, s.borderColor]).toEqual([undefined, "F", "#ffffff", "#000"]);
    expect([zoomOf(125), zoomOf(120), zoomOf("x")]).toEqual([125, 100, 100]);
    expect(pageRule(pageSettings({ size: "A5", orientation: "landscape" }))).toBe("@page { size: 210mm 148mm; margin: 25.4mm; }");
  });

  it("presence colours follow the shared hash", () => {
    expect(colourHash("")).toBe("#f2555a");
    expect(colourHash("a")).toBe("#b83280");
    expect(colourHash("ab")).toBe(colourHash("ab"));
  });
});

describe("modifiedLabel", () => {
  const now = new Date("2026-12-17T20:00:00Z"); // 01:30 on the 18th in Kolkata
  it.each([
    ["2026-12-17T19:00:00Z", "Asia/Kolkata", "Today, 12:30 AM"],
    ["2026-12-17T18:00:00Z", "Asia/Kolkata", "Yesterday, 11:30 PM"],
    ["2026-12-17T18:00:00Z", "America/New_York", "Today, 1:00 PM"],
    ["2026-12-15T18:00:00Z", "America/New_York", "Dec 15, 2026, 1:00 PM"],
    [null, "UTC", ""],
    ["not a date", "UTC", ""],
  ])("%s in %s → %s", (iso, zone, text) => expect(modifiedLabel(iso, now, zone)).toBe(text));
});
