// Import and export in the real app: Word packages and text into the document, its HTML, text and
// Word exports through the host's Save dialog; workbooks into the spreadsheet with the app's own
// confirmations, its XLSX, ODS and CSV exports read back in; a zip bomb refused with nothing
// uploaded. Every format library runs here under the served policy (the guard fails on a violation).
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { crc32, deflateRawSync } from "node:zlib";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs, openDocument, openOffice, roomOf, row } from "./support.js";
import { goTo } from "./sheet-support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-convert-")) + "/";
const app = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
const ADA = "ada@corvanta.test";

// ---- packages built by hand: stored entries, or one deflated entry that lies about nothing ----

interface Entry {
  name: string;
  data: Buffer;
  deflated?: Buffer;
  declared?: number;
}
function zip(entries: Entry[]): Buffer {
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name);
    const body = e.deflated ?? e.data;
    const head = (central: boolean) => {
      const b = Buffer.alloc(central ? 46 : 30);
      b.writeUInt32LE(central ? 0x02014b50 : 0x04034b50, 0);
      const at = central ? 2 : 0;
      b.writeUInt16LE(20, 4 + at);
      b.writeUInt16LE(e.deflated ? 8 : 0, 8 + at);
      b.writeUInt32LE(crc32(e.data), 14 + at);
      b.writeUInt32LE(body.length, 18 + at);
      b.writeUInt32LE(e.declared ?? e.data.length, 22 + at);
      b.writeUInt16LE(name.length, 26 + at);
      if (central) b.writeUInt32LE(offset, 42);
      return Buffer.concat([b, name]);
    };
    const local = head(false);
    centrals.push(head(true));
    locals.push(local, body);
    offset += local.length + body.length;
  }
  const cd = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(cd.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, cd, end]);
}
const text = (name: string, s: string): Entry => ({ name, data: Buffer.from(s) });
const TYPES = (overrides: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>${overrides}</Types>`;
const ROOT_RELS = (target: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="${target}"/></Relationships>`;

function wordPackage(): Buffer {
  const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
  return zip([
    text(
      "[Content_Types].xml",
      TYPES('<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'),
    ),
    text("_rels/.rels", ROOT_RELS("word/document.xml")),
    text(
      "word/document.xml",
      `<?xml version="1.0" encoding="UTF-8"?><w:document ${W}><w:body><w:p><w:r><w:t>First paragraph</w:t></w:r></w:p><w:p><w:ins w:id="1" w:author="x"><w:r><w:t>Inserted words</w:t></w:r></w:ins></w:p></w:body></w:document>`,
    ),
  ]);
}

function workbookPackage(names: string[]): Buffer {
  const NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';
  const sheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
  return zip([
    text(
      "[Content_Types].xml",
      TYPES(
        `<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>${names.map((_, i) => `<Override PartName="/xl/worksheets/sheet${i + 1}.xml" ContentType="${sheetType}"/>`).join("")}`,
      ),
    ),
    text("_rels/.rels", ROOT_RELS("xl/workbook.xml")),
    text(
      "xl/workbook.xml",
      `<?xml version="1.0" encoding="UTF-8"?><workbook ${NS}><sheets>${names.map((n, i) => `<sheet name="${n}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`).join("")}</sheets></workbook>`,
    ),
    text(
      "xl/_rels/workbook.xml.rels",
      `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${names.map((_, i) => `<Relationship Id="rId${i + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`).join("")}</Relationships>`,
    ),
    ...names.map((n, i) =>
      text(
        `xl/worksheets/sheet${i + 1}.xml`,
        `<?xml version="1.0" encoding="UTF-8"?><worksheet ${NS}><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>${n}</t></is></c><c r="B1"><v>${i + 1}0</v></c></row></sheetData></worksheet>`,
      ),
    ),
  ]);
}

// ---- the app ----

const create = async (kind: "doc" | "sheet", title: string) => (await apiAs(ADA, "POST", "/office/documents", { kind, title })).id as string;
const uploads = async () =>
  (await double.requests()).filter((r) => r.path.startsWith("/files/") && r.method === "POST" && /presign|upload|multipart\/init/.test(r.path));
const patches = async (id: string) => (await double.requests()).filter((r) => r.method === "PATCH" && r.path === `/office/documents/${id}`);

async function openSheet(page: Page, title: string) {
  await openOffice(page);
  await row(page, title)
    .getByRole("button", { name: `Open ${title}` })
    .click();
  await page.getByRole("grid", { name: "Spreadsheet grid" }).waitFor();
}
const sheetInput = (page: Page) => page.locator('input[type=file][accept=".xlsx,.xls,.ods,.csv,.tsv"]');
/** The document's export formats are under the toolbar's Export menu. */
async function exportAs(page: Page, label: string) {
  await page.getByRole("toolbar", { name: "Document toolbar" }).getByRole("button", { name: "Export", exact: true }).click();
  await page.getByRole("menuitem", { name: label }).click();
}
const confirmDialog = (page: Page) => page.getByRole("dialog", { name: "Confirm" });
async function cells(id: string): Promise<Record<string, string>> {
  const room = (await roomOf(id)) as unknown as { sheet: Record<string, Record<string, string>> };
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(room.sheet["sheet.cells"] ?? {})) out[k] = (JSON.parse(v) as { v: string }).v;
  return out;
}
async function exportSheet(page: Page, label: string) {
  await page.getByRole("button", { name: "Export", exact: true }).click();
  await page.getByRole("menuitem", { name: label }).click();
}

test("a Word package imports with its limitations and keeps its source; a text file imports line by line", async () => {
  const id = await create("doc", "Imported memo");
  const { page } = await app();
  await openDocument(page, "Imported memo");
  await page.getByTestId("office-import-input").setInputFiles({ name: "memo.docx", mimeType: "application/octet-stream", buffer: wordPackage() });
  await page.getByText("Imported with limitations: Tracked changes").waitFor();
  await page.getByText("Imported memo.docx").waitFor();
  await until("the converted paragraphs", async () => (await roomOf(id)).paragraphs.join("|") === "First paragraph|Inserted words", 10_000);
  const doc = await apiAs(ADA, "GET", `/office/documents/${id}`);
  assert.equal(doc.meta.compatibility.sourceFormat, "docx");
  assert.equal(doc.meta.compatibility.sourceFileName, "memo.docx");
  assert.ok(doc.meta.compatibility.sourceFileId);

  await page.getByTestId("office-import-input").setInputFiles({ name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("one\r\n\r\n# two") });
  await page.getByText("Imported notes.txt").waitFor();
  await until("one paragraph per line", async () => (await roomOf(id)).paragraphs.join("|") === "one||# two", 10_000);
});

test("HTML, text and Word exports land through the Save dialog under the title's file name", async () => {
  const id = await create("doc", "Board <notes> 2026");
  const { page } = await app();
  await openDocument(page, "Board <notes> 2026");
  await page.getByLabel("Document text").click();
  await page.keyboard.type("Quarterly numbers");
  await until("the text in the room", async () => (await roomOf(id)).text === "Quarterly numbers", 10_000);
  const base = saveDir + "Board-notes-2026";
  await exportAs(page, "Export as HTML");
  await page.getByText(`Saved to ${base}.html`).waitFor();
  const html = readFileSync(`${base}.html`, "utf8");
  assert.match(html, /<title>Board &lt;notes&gt; 2026<\/title>/);
  assert.match(html, /<p>Quarterly numbers<\/p>/);
  await exportAs(page, "Export as plain text");
  await page.getByText(`Saved to ${base}.txt`).waitFor();
  assert.equal(readFileSync(`${base}.txt`, "utf8"), "Quarterly numbers");
  await exportAs(page, "Export as Word document");
  await page.getByText("Exported .docx").waitFor();
  const docx = readFileSync(`${base}.docx`);
  assert.equal(docx.readUInt32LE(0), 0x04034b50, "a zip package");
  // Read back by the app's own import into another document.
  const other = await create("doc", "Round trip");
  await openDocument(page, "Round trip");
  await page.getByTestId("office-import-input").setInputFiles({ name: "back.docx", mimeType: "application/octet-stream", buffer: docx });
  await page.getByText("Imported back.docx").waitFor();
  await until("the text back", async () => (await roomOf(other)).text === "Quarterly numbers", 10_000);
});

test("an SVG picture is written into the Word package as PNG", async () => {
  await create("doc", "Drawn");
  const { page } = await app();
  await openDocument(page, "Drawn");
  await page.getByLabel("Document text").click();
  const svg = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="red"/></svg>');
  await page.getByTestId("office-image-input").setInputFiles({ name: "box.svg", mimeType: "image/svg+xml", buffer: svg });
  await page.getByText("Image inserted").waitFor();
  await exportAs(page, "Export as Word document");
  await page.getByText("Exported .docx").waitFor();
  // Entry names stand in the package as plain text: the drawing is there as a PNG, not as SVG.
  const docx = readFileSync(saveDir + "Drawn.docx").toString("latin1");
  assert.match(docx, /word\/media\/[^\x00-\x1f]*?\.png/);
  assert.doesNotMatch(docx, /word\/media\/[^\x00-\x1f]*?\.svg/);
});

test("a three-sheet workbook imports after its confirmation; Cancel uploads and records nothing", async () => {
  const id = await create("sheet", "Regions");
  const { page } = await app();
  await openSheet(page, "Regions");
  const book = workbookPackage(["North", "South", "East"]);
  await sheetInput(page).setInputFiles({ name: "regions.xlsx", mimeType: "application/octet-stream", buffer: book });
  await confirmDialog(page).getByText("Import 3 sheets? This replaces ALL sheets and cell contents.").waitFor();
  await confirmDialog(page).getByRole("button", { name: "Cancel" }).click();
  await confirmDialog(page).waitFor({ state: "detached" });
  assert.deepEqual([await uploads(), await patches(id)], [[], []]);
  assert.deepEqual(await cells(id), {});

  await goTo(page, "C5");
  await sheetInput(page).setInputFiles({ name: "regions.xlsx", mimeType: "application/octet-stream", buffer: book });
  await confirmDialog(page).getByRole("button", { name: "OK" }).click();
  await page.getByText("Imported 3 sheet(s)").waitFor();
  await page.getByRole("tab", { name: "East" }).waitFor();
  // The first sheet's A1 becomes active.
  await until("A1 of the first sheet", async () => (await page.getByLabel("Name box").inputValue()) === "A1");
  assert.equal(await page.getByRole("tab", { name: "North" }).getAttribute("aria-selected"), "true");
  const c = await cells(id);
  assert.equal(c["main:0,0"], "North");
  assert.equal(c["main:0,1"], "10");
  assert.equal(Object.values(c).filter((v) => v === "East").length, 1);
  assert.equal((await uploads()).length, 1);
  const doc = await apiAs(ADA, "GET", `/office/documents/${id}`);
  assert.equal(doc.meta.compatibility.sourceFormat, "xlsx");

  // All three sheets leave again; the export is read back in by the app.
  await exportSheet(page, "Export XLSX");
  await page.getByText("Exported .xlsx (3 sheets)").waitFor();
  await exportSheet(page, "Export ODS");
  await page.getByText("Exported .ods (3 sheets)").waitFor();
  await exportSheet(page, "Export CSV");
  await page.getByText("Exported .csv").waitFor();
  const report = page.getByRole("dialog", { name: "Export report (.csv)" });
  await report.getByText("These features couldn't be fully preserved:").waitFor();
  await report.getByText('(workbook) — Multiple sheets (only "North" was exported)').waitFor();
  await report.getByRole("button", { name: "Close" }).click();
  assert.equal(readFileSync(saveDir + "Regions.csv", "utf8"), '"North","10"\r\n');
  for (const ext of ["xlsx", "ods"]) assert.ok(existsSync(saveDir + "Regions." + ext));

  const back = await create("sheet", "Regions again");
  await openSheet(page, "Regions again");
  await sheetInput(page).setInputFiles({ name: "Regions.ods", mimeType: "application/octet-stream", buffer: readFileSync(saveDir + "Regions.ods") });
  await confirmDialog(page).getByRole("button", { name: "OK" }).click();
  await page.getByText("Imported 3 sheet(s)").waitFor();
  assert.equal((await cells(back))["main:0,1"], "10");
});

test("a CSV appends below the data, replaces on Cancel then OK, and Cancel twice imports nothing", async () => {
  const id = await create("sheet", "Ledger");
  const { page } = await app();
  await openSheet(page, "Ledger");
  const csv = (s: string) => ({ name: "rows.csv", mimeType: "text/csv", buffer: Buffer.from(s) });
  await sheetInput(page).setInputFiles(csv("a,b\n\n c ,d\n"));
  await page.getByText("Imported 2 row(s)").waitFor();
  assert.deepEqual(await cells(id), { "main:0,0": "a", "main:0,1": "b", "main:1,0": "c", "main:1,1": "d" });

  await sheetInput(page).setInputFiles(csv("e,f\n"));
  await confirmDialog(page).getByText("Append 1 row(s) below existing data?").waitFor();
  await confirmDialog(page).getByRole("button", { name: "OK" }).click();
  await until("the row below one empty row", async () => (await cells(id))["main:3,0"] === "e", 10_000);

  await sheetInput(page).setInputFiles(csv("g\n"));
  await confirmDialog(page).getByRole("button", { name: "Cancel" }).click();
  await confirmDialog(page).getByText("Replace ALL existing cell contents?").waitFor();
  await confirmDialog(page).getByRole("button", { name: "Cancel" }).click();
  await confirmDialog(page).waitFor({ state: "detached" });
  assert.equal(Object.keys(await cells(id)).length, 6);

  await sheetInput(page).setInputFiles(csv("g\n"));
  await confirmDialog(page).getByRole("button", { name: "Cancel" }).click();
  await confirmDialog(page).getByText("Replace ALL existing cell contents?").waitFor();
  await confirmDialog(page).getByRole("button", { name: "OK" }).click();
  await until("only the new cell", async () => JSON.stringify(await cells(id)) === JSON.stringify({ "main:0,0": "g" }), 10_000);
  assert.deepEqual(await uploads(), [], "separated text keeps no source");
});

test("a zip bomb is refused before reading, with nothing uploaded", async () => {
  const id = await create("doc", "Bombed");
  const { page } = await app();
  await openDocument(page, "Bombed");
  const zeros = Buffer.alloc(1 << 20);
  const bomb = zip([{ name: "word/document.xml", data: zeros, deflated: deflateRawSync(zeros), declared: 300 * 1024 * 1024 }]);
  await page.getByTestId("office-import-input").setInputFiles({ name: "bomb.docx", mimeType: "application/octet-stream", buffer: bomb });
  await page.getByText("bomb.docx expands to more than 256 MiB and can't be imported.").waitFor();
  assert.deepEqual([await uploads(), await patches(id)], [[], []]);
});
