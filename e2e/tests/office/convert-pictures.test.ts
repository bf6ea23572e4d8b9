// Imports that bring more than text: a Word document's pictures stored as files of the document and
// drawn in the editor, and a legacy binary workbook read into the sheet with its report.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Document, ImageRun, Packer, Paragraph, TextRun } from "docx";
import * as XLSX from "@e965/xlsx";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs, openDocument, roomOf } from "./support.js";
import { newWorkbook, openSheet, sheetRoom, shows } from "./sheet-support.js";
import { RED_PNG } from "../drive/helpers.js";

useServiceDouble();
const ADA = "ada@corvanta.test";
const app = useSignedInApp(ADA);

const uploads = async () =>
  (await double.requests()).filter((r) => r.path.startsWith("/files/") && r.method === "POST" && /presign|upload|multipart\/init/.test(r.path));

async function pictureDocument(): Promise<Buffer> {
  const doc = new Document({
    sections: [
      {
        children: [
          new Paragraph({ children: [new TextRun("Above the picture")] }),
          new Paragraph({ children: [new ImageRun({ type: "png", data: RED_PNG, transformation: { width: 32, height: 32 } })] }),
        ],
      },
    ],
  });
  return Buffer.from(await Packer.toBuffer(doc));
}

test("a Word document's picture is stored as a file of the document and drawn in the editor", async () => {
  const id = (await apiAs(ADA, "POST", "/office/documents", { kind: "doc", title: "Illustrated" })).id as string;
  const { page } = await app();
  await openDocument(page, "Illustrated");
  const before = (await uploads()).length;
  await page
    .getByTestId("office-import-input")
    .setInputFiles({ name: "illustrated.docx", mimeType: "application/octet-stream", buffer: await pictureDocument() });
  await page.getByText("Imported illustrated.docx").waitFor();
  const img = page.locator("figure.office-image img");
  await until(
    "the picture drawn from its stored file",
    async () => (await img.count()) === 1 && (await img.evaluate((el: HTMLImageElement) => el.complete && el.naturalWidth > 0 && el.src.startsWith("blob:"))),
    15_000,
  );
  await until("the text beside it", async () => (await roomOf(id)).paragraphs.includes("Above the picture"), 10_000);
  // The source and the picture were both uploaded, the picture for this document.
  assert.equal((await uploads()).length - before, 2);
  const fileId = await page.locator("figure.office-image").getAttribute("data-file-id");
  assert.ok(fileId);
  const file = await apiAs(ADA, "GET", `/files/${fileId}`);
  assert.equal(file.mimeType, "image/png");
  const doc = await apiAs(ADA, "GET", `/office/documents/${id}`);
  assert.notEqual(doc.meta.compatibility.sourceFileId, fileId);
});

function legacyWorkbook(): Buffer {
  const ws = XLSX.utils.aoa_to_sheet([
    ["Item", "Qty"],
    ["Pens", 4],
    ["Ink", 3],
  ]);
  ws["!cols"] = [{}, { hidden: true }];
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(wb, ws, "Stock");
  return XLSX.write(wb, { type: "buffer", bookType: "biff8" }) as Buffer;
}

test("a legacy binary workbook imports into the sheet with its report, keeping no source", async () => {
  const id = await newWorkbook("Stock count");
  const { page } = await app();
  await openSheet(page, "Stock count");
  const before = (await uploads()).length;
  await page
    .locator('input[type=file][accept=".xlsx,.xls,.ods,.csv,.tsv"]')
    .setInputFiles({ name: "stock.xls", mimeType: "application/vnd.ms-excel", buffer: legacyWorkbook() });
  await page.getByText("Imported 3 row(s)").waitFor();
  const report = page.getByRole("dialog", { name: "Import report" });
  await report.getByText("These features couldn't be fully preserved:").waitFor();
  await report.getByText("Stock — Hidden columns (1 column)").waitFor();
  for (const [name, text] of [
    ["A1", "Item"],
    ["A2", "Pens"],
    ["B3", "3"],
  ])
    await shows(page, name, text);
  const stored = (await sheetRoom(id))["sheet.cells"] ?? {};
  assert.equal(JSON.parse(stored["main:1,0"]!).v, "Pens");
  assert.equal((await uploads()).length, before);
});
