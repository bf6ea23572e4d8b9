// More of the word editor in the real app: heading numbers, the live contents, a page break, page
// setup kept in the document, the outline and statistics, AI assistance; and bulk actions in the list.
import { test } from "node:test";
import type { Page } from "playwright-core";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs, openDocument, openOffice, row } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

async function insert(page: Page, item: string) {
  await page.getByRole("toolbar", { name: "Document toolbar" }).getByRole("button", { name: "Insert", exact: true }).click();
  await page.getByRole("menuitem", { name: item, exact: true }).click();
}

test("heading numbers, contents, page break, page setup, outline and statistics", async () => {
  const { id } = await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: "Structured" });
  const { page } = await app();
  await openDocument(page, "Structured");
  const text = page.getByLabel("Document text");
  await text.click();
  await page.getByLabel("Text style").selectOption({ label: "Heading 2" });
  await page.keyboard.type("Scope");
  await page.keyboard.press("Enter");
  await page.getByLabel("Text style").selectOption({ label: "Heading 1" });
  await page.keyboard.type("Plan");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Two words");
  await page.getByRole("button", { name: "Heading numbers" }).click();
  assert.deepEqual(await text.locator("[data-heading-number]").evaluateAll((els) => els.map((e) => e.getAttribute("data-heading-number"))), ["0.1", "1"]);

  await insert(page, "Insert table of contents");
  const toc = text.locator(".office-toc");
  await toc.getByRole("button", { name: "Scope" }).waitFor();
  await toc.getByRole("button", { name: "Plan" }).waitFor();
  await insert(page, "Insert page break");
  await text.getByText("PAGE BREAK").waitFor();

  await page.getByRole("button", { name: "Page setup" }).click();
  const setup = page.getByRole("dialog", { name: "Page setup" });
  await setup.getByLabel("Paper").selectOption("Letter");
  await setup.getByLabel("Layout").selectOption("landscape");
  await page.keyboard.press("Escape");
  await setup.waitFor({ state: "detached" });
  await until(
    "the page setup saved",
    async () => {
      const d = await apiAs("ada@corvanta.test", "GET", `/office/documents/${id}`);
      return d.meta?.page?.size === "Letter" && d.meta.page.orientation === "landscape";
    },
    10_000,
  );
  const width = await page.getByTestId("office-page").evaluate((el) => el.getBoundingClientRect().width);
  assert.ok(Math.abs(width - (279.4 * 96) / 25.4) < 2, `a landscape Letter page (${width})`);

  await page.getByRole("button", { name: "Outline", exact: true }).click();
  const outline = page.getByRole("complementary", { name: "Document outline" });
  await outline.getByRole("button", { name: "Scope" }).waitFor();
  const stats = page.getByTestId("office-stats");
  await stats.getByText("4 words").waitFor();
  // Text blocks: the two headings, the paragraph and the empty one after the page break.
  const blocks = await text.evaluate((el) => el.querySelectorAll(":scope > p, :scope > h1, :scope > h2").length);
  await stats.getByText(`${blocks} paragraphs`).waitFor();
  assert.equal(blocks, 4);
});

test("the toolbar holds every command in one row at 1920 px and two at most at 1280 px, light and dark", async () => {
  await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: "Toolbar" });
  const { page } = await app();
  await openDocument(page, "Toolbar");
  const bar = page.getByRole("toolbar", { name: "Document toolbar" });
  for (const name of [
    "Undo",
    "Redo",
    "Import .docx or .txt (replaces content)",
    "Export",
    "PDF",
    "Page setup",
    "Bold",
    "Italic",
    "Underline",
    "More text formatting",
    "Alignment",
    "Line spacing",
    "Bulleted list",
    "Numbered list",
    "Heading numbers",
    "Insert",
    "Comment",
    "Track changes: off",
    "Previous change",
    "Next change",
    "Accept or reject changes",
    "Outline",
    "AI",
  ])
    assert.equal(await bar.getByRole("button", { name, exact: true }).count(), 1, name);
  for (const name of ["Text style", "Font", "Size", "Text colour", "Highlight", "Text background"])
    assert.equal(await bar.getByLabel(name, { exact: true }).count(), 1, name);

  // The rest are in menus: export formats under one, and a tooltip names each icon.
  for (const [menu, items] of [
    ["Export", ["Export as HTML", "Export as plain text", "Export as Word document"]],
    ["More text formatting", ["Strikethrough", "Subscript", "Superscript", "Clear formatting"]],
    ["Alignment", ["Align left", "Align centre", "Align right", "Justify"]],
    ["Line spacing", ["1.0", "1.15", "1.5", "2.0", "2.5", "3.0"]],
    ["Insert", ["Image", "Insert table", "Insert table of contents", "Insert page break"]],
    ["Accept or reject changes", ["Accept change", "Reject change", "Accept all changes", "Reject all changes"]],
  ] as const) {
    await bar.getByRole("button", { name: menu, exact: true }).click();
    await page.getByRole("menu").waitFor();
    assert.deepEqual(await page.getByRole("menu").locator("[role^=menuitem]").allTextContents(), items, menu);
    await page.keyboard.press("Escape");
  }
  // From outside the bar, as a hand would come. The display is shared with other tests' windows, and one
  // mapped or closed under the real pointer can move this window's pointer off the button before its
  // tooltip's delay ends; a hand would then move again, and so does the test.
  await until("the PDF button's tooltip", async () => {
    await page.mouse.move(0, 0);
    await bar.getByRole("button", { name: "PDF", exact: true }).hover();
    return page
      .getByRole("tooltip", { name: "Print or save as PDF" })
      .waitFor({ timeout: 3_000 })
      .then(
        () => true,
        () => false,
      );
  });
  await page.keyboard.press("Escape");
  await page.getByRole("tooltip").waitFor({ state: "detached" });

  const rows = () =>
    bar.evaluate((el) => ({
      rows: new Set([...el.querySelectorAll(":scope > [role=group]")].map((g) => Math.round(g.getBoundingClientRect().top))).size,
      overflow: el.scrollWidth - el.clientWidth,
      width: Math.round(el.clientWidth),
      groups: [...el.querySelectorAll(":scope > [role=group]")].map((g) => Math.round(g.getBoundingClientRect().width)),
    }));
  for (const [width, most] of [
    [1920, 1],
    [1280, 2],
  ] as const) {
    await page.setViewportSize({ width, height: 900 });
    await page.waitForFunction((w) => innerWidth === w, width);
    for (const scheme of ["light", "dark"]) {
      await page.evaluate(`document.documentElement.classList.toggle("dark", ${scheme === "dark"})`);
      const got = await rows();
      if (process.env.CORVANTA_SHOTS) {
        await page.screenshot({ path: `${process.env.CORVANTA_SHOTS}/word-toolbar-${width}-${scheme}.png` });
        await page.getByRole("button", { name: "Page setup" }).click();
        await page.getByRole("dialog", { name: "Page setup" }).waitFor();
        await page.screenshot({ path: `${process.env.CORVANTA_SHOTS}/word-page-setup-${width}-${scheme}.png` });
        await page.keyboard.press("Escape");
        await page.keyboard.press("Escape");
      }
      assert.ok(got.rows <= most && got.overflow <= 0, `${width} px, ${scheme}: ${JSON.stringify(got)}`);
    }
  }
  await page.evaluate(`document.documentElement.classList.remove("dark")`);
});

test("AI assistance improves the selection and replaces it", async () => {
  await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: "Assisted" });
  await control("POST", "/__control/office", { nextAi: "A clearer line.\n\nA second paragraph." });
  const { page } = await app();
  await openDocument(page, "Assisted");
  const text = page.getByLabel("Document text");
  await text.click();
  await page.keyboard.type("a unclear line");
  await page.keyboard.press("Shift+Home");
  await page.getByRole("button", { name: "AI", exact: true }).click();
  const panel = page.getByRole("complementary", { name: "AI Assist" });
  await panel.getByRole("button", { name: "Improve" }).click();
  await panel.getByTestId("ai-result").waitFor();
  await panel.getByRole("button", { name: "Replace selection" }).click();
  await until("the paragraphs", async () => (await text.locator("p").allTextContents()).join("|") === "A clearer line.|A second paragraph.", 5000);
});

test("bulk actions report the items that succeeded and the server's message for a failure", async () => {
  const { page } = await app();
  await openOffice(page);
  await row(page, "Quarterly report").waitFor();
  await page.getByRole("button", { name: "Shared with Me", exact: true }).click();
  await page.getByRole("button", { name: "Recent", exact: true }).click();
  const { id: budget } = (await apiAs("milo@corvanta.test", "GET", "/office/documents?view=mine"))[0];
  const ada = (await control("GET", "/__control/users?email=ada%40corvanta.test")).id;
  await apiAs("milo@corvanta.test", "POST", `/office/documents/${budget}/permissions`, { principalType: "user", principalId: ada, role: "editor" });
  await page.getByRole("button", { name: "My Documents", exact: true }).click();
  await page.getByRole("button", { name: "Recent", exact: true }).click();
  await row(page, "Budget 2027").waitFor();
  await page.getByLabel("Select Quarterly report").check();
  await page.getByLabel("Select Budget 2027").check();
  await page.getByRole("toolbar", { name: "Selection" }).getByRole("button", { name: "Move to trash" }).click();
  await page.getByText("Moved 1 item to trash").waitFor();
  await page.getByText("You don't have permission to do that on this document").waitFor();
  await row(page, "Quarterly report").waitFor({ state: "detached" });
  await row(page, "Budget 2027").waitFor();
});

test("the organisation's AI policy turning the workspace assistant off takes the AI tool away", async () => {
  await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: "Unassisted" });
  await control("POST", "/__control/interview/ai-policy", { workspaceAi: false });
  const { page } = await app();
  await openDocument(page, "Unassisted");
  await page.getByRole("button", { name: "Heading numbers" }).waitFor();
  assert.equal(await page.getByRole("button", { name: "AI", exact: true }).count(), 0);
});
