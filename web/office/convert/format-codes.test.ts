import { describe, expect, it } from "vitest";
import { NUMBER_FORMATS } from "../sheet/format/number-format";
import { catalogueCode, writtenCode } from "./format-codes";
import { counted, exportFileName } from "./shared";

describe("format codes", () => {
  it.each([
    ["0.0%", "percent"],
    ["0%", "percent0"],
    ["#,##0", "number0"],
    ["0.00", "number"],
    ["0", "number0"],
    ["dd/mm/yyyy", "date"],
    ["m/d/yy", "date"],
    ["hh:mm:ss", "time"],
    ["[h]:mm", "time"],
    ["mm:ss", "time"],
    ["yyyy-mm-dd hh:mm", "datetime"],
    ["d-mmm m:", "datetime"],
    ["0.00E+00", "scientific"],
    ["##0.0e-0", "scientific"],
    ['"$"#,##0.00', "currency_usd"],
    ["€#,##0.00", "currency"],
    ["[$€-407] #,##0.00", "currency_usd"],
    ["£#,##0", "currency"],
    ["# ?/?", "fraction"],
    ["@", "text"],
    [" @ ", "text"],
    ["General", undefined],
    ["", undefined],
  ])("%s imports as %s", (code, fmt) => {
    expect(catalogueCode(code).fmt).toBe(fmt);
    expect(catalogueCode(code).unknown).toBeUndefined();
  });

  it("marks codes the catalogue has nothing for", () => {
    expect(catalogueCode(';;;"x"')).toEqual({ unknown: true });
  });

  it("writes every catalogue code so that it reads back as itself (accounting as rupee currency)", () => {
    for (const [code] of NUMBER_FORMATS) {
      const written = writtenCode(code);
      if (code === "general") expect(written).toBeNull();
      else expect(catalogueCode(written).fmt).toBe(code === "accounting" ? "currency" : code);
    }
    expect(writtenCode("currency")).toBe('"₹"#,##0.00');
    expect(writtenCode("nonsense")).toBeNull();
  });
});

describe("file names and counted details", () => {
  it.each([
    ["Quarterly report", "xlsx", "Quarterly-report.xlsx"],
    ["  Café   plan: v2/final  ", "docx", "Caf-plan-v2final.docx"],
    ["Привет мир", "html", "document.html"],
    ["x".repeat(80), "csv", `${"x".repeat(60)}.csv`],
    ["", "txt", "document.txt"],
  ])("%j → %s", (title, ext, name) => expect(exportFileName(title, ext)).toBe(name));

  it("adds the plural s unless the count is 1", () => {
    expect([counted(1, "formula"), counted(2, "formula"), counted(0, "link"), counted(3, "row/column")]).toEqual([
      "1 formula",
      "2 formulas",
      "0 links",
      "3 row/columns",
    ]);
  });
});
