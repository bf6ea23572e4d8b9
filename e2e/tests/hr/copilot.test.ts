// HR asks the copilot: the daily brief, a prompt answered with its model badge while "Thinking…"
// holds the input, and a free question the service answers without a model (no badge).
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

test("the copilot shows the brief and answers a prompt with its model badge", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "HR Copilot");
  const h = hub(page);
  await h.getByTestId("daily-brief").getByText("No approvals waiting for you").waitFor();
  await h.getByTestId("brief-section").filter({ hasText: "Hiring" }).waitFor();

  await control("POST", "/__control/hrms/copilot", { delayMs: 800 });
  await h.getByRole("button", { name: "What approvals are pending?" }).click();
  await h.getByText("Thinking…").waitFor();
  assert.equal(await h.getByLabel("Ask an HR question…").isDisabled(), true);
  const answer = h.getByTestId("copilot-message").and(h.locator('[data-role="assistant"]'));
  await answer.getByText("Nothing is waiting for your approval.").waitFor();
  await answer.getByTestId("model-badge").filter({ hasText: "corvanta-hr-1" }).waitFor();
  await control("POST", "/__control/hrms/copilot", { delayMs: 0 });

  await h.getByLabel("Ask an HR question…").fill("   Tell me a joke  ");
  await h.getByRole("button", { name: "Ask", exact: true }).click();
  await h.getByTestId("copilot-message").and(h.locator('[data-role="user"]')).getByText("Tell me a joke", { exact: true }).waitFor();
  await answer
    .nth(1)
    .getByText(/^I can answer these questions/)
    .waitFor();
  assert.equal(await answer.nth(1).getByTestId("model-badge").count(), 0);
  await shots(page, "hr-copilot");
});
