// The full-screen employee pages: HR works the grid (filters, sort, pages, a draft completed, an
// employee deactivated and activated, an invitation resent, a termination started); a profile with
// every filled section, its salary edited inline and a conversation opened; an employee on his own
// profile.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { launchApp } from "../../lib/app.js";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { signIn } from "../../lib/signin.js";
import { apiAs, ORG } from "../projects/support.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

const grid = (page: Page) => page.locator('[data-testid="page"][data-view="employees"]');
const profilePage = (page: Page) => page.locator('[data-testid="page"][data-view="employee-detail"]');

async function openGrid(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Employees", exact: true }).click();
  await grid(page).getByTestId("employee-card").first().waitFor({ timeout: 20_000 });
}

const figure = async (page: Page, id: string) => Number(await grid(page).getByTestId(`${id}-value`).innerText());
const cardNames = (page: Page) => grid(page).getByTestId("card-name").allInnerTexts();

async function menu(page: Page, name: string, item: string): Promise<void> {
  await grid(page)
    .getByRole("button", { name: `Actions for ${name}` })
    .click();
  await page.getByRole("menuitem", { name: item, exact: true }).click();
}

test("HR filters, sorts and pages the grid, completes a draft, deactivates and activates, resends an invite and starts a termination", async () => {
  const { page } = await signedIn();
  await openGrid(page);
  const g = grid(page);

  await shots(page, "employee-grid");
  // Ten cards a page; a filter change returns to the first page.
  assert.equal(await g.getByTestId("employee-card").count(), 10);
  const current = g.locator('[data-testid="pager"] [aria-current="page"]');
  const firstPage = await cardNames(page);
  await g.getByTestId("pager").getByRole("button", { name: "2", exact: true }).click();
  await current.filter({ hasText: /^2$/ }).waitFor();
  assert.notDeepEqual(await cardNames(page), firstPage);
  await g.getByLabel("Sort").selectOption({ label: "Name (Z–A)" });
  await current.filter({ hasText: /^1$/ }).waitFor();
  const zToA = await cardNames(page);
  const lastNames = zToA.map((n) => n.split(" ").slice(-1)[0]!.toLowerCase());
  assert.deepEqual(lastNames, [...lastNames].sort().reverse(), "Z–A on last names");

  await g.getByLabel("Status").selectOption({ label: "Inactive" });
  await g.getByTestId("card-name").filter({ hasText: "Ravi Menon" }).waitFor();
  assert.deepEqual(await cardNames(page), ["Ravi Menon"]);
  await g.getByLabel("Status").selectOption({ label: "All statuses" });
  await g.getByLabel("Search by name").fill("kraus");
  await g.getByTestId("card-name").filter({ hasText: "Lea Kraus" }).waitFor();
  assert.deepEqual(await cardNames(page), ["Lea Kraus"]);
  await shots(page, "employee-grid-filtered");

  // A draft member's card completes the profile.
  await g.getByLabel("Search by name").fill("mira");
  const draft = g.locator('[data-testid="employee-card"][data-kind="draft"]').filter({ hasText: "Mira Okafor" });
  await draft.getByText("No profile").waitFor();
  const total = await figure(page, "fig-total");
  await menu(page, "Mira Okafor", "Complete profile");
  const form = page.getByRole("dialog", { name: "Edit draft employee" });
  await form.getByRole("button", { name: "Save changes" }).click();
  await form.waitFor({ state: "detached" });
  await g.locator('[data-testid="employee-card"][data-kind="employee"]').filter({ hasText: "Mira Okafor" }).waitFor();
  assert.equal(await figure(page, "fig-total"), total, "a completed draft is still one person");

  // Deactivate and activate: the figures follow.
  await g.getByLabel("Search by name").fill("milo");
  const active = await figure(page, "fig-active");
  const inactive = await figure(page, "fig-inactive");
  await menu(page, "Milo Fischer", "Deactivate");
  await g
    .getByTestId("fig-inactive-value")
    .filter({ hasText: String(inactive + 1) })
    .waitFor();
  assert.equal(await figure(page, "fig-active"), active - 1);
  await g.getByTestId("employee-card").filter({ hasText: "Milo Fischer" }).getByText("Inactive").waitFor();
  await menu(page, "Milo Fischer", "Activate");
  await g
    .getByTestId("fig-inactive-value")
    .filter({ hasText: String(inactive) })
    .waitFor();
  assert.equal(await figure(page, "fig-active"), active);

  // Tara must still change her temporary password: her invitation is sent again.
  await g.getByLabel("Search by name").fill("tara");
  await menu(page, "Tara Byrne", "Resend invite");
  const invite = page.getByRole("dialog", { name: "Invite Tara Byrne" });
  await invite.getByRole("button", { name: "Send invite" }).click();
  await page.getByText("Invitation sent to tara.byrne@corvanta.test").waitFor();
  const [mail] = await double.outbox({ to: "tara.byrne@corvanta.test", kind: "employee-invitation" });
  assert.ok(mail?.temporaryPassword, "the resent invitation carries a new temporary password");

  // Terminate opens the offboarding screen with the employee chosen.
  await g.getByLabel("Search by name").fill("jonas");
  await menu(page, "Jonas Weber", "Terminate");
  const off = page.locator('[data-testid="page"][data-view="offboarding"]');
  await off.waitFor();
  const initiate = page.getByRole("dialog", { name: "Initiate offboarding" });
  await initiate.waitFor();
  assert.equal(await initiate.getByTestId("initiate-employee").inputValue(), "e-jonas");
});

test("a profile shows every filled section; the base salary edited inline keeps the rest of the pay; Message opens the conversation", async () => {
  const ada = await launchApp();
  try {
    const { page } = ada;
    await signIn(page, "ada@corvanta.test");
    // Milo holds a laptop.
    const milo = await apiAs("ada@corvanta.test", "GET", "/hrms/employees/e-member");
    await apiAs("ada@corvanta.test", "POST", `/organisations/${ORG}/assets/a2/assign`, { userId: milo.userId });
    await openGrid(page);
    await grid(page).getByLabel("Search by name").fill("milo");
    await menu(page, "Milo Fischer", "View profile");
    const p = profilePage(page);
    await p.getByTestId("employee-name").filter({ hasText: "Milo Fischer" }).waitFor();
    await p.getByText("• Software Engineer").waitFor();
    await p.getByTestId("experience").filter({ hasText: "• 8+ years of Experience" }).waitFor();
    await p.getByText("Lena Vogel").waitFor();
    await p.getByTestId("section-basic").getByText("+91 98450 11003").waitFor();
    await p.getByTestId("section-personal").getByText("Pune Office").waitFor();
    const contacts = await p.getByTestId("section-emergency").getByTestId("record").allInnerTexts();
    assert.ok(contacts.some((c) => /Jonas Fischer\s+Primary/.test(c)) && contacts.some((c) => c.includes("Clara Fischer")), contacts.join(" | "));
    await p.getByTestId("about").filter({ hasText: "Milo Fischer is a Software Engineer in Engineering, employed as full time since" }).waitFor();
    await p.getByTestId("compensation").getByText("₹1,50,000.00").waitFor();
    await p.getByTestId("compensation").getByText("INR · per payroll period").waitFor();
    const projects = p.getByTestId("employee-projects");
    await projects.getByText("Apollo Launch").waitFor();
    await projects.getByText("Beacon").waitFor();
    await shots(page, "employee-profile");
    await p.getByRole("tab", { name: "assets" }).click();
    await p.getByTestId("employee-assets").getByText("Laptop 2 · AST-002 · laptop").waitFor();

    // The inline editor changes the base; HRA and the enrolments stay.
    await p.getByLabel("Base salary").fill("175000");
    await p.getByRole("button", { name: "Save", exact: true }).click();
    await p.getByTestId("compensation").getByText("₹1,75,000.00").waitFor();
    const stored = (await apiAs("ada@corvanta.test", "GET", "/hrms/employees/e-member")).salary;
    assert.deepEqual(
      [stored.base, stored.hra, stored.otherAllowances, stored.pfEnabled, stored.esiEnabled, stored.currency],
      [175000, 60000, 8000, true, true, "INR"],
    );

    await p.getByRole("button", { name: "Message" }).click();
    await page.locator('[data-testid="page"][data-view="dm"]').waitFor();
    await page.getByText("Milo Fischer").first().waitFor();
  } finally {
    await ada.close();
  }
});

test("an employee on his own profile sees his sections and changes his own details, not the HR form", async () => {
  const lena = await launchApp();
  try {
    const { page } = lena;
    await signIn(page, "lena@corvanta.test");
    // A line manager's menu has no HR pages: the hub's directory leads to the full profile.
    await page.getByRole("button", { name: "HR Portal" }).click();
    const hub = page.locator('[data-testid="page"][data-view="hrms"]');
    await hub.getByRole("navigation", { name: "HR sections" }).getByRole("button", { name: "Employees", exact: true }).click();
    await hub.getByTestId("directory-row").filter({ hasText: "Lena Vogel" }).click();
    await hub.getByRole("button", { name: "Full profile" }).click();
    const p = profilePage(page);
    await p.getByTestId("employee-name").filter({ hasText: "Lena Vogel" }).waitFor();
    await p.getByTestId("experience").filter({ hasText: "• 11+ years of Experience" }).waitFor();
    await p.getByTestId("section-emergency").getByText("Paul Vogel").waitFor();
    await p.getByTestId("section-about").waitFor();
    assert.equal(await p.getByTestId("section-compensation").count(), 0);
    assert.equal(await p.getByRole("button", { name: "Message" }).count(), 0);
    // No HR form: "Edit Info" is the self-service dialog, which changes only personal details.
    await p.getByRole("button", { name: "Edit Info" }).click();
    const mine = page.getByRole("dialog", { name: "Edit my details" });
    await mine.getByText("Update your personal details. Role, team and compensation are managed by HR.").waitFor();
    assert.equal(await mine.getByLabel("Department").count(), 0);
    await mine.getByLabel("Phone", { exact: true }).fill(" +91 98450 22222 ");
    await mine.getByRole("button", { name: "Save", exact: true }).click();
    await mine.waitFor({ state: "detached" });
    await p.getByTestId("section-basic").getByText("+91 98450 22222").waitFor();
    // Without the project right his projects are not asked for: an empty list, not a failure.
    await p.getByText("No project assignments.").waitFor();
    await shots(page, "employee-own-profile");
  } finally {
    await lena.close();
  }
});
