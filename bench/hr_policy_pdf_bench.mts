// A 40-page policy in the employee's viewer: from "Review & Sign" to every page drawn (the view and
// document calls included), against the PDF renderer drawing the same bytes to one canvas per page,
// at the same scale, in a bare page of the same Chromium. Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/hr_policy_pdf_bench.mts
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { AddressInfo } from "node:net";
import { createRequire } from "node:module";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";
import { startDouble } from "../testing/service/src/server.ts";

const e2eRequire = createRequire(join(import.meta.dirname, "../e2e/package.json"));
const { chromium } = e2eRequire("playwright-core") as typeof import("../e2e/node_modules/playwright-core/index.d.ts");
const { PDFDocument } = e2eRequire("pdf-lib") as typeof import("../e2e/node_modules/pdf-lib/cjs/index.d.ts");
const WEB = join(import.meta.dirname, "../web/node_modules/pdfjs-dist");
const RUNS = Number(process.env.RUNS ?? 5);
const ORG = "000000a1-0000-4000-8000-000000000001";
const SAM = "sam@corvanta.test";

const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
const control = (path: string, body: unknown) =>
  fetch(d.url + path, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) }).then((r) => r.json());

// Sections of numbered paragraphs until the version's PDF has 40 pages.
const para = (i: number) =>
  `<p>${i}. Employees keep company data on managed devices, report a lost device within one hour and never share credentials, tokens or badges with anyone.</p>`;
const body = Array.from({ length: 880 }, (_, i) => (i % 15 === 0 ? `<h2>Section ${i / 15 + 1}</h2>` : "") + para(i + 1)).join("");
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;

const app = await launchApp({ normalPriority: true });
try {
  const made = await control("/__control/hrms/policies", { emails: [SAM], title: "Information Security Policy", body, dueInDays: 14 });
  const assignmentId = made.assignments[0].id as string;
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: SAM, password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const reply = await fetch(`${d.url}/hrms/policies/assignments/${assignmentId}/document`, {
    headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG },
  });
  const pdf = Buffer.from(((await reply.json()) as { document: string }).document, "base64");
  const pages = (await PDFDocument.load(pdf)).getPageCount();

  const { page } = app;
  await signIn(page, SAM);
  await page.getByRole("button", { name: "Company Policy", exact: true }).first().click({ timeout: 30_000 });
  const cp = page.locator('[data-testid="page"][data-view="company-policy"]');
  const appTimes: number[] = [];
  let width = 0;
  for (let i = 0; i < RUNS; i++) {
    const open = cp.getByTestId("policy-assignment").getByRole("button", { name: /Review & Sign|Continue Signing/ });
    await open.waitFor({ timeout: 30_000 });
    const t0 = performance.now();
    await open.click();
    await cp.locator('[data-testid="policy-pdf"][data-ready="true"]').waitFor({ timeout: 120_000 });
    appTimes.push(performance.now() - t0);
    width = await cp
      .getByTestId("pdf-canvas")
      .first()
      .evaluate((c) => (c as HTMLCanvasElement).width);
    await cp.getByRole("button", { name: "Back to policies" }).click();
  }

  const server = createServer((req, res) => {
    const files: Record<string, [string, Buffer | string]> = {
      "/": ["text/html", "<!doctype html><body></body>"],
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
  const bareTimes: number[] = [];
  for (let i = 0; i < RUNS; i++)
    bareTimes.push(
      await bare.evaluate(async (pixels) => {
        document.body.replaceChildren();
        const t0 = performance.now();
        const bytes = new Uint8Array(await (await fetch("/doc.pdf")).arrayBuffer());
        const pdfjs = await import("/pdf.mjs" as string);
        pdfjs.GlobalWorkerOptions.workerSrc = "/pdf.worker.mjs";
        const doc = await pdfjs.getDocument({ data: bytes, isEvalSupported: false, useWasm: false, useSystemFonts: false }).promise;
        for (let n = 1; n <= doc.numPages; n++) {
          const p = await doc.getPage(n);
          const viewport = p.getViewport({ scale: pixels / p.getViewport({ scale: 1 }).width });
          const canvas = document.createElement("canvas");
          canvas.width = viewport.width;
          canvas.height = viewport.height;
          document.body.append(canvas);
          await p.render({ canvas, canvasContext: canvas.getContext("2d")!, viewport }).promise;
        }
        await doc.destroy();
        return performance.now() - t0;
      }, width),
    );
  await browser.close();
  server.close();
  const a = median(appTimes);
  const b = median(bareTimes);
  console.log(`policy PDF of ${pages} pages (${(pdf.length / 1024).toFixed(0)} KB), canvases ${width} px wide`);
  console.log(`app: "Review & Sign" to every page drawn, median of ${RUNS}: ${a.toFixed(0)} ms`);
  console.log(`bare page, same bytes and canvas size: median ${b.toFixed(0)} ms`);
  console.log(`ratio ${(a / b).toFixed(2)}x (goal within 1.5x)`);
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
