// Candidates in the real app as the seeded recruiter: a new candidate applied to an open job, a
// generated PDF résumé uploaded and screened, an offer decision turned into an accepted offer, and
// the talent-pool export saved through the host's Save dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { PDFDocument, StandardFonts } from "pdf-lib";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { asRecruiter, openPage, useRecruiterApp } from "./support.js";

useServiceDouble();
const { app, saveDir } = useRecruiterApp();

async function resumePdf(): Promise<Buffer> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  doc.addPage([400, 500]).drawText("Backend engineer: Go services on PostgreSQL.", { x: 30, y: 450, size: 12, font });
  return Buffer.from(await doc.save());
}

const talentRow = (page: Page, name: string) => page.getByTestId("talent-row").filter({ hasText: name });

test("a new candidate is applied to a job, gets a PDF resume and is screened", async () => {
  const { page } = await app();
  await openPage(page, "Talent Pool", "talent-pool-page");
  await page.getByRole("button", { name: "Add candidate" }).click();
  const add = page.getByRole("dialog", { name: "Add candidate" });
  await add.getByLabel("Full name").fill("Mira Kovac");
  await add.getByLabel("Email").fill("Mira.Kovac@Example.com");
  await add.getByLabel("Location").fill("Zagreb, Croatia");
  await add.getByLabel("Apply to job (optional)").selectOption({ label: "Senior Backend Engineer" });
  await add.getByRole("button", { name: "Add candidate" }).click();
  await page.getByText("Candidate added").waitFor();
  const mira = (await asRecruiter("GET", "/interview/candidates")).find((c: { name: string }) => c.name === "Mira Kovac");
  assert.equal(mira.email, "mira.kovac@example.com");
  assert.deepEqual(
    mira.applications.map((a: { jobOpening: { title: string }; stage: string }) => [a.jobOpening.title, a.stage]),
    [["Senior Backend Engineer", "applied"]],
  );

  await page.getByLabel("Search candidates").fill("Mira");
  const row = talentRow(page, "Mira Kovac");
  // Screening needs a résumé first.
  await row.getByRole("button", { name: "Screen" }).click();
  await page.getByText("Upload a resume for this candidate first").waitFor();
  await row.getByLabel("Resume file for Mira Kovac").setInputFiles({ name: "mira-cv.pdf", mimeType: "application/pdf", buffer: await resumePdf() });
  await row.getByRole("button", { name: "Download resume" }).waitFor({ timeout: 15_000 });
  const held = (await asRecruiter("GET", "/interview/candidates")).find((c: { name: string }) => c.name === "Mira Kovac");
  assert.equal(held.resumeFileName, "mira-cv.pdf");

  await row.getByRole("button", { name: "Screen" }).click();
  const screening = page.getByRole("dialog", { name: "AI screening" });
  await screening.getByText("AI-generated — requires human review").waitFor();
  assert.equal(await screening.getByTestId("match-score").innerText(), "67%");
  await screening.getByText("Go, PostgreSQL").waitFor();
  await screening.getByText("Kubernetes").waitFor();
  await screening.getByRole("button", { name: "Mark reviewed" }).click();
  await screening.getByText("Reviewed", { exact: true }).waitFor();
  await page.keyboard.press("Escape");

  // The résumé is replaced by nothing: the record is cleared, then the file removed.
  await row.getByRole("button", { name: "Delete resume" }).click();
  await page.getByRole("dialog", { name: "Delete this resume?" }).getByRole("button", { name: "Delete" }).click();
  await page.getByText("Resume deleted").waitFor();
  await row.getByRole("button", { name: "Upload" }).waitFor();
  const after = (await asRecruiter("GET", "/interview/candidates")).find((c: { name: string }) => c.name === "Mira Kovac");
  assert.deepEqual([after.resumeFileId, after.resumeFileName], [null, null]);
  assert.equal((await asRecruiter("GET", `/files/${held.resumeFileId}`)).code, "NOT_FOUND");
});

test("an offer decision becomes an offer that is sent and accepted", async () => {
  const { page } = await app();
  await openPage(page, "Talent Pool", "talent-pool-page");
  await page.getByLabel("Search candidates").fill("Lena");
  await talentRow(page, "Lena Park").getByRole("button", { name: "Hiring decision" }).click();
  const decide = page.getByRole("dialog", { name: "Hiring decision — Lena Park" });
  await decide.getByLabel("Decision").selectOption("offer");
  await decide.getByLabel("Rationale").fill("Strong system design");
  await decide.getByRole("button", { name: "Record decision" }).click();
  await page.getByText("Saved", { exact: true }).waitFor();

  await openPage(page, "Interview Workspace", "interview-hub");
  await page.getByRole("tab", { name: "Decisions" }).click();
  await page.getByTestId("decision-row").filter({ hasText: "Lena Park" }).getByRole("button", { name: "Create offer" }).click();
  const offer = page.getByRole("dialog", { name: "Create offer" });
  assert.equal(await offer.getByLabel("Offer title").inputValue(), "Employment Offer");
  await offer.getByRole("button", { name: "Save draft offer" }).click();
  await offer.getByText("Annual compensation is required").waitFor();
  await offer.getByLabel("Annual compensation").fill("95000");
  await offer.getByLabel("Currency").fill("eur");
  await offer.getByRole("button", { name: "Save draft offer" }).click();
  const row = page.getByTestId("offer-row").filter({ hasText: "Lena Park" });
  await row.getByText("EUR 95,000").waitFor();
  await row.getByRole("button", { name: "Send" }).click();
  await row.getByTestId("offer-status").filter({ hasText: "sent" }).waitFor();
  await row.getByRole("button", { name: "Accept" }).click();
  await row.getByTestId("offer-status").filter({ hasText: "accepted" }).waitFor();
  assert.equal(await page.getByTestId("decision-row").filter({ hasText: "Lena Park" }).getByRole("button", { name: "Create offer" }).count(), 0);
});

test("the talent-pool export is saved as CSV with quoting and the formula guard", async () => {
  const { page } = await app();
  await openPage(page, "Talent Pool", "talent-pool-page");
  await page.getByLabel("Search candidates").fill("austin");
  await until("two candidates shown", async () => (await page.getByTestId("talent-row").count()) === 2);
  await page.getByRole("button", { name: "Export" }).click();
  const file = saveDir + "talent-pool.csv";
  await page.getByText("Saved to " + file).waitFor({ timeout: 10_000 });
  assert.equal(
    readFileSync(file, "utf8"),
    [
      "Name,Email,Phone,Location,Status,Role,Stage,Engagement",
      'Sam Ortiz,sam.ortiz@example.com,,"Austin, TX",active,Customer Support Specialist,Applied,Low',
      '"Quinn ""Q"" Lee",\'=quinn@example.com,,"Austin, TX",active,Customer Support Specialist,Applied,Low',
    ].join("\n"),
  );
});

test("editing a candidate updates the details and applies them to another open job", async () => {
  const { page } = await app();
  await openPage(page, "Talent Pool", "talent-pool-page");
  await page.getByLabel("Search candidates").fill("Sam Ortiz");
  await talentRow(page, "Sam Ortiz").getByRole("button", { name: "Edit", exact: true }).click();
  const edit = page.getByRole("dialog", { name: "Edit candidate" });
  await edit.getByLabel("Phone").fill("+1 512 555 0100");
  await edit.getByLabel("Source").fill("");
  const jobs = edit.getByLabel("Apply to job (optional)");
  await jobs.locator("option", { hasText: "Senior Backend Engineer" }).waitFor({ state: "attached" });
  // The job already applied to is not offered again.
  assert.equal(await jobs.locator("option", { hasText: "Customer Support Specialist" }).count(), 0);
  await jobs.selectOption({ label: "Senior Backend Engineer" });
  await edit.getByRole("button", { name: "Save" }).click();
  await page.getByText("Candidate updated").waitFor();
  const sam = (await asRecruiter("GET", "/interview/candidates")).find((c: { name: string }) => c.name === "Sam Ortiz");
  assert.deepEqual([sam.phone, sam.source], ["+1 512 555 0100", null]);
  assert.deepEqual(sam.applications.map((a: { jobOpening: { title: string } }) => a.jobOpening.title).sort(), [
    "Customer Support Specialist",
    "Senior Backend Engineer",
  ]);
});
