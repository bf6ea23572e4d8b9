// HR staff in the hub: the overview's figures and queues, finding people in the directory, and a
// member without a record completed into an employee.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { atSize, cellsTooClose } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

test("HR reads the overview, searches and filters the directory, and completes a draft member", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "HR Overview");
  const h = hub(page);
  await h.getByTestId("hr-overview").waitFor();
  await h.getByTestId("card-total-value").filter({ hasText: /^\d+$/ }).waitFor();
  await h.getByTestId("headcount").getByText("Research Lab").waitFor();
  await h.getByTestId("queue-leave").getByText("Milo Fischer · Annual").waitFor();
  await h.getByTestId("queue-corrections").getByText("Milo Fischer").waitFor();
  await shots(page, "hub-overview");

  await openTab(page, "Employees");
  const rows = h.getByTestId("directory-row");
  await h.getByLabel("Search employees").fill("kraus");
  await rows.filter({ hasText: "Lea Kraus" }).waitFor();
  assert.equal(await rows.filter({ hasText: "Tara Byrne" }).count(), 0);
  await h.getByLabel("Search employees").fill("");
  await h.getByLabel("Department").selectOption({ label: "Research Lab" });
  await rows.filter({ hasText: "Yuki Tanaka" }).waitFor();
  await rows.filter({ hasText: "Tara Byrne" }).waitFor({ state: "detached" });
  // Filtering never turns a real employee into a draft.
  assert.equal(await rows.and(h.locator('[data-kind="draft"]')).filter({ hasText: "Tara Byrne" }).count(), 0);
  await atSize(page, 1280, 800, async () => {
    assert.deepEqual(await cellsTooClose(h.getByTestId("directory-table"), "tbody tr", true), []);
  });
  await shots(page, "hub-directory");

  const draft = rows.and(h.locator('[data-kind="draft"]')).first();
  const draftName = (await draft.getByTestId("row-name").innerText()).trim();
  await draft.click();
  const form = page.getByRole("dialog", { name: "Edit draft employee" });
  await form.getByText("Complete this employee's record.").waitFor();
  await form.getByLabel("Department").selectOption({ label: "Research Lab" });
  await form.getByLabel("Designation").selectOption({ label: "Research Scientist" });
  await form.getByRole("button", { name: "Save changes" }).click();
  await form.waitFor({ state: "detached" });
  const created = (await double.requests("/hrms/employees")).filter((r) => r.method === "POST");
  assert.equal(created.length, 1);
  assert.equal(created[0]!.status, 201);
  await h.getByLabel("Department").selectOption({ label: "All departments" });
  await rows.and(h.locator('[data-kind="employee"]')).filter({ hasText: draftName }).waitFor();
  assert.equal(await rows.and(h.locator('[data-kind="draft"]')).filter({ hasText: draftName }).count(), 0);
});
