// Screenshots of the drive in the light and dark schemes (run by hand: node --import tsx tests/drive/shots.ts DIR).
import { closeLaunchedApps } from "../../lib/app.js";
import { startServiceDouble } from "../../lib/double.js";
import { item, makeDocx, makePdf, makeXlsx, openDrive, RED_PNG, storeFile } from "./helpers.js";

const dir = process.argv[2] ?? "/tmp/drive-shots";
const d = await startServiceDouble();
try {
  await storeFile("plan.pdf", await makePdf(3), "application/pdf");
  await storeFile("brief.docx", await makeDocx(), "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  await storeFile("numbers.xlsx", await makeXlsx(40), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  await storeFile("red.png", RED_PNG, "image/png");
  const { page } = await openDrive();
  await page.setViewportSize({ width: 1400, height: 860 }).catch(() => {});
  for (const scheme of ["light", "dark"]) {
    if (scheme === "dark") await page.getByRole("button", { name: "Toggle theme" }).click();
    await page.waitForTimeout(400);
    await page.screenshot({ path: `${dir}/drive-${scheme}.png` });
    await item(page, "plan.pdf").click();
    await page.getByText("Page 1 of 3 — download for the full document.").waitFor({ timeout: 20_000 });
    await page.screenshot({ path: `${dir}/details-pdf-${scheme}.png` });
    await item(page, "brief.docx").click();
    await page.getByTestId("details-panel").getByText("brief.docx").waitFor({ timeout: 20_000 });
    await page.screenshot({ path: `${dir}/details-docx-${scheme}.png` });
    await item(page, "brief.docx").dblclick();
    await page.getByTestId("preview-dialog").getByTestId("document-html").waitFor({ timeout: 20_000 });
    await page.screenshot({ path: `${dir}/preview-docx-${scheme}.png` });
    await page.keyboard.press("Escape");
    await item(page, "numbers.xlsx").dblclick();
    await page.getByTestId("preview-dialog").getByTestId("document-table").waitFor({ timeout: 20_000 });
    await page.screenshot({ path: `${dir}/preview-xlsx-${scheme}.png` });
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "More actions for Projects" }).click();
    await page.screenshot({ path: `${dir}/menu-${scheme}.png` });
    await page.keyboard.press("Escape");
  }
} finally {
  await closeLaunchedApps();
  await d.close();
}
