// Shared pieces of the drive's end-to-end tests: signing in and opening the page, files placed in
// the double, and fixture files made here.
import { Document, ImageRun, Packer, Paragraph, Table, TableCell, TableRow, TextRun, HeadingLevel } from "docx";
import ExcelJS from "exceljs";
import { PDFDocument, StandardFonts, rgb } from "pdf-lib";
import { createDeflateRaw, crc32, deflateRawSync } from "node:zlib";
import type { Page } from "playwright-core";
import { launchApp, type AppHome, type RunningApp } from "../../lib/app.js";
import { double, DOUBLE_URL } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { useSignedInApp } from "../../lib/shared.js";
import { sineWav } from "../../lib/wav.js";

export { homeRecordingLinks } from "../../lib/links.js";

export const ORG_MAIN = "000000a1-0000-4000-8000-000000000001";
export const RED_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAYAAADED76LAAAAJUlEQVR4AYXBAQEAIAyAMCTI+4eyizY427kzj4UECRIkSJAg4QMrsAIn6uTESQAAAABJRU5ErkJggg==",
  "base64",
);

const ADA = "ada@corvanta.test";
// One signed-in app serves the tests that need nothing of their own (the guard checks the policy).
const sharedApp = useSignedInApp(ADA);

export async function openDrive(opts: { env?: NodeJS.ProcessEnv; email?: string; home?: AppHome } = {}): Promise<{ app: RunningApp; page: Page }> {
  let app: RunningApp;
  if (opts.env || opts.home || (opts.email && opts.email !== ADA)) {
    app = await launchApp({ env: opts.env, home: opts.home });
    await signIn(app.page, opts.email ?? ADA);
  } else {
    app = await sharedApp();
  }
  const page = app.page;
  await page.getByRole("button", { name: "Drive", exact: true }).click();
  await page.getByRole("heading", { name: "My Drive", level: 1 }).waitFor();
  return { app, page };
}

/** A file of Ada's My Drive (or a folder or drive), placed in the double directly. */
export async function storeFile(
  name: string,
  bytes: Buffer,
  mimeType: string,
  extra: { folderId?: string; driveId?: string; email?: string; repeat?: number } = {},
): Promise<string> {
  const user = await double.user(extra.email ?? "ada@corvanta.test");
  const res = await fetch(DOUBLE_URL + "/__control/files", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({
      userId: user.id,
      name,
      contentBase64: bytes.toString("base64"),
      mimeType,
      organisationId: ORG_MAIN,
      folderId: extra.folderId,
      driveId: extra.driveId,
      repeat: extra.repeat,
    }),
  });
  return (await res.json()).id;
}

export async function controlDrive(body: Record<string, unknown>): Promise<void> {
  await fetch(DOUBLE_URL + "/__control/drive", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
}

export const item = (page: Page, name: string) => page.locator(`[data-testid="drive-item"][data-name="${name}"]`);

export async function menuAction(page: Page, name: string, action: string): Promise<void> {
  await page.getByRole("button", { name: `More actions for ${name}` }).click();
  await page.getByRole("menu").getByRole("menuitem", { name: action, exact: true }).click();
}

export const toastWith = (page: Page, text: string | RegExp) => page.locator("[role=status], [role=alert]").filter({ hasText: text });

// ---- fixtures ---------------------------------------------------------------------------------

/** A PDF of n pages, each with a coloured block and its number. */
export async function makePdf(pages: number): Promise<Buffer> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 1; i <= pages; i++) {
    const p = doc.addPage([400, 500]);
    p.drawRectangle({ x: 40, y: 300, width: 320, height: 150, color: rgb(0.1, 0.3 + 0.2 * (i % 3), 0.8) });
    p.drawText(`Page ${i}`, { x: 40, y: 250, size: 36, font, color: rgb(0, 0, 0) });
  }
  return Buffer.from(await doc.save());
}

export async function makeDocx(): Promise<Buffer> {
  const cell = (t: string) => new TableCell({ children: [new Paragraph(t)] });
  const doc = new Document({
    sections: [
      {
        children: [
          new Paragraph({ text: "Quarterly plan", heading: HeadingLevel.HEADING_1 }),
          new Paragraph({ children: [new TextRun("A paragraph with "), new TextRun({ text: "bold", bold: true }), new TextRun(" text.")] }),
          new Table({ rows: [new TableRow({ children: [cell("Region"), cell("Target")] }), new TableRow({ children: [cell("North"), cell("42")] })] }),
          new Paragraph({
            children: [
              new ImageRun({
                type: "png",
                data: RED_PNG,
                transformation: { width: 32, height: 32 },
                altText: { name: "red", description: "red square", title: "red" },
              }),
            ],
          }),
        ],
      },
    ],
  });
  return Buffer.from(await Packer.toBuffer(doc));
}

export async function makeXlsx(dataRows: number, sheets = 1): Promise<Buffer> {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet("Data");
  ws.addRow(["Id", "Name", "Amount"]);
  for (let i = 1; i <= dataRows; i++) ws.addRow([i, `Row ${i}`, i * 1.5]);
  for (let s = 2; s <= sheets; s++) wb.addWorksheet(`Extra ${s}`).addRow(["x"]);
  return Buffer.from(await wb.xlsx.writeBuffer());
}

/** A 440 Hz tone, 16-bit mono PCM at 8 kHz. */
export const makeWav = (seconds = 1): Buffer => sineWav(440, seconds, 8000, 12000);

/** A short WebM the page records from a canvas with its own MediaRecorder. */
export async function recordWebm(page: Page): Promise<Buffer> {
  const b64 = await page.evaluate(async () => {
    const canvas = document.createElement("canvas");
    canvas.width = 160;
    canvas.height = 120;
    const ctx = canvas.getContext("2d")!;
    const stream = canvas.captureStream(25);
    const rec = new MediaRecorder(stream, { mimeType: "video/webm" });
    const chunks: Blob[] = [];
    rec.ondataavailable = (e) => chunks.push(e.data);
    const done = new Promise((r) => (rec.onstop = r));
    rec.start(100);
    for (let i = 0; i < 40; i++) {
      ctx.fillStyle = `rgb(${(i * 6) % 255}, 80, 160)`;
      ctx.fillRect(0, 0, 160, 120);
      await new Promise((r) => setTimeout(r, 40));
    }
    rec.stop();
    await done;
    const bytes = new Uint8Array(await new Blob(chunks, { type: "video/webm" }).arrayBuffer());
    let s = "";
    for (const x of bytes) s += String.fromCharCode(x);
    return btoa(s);
  });
  return Buffer.from(b64, "base64");
}

/** Whether a canvas holds anything but white or transparent pixels. */
export function canvasInk(page: Page, selector: string): Promise<number> {
  return page
    .locator(selector)
    .first()
    .evaluate((c) => {
      const canvas = c as HTMLCanvasElement;
      const data = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
      let ink = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i + 3]! > 0 && (data[i]! < 200 || data[i + 1]! < 200 || data[i + 2]! < 200)) ink++;
      return ink;
    });
}

/**
 * A workbook whose zip directory declares 8 KB in all while its sheet inflates to `inflatedMb`
 * megabytes of blanks (about 650 KB on disk for 640 MB).
 */
export async function makeBombXlsx(inflatedMb = 640): Promise<Buffer> {
  const head = '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>';
  const tail = "</sheetData></worksheet>";
  const blanks = Buffer.alloc(1 << 20, 0x20);
  const deflater = createDeflateRaw({ level: 9 });
  const out: Buffer[] = [];
  deflater.on("data", (c: Buffer) => out.push(c));
  const ended = new Promise((r) => deflater.on("end", r));
  let crc = 0;
  const write = async (b: Buffer) => {
    crc = crc32(b, crc);
    if (!deflater.write(b)) await new Promise((r) => deflater.once("drain", r));
  };
  await write(Buffer.from(head));
  for (let i = 0; i < inflatedMb; i++) await write(blanks);
  await write(Buffer.from(tail));
  deflater.end();
  await ended;
  const xml = (s: string) => Buffer.from('<?xml version="1.0" encoding="UTF-8"?>' + s);
  const small = [
    [
      "[Content_Types].xml",
      xml(
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
      ),
    ],
    [
      "_rels/.rels",
      xml(
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
      ),
    ],
    [
      "xl/workbook.xml",
      xml(
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>',
      ),
    ],
    [
      "xl/_rels/workbook.xml.rels",
      xml(
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
      ),
    ],
  ] as const;
  const entries: Array<{ name: string; data: Buffer; crc: number; size: number }> = small.map(([name, data]) => ({
    name,
    data: deflateRawSync(data),
    crc: crc32(data),
    size: data.length,
  }));
  const declaredRest = entries.reduce((n, e) => n + e.size, 0);
  entries.push({ name: "xl/worksheets/sheet1.xml", data: Buffer.concat(out), crc, size: 8 * 1024 - declaredRest });
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name);
    const header = (central: boolean) => {
      const b = Buffer.alloc(central ? 46 : 30);
      b.writeUInt32LE(central ? 0x02014b50 : 0x04034b50, 0);
      const at = central ? 2 : 0;
      b.writeUInt16LE(20, 4 + at);
      b.writeUInt16LE(8, 8 + at);
      b.writeUInt32LE(e.crc, 14 + at);
      b.writeUInt32LE(e.data.length, 18 + at);
      b.writeUInt32LE(e.size, 22 + at);
      b.writeUInt16LE(name.length, 26 + at);
      if (central) b.writeUInt32LE(offset, 42);
      return Buffer.concat([b, name]);
    };
    const local = header(false);
    centrals.push(header(true));
    locals.push(local, e.data);
    offset += local.length + e.data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}
