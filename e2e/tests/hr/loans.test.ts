// Loans in the real app: an employee's request (as Sam) is approved with its schedule by HR, disbursed,
// a payment covers the first instalment, and the loan is settled early.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const asHana = useSignedInApp(HANA);

test("A loan is requested, approved with its schedule, disbursed, partly repaid and settled early", async () => {
  const asked = await apiAs("sam@corvanta.test", "POST", "/hrms/loans", {
    kind: "loan",
    principal: 12000,
    interestRate: 0,
    tenureMonths: 6,
    reason: "Laptop repair",
  });
  assert.equal(asked.status, "requested");
  const hr = (await asHana()).page;
  await openDirectory(hr);
  await openTab(hr, "Loans");
  const admin = hub(hr).getByTestId("loans-admin");
  await admin.getByLabel("Search loans").fill("laptop repair");
  const row = admin.getByTestId("loan-row").filter({ hasText: "Sam Ortiz" });
  await row.getByText("Pending").waitFor({ timeout: 20_000 });
  await row.getByRole("button", { name: /^LN-/ }).click();
  const panel = admin.getByTestId("loan-panel");
  await panel.getByRole("tab", { name: "Installments (0)" }).click();
  await panel.getByText("No repayment schedule yet — it is generated on approval.").waitFor();

  const act = async (label: string) => {
    await panel.getByRole("button", { name: "Actions" }).click();
    await hr.getByRole("menuitem", { name: label }).click();
  };
  await act("Approve & schedule");
  await panel.getByRole("tab", { name: "Installments (6)" }).click();
  assert.equal(await panel.getByTestId("installment").count(), 6);
  await panel.getByRole("button", { name: "Disburse", exact: true }).click();
  await row.getByText("Active").waitFor();

  // A payment of 0 is refused before it is sent; the EMI covers the first instalment.
  await act("Record payment");
  const pay = hr.getByRole("dialog", { name: /^Record payment — LN-/ });
  await pay.getByLabel("Amount").fill("0");
  await pay.getByText("Enter an amount above 0.").waitFor();
  assert.equal(await pay.getByRole("button", { name: "Record payment" }).isDisabled(), true);
  await pay.getByLabel("Amount").fill("2000");
  await pay.getByLabel("Reference").fill("UTR-778");
  await pay.getByRole("button", { name: "Record payment" }).click();
  await pay.waitFor({ state: "detached" });
  await panel.locator('[data-testid="installment"][data-status="paid"]').first().waitFor();
  await panel.getByRole("tab", { name: "Details" }).click();
  await panel.getByText(/\(1 of 6 paid\)/).waitFor();

  await act("Settle early");
  await hr.getByRole("dialog", { name: "Settle early" }).getByRole("button", { name: "Settle early" }).click();
  await row.getByText("Completed").waitFor();
  await panel.getByRole("tab", { name: "History" }).click();
  await panel.getByTestId("loan-history").getByText("Settled early").waitFor();
  await panel.getByRole("tab", { name: /^Payments/ }).click();
  await panel.getByText("via", { exact: false }).first().waitFor();
  await shots(hr, "loans-admin");
});
