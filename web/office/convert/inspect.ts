// Package inspection: which parts of a Word, workbook or presentation package the editors keep,
// convert or cannot edit, told by the paths of its file entries (and, for Word, the body's markup).
import { PACKAGE, type Issue } from "./shared";

export type PackageFormat = "docx" | "xlsx" | "pptx";

export interface InspectionReport {
  format: PackageFormat;
  fileSize: number;
  parts: number;
  preserved: string[];
  converted: string[];
  unsupported: string[];
  issues: Issue[];
  durationMs: number;
}

type Test = string | RegExp;
type Table = { preserved: [string, Test][]; converted: [string, Test][]; unsupported: [string, Test][] };

const under = (folder: string) => new RegExp(`^${folder.replace(/\//g, "\\/")}\\/.`);

const TABLES: Record<PackageFormat, Table> = {
  docx: {
    preserved: [
      ["Document body", "word/document.xml"],
      ["Styles", "word/styles.xml"],
      ["Numbering definitions", "word/numbering.xml"],
      ["Document settings", "word/settings.xml"],
      ["Relationships", "word/_rels/document.xml.rels"],
      ["Headers", /^word\/header[^/]*\.xml$/],
      ["Footers", /^word\/footer[^/]*\.xml$/],
      ["Theme", under("word/theme")],
      ["Media", under("word/media")],
    ],
    converted: [
      ["Footnotes", "word/footnotes.xml"],
      ["Endnotes", "word/endnotes.xml"],
      ["Comments", "word/comments.xml"],
    ],
    unsupported: [],
  },
  xlsx: {
    preserved: [
      ["Workbook", "xl/workbook.xml"],
      ["Worksheets", under("xl/worksheets")],
    ],
    converted: [
      ["Styles", "xl/styles.xml"],
      ["Shared strings", "xl/sharedStrings.xml"],
      ["Tables", under("xl/tables")],
      ["Drawings", under("xl/drawings")],
    ],
    unsupported: [
      ["Charts", under("xl/charts")],
      ["Pivot tables", under("xl/pivotTables")],
      ["Pivot cache", under("xl/pivotCache")],
      ["External connections", "xl/connections.xml"],
    ],
  },
  pptx: {
    preserved: [
      ["Presentation", "ppt/presentation.xml"],
      ["Slides", /^ppt\/slides\/slide\d+\.xml$/],
      ["Slide relationships", /^ppt\/slides\/_rels\/[^/]+\.xml\.rels$/],
    ],
    converted: [
      ["Slide masters", under("ppt/slideMasters")],
      ["Slide layouts", under("ppt/slideLayouts")],
      ["Themes", under("ppt/theme")],
      ["Speaker notes", under("ppt/notesSlides")],
      ["Embedded media", under("ppt/media")],
    ],
    unsupported: [
      ["Charts", under("ppt/charts")],
      ["Animations", under("ppt/animations")],
    ],
  },
};

// Markup of the Word body: what is converted and what the editor cannot represent.
const element = (...names: string[]) => new RegExp(`<(${names.join("|")})[\\s>/]`);
const BODY_CONVERTED: [string, RegExp][] = [
  ["Fields", element("w:fldSimple", "w:instrText")],
  ["Bookmarks", element("w:bookmarkStart")],
  ["Drawing objects", element("w:drawing", "wp:anchor", "wp:inline")],
];
const BODY_UNSUPPORTED: [string, RegExp][] = [
  ["Tracked changes", element("w:ins", "w:del", "w:rPrChange", "w:pPrChange")],
  ["Content controls", /CT_|<w:sdt(Pr)?[\s>/]/],
];

export const UNSUPPORTED_DETAIL = "OOXML structure detected but not fully editable in Corvanta";

const matches = (t: Test, path: string) => (typeof t === "string" ? t === path : t.test(path));

/** The report for a package's file entries (folders already left out); `body` is word/document.xml. */
export function inspectPackage(format: PackageFormat, fileSize: number, paths: string[], body = "", started = performance.now()): InspectionReport {
  const table = TABLES[format];
  const found = (rows: [string, Test][]) => rows.filter(([, t]) => paths.some((p) => matches(t, p))).map(([name]) => name);
  const preserved = found(table.preserved);
  const converted = found(table.converted);
  const unsupported = found(table.unsupported);
  if (format === "docx") {
    for (const [name, re] of BODY_CONVERTED) if (re.test(body) && !converted.includes(name)) converted.push(name);
    for (const [name, re] of BODY_UNSUPPORTED) if (re.test(body) && !unsupported.includes(name)) unsupported.push(name);
  }
  return {
    format,
    fileSize,
    parts: paths.length,
    preserved,
    converted,
    unsupported,
    issues: unsupported.map((feature) => ({ sheet: PACKAGE, feature, detail: UNSUPPORTED_DETAIL })),
    durationMs: Math.round(performance.now() - started),
  };
}
