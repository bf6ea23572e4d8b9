// Drive preview figures: a 200-page PDF of about 20 MB, from the click to the first page's pixels in
// the app, against the PDF renderer drawing the same bytes in a bare page of the same Chromium; a
// 5 MB XLSX from the click to the painted table, against exceljs parsing it alone in Node.
// Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/drive_preview_figures.mts
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { AddressInfo } from "node:net";
import { createRequire } from "node:module";
import { closeLaunchedApps, type RunningApp } from "../e2e/lib/app.ts";
import { startServiceDouble } from "../e2e/lib/double.ts";
import { canvasInk, item, makeXlsx, openDrive, storeFile } from "../e2e/tests/drive/helpers.ts";

// The libraries are the end-to-end tests' own.
const e2eRequire = createRequire(join(import.meta.dirname, "../e2e/package.json"));
const ExcelJS = e2eRequire("exceljs") as typeof import("../e2e/node_modules/exceljs/index.d.ts").default;
const { chromium } = e2eRequire("playwright-core") as typeof import("../e2e/node_modules/playwright-core/index.d.ts");
const { PDFDocument, rgb } = e2eRequire("pdf-lib") as typeof import("../e2e/node_modules/pdf-lib/cjs/index.d.ts");

const WEB = join(import.meta.dirname, "../web/node_modules/pdfjs-dist");

async function bigPdf(pages: number, target: number): Promise<Buffer> {
  const doc = await PDFDocument.create();
  // Incompressible padding per page brings the file to the target size.
  const pad = Math.floor(target / pages);
  for (let i = 0; i < pages; i++) {
    const p = doc.addPage([595, 842]);
    p.drawRectangle({ x: 50, y: 600, width: 495, height: 180, color: rgb(0.2, 0.4, (i % 10) / 10) });
    const noise = Buffer.alloc(pad);
    for (let j = 0; j < pad; j++) noise[j] = (Math.random() * 256) | 0;
    doc.attach(noise, `pad-${i}.bin`);
  }
  return Buffer.from(await doc.save());
}

const ms = (t: number) => `${t.toFixed(0)} ms`;
const d = await startServiceDouble();
let app: RunningApp | undefined;
try {
  const pdf = await bigPdf(200, 20 * 1024 * 1024);
  const xlsx = await makeXlsx(250_000);
  await storeFile("big.pdf", pdf, "application/pdf");
  await storeFile("big.xlsx", xlsx, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

  // exceljs alone in Node
  let t = performance.now();
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(xlsx);
  const nodeXlsx = performance.now() - t;

  // the app
  // The drive's shared app stays up for a suite's next test: it is closed here by hand.
  const opened = await openDrive();
  app = opened.app;
  const page = opened.page;
  t = performance.now();
  await item(page, "big.pdf").click();
  await page.locator('[data-testid="pdf-first-page"] canvas').waitFor();
  await page.waitForFunction(() => !document.querySelector('[data-testid="pdf-first-page"] [role=status]'), undefined, { timeout: 120_000 });
  const appPdf = performance.now() - t;
  if ((await canvasInk(page, '[data-testid="pdf-first-page"] canvas')) === 0) throw new Error("blank page");

  t = performance.now();
  await item(page, "big.xlsx").dblclick();
  await page.getByTestId("document-table").waitFor({ timeout: 120_000 });
  const appXlsx = performance.now() - t;
  await app.close();
  app = undefined;

  // the renderer in a bare page of the same Chromium, bytes served locally
  const server = createServer((req, res) => {
    const files: Record<string, [string, Buffer | string]> = {
      "/": ["text/html", "<!doctype html><canvas id=c></canvas>"],
      "/pdf.mjs": ["text/javascript", readFileSync(join(WEB, "build/pdf.min.mjs"))],
      "/pdf.worker.mjs": ["text/javascript", readFileSync(join(WEB, "build/pdf.worker.min.mjs"))],
      "/doc.pdf": ["application/pdf", pdf],
    };
    const f = files[req.url ?? "/"];
    if (!f) return void res.writeHead(404).end();
    res.writeHead(200, { "content-type": f[0] }).end(f[1]);
  }).listen(0, "127.0.0.1");
  await new Promise((r) => server.once("listening", r));
  const port = (server.address() as AddressInfo).port;
  const browser = await chromium.launch({ executablePath: "/usr/lib/chromium/chromium", args: ["--no-sandbox"] });
  const bare = await browser.newPage();
  await bare.goto(`http://127.0.0.1:${port}/`);
  const barePdf = await bare.evaluate(async () => {
    const t0 = performance.now();
    const bytes = new Uint8Array(await (await fetch("/doc.pdf")).arrayBuffer());
    const pdfjs = await import("/pdf.mjs" as string);
    pdfjs.GlobalWorkerOptions.workerSrc = "/pdf.worker.mjs";
    const doc = await pdfjs.getDocument({ data: bytes, isEvalSupported: false, useWasm: false }).promise;
    const page = await doc.getPage(1);
    const viewport = page.getViewport({ scale: Math.min(2, 520 / page.getViewport({ scale: 1 }).width) });
    const canvas = document.getElementById("c") as HTMLCanvasElement;
    canvas.width = viewport.width;
    canvas.height = viewport.height;
    await page.render({ canvas, canvasContext: canvas.getContext("2d")!, viewport }).promise;
    return performance.now() - t0;
  });
  await browser.close();
  server.close();

  console.log(
    `PDF ${(pdf.length / 1048576).toFixed(1)} MB, 200 pages, first page: app ${ms(appPdf)} (click to pixels), bare page ${ms(barePdf)}: ${(appPdf / barePdf).toFixed(2)}x (goal within 1.5x)`,
  );
  console.log(
    `XLSX ${(xlsx.length / 1048576).toFixed(1)} MB: app ${ms(appXlsx)} (click to table), exceljs in Node ${ms(nodeXlsx)}: ${(appXlsx / nodeXlsx).toFixed(2)}x (goal within 1.5x)`,
  );
} finally {
  await app?.close();
  await closeLaunchedApps();
  await d.close();
}
// The shared app's clean-up hook would keep the process waiting for a test run that never comes.
process.exit(0);
