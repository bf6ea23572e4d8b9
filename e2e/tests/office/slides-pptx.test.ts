// Presentation packages in the real app: the sample deck exported through the host's Save dialog,
// that package imported into another deck with its picture stored as a file of that deck and its
// source kept; an unreadable package leaves no upload, no record and the same deck.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { newDeck, openDeck, roomSlides } from "./slides-support.js";
import { apiAs } from "./support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-pptx-")) + "/";
const app = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
const ADA = "ada@corvanta.test";
const PPTX = "application/vnd.openxmlformats-officedocument.presentationml.presentation";

const uploads = async () =>
  (await double.requests()).filter((r) => r.path.startsWith("/files/") && r.method === "POST" && /presign|upload|multipart\/init/.test(r.path));
const patches = async (id: string) => (await double.requests()).filter((r) => r.method === "PATCH" && r.path === `/office/documents/${id}`);

test("a deck exports through the Save dialog and imports back with its picture uploaded", async () => {
  const id = await newDeck("All-hands ✓ 2026", true);
  const { page } = await app();
  await openDeck(page, "All-hands ✓ 2026");
  await until("the sample deck in the room", async () => (await roomSlides(id)).length === 4);
  await page.getByRole("button", { name: "Export as .pptx" }).click();
  await page.getByText("Exported .pptx").waitFor();
  const pptx = readFileSync(saveDir + "All-hands-2026.pptx");
  assert.equal(pptx.readUInt32LE(0), 0x04034b50, "a zip package");
  assert.match(pptx.toString("latin1"), /ppt\/media\/[^\x00-\x1f]*?\.png/, "the picture is embedded");

  const other = await newDeck("Imported deck");
  await openDeck(page, "Imported deck");
  const before = (await uploads()).length;
  await page.getByLabel("Presentation file").setInputFiles({ name: "All-hands.pptx", mimeType: PPTX, buffer: pptx });
  await page.getByText("Imported All-hands.pptx").waitFor();
  await until("the imported slides in the room", async () => (await roomSlides(other)).length === 4);
  await until("the first slide shown", async () => (await page.getByTestId("slide-position").textContent()) === "1 / 4");

  const slides = await roomSlides(other);
  assert.deepEqual(
    slides.map((s) => s.elements.filter((e) => e.type === "text").map((e) => e.text)),
    [["All-hands", "Where we are and where we go"], ["Highlights", "Grouped label"], ["Backup slide"], ["Our team"]],
  );
  assert.equal((slides[2] as unknown as { bg: string }).bg, "#E0F2FE");
  const table = slides[1]!.elements.find((e) => e.type === "table")!;
  assert.deepEqual([table.rows, table.cols, table.cells], [3, 3, ["Region", "Units", "Revenue", "North", "120", "1,200", "South", "80", "800"]]);
  const rect = slides[1]!.elements.find((e) => e.type === "rect")!;
  assert.deepEqual([rect.x, rect.y, rect.w, rect.h, rect.fill, rect.stroke], [80, 140, 200, 120, "#E5E7EB", "#9CA3AF"]);

  // The picture is a new file of this deck; the source and the picture are the two uploads.
  const image = slides[3]!.elements.find((e) => e.type === "image")!;
  assert.deepEqual([image.x, image.y, image.w, image.h], [330, 170, 300, 200]);
  const stored = await apiAs(ADA, "GET", `/files/${image.fileId}`);
  assert.deepEqual([stored.resourceType, stored.resourceId, stored.mimeType], ["office_doc", other, "image/png"]);
  assert.equal((await uploads()).length - before, 2);
  const doc = await apiAs(ADA, "GET", `/office/documents/${other}`);
  assert.deepEqual([doc.meta.compatibility.sourceFormat, doc.meta.compatibility.sourceFileName], ["pptx", "All-hands.pptx"]);
  assert.notEqual(doc.meta.compatibility.sourceFileId, image.fileId);
});

test("an unreadable package changes nothing: no upload, no record, the same deck", async () => {
  const id = await newDeck("Kept deck", true);
  const { page } = await app();
  await openDeck(page, "Kept deck");
  await until("the sample deck in the room", async () => (await roomSlides(id)).length === 4);
  const before = (await uploads()).length;
  await page.getByLabel("Presentation file").setInputFiles({ name: "broken.pptx", mimeType: PPTX, buffer: Buffer.from("not a package at all") });
  await page.getByText("broken.pptx isn't a readable package and can't be imported.").waitFor();
  assert.deepEqual([(await uploads()).length - before, await patches(id)], [0, []]);
  assert.equal((await roomSlides(id)).length, 4);
});
