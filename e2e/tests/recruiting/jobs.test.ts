// Jobs in the real app as the seeded recruiter: a job written in the rich-text editor and
// published, its apply link copied and opened through the host, the AI assistant filling the form,
// and closing a changed form.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { atSize, cellsTooClose, linesOf } from "../../lib/layout.js";
import { asRecruiter, openPage, useRecruiterApp } from "./support.js";

useServiceDouble();
const { app, openedLinks } = useRecruiterApp();

test("a job with bold, a bullet list and a link is published, found and its apply link shared", async () => {
  const { page } = await app();
  await openPage(page, "Jobs", "jobs-page");
  await page.getByRole("button", { name: "Create New Job" }).click();
  const form = page.getByRole("dialog", { name: "New Job Opening" });
  await form.getByLabel("Job Title").fill("Platform Engineer");
  await form.getByLabel("Department").selectOption({ label: "Engineering" });
  await form.getByLabel("Location").fill("Berlin, Germany");
  await form.getByLabel("Workplace Type").selectOption("Remote");
  await form.getByLabel("Employment Type").selectOption("Full-time");

  // Publishing without the two texts names both.
  await form.getByRole("button", { name: "Publish Job" }).click();
  await form.getByText("Job description is required to publish").waitFor();
  await form.getByText("Requirements are required to publish").waitFor();
  await page.getByText("Please fix the highlighted fields").waitFor();

  const description = form.getByTestId("editor-Job Description");
  // A toolbar button leaves the focus in the text, so keys typed right after it go there.
  const tool = async (name: string) => {
    const box = (await description.getByRole("button", { name }).boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    assert.ok(await description.getByRole("textbox").evaluate((el) => el === document.activeElement), `the text keeps the focus on ${name}`);
    await page.mouse.up();
  };
  await description.getByRole("textbox").click();
  await tool("Bold");
  await page.keyboard.type("Own the platform");
  await tool("Bold");
  await page.keyboard.press("Enter");
  await tool("Bullet list");
  await page.keyboard.type("Kubernetes");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Read the docs");
  for (let i = 0; i < 4; i++) await page.keyboard.press("Shift+ArrowLeft");
  await description.getByRole("button", { name: "Insert link" }).click();
  const link = page.getByRole("dialog", { name: "Insert link" });
  assert.equal(await link.getByLabel("Link URL").inputValue(), "https://");
  // A script address is refused.
  await link.getByLabel("Link URL").fill("javascript:alert(1)");
  await link.getByRole("button", { name: "Save" }).click();
  await link.getByText("Use a web (http, https) or mailto: address").waitFor();
  await link.getByLabel("Link URL").fill("https://example.com/docs");
  await link.getByRole("button", { name: "Save" }).click();
  await form.getByTestId("editor-Requirements").getByRole("textbox").click();
  await page.keyboard.type("Five years & more");
  await form.getByRole("button", { name: "Publish Job" }).click();
  await page.getByText('"Platform Engineer" published to the careers page').waitFor();

  const jobs = await asRecruiter("GET", "/interview/jobs");
  const job = jobs.find((j: { title: string }) => j.title === "Platform Engineer");
  assert.equal(job.status, "open");
  assert.equal(job.departmentId, "dep-eng");
  assert.match(job.description, /<strong>Own the platform<\/strong>/);
  assert.match(job.description, /<ul><li><p>Kubernetes<\/p><\/li><li><p>Read the <a [^>]*href="https:\/\/example\.com\/docs"[^>]*>docs<\/a><\/p><\/li><\/ul>/);
  assert.equal(job.requirements, "<p>Five years &amp; more</p>");

  await page.getByLabel("Search jobs").fill("platform");
  const row = page.getByTestId("job-row").filter({ hasText: "Platform Engineer" });
  await row.getByText("#" + job.id.slice(0, 8)).waitFor();
  assert.equal(await page.getByTestId("job-row").count(), 1);
  // Shown outside the editor, its link opens through the host.
  await row.getByRole("button", { name: "Platform Engineer" }).click();
  await page.getByTestId("job-details").getByRole("link", { name: "docs" }).click();
  await until("the link opened", () => openedLinks().includes("https://example.com/docs"), 10_000);
  await row.getByRole("button", { name: "Job actions" }).click();
  await page.getByRole("menuitem", { name: "Copy apply link" }).click();
  await page.getByText("Apply link copied").waitFor();
  const clip = execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" });
  assert.match(clip, /^https?:\/\/[^/]+\/vorlumex-demo\/platform-engineer$/);
  await row.getByRole("button", { name: "Job actions" }).click();
  await page.getByRole("menuitem", { name: "Open apply page" }).click();
  await until("the apply page opened", () => openedLinks().includes(clip), 10_000);
});

test("a job text written elsewhere is shown without its script, handlers or script links", async () => {
  const { page } = await app();
  await openPage(page, "Jobs", "jobs-page");
  await page.getByTestId("job-row").filter({ hasText: "Data Analyst" }).getByRole("button", { name: "Data Analyst" }).click();
  const text = page.getByTestId("job-details").getByLabel("Job Description");
  await text.getByText("Numbers").waitFor();
  const state = await page.evaluate(() => {
    const el = document.querySelector('[data-testid="job-details"] [aria-label="Job Description"]')!;
    return {
      pwned: (window as unknown as { __pwned?: number }).__pwned ?? null,
      scripts: el.querySelectorAll("script, img, [onerror]").length,
      hrefs: [...el.querySelectorAll("a")].map((a) => a.getAttribute("href")),
    };
  });
  assert.deepEqual(state, { pwned: null, scripts: 0, hrefs: [null] });
});

test("the AI assistant writes the description as headings and list items and adds skills as chips", async () => {
  const { page } = await app();
  await openPage(page, "Jobs", "jobs-page");
  await page.getByRole("button", { name: "Create New Job" }).click();
  const form = page.getByRole("dialog", { name: "New Job Opening" });
  await form.getByLabel("Job Title").fill("Data Engineer");
  await form.getByRole("button", { name: "AI Assistant" }).click();
  const assistant = form.getByTestId("job-assistant");
  await assistant.getByRole("button", { name: /Write description/ }).click();
  await assistant.getByTestId("assistant-result").waitFor();
  await assistant.getByRole("button", { name: "Use in editor" }).click();
  const editor = form.getByTestId("editor-Job Description").getByRole("textbox");
  await editor.getByRole("heading", { level: 2, name: "About the role" }).waitFor();
  await editor.getByRole("heading", { level: 3, name: "What you will do" }).waitFor();
  assert.equal(await editor.locator("ul > li").first().innerText(), "Design APIs & services <fast>");
  assert.equal(await editor.locator("ol > li").count(), 2);
  assert.equal(await editor.locator("strong").innerText(), "Data Engineer");
  assert.deepEqual(
    (await double.requests("/ai/interview/job-content")).map((r) => r.status),
    [200],
  );

  await form.getByTestId("chips-Required skills").getByLabel("Required skills").fill("react");
  await page.keyboard.press("Enter");
  await assistant.getByRole("button", { name: /Suggest skills/ }).click();
  await assistant.getByRole("button", { name: "Add skills" }).click();
  await page.getByText("Added 3 suggested skills").waitFor();
  const chips = await form.getByTestId("chips-Required skills").locator("[data-chip]").allInnerTexts();
  assert.deepEqual(
    chips.map((c) => c.trim()),
    ["react", "Go", "PostgreSQL", "Docker"],
  );
});

test("without recruitment AI in the organisation's policy the assistant is neither offered nor served", async () => {
  await control("POST", "/__control/interview/ai-policy", { aiEnabled: true, externalProcessingAllowed: true, recruitmentAi: false });
  const { page } = await app();
  await openPage(page, "Jobs", "jobs-page");
  await page.getByRole("button", { name: "Create New Job" }).click();
  const form = page.getByRole("dialog", { name: "New Job Opening" });
  await form.getByLabel("Job Title").waitFor();
  await page.waitForLoadState("networkidle").catch(() => undefined);
  assert.equal(await form.getByRole("button", { name: "AI Assistant" }).count(), 0);
  const forged = await asRecruiter("POST", "/ai/interview/job-content", { action: "description", job: {} });
  assert.equal(forged.code, "FORBIDDEN");
});

test("the status menu offers the moves a job's status allows", async () => {
  const { page } = await app();
  await openPage(page, "Jobs", "jobs-page");
  const menu = async (title: string) => {
    await page.getByTestId("job-row").filter({ hasText: title }).getByRole("button", { name: "Job actions" }).click();
    const items = await page.getByRole("menuitem").allTextContents();
    return items;
  };
  assert.deepEqual(await menu("Frontend Engineer"), ["Publish"]);
  await page.keyboard.press("Escape");
  await page.getByRole("menu").waitFor({ state: "detached" });
  assert.deepEqual(await menu("Data Analyst"), ["Mark as Open", "Close Position"]);
  await page.getByRole("menuitem", { name: "Close Position" }).click();
  await page.getByTestId("job-row").filter({ hasText: "Data Analyst" }).getByTestId("job-status").filter({ hasText: "Closed" }).waitFor();
  assert.deepEqual(await menu("Senior Backend Engineer"), ["Put On Hold", "Close Position", "Copy apply link", "Open apply page"]);
});

test("closing a changed form asks to discard; an unchanged one closes at once", async () => {
  const { page } = await app();
  await openPage(page, "Jobs", "jobs-page");
  await page.getByRole("button", { name: "Create New Job" }).click();
  const form = page.getByRole("dialog", { name: "New Job Opening" });
  await form.getByRole("button", { name: "Cancel" }).click();
  await form.waitFor({ state: "detached" });

  await page.getByTestId("job-row").filter({ hasText: "Senior Backend Engineer" }).getByRole("button", { name: "Edit job" }).click();
  const edit = page.getByRole("dialog", { name: "Edit Job Opening" });
  await edit.getByTestId("editor-Requirements").getByRole("textbox").click();
  await page.keyboard.type(" more");
  await page.keyboard.press("Escape");
  const ask = page.getByRole("dialog", { name: "Discard unsaved changes?" });
  await ask.getByRole("button", { name: "Keep editing" }).click();
  await edit.getByRole("button", { name: "Cancel" }).click();
  await ask.getByRole("button", { name: "Discard" }).click();
  await edit.waitFor({ state: "detached" });
});

test("in a 1280 × 800 window the jobs table keeps a gap between every two columns", async () => {
  const { page } = await app();
  await openPage(page, "Jobs", "jobs-page");
  await atSize(page, 1280, 800, async () => {
    await page.getByTestId("job-row").filter({ hasText: "Customer Support Specialist" }).waitFor();
    assert.deepEqual(await cellsTooClose(page.getByTestId("jobs-table"), "tr[data-testid=job-row]"), []);
    // A button's label stays on one line.
    const lines = await linesOf(page.getByTestId("jobs-table").getByRole("button", { name: "Edit job" }));
    assert.ok(lines.length > 0);
    assert.deepEqual(
      lines,
      lines.map(() => 1),
      "every Edit job label on one line",
    );
  });
});
