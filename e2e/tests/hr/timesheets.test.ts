// Weekly timesheets in the real app: HR's Hana opens this week, adds a line and submits it; Ada
// rejects it with a note, Hana sees the note and submits again, and Ada approves it.
import { test } from "node:test";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const asHana = useSignedInApp(HANA);
const asAda = useSignedInApp("ada@corvanta.test");

/** Monday of this week on the organisation's calendar (Berlin). */
function monday(): string {
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin", year: "numeric", month: "2-digit", day: "2-digit" }).format(new Date());
  const t = Date.parse(`${today}T12:00:00Z`);
  return new Date(t - ((new Date(t).getUTCDay() + 6) % 7) * 86_400_000).toISOString().slice(0, 10);
}

async function hanasWeek(page: Page) {
  await openDirectory(page);
  await openTab(page, "Timesheets");
  return hub(page)
    .getByTestId("timesheet-row")
    .filter({ hasText: `Week of ${monday()} — Hana Sato` });
}

test("a week opened, a line added and submitted; rejected with a note, submitted again and approved", async () => {
  const hana = (await asHana()).page;
  await openDirectory(hana);
  await openTab(hana, "Timesheets");
  await hub(hana).getByRole("button", { name: "Open week" }).click();
  const dialog = hana.getByRole("dialog", { name: "Open a timesheet week" });
  // The week starts on the organisation's Monday.
  await dialog.getByLabel("Week starting *").evaluate((el, want) => {
    if ((el as HTMLInputElement).value !== want) throw new Error(`default week ${(el as HTMLInputElement).value}, want ${want}`);
  }, monday());
  await dialog.getByRole("button", { name: "Open week" }).click();
  await dialog.waitFor({ state: "detached" });
  let row = hub(hana)
    .getByTestId("timesheet-row")
    .filter({ hasText: `Week of ${monday()} — Hana Sato` });
  await row.getByRole("button", { name: /Week of/ }).click();
  await row.getByText("No lines yet — project time entries are pulled in on submit, or add manual lines below.").waitFor();
  await row.getByLabel("Hours").fill("2.5");
  await row.getByLabel("Label").fill("Policy review");
  await row.getByRole("button", { name: "Add" }).click();
  await row.getByTestId("timesheet-line").filter({ hasText: "Policy review" }).getByText("2h 30m").waitFor();
  await row.getByText("Total 2h 30m").waitFor();
  await row.getByRole("button", { name: "Submit" }).click();
  await hub(hana).locator('[data-testid="timesheet-row"][data-status="submitted"]').filter({ hasText: "Hana Sato" }).waitFor();
  await shots(hana, "hr-timesheets-weekly");

  const ada = (await asAda()).page;
  let adaRow = await hanasWeek(ada);
  await adaRow.getByRole("button", { name: /Week of/ }).click();
  await adaRow.getByRole("button", { name: "Reject" }).click();
  const note = ada.getByRole("dialog", { name: "Reject" });
  await note.getByLabel("Rejection note (optional)").fill("Split it by project");
  await note.getByRole("button", { name: "Reject" }).click();
  await hub(ada).locator('[data-testid="timesheet-row"][data-status="rejected"]').filter({ hasText: "Hana Sato" }).waitFor();

  await hana.reload();
  await hana.getByTestId("layout").waitFor({ timeout: 20_000 });
  row = await hanasWeek(hana);
  await row.getByRole("button", { name: /Week of/ }).click();
  await row.getByText("Review note: Split it by project").waitFor();
  await row.getByRole("button", { name: "Submit" }).click();
  await hub(hana).locator('[data-testid="timesheet-row"][data-status="submitted"]').filter({ hasText: "Hana Sato" }).waitFor();

  await ada.reload();
  await ada.getByTestId("layout").waitFor({ timeout: 20_000 });
  adaRow = await hanasWeek(ada);
  await adaRow.getByRole("button", { name: /Week of/ }).click();
  await adaRow.getByRole("button", { name: "Approve" }).click();
  await hub(ada).locator('[data-testid="timesheet-row"][data-status="approved"]').filter({ hasText: "Hana Sato" }).waitFor();
});
