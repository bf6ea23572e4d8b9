// Preboarding for a hired candidate: the portal link copied is the double's own signed link, the
// checklist blocked, unblocked and completed (a skipped task stays skipped), an attachment saved
// through the Save dialog, and preboarding.csv saved.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../../lib/app.js";
import { DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, shots } from "./support.js";

useServiceDouble();

test("a candidate's portal link, block, unblock and Mark Complete, an attachment and the export", async () => {
  const dir = mkdtempSync(join(tmpdir(), "preboarding-"));
  const app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: dir + "/" } });
  try {
    const { page } = app;
    await signIn(page, HANA);
    await openDirectory(page);
    await hub(page).getByRole("navigation", { name: "HR sections" }).getByRole("button", { name: "Preboarding", exact: true }).click();
    const screen = hub(page).getByTestId("preboarding");
    const row = screen.getByTestId("preboarding-row").filter({ hasText: "Priya  Nair" });
    await row.getByRole("button", { name: "Copy portal link" }).click();
    await row.getByRole("button", { name: "Link copied" }).waitFor();
    const copied = execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" });
    const url = new URL(copied);
    const sig = new URLSearchParams(url.hash.slice(1)).get("sig")!;
    const signed = await fetch(`${DOUBLE_URL}${url.pathname}/checklist${url.search}`, { headers: { "x-portal-signature": sig } });
    assert.equal(signed.status, 200, "the double accepts the copied link");
    await shots(page, "preboarding");

    await row.getByRole("button", { name: "View details" }).click();
    const detail = page.getByTestId("preboarding-detail");
    // The link just copied is the one the panel shows, with its fourteen days.
    assert.equal(await detail.getByTestId("portal-url").innerText(), copied);
    await detail
      .getByTestId("portal-expiry")
      .getByText(/\(14 days\)$/)
      .waitFor();
    await detail.getByRole("button", { name: "Block" }).click();
    await page.locator('[data-testid="preboarding-detail"][data-status="blocked"]').waitFor();
    await detail.getByRole("button", { name: "Unblock" }).click();
    await page.locator('[data-testid="preboarding-detail"][data-status="in_progress"]').waitFor();
    await detail.getByRole("button", { name: "Mark Complete" }).click();
    await page.locator('[data-testid="preboarding-detail"][data-status="completed"]').waitFor();
    const after = (await apiAs(HANA, "GET", "/hrms/preboarding")).find((x: { id: string }) => x.id === "pb1");
    assert.deepEqual(
      after.tasks.filter((t: { status: string }) => t.status !== "completed").map((t: { title: string; status: string }) => [t.title, t.status]),
      [["Run background verification", "skipped"]],
    );
    await detail.getByRole("tab", { name: /^Documents/ }).click();
    await detail.getByText("signed-offer.pdf").waitFor();
    await detail.getByRole("listitem").filter({ hasText: "signed-offer.pdf" }).getByRole("button", { name: "Download" }).click();
    await until("the attachment saved", () => {
      try {
        return readFileSync(join(dir, "signed-offer.pdf"));
      } catch {
        return undefined;
      }
    });
    assert.equal(readFileSync(join(dir, "signed-offer.pdf")).subarray(0, 5).toString(), "%PDF-");
    await page.keyboard.press("Escape");
    await detail.waitFor({ state: "detached" });

    await screen.getByRole("button", { name: "Export" }).click();
    const csv = await until("preboarding.csv", () => {
      try {
        return readFileSync(join(dir, "preboarding.csv"), "utf8");
      } catch {
        return undefined;
      }
    });
    const lines = csv.split("\n");
    assert.equal(lines[0], '"Candidate","Email","Position","Department","Hired On","Start Date","Progress %","Status"');
    assert.ok(
      lines.some((l) => l.startsWith('"Priya  Nair","priya.nair@mail.test","","",') && l.endsWith('"100","Completed"')),
      csv,
    );
  } finally {
    await app.close();
  }
});
