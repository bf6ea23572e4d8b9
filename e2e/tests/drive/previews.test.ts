// Previews in the real app under the served policy: PDF pages drawn by the renderer's worker,
// images, sound and video from blob URLs, Word documents, hostile HTML, sheets and large CSVs, and
// a zip bomb that must neither be read nor hold the page while it is measured.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { existsSync, readFileSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import {
  canvasInk,
  homeRecordingLinks,
  item,
  makeDocx,
  makeBombXlsx,
  makePdf,
  makeWav,
  makeXlsx,
  openDrive,
  recordWebm,
  RED_PNG,
  storeFile,
} from "./helpers.js";

useServiceDouble();

test("a 3-page PDF: the first page in the details panel, every page in the dialog, in one real worker", async () => {
  await storeFile("plan.pdf", await makePdf(3), "application/pdf");
  await storeFile("broken.pdf", Buffer.from("%PDF-1.7\nthis is not really a pdf"), "application/pdf");
  const { page } = await openDrive();
  const workers: string[] = [];
  page.on("worker", (w) => workers.push(w.url()));

  await item(page, "plan.pdf").click();
  const panel = page.getByTestId("details-panel");
  await panel.getByText("Page 1 of 3 — download for the full document.").waitFor({ timeout: 20_000 });
  assert.ok((await canvasInk(page, '[data-testid="pdf-first-page"] canvas')) > 1000, "the first page has pixels");
  assert.ok(
    workers.some((u) => /pdf\.worker.*\.mjs$/.test(u)),
    `the renderer ran in its worker file: ${workers.join(", ")}`,
  );

  await item(page, "plan.pdf").dblclick();
  const dialog = page.getByTestId("preview-dialog");
  await dialog.getByRole("heading", { name: "plan.pdf" }).waitFor();
  const pages = dialog.getByTestId("pdf-page");
  await pages.nth(2).waitFor();
  assert.equal(await pages.count(), 3);
  for (let i = 0; i < 3; i++) {
    await pages.nth(i).scrollIntoViewIfNeeded();
    await dialog.locator(`[data-page="${i + 1}"][data-state="drawn"]`).waitFor({ timeout: 15_000 });
    assert.ok((await canvasInk(page, `[data-page="${i + 1}"] canvas`)) > 1000, `page ${i + 1} has pixels`);
  }
  // The renderer's worker is started once and kept: the dialog's document does not start another.
  assert.equal(workers.filter((u) => /pdf\.worker.*\.mjs$/.test(u)).length, 1, `one renderer worker: ${workers.join(", ")}`);
  await page.keyboard.press("Escape");

  await item(page, "broken.pdf").click();
  await panel.getByText("Couldn't render this PDF — download it to view.").waitFor({ timeout: 15_000 });
});

test("image, sound and video play from blob URLs", async () => {
  const { page } = await openDrive();
  const webm = await recordWebm(page);
  await storeFile("red.png", RED_PNG, "image/png");
  await storeFile("tone.wav", makeWav(2), "audio/wav");
  await storeFile("clip.webm", webm, "video/webm");
  await page.getByRole("button", { name: "Recent", exact: true }).click();

  await item(page, "red.png").click();
  const img = page.getByTestId("details-panel").getByRole("img", { name: "red.png" });
  await img.waitFor();
  assert.match((await img.getAttribute("src")) ?? "", /^blob:/);
  assert.ok(await img.evaluate((i) => (i as HTMLImageElement).naturalWidth === 8));

  for (const [name, tag] of [
    ["tone.wav", "audio"],
    ["clip.webm", "video"],
  ] as const) {
    await item(page, name).dblclick();
    const media = page.getByTestId("preview-dialog").locator(tag);
    await media.waitFor({ timeout: 15_000 });
    const played = await media.evaluate(async (el) => {
      const m = el as HTMLMediaElement;
      m.muted = true;
      await m.play();
      const start = m.currentTime;
      const seen: number[] = [];
      // The media clock follows the sound server, which lags on a busy machine: allow it time.
      for (let i = 0; i < 150 && m.currentTime <= start + 0.1; i++) {
        await new Promise((r) => setTimeout(r, 100));
        seen.push(m.currentTime);
      }
      return { src: m.src, advanced: m.currentTime > start + 0.1, seen: seen.slice(-3), paused: m.paused, error: m.error?.message ?? null };
    });
    assert.match(played.src, /^blob:/);
    assert.ok(played.advanced, `${name} plays: ${JSON.stringify(played)}`);
    await page.keyboard.press("Escape");
    await page.getByTestId("preview-dialog").waitFor({ state: "detached" });
  }
});

test("a Word document with a table and an image, and a hostile HTML file that runs nothing", async () => {
  await storeFile("plan.docx", await makeDocx(), "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  const hostile = `<html><head><meta http-equiv="refresh" content="0;url=https://evil.example/"><base href="https://evil.example/"><style>body{display:none}</style></head>
<body><h1>Hello report</h1><p style="color:red">Visible text</p><script>window.__pwned = 1</script>
<img src="x" onerror="window.__pwned = 2" alt="broken"><img src="https://tracker.example/p.png" alt="Tracker">
<a href="https://example.com/docs">External docs</a> <a href="/settings">Relative</a> <a href="javascript:window.__pwned=3">Script link</a>
<form action="https://evil.example/"><input name="x"></form></body></html>`;
  await storeFile("page.html", Buffer.from(hostile), "text/html");
  const links = homeRecordingLinks();
  const { page } = await openDrive({ home: links.home });

  // The details panel and the dialog give the size as the list does; the panel names the kind, the dialog the type.
  await item(page, "plan.docx").click();
  const panel = page.getByTestId("details-panel");
  const size = await item(page, "plan.docx")
    .getByText(/^\d+(\.\d)? (B|KB|MB)$/)
    .textContent();
  assert.ok(size?.includes("."), `the list's size: ${size}`);
  await panel.getByText(`Word · ${size}`, { exact: true }).waitFor();

  await item(page, "plan.docx").dblclick();
  const doc = page.getByTestId("preview-dialog").getByTestId("document-html");
  await doc.getByRole("heading", { name: "Quarterly plan" }).waitFor({ timeout: 20_000 });
  await page
    .getByTestId("preview-dialog")
    .getByText(`${size} · application/vnd.openxmlformats-officedocument.wordprocessingml.document`, { exact: true })
    .waitFor();
  assert.equal(await doc.locator("table td").first().textContent(), "Region");
  assert.match((await doc.locator("img").getAttribute("src")) ?? "", /^data:image\/png/);
  await page.keyboard.press("Escape");

  // The link opener of the host is the system's; in test mode it records instead of launching.
  await item(page, "page.html").dblclick();
  await doc.getByRole("heading", { name: "Hello report" }).waitFor({ timeout: 15_000 });
  const state = await page.evaluate(() => ({
    pwned: (window as unknown as { __pwned?: number }).__pwned ?? null,
    scripts: document.querySelectorAll(
      '[data-testid="preview-dialog"] [data-testid="document-html"] script, [data-testid="document-html"] form, [data-testid="document-html"] style',
    ).length,
    styled: document.querySelectorAll('[data-testid="preview-dialog"] [data-testid="document-html"] [style]').length,
    imgs: [...document.querySelectorAll('[data-testid="preview-dialog"] [data-testid="document-html"] img')].map((i) => i.getAttribute("src")),
    hrefs: [...document.querySelectorAll('[data-testid="preview-dialog"] [data-testid="document-html"] a')].map((a) => a.getAttribute("href")),
  }));
  assert.deepEqual(state, { pwned: null, scripts: 0, styled: 0, imgs: [], hrefs: ["https://example.com/docs", null, null] });
  await doc.getByText("Tracker").waitFor();
  const before = page.url();
  await doc.getByText("Relative").click();
  await doc.getByText("External docs").click();
  for (let i = 0; i < 50 && !existsSync(links.opened); i++) await sleep(100);
  assert.equal(readFileSync(links.opened, "utf8").trim(), "https://example.com/docs", "only the kept link reaches the system's opener");
  assert.equal(page.url(), before, "no link navigates the app window");
});

test("a sheet of 2,001 rows shows 2,000 and the note; a 60 MB CSV is not downloaded", async () => {
  await storeFile("big.xlsx", await makeXlsx(2001), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  await storeFile("exact.xlsx", await makeXlsx(2000, 2), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  const csvId = await storeFile("huge.csv", Buffer.from("a,b\n".repeat(1024 * 256)), "text/csv", { repeat: 60 });
  const { page } = await openDrive();

  await item(page, "big.xlsx").dblclick();
  const table = page.getByTestId("preview-dialog").getByTestId("document-table");
  await table.waitFor({ timeout: 30_000 });
  assert.equal(await table.locator("tbody tr").count(), 2000);
  assert.equal(
    await table
      .locator("thead th")
      .allTextContents()
      .then((h) => h.join("|")),
    "Id|Name|Amount",
  );
  await table.getByText("Showing first 2,000 rows.").waitFor();
  await page.keyboard.press("Escape");

  await item(page, "exact.xlsx").dblclick();
  await table.waitFor({ timeout: 30_000 });
  assert.equal(await table.locator("tbody tr").count(), 2000);
  await table.getByText('Showing "Data" — 2 sheets total.', { exact: true }).waitFor();
  await page.keyboard.press("Escape");

  await item(page, "huge.csv").dblclick();
  await page.getByTestId("preview-dialog").getByText("a,b").first().waitFor({ timeout: 15_000 });
  const downloads = (await double.requests(`/files/${csvId}/download`)).length;
  assert.equal(downloads, 0, "a CSV above 50 MB is never downloaded for preview");
});

test("a workbook that declares 8 KB and inflates to 640 MB: the page answers input throughout, then the error shows", async () => {
  const id = await storeFile("bomb.xlsx", await makeBombXlsx(640), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  const { page } = await openDrive();
  const workers: string[] = [];
  page.on("worker", (w) => workers.push(w.url()));
  // How long each key press waited in the page before its handler ran.
  await page.evaluate(() => {
    const w = window as unknown as { __inputWaits: number[] };
    w.__inputWaits = [];
    window.addEventListener("keydown", (e) => w.__inputWaits.push(performance.now() - e.timeStamp), true);
  });
  await item(page, "bomb.xlsx").dblclick();
  const failed = page.getByTestId("preview-dialog").getByText("Couldn't render this document — download it to view.");
  // Presses go on, one after the other, from the moment the preview opens until the error shows.
  let shown = false;
  const trips: number[] = [];
  const presses = (async () => {
    while (!shown) {
      const t = performance.now();
      await page.keyboard.press("Shift");
      trips.push(Math.round(performance.now() - t));
    }
  })();
  await failed.waitFor({ timeout: 60_000 }).finally(() => (shown = true));
  await presses;
  const waits = await page.evaluate(() => (window as unknown as { __inputWaits: number[] }).__inputWaits.map(Math.round));
  assert.equal(waits.length, trips.length, "every press reached the page");
  // An inflate that held the page's thread would hold it for seconds; a busy machine alone has held one
  // key for half a second (483 ms once, under a load of 37 on 8 cores).
  assert.ok(Math.max(...waits) < 1000, `each input answered within a second; waits ${waits.join(",")}; round trips ${trips.join(",")}`);
  assert.ok((await double.requests(`/files/${id}/download`)).length > 0, "the workbook was downloaded and measured");
  assert.ok(
    workers.some((u) => /zip-guard\.worker.*\.js$/.test(u)),
    `the bytes were counted in the guard's worker: ${workers.join(", ")}`,
  );
});
