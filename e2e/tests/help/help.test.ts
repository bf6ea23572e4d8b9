// The help center in the real app against the double: a guided tour across pages, a checklist,
// frequent questions, the catalogue's search, a support ticket with attachments saved back, and
// the contextual help of the Drive page. The shared guard fails on any policy violation.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { launchApp } from "../../lib/app.js";
import { signIn } from "../../lib/signin.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { until } from "../../lib/until.js";

useServiceDouble();
const SAVE_DIR = mkdtempSync(join(tmpdir(), "corvanta-help-save-")) + "/";
const signedIn = useSignedInApp("milo@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: SAVE_DIR } });

interface Recorded {
  eventType: string;
  tutorialId?: string;
  stepId?: string;
  metadata?: Record<string, unknown>;
}
const events = async (): Promise<Recorded[]> => (await control("GET", "/__control/tutorials")).events;
const toast = (page: Page, text: string) => page.locator("[role=status], [role=alert]").filter({ hasText: text });

/** The help view through About's "Get Support", which asks for the unoffered `contact` tab. */
async function openHelp(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Settings", exact: true }).click();
  await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "About", exact: true }).click();
  await page.getByRole("button", { name: "Get Support" }).click();
  await page.getByRole("tab", { name: "Tutorials", selected: true }).waitFor();
}

async function box(l: Locator) {
  const b = await l.boundingBox();
  assert.ok(b, "the element is on screen");
  return b;
}

/** The highlight frames the element with 6 pixels on every side. */
async function assertHighlights(page: Page, target: Locator): Promise<void> {
  const t = await box(target);
  const h = await box(page.getByTestId("walkthrough-highlight"));
  for (const [got, want] of [
    [h.x, t.x - 6],
    [h.y, t.y - 6],
    [h.width, t.width + 12],
    [h.height, t.height + 12],
  ])
    assert.ok(Math.abs(got! - want!) <= 1, `highlight ${JSON.stringify(h)} around ${JSON.stringify(t)}`);
}

test("a guided tour from home to help to the Drive entry, then a step whose element is missing", async () => {
  const { page } = await signedIn();
  await page.getByRole("button", { name: "Contextual help" }).click();
  await page
    .getByRole("dialog", { name: "Help for this screen" })
    .getByRole("button", { name: /Find your way around/ })
    .click();

  const card = (n: number) => page.getByRole("dialog", { name: `Find your way around — step ${n} of 4` });
  await card(1).waitFor();
  await assertHighlights(page, page.locator('[data-tour-id="screen-home"]'));
  await card(1).getByRole("button", { name: "Next" }).click();

  await card(2).waitFor();
  await page.locator('[data-view="help"][data-tour-id="screen-help"]').waitFor();
  await assertHighlights(page, page.locator('[data-tour-id="screen-help"]'));
  await page.keyboard.press("ArrowRight");

  await card(3).waitFor();
  const drive = page.locator('[data-tour-id="nav-files"]');
  await assertHighlights(page, drive);
  // Placed to the right of the entry, 16 pixels away.
  const d = await box(drive);
  assert.ok(Math.abs((await box(card(3))).x - (d.x + d.width + 16)) <= 1);
  await card(3).getByRole("button", { name: "Back" }).click();
  await card(2).waitFor();
  await page.keyboard.press("Enter");
  await card(3).waitFor();
  await page.keyboard.press("ArrowRight");

  // The Drive page opens; its mark is never found, so after the looks the step shows with the note.
  await page.locator('[data-testid="page"][data-view="files"]').waitFor();
  const last = card(4);
  await last.getByText("The highlighted element isn't on screen right now — you'll find it after opening the “files” view.").waitFor({ timeout: 10_000 });
  assert.equal(await page.getByTestId("walkthrough-highlight").count(), 0);
  await last.getByRole("button", { name: "Finish" }).click();
  await page.getByTestId("walkthrough").waitFor({ state: "detached" });

  const seen = await until("the tour's events", async () => {
    const e = (await events()).filter((x) => x.tutorialId === "tut-tour");
    return e.some((x) => x.eventType === "target_missing") && e.filter((x) => x.eventType === "step_completed").length >= 5 ? e : undefined;
  });
  assert.deepEqual(
    seen.filter((x) => x.eventType === "target_missing").map((x) => [x.stepId, x.metadata]),
    [["st-gone", { targetId: "reports-panel" }]],
  );
  const shown = new Set(seen.filter((x) => x.eventType === "step_completed").map((x) => `${x.stepId} ${x.metadata?.view}`));
  assert.deepEqual([...shown].sort(), ["st-drive help", "st-gone files", "st-help help", "st-home home"]);
  await until("the completion", async () => (await double.requests("/tutorials/tut-tour/complete")).some((r) => r.method === "POST" && r.status === 200));
});

test("a dismissed tour sends its progress and the event", async () => {
  const { page } = await signedIn();
  await page.getByRole("button", { name: "Contextual help" }).click();
  await page
    .getByRole("dialog", { name: "Help for this screen" })
    .getByRole("button", { name: /Find your way around/ })
    .click();
  await page.getByRole("dialog", { name: /step 1 of 4/ }).waitFor();
  await page.keyboard.press("Escape");
  await page.getByTestId("walkthrough").waitFor({ state: "detached" });
  await until("the dismissal", async () => (await events()).some((e) => e.eventType === "dismissed" && e.tutorialId === "tut-tour"));
});

test("a checklist ticked to the end, a rating, the text-only guide, frequent questions and an empty search", async () => {
  const { page } = await signedIn();
  await openHelp(page);
  await page
    .getByRole("region", { name: "Getting started" })
    .getByRole("button", { name: /Your first day/ })
    .click();
  const dialog = page.getByRole("dialog", { name: "Your first day" });
  await dialog.getByText("0 of 2 done — your progress is saved.").waitFor();
  await dialog.getByRole("button", { name: "Mark complete" }).first().click();
  await dialog.getByText("1 of 2 done — your progress is saved.").waitFor();
  await dialog.getByRole("button", { name: "Mark complete" }).click();
  await dialog.getByText("2 of 2 done — your progress is saved.").waitFor();
  await until("the completion", async () => (await double.requests("/tutorials/tut-checklist/complete")).some((r) => r.method === "POST" && r.status === 200));
  await dialog.getByRole("button", { name: "Rate 4 out of 5" }).click();
  await until("the rating", async () => (await control("GET", "/__control/tutorials")).feedback.some((f: any) => f.body.rating === 4));
  await page.keyboard.press("Escape");
  await page.getByRole("region", { name: "Your progress, Milo" }).getByText("1 of 6 complete").waitFor();

  // Service text is shown as text.
  await page.getByRole("region", { name: "Collaboration" }).getByRole("button", { name: "Start Sharing files with your team" }).click();
  const guide = page.getByRole("dialog", { name: "Sharing files with your team" });
  await guide.getByText("Transcript").click();
  await guide.getByText("<b>Welcome</b> to sharing files.").waitFor();
  await page.keyboard.press("Escape");

  await page.getByLabel("Search tutorials…").pressSequentially("xyz");
  await page.getByText("No tutorials match your filters.").waitFor();
  await until("the empty search", async () => (await events()).some((e) => e.eventType === "search_no_results"));
  assert.deepEqual(
    (await events()).filter((e) => e.eventType === "search_no_results").map((e) => e.metadata),
    [{ query: "xyz" }],
  );

  await page.getByRole("tab", { name: "FAQs" }).click();
  const q = (text: string) => page.getByRole("button", { name: text });
  await q("How do I reset my password?").click();
  await page.getByText("use the Forgot password link").waitFor();
  await q("How do I contact support?").click();
  await page.getByText("Use the Support Tickets tab to submit an issue").waitFor();
  assert.equal(await page.getByText("use the Forgot password link").count(), 0, "opening one closes the other");
});

test("a ticket with two attachments (one picked twice) and an attachment saved with identical bytes", async () => {
  const { page } = await signedIn();
  await openHelp(page);
  await page.getByRole("tab", { name: "Support Tickets" }).click();
  const form = page.getByRole("form", { name: "Raise a ticket" });
  await page.getByText("No tickets yet").waitFor();
  const shot = { name: "screen.png", mimeType: "image/png", buffer: Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7) % 256)) };
  const log = { name: "app.log", mimeType: "text/plain", buffer: Buffer.from("line\n".repeat(10)) };
  await form.getByTestId("ticket-files").setInputFiles([shot, log]);
  await form.getByTestId("ticket-files").setInputFiles([shot]);
  const listed = form.getByTestId("ticket-attachments").getByRole("listitem");
  await until("two files listed", async () => (await listed.count()) === 2);
  await form.getByText("2.9 KB").waitFor();
  await form.getByText("50 B").waitFor();

  await form.getByPlaceholder("Brief summary of the issue").fill("VPN drops");
  await form.getByPlaceholder("Describe the issue in detail...").fill("It drops every hour.");
  const submit = form.getByRole("button", { name: "Submit ticket" });
  assert.equal(await submit.isDisabled(), true, "a role is required");
  await form.getByLabel("Assign to role").selectOption({ label: "HR Manager role" });

  // A failing submission keeps the form filled.
  const { organisations } = await double.seed();
  const orgId = organisations.find((o: { slug: string }) => o.slug === "vorlumex-demo").id;
  await double.fault({
    path: `/organisations/${orgId}/tickets`,
    method: "POST",
    kind: "status",
    status: 422,
    body: { message: "The support desk is closed", code: "CLOSED" },
    times: 1,
  });
  await submit.click();
  await toast(page, "The support desk is closed").waitFor();
  assert.equal(await form.getByPlaceholder("Brief summary of the issue").inputValue(), "VPN drops");
  assert.equal(await listed.count(), 2);

  await submit.click();
  await toast(page, "Ticket submitted.").waitFor();
  assert.equal(await form.getByPlaceholder("Brief summary of the issue").inputValue(), "");
  assert.equal(await form.getByLabel("Priority").inputValue(), "medium");
  const ticket = page.getByTestId("ticket").filter({ hasText: "VPN drops" });
  await ticket.getByText(/^Assigned to HR Manager role · /).waitFor();
  await ticket.getByRole("button", { name: "screen.png" }).click();
  await toast(page, "Saved to " + SAVE_DIR + "screen.png").waitFor({ timeout: 15_000 });
  assert.deepEqual(readFileSync(SAVE_DIR + "screen.png"), shot.buffer);
});

test("the contextual help on the Drive page lists collaboration guides first and opens a guide in the help view", async () => {
  const { page } = await signedIn();
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Drive", exact: true }).click();
  await page.locator('[data-testid="page"][data-view="files"]').waitFor();
  await page.getByRole("button", { name: "Contextual help" }).click();
  const popup = page.getByRole("dialog", { name: "Help for this screen" });
  const modules = await popup
    .getByTestId("context-guides")
    .locator("button")
    .evaluateAll((b) => b.map((x) => x.getAttribute("data-module")));
  const firstOther = modules.findIndex((m) => m !== "collaboration");
  assert.ok(firstOther > 0 && modules.slice(firstOther).every((m) => m !== "collaboration"), modules.join());
  await popup.getByLabel("Search guides…").fill("nothing like this");
  await popup.getByText("No guides match. Try a broader search or ask below.").waitFor();
  await popup.getByLabel("Search guides…").fill("sharing");
  await popup.getByRole("button", { name: /Sharing files with your team/ }).click();
  await page.getByRole("dialog", { name: "Sharing files with your team" }).waitFor();
  await page.keyboard.press("Escape");
  await page.getByRole("tab", { name: "Tutorials", selected: true }).waitFor();

  await page.getByRole("button", { name: "Contextual help" }).click();
  await popup.getByLabel("Ask Corvanta…").fill("Where is sharing explained?");
  await popup.getByRole("button", { name: "Ask" }).click();
  await popup.getByTestId("assistant-answer").getByText("<b>Step by step</b>", { exact: false }).waitFor();
  await page.keyboard.press("Escape");
  await popup.waitFor({ state: "detached" });
});

test("a guide's video opens in the system's browser, not in a window of the app", async () => {
  const links = homeRecordingLinks();
  const { page } = await launchApp({ home: links.home });
  await signIn(page, "milo@corvanta.test");
  await openHelp(page);
  await page.getByRole("region", { name: "Collaboration" }).getByRole("button", { name: "Start Sharing files with your team" }).click();
  const before = page.url();
  await page.getByRole("dialog", { name: "Sharing files with your team" }).getByRole("button", { name: "Watch the video" }).click();
  await until("the opened link", () => existsSync(links.opened) && readFileSync(links.opened, "utf8").trim());
  assert.equal(readFileSync(links.opened, "utf8").trim(), "https://videos.corvanta.test/sharing-files");
  assert.equal(page.url(), before);
});

test("the catalogue's and the assistant's failures show their texts", async () => {
  const { page } = await signedIn();
  await double.fault({ path: "/tutorials", method: "GET", kind: "status", status: 403, body: { message: "No", code: "FORBIDDEN" }, times: 1 });
  await openHelp(page);
  await page.getByText("Couldn't load your tutorials right now. Check your connection and try again.").waitFor();

  await page.getByRole("button", { name: "Contextual help" }).click();
  const popup = page.getByRole("dialog", { name: "Help for this screen" });
  await popup.getByRole("button", { name: /Find your way around/ }).waitFor();
  await double.fault({ path: "/tutorials/assistant", method: "POST", kind: "status", status: 400, body: { message: "No", code: "BAD" }, times: 1 });
  await popup.getByLabel("Ask Corvanta…").fill("How do I leave?");
  await popup.getByLabel("Ask Corvanta…").press("Enter");
  await popup.getByText("The assistant couldn't answer right now. Try rephrasing or pick a guide below.").waitFor();
});
