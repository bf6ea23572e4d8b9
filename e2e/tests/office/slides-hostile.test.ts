// A presentation package whose slide declares nested entities ("billion laughs") in the real app:
// the web view's parser refuses the expansion, that slide is skipped, the rest of the deck imports
// with the usual message and the editor keeps answering.
import { test } from "node:test";
import assert from "node:assert/strict";
import { zipSync, strToU8 } from "fflate";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { newDeck, openDeck, roomSlides } from "./slides-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
const PPTX = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
const NS = `xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"`;

const textSlide = (text: string, prolog = "") =>
  `<?xml version="1.0" encoding="UTF-8"?>${prolog}<p:sld ${NS}><p:cSld><p:spTree><p:sp><p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="4572000" cy="914400"/></a:xfrm></p:spPr>` +
  `<p:txBody><a:p><a:r><a:t>${text}</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>`;

// Ten levels of ten: a billion copies of "lol" from a file of a few hundred bytes.
const laughs = `<!DOCTYPE p:sld [<!ENTITY lol0 "lol">${Array.from({ length: 9 }, (_, i) => `<!ENTITY lol${i + 1} "${`&lol${i};`.repeat(10)}">`).join("")}]>`;

function deck(): Buffer {
  return Buffer.from(
    zipSync({
      "[Content_Types].xml": strToU8(`<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>`),
      "ppt/presentation.xml": strToU8(`<?xml version="1.0"?><p:presentation ${NS}/>`),
      "ppt/slides/slide1.xml": strToU8(textSlide("Before the laughs")),
      "ppt/slides/slide2.xml": strToU8(textSlide("&lol9;", laughs)),
      "ppt/slides/slide3.xml": strToU8(textSlide("After the laughs")),
    }),
  );
}

test("a slide that declares nested entities is refused; the other slides import and the editor answers", async () => {
  const id = await newDeck("Laughing deck");
  const { page } = await app();
  await openDeck(page, "Laughing deck");
  await page.getByLabel("Presentation file").setInputFiles({ name: "laughs.pptx", mimeType: PPTX, buffer: deck() });
  await page.getByText("Imported laughs.pptx").waitFor();
  await until("the two readable slides in the room", async () => (await roomSlides(id)).length === 2);
  const texts = (await roomSlides(id)).map((s) => s.elements.map((e) => e.text));
  assert.deepEqual(texts, [["Before the laughs"], ["After the laughs"]]);
  assert.ok(!JSON.stringify(texts).includes("lol"), "no expansion reached the deck");
  // Still responsive: a click goes through and the page answers at once.
  await page.getByRole("button", { name: "Next slide" }).click();
  await until("the second slide shown", async () => (await page.getByTestId("slide-position").textContent()) === "2 / 2");
  assert.equal(await page.evaluate("1 + 1"), 2);
});
