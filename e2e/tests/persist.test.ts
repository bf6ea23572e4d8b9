// What the user chose survives a restart on the same home: the values live in the host's database,
// not in the web view's storage (whose origin changes with the port).
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { launchApp, newHome, type AppHome, type RunningApp } from "../lib/app.js";
import { double, useServiceDouble } from "../lib/double.js";
import { signIn } from "../lib/signin.js";
import { holdPort } from "../lib/hold-port.js";
import { sqliteRead } from "../lib/sqlite.js";

useServiceDouble();

const PROBE = "corvanta:e2e-probe";

function portOf(app: RunningApp): number {
  return Number(new URL(app.page.url()).port);
}

// The test hooks of the page (offered only in test mode).
function hook<T>(page: Page, name: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(([n, a]) => (window as any).__corvantaTest[n as string](...(a as unknown[])), [name, args] as const);
}

function cacheRows(home: AppHome): string[] {
  const db = join(home.env.XDG_CONFIG_HOME!, "com.vorlumex.corvanta", "corvanta.db");
  const out = sqliteRead(db, "SELECT key || ' ' || organisation_id || ' ' || value FROM cache WHERE organisation_id <> '__auth__' ORDER BY key");
  return out.split("\n").filter(Boolean);
}

async function openSearch(page: Page) {
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Search" });
  await dialog.waitFor();
  return dialog;
}

test("recent searches, the organisation and a kept value survive a restart, even on another port", async () => {
  const seed = await double.seed();
  const northwind = seed.organisations.find((o: { slug: string }) => o.slug === "northwind-labs").id as string;
  const ada = seed.users.find((u: { email: string }) => u.email === "ada@corvanta.test").id as string;
  const home = newHome();

  let app = await launchApp({ home });
  await signIn(app.page, "ada@corvanta.test");
  let page = app.page;
  await hook(page, "selectOrganisation", northwind);
  await page.getByTestId("status-bar").getByText("northwind-labs").waitFor();

  let search = await openSearch(page);
  await search.getByPlaceholder("Search").fill("audit");
  await search.getByRole("button", { name: /Admin: Audit Logs/ }).waitFor();
  await search.getByText("1 result", { exact: true }).waitFor();
  await page.keyboard.press("Enter");
  await page.locator('[data-testid="page"][data-view="admin"]').waitFor();

  // Reopening starts from an empty field and offers the recent search.
  search = await openSearch(page);
  const field = search.getByPlaceholder("Search");
  assert.equal(await field.inputValue(), "");
  await search.getByRole("listitem", { name: "Recent searches" }).getByRole("button", { name: "audit" }).waitFor();
  await field.pressSequentially("log");
  assert.equal(await field.inputValue(), "log");
  await page.keyboard.press("Escape");

  await hook(page, "persistedSet", PROBE, { text: "kept, with a comma", n: 2 }, { userId: ada });
  await hook(page, "flushPersisted");
  const rows = cacheRows(home);
  for (const want of [
    `corvanta:organisationId none "${northwind}"`,
    `corvanta:${northwind}:recentSearches|user:${ada} none ["audit"]`,
    `${PROBE}|user:${ada} none {"text":"kept, with a comma","n":2}`,
  ])
    assert.ok(rows.includes(want), `row ${want} in ${JSON.stringify(rows)}`);

  const firstPort = portOf(app);
  await app.close();

  // Second start: the last port is held by someone else, so the app must serve on another one.
  const blocker = await holdPort(firstPort);
  try {
    app = await launchApp({ home });
    page = app.page;
    assert.notEqual(portOf(app), firstPort);
    await page.getByTestId("layout").waitFor({ timeout: 20_000 });
    await page.getByTestId("status-bar").getByText("northwind-labs").waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("corvanta:organisationId")), null, "not from web storage");
    search = await openSearch(page);
    await search.getByRole("listitem", { name: "Recent searches" }).getByRole("button", { name: "audit" }).waitFor();
    await page.keyboard.press("Escape");
    assert.deepEqual(await hook(page, "persistedGet", PROBE, { userId: ada }), { text: "kept, with a comma", n: 2 });
    assert.equal(await hook(page, "persistedGet", PROBE, { userId: "someone-else" }), undefined);
  } finally {
    blocker.close();
  }

  // Third start with the port free again: the previous run's port is taken up once more.
  const secondPort = portOf(app);
  await app.close();
  app = await launchApp({ home });
  assert.equal(portOf(app), secondPort);
});

test("the search footer counts in the singular and the plural", async () => {
  const app = await launchApp();
  await signIn(app.page, "ada@corvanta.test");
  const search = await openSearch(app.page);
  const field = search.getByPlaceholder("Search");
  await field.fill("audit");
  await search.getByText("1 result", { exact: true }).waitFor();
  await field.fill("admin:");
  await search.getByText(/^([02-9]|\d\d+) results$/).waitFor();
  await field.fill("no-such-thing-anywhere");
  await search.getByText("0 results", { exact: true }).waitFor();
  await search.getByText("No results found for “no-such-thing-anywhere”").waitFor();
});
