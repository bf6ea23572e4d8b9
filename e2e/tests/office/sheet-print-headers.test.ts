// An OpenDocument workbook whose page style prints a footer, imported in the real app: the report
// names the sheet with "Print headers/footers", read from the package's own page styles (the
// spreadsheet library drops them) under the served policy.
import { test } from "node:test";
import * as XLSX from "@e965/xlsx";
import { strFromU8, strToU8, unzipSync, zipSync } from "fflate";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { newWorkbook, openSheet, shows } from "./sheet-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

function footedWorkbook(): Buffer {
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(
    wb,
    XLSX.utils.aoa_to_sheet([
      ["Item", "Qty"],
      ["Pens", 4],
    ]),
    "Stock",
  );
  const files = unzipSync(new Uint8Array(XLSX.write(wb, { type: "array", bookType: "ods" }) as ArrayBuffer));
  // The library writes an empty header and footer; this one prints the page number.
  files["styles.xml"] = strToU8(
    strFromU8(files["styles.xml"]!).replace("<style:footer/>", "<style:footer><text:p>Page <text:page-number>1</text:page-number></text:p></style:footer>"),
  );
  return Buffer.from(zipSync(files));
}

test("an .ods whose page style prints a footer is reported with Print headers/footers", async () => {
  await newWorkbook("Stock footer");
  const { page } = await app();
  await openSheet(page, "Stock footer");
  await page
    .locator('input[type=file][accept=".xlsx,.xls,.ods,.csv,.tsv"]')
    .setInputFiles({ name: "stock.ods", mimeType: "application/vnd.oasis.opendocument.spreadsheet", buffer: footedWorkbook() });
  await page.getByText("Imported 2 row(s)").waitFor();
  const report = page.getByRole("dialog", { name: "Import report" });
  await report.getByText("Stock — Print headers/footers", { exact: true }).waitFor();
  await shows(page, "A2", "Pens");
});
