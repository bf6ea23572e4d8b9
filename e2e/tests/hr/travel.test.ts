// Travel in the real app: HR files a trip of their own, then bulk-approves it with an employee's
// request (their own is refused and stays selected); the employee's trip is booked with its advance,
// started, completed and settled against a linked claim.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { atSize } from "../../lib/layout.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const asHana = useSignedInApp(HANA);
const day = (n: number) => new Date(Date.now() + n * 86_400_000).toISOString().slice(0, 10);

test("Trips: bulk approval with a refused request kept selected, then booked with the advance, started, completed and settled", async () => {
  const jaipur = await apiAs(SAM, "POST", "/hrms/travel/requests", {
    destination: "Jaipur",
    purpose: "Site survey",
    startDate: day(30),
    endDate: day(32),
    estimatedCost: 20000,
    advanceAmount: 4000,
  });
  assert.equal(jaipur.status, "submitted");

  const hr = (await asHana()).page;
  await openDirectory(hr);
  await openTab(hr, "Travel");
  const travel = hub(hr).getByTestId("travel");
  await travel.getByRole("button", { name: "New Travel Request" }).click();
  const dialog = hr.getByRole("dialog", { name: "New travel request" });
  await dialog.getByLabel("Destination *").fill("Kochi");
  await dialog.getByLabel("Purpose").fill("Partner visit");
  await dialog.getByLabel("From *").fill(day(40));
  await dialog.getByLabel("To *").fill(day(41));
  await dialog.getByLabel("Estimated cost (₹)").fill("15000");
  await dialog.getByRole("button", { name: "Submit" }).click();
  await dialog.waitFor({ state: "detached" });

  const row = (place: string) => travel.getByTestId("trip-row").filter({ hasText: place });
  const tick = async (place: string) => row(place).getByRole("checkbox").check();
  await tick("Jaipur");
  await tick("Kochi");
  await tick("Chennai"); // approved already: not counted, not sent
  await travel.getByTestId("bulk-bar").getByText("2 pending selected").waitFor();
  await travel.getByRole("button", { name: "Approve all" }).click();
  await travel.getByRole("alert").filter({ hasText: "You cannot review your own request" }).waitFor();
  await row("Jaipur").getByText("Approved", { exact: true }).waitFor();
  await travel.getByTestId("bulk-bar").getByText("1 pending selected").waitFor();
  assert.equal(await row("Kochi").getByRole("checkbox").isChecked(), true);
  assert.equal(await row("Chennai").getByRole("checkbox").isChecked(), false);

  // In a narrow window the panel opens below the table, and is brought into view.
  await atSize(hr, 800, 600, async () => {
    await row("Jaipur").getByRole("button", { name: /^TRV-/ }).click();
    await hr.waitForFunction(() => {
      const box = document.querySelector('[data-testid="trip-panel"]')?.getBoundingClientRect();
      return !!box && box.top >= 0 && box.top < innerHeight / 2;
    });
  });
  const panel = travel.getByTestId("trip-panel");
  await panel.getByText(/\(3 days\)$/).waitFor();
  await panel.getByRole("button", { name: "Mark booked" }).click();
  const book = hr.getByRole("dialog", { name: "Mark booked" });
  await book.getByText("Jaipur — Sam Ortiz").waitFor();
  assert.equal(await book.getByLabel("Mark advance of ₹4,000 as disbursed").isChecked(), true);
  await book.getByLabel("Booking reference").fill("SG-77001");
  await book.getByRole("button", { name: "Confirm booking" }).click();
  await book.waitFor({ state: "detached" });
  await panel.getByRole("button", { name: "Start trip" }).click();
  await panel.getByRole("button", { name: "Complete trip" }).click();
  await row("Jaipur").getByText("Completed", { exact: true }).waitFor();

  // A claim of the trip, linked as the service links one that names its trip.
  const claim = await apiAs(SAM, "POST", "/hrms/expenses/claims", {
    title: "Hotel stay in Jaipur",
    amount: 9000,
    expenseDate: day(0),
    receiptFileId: "r-none",
    reimbursementMethod: "manual",
  });
  await control("POST", "/__control/hrms/travel/link", { requestId: jaipur.id, claimId: claim.id });
  await panel.getByRole("button", { name: "Settle" }).click();
  await panel.getByTestId("settled-line").getByText("Settled — ₹5,000 payable (₹9,000 expenses − ₹4,000 advance)").waitFor();
  await panel.getByRole("tab", { name: "expenses" }).click();
  await panel
    .getByTestId("trip-expenses")
    .getByText(/Accommodation/)
    .waitFor();
  await panel.getByRole("tab", { name: "timeline" }).click();
  await panel.getByTestId("trip-timeline").getByText("Settled").waitFor();
  await shots(hr, "travel");
});
