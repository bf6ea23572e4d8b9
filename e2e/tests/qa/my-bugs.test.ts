// My Bugs in the real app as a QA lead: reporting a bug with evidence, the security-share
// confirmation, bulk changes across projects and a copied bug link opening the bug.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { control, useServiceDouble } from "../../lib/double.js";
import { atSize, cellsTooClose } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { APOLLO, BEACON, openLink } from "../projects/support.js";
import { bugsOf, openBug, openMyBugs, row } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("Report Bug offers only QA-enabled projects; one refused evidence file is counted", async () => {
  const { page } = await app();
  await openMyBugs(page);
  await page.getByRole("button", { name: "Report Bug" }).click();
  const picker = page.getByRole("dialog", { name: "Report Bug" });
  const project = picker.getByLabel("Project");
  await project.waitFor();
  const offered = await project.locator("option").allTextContents();
  assert.deepEqual(offered.sort(), ["Apollo Launch", "Beacon", "Client Portal"]);
  await project.selectOption({ label: "Apollo Launch" });
  await picker.getByRole("button", { name: "Continue" }).click();

  const create = page.getByRole("dialog", { name: "Create Bug" });
  await create.getByLabel("Bug title").fill("Login button frozen on slow networks");
  await create.getByLabel("Description").click(); // leaving the title looks up duplicates
  await create.getByTestId("duplicates").getByText("CORE-1").waitFor();
  await create.getByLabel("Labels").fill(" auth , , mobile ");
  await create.getByLabel("Evidence files").setInputFiles([
    { name: "console.log", mimeType: "text/plain", buffer: Buffer.from("TypeError at login\n") },
    { name: "repro.sh", mimeType: "text/x-sh", buffer: Buffer.from("echo hi\n") },
  ]);
  await create.getByRole("button", { name: "Create bug" }).click();
  await page.getByText("1 evidence file could not be attached. You can retry from the bug details.").waitFor();
  const held = (await bugsOf(APOLLO)).find((b) => b.title === "Login button frozen on slow networks") as unknown as {
    bugKey: string;
    labels: string[];
    status: string;
  };
  assert.deepEqual([held.status, held.labels], ["new", ["auth", "mobile"]]);
  const dialog = await openBug(page, held.bugKey);
  await dialog.getByText("console.log").waitFor();
});

test("a security bug is shared with the client only after confirmation", async () => {
  const { page } = await app();
  await openMyBugs(page);
  const dialog = await openBug(page, "CORE-5");
  await dialog.getByLabel("Security bug").waitFor();
  await dialog.getByLabel("Visibility", { exact: true }).selectOption("client_visible");
  const confirm = page.getByRole("dialog", { name: "Please confirm" });
  await confirm.getByText("This is a security-classified bug. Sharing with external clients requires confirmation. Proceed?").waitFor();
  assert.equal((await bugsOf(APOLLO)).find((b) => b.bugKey === "CORE-5")!.visibility, "internal");
  await confirm.getByRole("button", { name: "Proceed" }).click();
  await until("the double holds the shared bug", async () => (await bugsOf(APOLLO)).find((b) => b.bugKey === "CORE-5")!.visibility === "client_visible");
});

test("bulk priority across projects counts the failed bugs; the stat card filters", async () => {
  const { page } = await app();
  await openMyBugs(page);
  const beacon = await bugsOf(BEACON);
  await control("POST", "/__control/qa/fail-bulk", { bugIds: beacon.map((b) => b.id) });
  for (const key of ["CORE-2", "WEB-1", "WEB-2"]) await row(page, key).getByRole("checkbox").check();
  await page.getByRole("toolbar", { name: "Bulk actions" }).getByText("3 selected").waitFor();
  await page.getByLabel("Bulk priority").selectOption("urgent");
  await page.getByRole("button", { name: "Set priority" }).click();
  await page.getByText("Could not apply to 2 bug(s).").waitFor();
  assert.equal((await bugsOf(APOLLO)).find((b) => b.bugKey === "CORE-2")!.priority, "urgent");
  assert.deepEqual((await bugsOf(BEACON)).map((b) => b.priority).sort(), beacon.map((b) => b.priority).sort());
  await page.getByRole("toolbar", { name: "Bulk actions" }).waitFor({ state: "detached" });

  // "Blocked" keeps only blocked bugs; pressing it again clears the filter.
  await page.getByRole("button", { name: /^Blocked/ }).click();
  await row(page, "CORE-1").waitFor({ state: "detached" });
  await row(page, "CORE-3").waitFor();
  await page.getByRole("button", { name: /^Blocked/ }).click();
  await row(page, "CORE-1").waitFor();
});

test("a copied bug link opens that bug", async () => {
  const { page, home } = await app();
  await openMyBugs(page);
  const dialog = await openBug(page, "CORE-1");
  await dialog.getByRole("button", { name: "Copy link" }).click();
  await page.getByText("Link copied").waitFor();
  const link = execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" }).trim();
  assert.equal(link, `corvanta://project/${APOLLO}/qa/CORE-1`);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "My Tasks" }).first().click();
  assert.equal(await openLink(home, link), 0);
  await page.getByRole("dialog").filter({ hasText: "Login button unresponsive on slow networks" }).getByRole("tablist").waitFor();
});

test("in an 800 × 600 window the bug list keeps a gap between every two columns", async () => {
  const { page } = await app();
  await openMyBugs(page);
  await atSize(page, 800, 600, async () => {
    const open = page.getByRole("region", { name: "Open", exact: true });
    await open.locator("tr[data-bug=CORE-1]").waitFor();
    assert.deepEqual(await cellsTooClose(open.locator("table"), "tr[data-bug]", true), []);
  });
});
