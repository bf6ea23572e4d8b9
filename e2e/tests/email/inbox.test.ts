// Working the inbox: archive from a row, a bulk call that fails once leaves the list exactly as it
// was, three threads snoozed to 08:00 tomorrow in the organisation's zone, and a new label applied.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { messageAction } from "../chat/helpers.js";
import { ADA, asMember, MAIL, openMail, row, shots, useMailApp } from "./support.js";
import type { Page } from "playwright-core";

useServiceDouble();
const { app } = useMailApp();
const ZONE = "Europe/Berlin";

const listed = (page: Page) => page.getByTestId("thread-row").evaluateAll((rows) => rows.map((r) => `${r.getAttribute("data-thread-id")} ${r.textContent}`));
const inbox = async (query = "folder=inbox") =>
  (await (await asMember(ADA, "GET", `/email/threads?mailboxId=${MAIL.mailboxAda}&${query}&take=50`)).json()).threads as Array<{
    id: string;
    subject: string;
    snoozedUntil: string | null;
  }>;

test("Ada archives, survives a failing bulk call, snoozes three threads and labels one", async () => {
  const { page } = await app();
  await openMail(page);
  await row(page, "Invoice 2024-117 for March").waitFor();
  await shots(page, "email-inbox");

  // A star set from the row, kept by the service.
  const digest = row(page, "Monthly digest");
  await digest.getByRole("button", { name: "Star", exact: true }).click();
  await digest.getByRole("button", { name: "Unstar" }).waitFor();
  await until("the star reached the service", async () => (await inbox("folder=starred")).some((t) => t.subject.startsWith("Monthly digest")));

  // Archive from the row's hover actions: the row leaves the Inbox at once.
  const invoice = row(page, "Invoice 2024-117 for March");
  // The row's actions show under the pointer; a refetch redrawing the rows, or another test's window on the
  // shared display, can take the pointer off the row, and the press then hovers again.
  await messageAction(invoice, "Archive");
  await invoice.waitFor({ state: "detached" });
  await until("the archive reached the service", async () => !(await inbox()).some((t) => t.subject === "Invoice 2024-117 for March"));

  // A bulk delete the service refuses: the rows come back exactly as they were.
  await until("the list settled", async () => (await listed(page)).length === 50);
  const before = await listed(page);
  await double.fault({ path: "/email/threads/bulk", method: "POST", kind: "status", status: 503, times: 1 });
  // The refetch after the failure is held back: the rows must come back from the remembered pages.
  await double.fault({ path: "/email/threads", method: "GET", kind: "delay", delayMs: 10_000, times: 1 });
  const checks = page.getByTestId("thread-row").getByRole("checkbox", { name: "Select" });
  await checks.nth(1).check();
  await checks.nth(2).check();
  const bar = page.getByRole("toolbar", { name: "List actions" });
  await bar.getByRole("button", { name: "Delete", exact: true }).click();
  await double.faultsTaken();
  await until("the list restored", async () => JSON.stringify(await listed(page)) === JSON.stringify(before), 5000);
  assert.equal((await inbox()).length, 50);

  // Three threads snoozed to tomorrow 08:00 in the organisation's zone, one call each.
  const chosen = before.slice(3, 6).map((r) => r.split(" ")[0]!);
  for (const i of [3, 4, 5]) await checks.nth(i).check();
  await bar.getByRole("button", { name: "Snooze until tomorrow" }).click();
  await page.getByRole("dialog", { name: "Snooze until" }).getByRole("button", { name: "tomorrow 8:00" }).click();
  await until("three snooze calls", async () => (await double.requests("/email/threads/*")).filter((r) => r.path.endsWith("/snooze")).length === 3);
  const snoozed = (await inbox("folder=snoozed")).filter((t) => chosen.includes(t.id));
  assert.equal(snoozed.length, 3);
  const tomorrow = new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(Date.now() + 86_400_000);
  for (const t of snoozed) {
    const at = new Intl.DateTimeFormat("en-CA", {
      timeZone: ZONE,
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      hourCycle: "h23",
    }).format(new Date(t.snoozedUntil!));
    assert.equal(at, `${tomorrow}, 08:00`);
  }

  // A new label typed into "Label as", applied to the hovered thread (once the snoozed rows left).
  await until("the snoozed rows gone", async () => !(await listed(page)).some((r) => chosen.includes(r.split(" ")[0]!)));
  const first = page.getByTestId("thread-row").first();
  const firstId = (await first.getAttribute("data-thread-id"))!;
  await messageAction(page.locator(`[data-testid="thread-row"][data-thread-id="${firstId}"]`), "Labels");
  const menu = page.getByRole("dialog", { name: "Label as" });
  await menu.getByRole("button", { name: "Finance" }).waitFor();
  await menu.getByPlaceholder("New label…").fill("  Board pack  ");
  await menu.getByPlaceholder("New label…").press("Enter");
  const label = page.getByRole("navigation", { name: "Labels" }).getByRole("button", { name: "Board pack" });
  await label.click();
  await until(
    "the labelled thread alone",
    async () =>
      JSON.stringify(await page.getByTestId("thread-row").evaluateAll((rs) => rs.map((r) => r.getAttribute("data-thread-id")))) === JSON.stringify([firstId]),
  );
});
