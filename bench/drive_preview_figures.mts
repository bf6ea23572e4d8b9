// Drive preview figures: a 200-page PDF of about 20 MB, from the click to the first page's pixels in
// the app's details panel, against a plain page of the same Chromium (headed, with the app's own
// browser flags) that fetches the same bytes from the same service with the same headers and has the
// same PDF renderer (the interface's own copy, the same options) draw the first page at the same
// scale; a 5 MB XLSX from the click to the painted table, against exceljs parsing it alone in Node.
// Both sides run RUNS times (default 3): the first is cold (the renderer's module and worker load),
// the rest warm. Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/drive_preview_figures.mts
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { AddressInfo } from "node:net";
import { createRequire } from "node:module";
import { closeLaunchedApps, type RunningApp } from "../e2e/lib/app.ts";
import { DOUBLE_URL, startServiceDouble } from "../e2e/lib/double.ts";
import { PASSWORD } from "../e2e/lib/signin.ts";
import type { Page } from "playwright-core";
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

const RUNS = Math.max(1, Number(process.env.RUNS ?? 3));
const ORG = "000000a1-0000-4000-8000-000000000001";
const ms = (t: number) => `${t.toFixed(0)} ms`;
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
const runs = (a: number[]) =>
  `first ${ms(a[0]!)}` + (a.length > 1 ? `, warm median ${ms(median(a.slice(1)))}` : "") + ` [${a.map((t) => t.toFixed(0)).join(", ")}]`;
const load = async () =>
  (await import("node:os"))
    .loadavg()
    .map((l) => l.toFixed(2))
    .join(" ");

/** From the click on the item (its event's time) to the frame after the first page is drawn, in the page. */
async function appPdfOpen(page: Page): Promise<number> {
  await page.evaluate(() => {
    const w = window as unknown as { __pdfOpen: Promise<number> };
    w.__pdfOpen = new Promise((resolve) => {
      let t0 = 0;
      addEventListener("click", (e) => (t0 ||= e.timeStamp), { capture: true, once: true });
      const drawn = () => {
        const box = document.querySelector('[data-testid="pdf-first-page"]');
        return !!box?.querySelector("canvas") && !box.querySelector("[role=status]");
      };
      const mo = new MutationObserver(() => {
        if (!drawn()) return;
        mo.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
      });
      mo.observe(document.body, { childList: true, subtree: true });
    });
  });
  await item(page, "big.pdf").click();
  const t = await page.evaluate(() => (window as unknown as { __pdfOpen: Promise<number> }).__pdfOpen);
  if ((await canvasInk(page, '[data-testid="pdf-first-page"] canvas')) === 0) throw new Error("blank page");
  return t;
}

const d = await startServiceDouble();
let app: RunningApp | undefined;
try {
  const pdf = await bigPdf(200, 20 * 1024 * 1024);
  const xlsx = await makeXlsx(250_000);
  const pdfId = await storeFile("big.pdf", pdf, "application/pdf");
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
  // tsx keeps function names with a helper the page does not have.
  await page.evaluate("globalThis.__name = (f) => f");
  const appPdf: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    // Another file's details unmount the PDF's, so each open reads and draws it again.
    if (i) {
      await item(page, "big.xlsx").click();
      await page.getByTestId("pdf-first-page").waitFor({ state: "detached" });
    }
    appPdf.push(await appPdfOpen(page));
  }
  const appLoad = await load();

  t = performance.now();
  await item(page, "big.xlsx").dblclick();
  await page.getByTestId("document-table").waitFor({ timeout: 120_000 });
  const appXlsx = performance.now() - t;
  await app.close();
  app = undefined;

  // A plain page: the renderer's files from a local server, the PDF from the service itself.
  const server = createServer((req, res) => {
    const path = (req.url ?? "/").split("?")[0]!;
    const fixed: Record<string, [string, string]> = {
      "/": ["text/html", "<!doctype html><body style=margin:0><canvas id=c style='border:1px solid #ccc'></canvas></body>"],
      "/pdf.mjs": ["text/javascript", join(WEB, "build/pdf.min.mjs")],
      "/pdf.worker.mjs": ["text/javascript", join(WEB, "build/pdf.worker.min.mjs")],
    };
    const asset = /^\/pdfjs\/(standard_fonts|cmaps)\/([\w.-]+)$/.exec(path);
    try {
      if (path === "/") return void res.writeHead(200, { "content-type": "text/html" }).end(fixed["/"]![1]);
      if (fixed[path]) return void res.writeHead(200, { "content-type": fixed[path]![0] }).end(readFileSync(fixed[path]![1]));
      if (asset) return void res.writeHead(200).end(readFileSync(join(WEB, asset[1]!, asset[2]!)));
    } catch {
      // not there: 404 below
    }
    res.writeHead(404).end();
  }).listen(0, "127.0.0.1");
  await new Promise((r) => server.once("listening", r));
  const port = (server.address() as AddressInfo).port;
  const login = await (
    await fetch(DOUBLE_URL + "/auth/login", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
    })
  ).json();
  const browser = await chromium.launch({
    executablePath: "/usr/lib/chromium/chromium",
    headless: false,
    args: ["--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader"],
  });
  const bare = await browser.newPage();
  await bare.goto(`http://127.0.0.1:${port}/`);
  await bare.evaluate("globalThis.__name = (f) => f");
  const barePdf: number[] = [];
  for (let i = 0; i < RUNS; i++)
    barePdf.push(
      await bare.evaluate(
        async ({ url, headers }) => {
          const t0 = performance.now();
          const [pdfjs, bytes] = await Promise.all([import("/pdf.mjs" as string), fetch(url, { headers }).then((r) => r.arrayBuffer())]);
          pdfjs.GlobalWorkerOptions.workerSrc = "/pdf.worker.mjs";
          const doc = await pdfjs.getDocument({
            data: new Uint8Array(bytes),
            isEvalSupported: false,
            useWasm: false,
            useSystemFonts: false,
            standardFontDataUrl: "/pdfjs/standard_fonts/",
            cMapUrl: "/pdfjs/cmaps/",
            cMapPacked: true,
          }).promise;
          const page = await doc.getPage(1);
          const viewport = page.getViewport({ scale: Math.min(2, 520 / page.getViewport({ scale: 1 }).width) });
          const ratio = Math.min(2, Math.max(1, devicePixelRatio || 1));
          const canvas = document.getElementById("c") as HTMLCanvasElement;
          canvas.width = Math.floor(viewport.width * ratio);
          canvas.height = Math.floor(viewport.height * ratio);
          canvas.style.width = `${Math.floor(viewport.width)}px`;
          const ctx = canvas.getContext("2d")!;
          ctx.fillStyle = "#ffffff";
          ctx.fillRect(0, 0, canvas.width, canvas.height);
          await page.render({ canvas, canvasContext: ctx, viewport, transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0], background: "#ffffff" })
            .promise;
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          const took = performance.now() - t0;
          await doc.destroy();
          return took;
        },
        {
          url: `${DOUBLE_URL}/files/${pdfId}/download?stream=true`,
          headers: { authorization: `Bearer ${login.tokens.accessToken}`, "x-organisation-id": ORG },
        },
      ),
    );
  const bareLoad = await load();
  await browser.close();
  server.close();

  console.log(`PDF ${(pdf.length / 1048576).toFixed(1)} MB, 200 pages, first page (click to pixels in the app; fetch to pixels in the plain page):`);
  console.log(`  app:        ${runs(appPdf)} (load ${appLoad})`);
  console.log(`  plain page: ${runs(barePdf)} (load ${bareLoad})`);
  console.log(
    `  ratio: first ${(appPdf[0]! / barePdf[0]!).toFixed(2)}x` +
      (RUNS > 1 ? `, warm ${(median(appPdf.slice(1)) / median(barePdf.slice(1))).toFixed(2)}x` : "") +
      " (goal within 1.5x)",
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
