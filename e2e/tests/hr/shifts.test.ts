// Shifts in the real app: HR's Hana creates an overnight shift, assigns Tara from today and Sam from
// next week, reads the work hours, the states and Tara's week; then a second shift, the inactive
// seeded one and Late Ops are deleted from the selection after the confirmation: the service refuses
// Late Ops, which still has people on it, and it stays selected.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const asHana = useSignedInApp(HANA);

/** A day on the organisation's calendar (Berlin), `n` days from today. */
function day(n: number): string {
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin", year: "numeric", month: "2-digit", day: "2-digit" }).format(new Date());
  return new Date(Date.parse(`${today}T12:00:00Z`) + n * 86_400_000).toISOString().slice(0, 10);
}

/** Monday of this week on the organisation's calendar. */
function monday(): string {
  const t = Date.parse(`${day(0)}T12:00:00Z`);
  return new Date(t - ((new Date(t).getUTCDay() + 6) % 7) * 86_400_000).toISOString().slice(0, 10);
}

const addDays = (d: string, n: number) => new Date(Date.parse(`${d}T12:00:00Z`) + n * 86_400_000).toISOString().slice(0, 10);

const row = (page: Page, name: string) => hub(page).getByTestId("shift-row").filter({ hasText: name });

async function newShift(page: Page, name: string, code: string, start: string, end: string) {
  await hub(page).getByRole("button", { name: "New Shift" }).click();
  const dialog = page.getByRole("dialog", { name: "New shift" });
  await dialog.getByLabel("Name *").fill(name);
  await dialog.getByLabel("Code").fill(code);
  await dialog.getByLabel("Start *").fill(start);
  await dialog.getByLabel("End *").fill(end);
  await dialog.getByRole("button", { name: "Create" }).click();
  await dialog.waitFor({ state: "detached" });
  await row(page, name).waitFor();
}

async function assign(page: Page, shift: string, employee: string, from: string) {
  await row(page, shift)
    .getByRole("button", { name: `Actions for ${shift}` })
    .click();
  await page.getByRole("menuitem", { name: "Assign employees" }).click();
  const dialog = page.getByRole("dialog", { name: `Assign ${shift}` });
  await dialog.getByLabel("Employee *").selectOption({ label: employee });
  await dialog.getByLabel("Effective from *").fill(from);
  await dialog.getByRole("button", { name: "Assign" }).click();
  await dialog.waitFor({ state: "detached" });
}

test("an overnight shift created and assigned to two people, its schedule and states; two of three shifts deleted from the selection", async () => {
  const page = (await asHana()).page;
  await openDirectory(page);
  await openTab(page, "Shifts");
  await newShift(page, "Late Ops", "LOP", "22:00", "06:00");
  await row(page, "Late Ops").getByText("10:00 PM").waitFor();

  await assign(page, "Late Ops", "Tara Byrne", day(-14));
  await assign(page, "Late Ops", "Sam Ortiz", day(10));
  await row(page, "Late Ops").getByRole("cell", { name: "2", exact: true }).waitFor();

  await row(page, "Late Ops").getByText("LOP").click();
  const panel = hub(page).getByTestId("shift-panel");
  await panel.getByTestId("shift-work-hours").getByText("7h (10:00 PM – 06:00 AM)").waitFor();
  await panel.getByTestId("shift-caption").getByText("7h work time (including 60m break)").waitFor();
  await panel.getByRole("tab", { name: "Assignments (2)" }).click();
  await panel.getByTestId("shift-assignment").filter({ hasText: "Sam Ortiz" }).getByText("Upcoming").waitFor();
  await panel.getByTestId("shift-assignment").filter({ hasText: "Tara Byrne" }).getByText("Active").waitFor();
  await shots(page, "hr-shifts");

  await hub(page).getByRole("tab", { name: "Assignments", exact: true }).click();
  await hub(page).getByLabel("Assignment state").selectOption("Upcoming");
  await hub(page).getByTestId("assignment-row").filter({ hasText: "Sam Ortiz" }).getByText("Late Ops").waitFor();

  await hub(page).getByRole("tab", { name: "Employee Schedule" }).click();
  const schedule = hub(page).getByTestId("employee-schedule");
  await schedule.getByLabel("Employee").selectOption({ label: "Tara Byrne" });
  await schedule.locator(`[data-testid="schedule-day"][data-day="${monday()}"]`).getByText("LOP 22:00 - 06:00").waitFor();
  await schedule
    .locator(`[data-testid="schedule-day"][data-day="${addDays(monday(), 6)}"]`)
    .getByText("Weekly Off")
    .waitFor();
  await schedule.getByTestId("schedule-legend").getByText("LOP Late Ops (22:00 - 06:00)").waitFor();

  await hub(page).getByRole("tab", { name: "Shifts", exact: true }).click();
  await newShift(page, "Swing Cover", "SWC", "14:00", "22:00");
  await hub(page).getByLabel("Select Swing Cover").check();
  await hub(page).getByLabel("Select Weekend Support").check();
  // Late Ops still has people on it: the service refuses that one, and it stays selected.
  await hub(page).getByLabel("Select Late Ops").check();
  await hub(page).getByTestId("shift-selection").getByText("3 selected").waitFor();
  await hub(page).getByRole("button", { name: "Delete selected" }).click();
  const confirm = page.getByRole("dialog", { name: "Delete 3 shifts?" });
  await confirm.getByRole("button", { name: "Delete" }).click();
  await row(page, "Swing Cover").waitFor({ state: "detached" });
  await row(page, "Weekend Support").waitFor({ state: "detached" });
  await page.getByText("Late Ops is still assigned to employees — remove their assignments first").waitFor();
  await hub(page).getByTestId("shift-selection").getByText("1 selected").waitFor();
  assert.equal(await hub(page).getByLabel("Select Late Ops").isChecked(), true);
  await row(page, "Late Ops").waitFor();
});
