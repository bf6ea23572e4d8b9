// An external client's view: only client-visible bugs with their outside status, no workflow
// controls, only client-visible comments, and their own comments posted client-visible.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs, openLink } from "../projects/support.js";
import { CLIENT, row } from "./support.js";

useServiceDouble();
const app = useSignedInApp("eli@corvanta.test");

test("the external user sees only what is shared, reports as a client and comments client-visible", async () => {
  const { page, home } = await app();
  // Outside members have no QA entry in the sidebar: they arrive by a bug link.
  assert.equal(await openLink(home, `corvanta://project/${CLIENT}/qa/PORTAL-1`), 0);
  const dialog = page.getByRole("dialog").filter({ hasText: "PORTAL-1" });
  await dialog.getByRole("tablist").waitFor();
  assert.equal(await dialog.getByTestId("bug-status").textContent(), "In Progress");
  assert.equal(await dialog.getByLabel("Status", { exact: true }).count(), 0);
  assert.equal(await dialog.getByLabel("Visibility", { exact: true }).count(), 0);
  await dialog.getByText("We are on it.").first().waitFor();
  assert.equal(await dialog.getByText("Rounding happens in the cache layer.").count(), 0);
  await dialog.getByLabel("Add a comment").fill("Still wrong on the March invoice");
  await dialog.getByRole("button", { name: "Comment" }).click();
  const bugId = (await apiAs("ada@corvanta.test", "GET", `/projects/${CLIENT}/qa/bugs?limit=200`)).items.find(
    (b: { bugKey: string }) => b.bugKey === "PORTAL-1",
  ).id;
  await until("the comment is held client-visible", async () =>
    (await apiAs("ada@corvanta.test", "GET", `/projects/${CLIENT}/qa/bugs/${bugId}/comments`)).items.some(
      (c: { content: string; visibility: string }) => c.content === "Still wrong on the March invoice" && c.visibility === "client_visible",
    ),
  );
  await page.keyboard.press("Escape");
  await row(page, "PORTAL-1").waitFor();
  assert.equal(await page.locator("tr[data-bug]").count(), 1);
  await page.getByRole("button", { name: "Report Bug" }).click();
  await page.getByRole("dialog", { name: "Report Bug" }).getByRole("button", { name: "Continue" }).click();
  await page.getByRole("dialog", { name: "Report a Bug" }).getByRole("button", { name: "Report bug" }).waitFor();
});
