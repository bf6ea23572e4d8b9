// The workflow as the double's seed gives it, seen by a developer who reported a bug: the
// reporter may reopen it; a lead-only step offers nothing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { APOLLO } from "../projects/support.js";
import { bugsOf, openBug, openMyBugs } from "./support.js";

useServiceDouble();
const app = useSignedInApp("milo@corvanta.test");

test("the reporter reopens a resolved bug without the lead role; a lead-only step offers nothing", async () => {
  const { page } = await app();
  await openMyBugs(page);
  let dialog = await openBug(page, "CORE-2");
  await dialog.getByText("No workflow transitions are allowed from this status").waitFor();
  assert.equal(await dialog.getByLabel("Status", { exact: true }).isDisabled(), true);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });

  dialog = await openBug(page, "CORE-4");
  const status = dialog.getByLabel("Status", { exact: true });
  assert.deepEqual(await status.locator("option").allTextContents(), ["Resolved", "Reopened"]);
  await status.selectOption("reopened");
  await until("the double holds the reopened bug", async () => (await bugsOf(APOLLO)).find((b) => b.bugKey === "CORE-4")!.status === "reopened");
  await dialog.getByTestId("bug-status").getByText("Reopened").waitFor();
});
