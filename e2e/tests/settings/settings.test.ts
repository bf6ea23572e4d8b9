// The settings page in the real app against the double: appearance, notifications, two-factor
// authentication, password change, sessions and About. No policy violation or page error on the way.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import type { Page } from "playwright-core";
import { launchApp, type RunningApp } from "../../lib/app.js";
import { double, DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { PASSWORD, signIn } from "../../lib/signin.js";
import { watchFaults } from "../../lib/faults.js";

useServiceDouble();

const SHOTS = process.env.SETTINGS_SHOTS ?? "/work/shots/settings";

const watch = watchFaults;

async function openSection(page: Page, label: string): Promise<void> {
  await page.getByRole("button", { name: "Settings", exact: true }).click();
  await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: label, exact: true }).click();
  await page.getByRole("region", { name: label }).or(page.getByTestId("about-version")).first().waitFor();
}

async function signedIn(email = "ada@corvanta.test", home?: RunningApp["home"]): Promise<{ app: RunningApp; faults: string[] }> {
  const app = await launchApp(home ? { home } : {});
  const faults = watch(app.page);
  if (!home) await signIn(app.page, email);
  else await app.page.getByTestId("layout").waitFor({ timeout: 20_000 });
  return { app, faults };
}

// Light and dark pictures of the page as it is, switched with the sidebar's theme toggle.
async function shot(page: Page, name: string): Promise<void> {
  const dark = () => page.evaluate(() => document.documentElement.classList.contains("dark"));
  for (const want of [false, true]) {
    if ((await dark()) !== want) await page.getByRole("button", { name: "Toggle theme" }).click();
    await page.waitForFunction((w) => document.documentElement.classList.contains("dark") === w, want);
    await page.screenshot({ path: `${SHOTS}/${name}-${want ? "dark" : "light"}.png` });
  }
  await page.getByRole("button", { name: "Toggle theme" }).click();
}

test("theme, the Code workspace switch surviving a restart, and one notification flag per change", async () => {
  const { app, faults } = await signedIn();
  const { page } = app;
  await openSection(page, "Appearance");
  await page.getByRole("button", { name: "Dark", exact: true }).click();
  await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
  await page.screenshot({ path: `${SHOTS}/appearance-dark.png` });
  await page.getByRole("button", { name: "Light", exact: true }).click();
  await page.waitForFunction(() => !document.documentElement.classList.contains("dark"));
  await page.screenshot({ path: `${SHOTS}/appearance-light.png` });

  const nav = page.getByRole("navigation", { name: "Navigation" });
  assert.equal(await nav.getByRole("button", { name: "Code", exact: true }).count(), 0);
  await page.getByRole("switch", { name: "Show Code workspace" }).click();
  await nav.getByRole("button", { name: "Code", exact: true }).waitFor();
  const patches = (await double.requests("/auth/preferences")).filter((r) => r.method === "PATCH");
  assert.equal(patches.length, 1);

  await openSection(page, "Notifications");
  await page.getByRole("switch", { name: "Send email notifications" }).click();
  await page.getByRole("switch", { name: "Send email notifications", checked: true }).waitFor();
  const posts = (await double.requests("/notifications/preferences/corvanta.message.created")).filter((r) => r.method === "POST");
  assert.equal(posts.length, 1);
  const pref = await (await fetch(`${DOUBLE_URL}/notifications/preferences/corvanta.message.created`)).status;
  assert.equal(pref, 401, "preferences are per user");
  assert.deepEqual(faults, []);

  const home = app.home;
  await app.close();
  const again = await signedIn(undefined, home);
  await again.app.page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Code", exact: true }).waitFor();
  assert.deepEqual(again.faults, []);
});

test("two-factor authentication enabled with the authenticator's code, codes copied, then disabled", async () => {
  const { app, faults } = await signedIn();
  const { page } = app;
  await openSection(page, "Privacy & security");
  const card = page.getByRole("region", { name: "Privacy & security" });
  // Until the two-factor status is in, the last password field is the password change's.
  const start = page.getByRole("button", { name: "Start authenticator setup" });
  await start.waitFor();
  await card.getByLabel("Current password", { exact: true }).last().fill(PASSWORD);
  await start.click();
  await page.getByText("Add this setup key to your authenticator app, then enter the current 6-digit code.").waitFor();
  const secret = await page.getByLabel("Setup key").inputValue();
  assert.match(secret, /^[A-Z2-7]{32}$/);
  await page.getByLabel("Confirm current password").fill(PASSWORD);
  await page.getByLabel("6-digit authenticator code").fill(await double.totp("ada@corvanta.test"));
  await page.getByRole("button", { name: "Enable two-factor authentication" }).click();
  // The codes show once the service has answered.
  const list = page.getByTestId("new-recovery-codes").locator("li");
  await list.nth(9).waitFor();
  const codes = await list.allTextContents();
  assert.equal(codes.length, 10);
  await page.getByText("10 unused recovery codes remaining.").waitFor();
  await shot(page, "privacy-codes");
  await page.getByRole("button", { name: "Copy all" }).click();
  let clip = "";
  for (let i = 0; i < 40 && clip !== codes.join("\n"); i++) {
    clip = execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" }).trim();
    if (clip !== codes.join("\n")) await new Promise((r) => setTimeout(r, 100));
  }
  assert.equal(clip, codes.join("\n"));
  assert.equal((await double.user("ada@corvanta.test")).mfaEnabled, true);

  // The password change now asks for a code.
  await page.getByLabel("Authenticator or recovery code").first().waitFor();
  const disableFields = page.getByRole("region", { name: "Privacy & security" });
  await disableFields.getByLabel("Current password", { exact: true }).last().fill(PASSWORD);
  await disableFields.getByLabel("Authenticator or recovery code").last().fill(codes[0]!);
  await page.getByRole("button", { name: "Disable", exact: true }).click();
  await page.getByRole("button", { name: "Start authenticator setup" }).waitFor();
  assert.equal(await page.getByTestId("new-recovery-codes").count(), 0, "the codes are cleared");
  assert.equal((await double.user("ada@corvanta.test")).mfaEnabled, false);
  assert.deepEqual(faults, []);
});

test("a password change with a code revokes the other session; sessions are listed with their labels", async () => {
  const mira = "mira@corvanta.test";
  const first = await launchApp();
  const faults = watch(first.page);
  await first.page.getByRole("heading", { name: "Sign in" }).waitFor({ timeout: 20_000 });
  const signInWithCode = async (page: Page) => {
    await page.getByLabel("Email").fill(mira);
    await page.getByLabel("Password", { exact: true }).fill(PASSWORD);
    await page.getByRole("button", { name: "Sign in", exact: true }).click();
    await page.getByLabel("6-digit authenticator code").fill(await double.totp(mira));
    await page.getByRole("button", { name: "Verify and sign in" }).click();
    await page.getByTestId("layout").waitFor({ timeout: 20_000 });
  };
  await signInWithCode(first.page);
  // A second app of the same user on its own home.
  const second = await launchApp();
  const secondFaults = watch(second.page);
  await second.page.getByRole("heading", { name: "Sign in" }).waitFor({ timeout: 20_000 });
  await signInWithCode(second.page);
  // A second sign-in of the same user from elsewhere (apps on one machine share the stored session).
  const challenge = await (
    await fetch(`${DOUBLE_URL}/auth/login`, {
      method: "POST",
      headers: { "content-type": "application/json", "user-agent": "Mozilla/5.0 (X11; Linux x86_64) Firefox/121.0" },
      body: JSON.stringify({ email: mira, password: PASSWORD }),
    })
  ).json();
  const other = await (
    await fetch(`${DOUBLE_URL}/auth/mfa/verify`, {
      method: "POST",
      headers: { "content-type": "application/json", "user-agent": "Mozilla/5.0 (X11; Linux x86_64) Firefox/121.0" },
      body: JSON.stringify({ mfaToken: challenge.mfaToken, code: await double.totp(mira) }),
    })
  ).json();
  const otherMe = async () => (await fetch(`${DOUBLE_URL}/auth/me`, { headers: { authorization: `Bearer ${other.tokens.accessToken}` } })).status;
  assert.equal(await otherMe(), 200);
  // The host's bridge names itself on the app's requests.
  const listed = await (await fetch(`${DOUBLE_URL}/auth/sessions`, { headers: { authorization: `Bearer ${other.tokens.accessToken}` } })).json();
  assert.ok(
    listed.some((x: { userAgent: string }) => x.userAgent === "corvanta/1.3.9"),
    JSON.stringify(listed),
  );

  await openSection(first.page, "Active sessions");
  const rows = first.page.getByTestId("sessions-list").locator("li");
  await rows.nth(2).waitFor();
  assert.equal(await rows.count(), 3);
  assert.deepEqual((await rows.locator("p.font-medium").allTextContents()).sort(), ["Desktop app (Linux)", "Desktop app (Linux)", "Firefox (Linux)"]);
  await shot(first.page, "sessions");

  await openSection(first.page, "Privacy & security");
  const card = first.page.getByRole("region", { name: "Privacy & security" });
  await card.getByLabel("Current password", { exact: true }).first().fill(PASSWORD);
  await card.getByLabel("New password (12+ characters)").fill("A-new-password-2026");
  await card
    .getByLabel("Authenticator or recovery code")
    .first()
    .fill((await double.seed()).recoveryCodes?.[0] ?? "");
  const change = first.page.getByRole("button", { name: "Change password" });
  if (await change.isDisabled())
    await card
      .getByLabel("Authenticator or recovery code")
      .first()
      .fill(await double.totp(mira));
  await change.click();
  await first.page.getByText("Password changed. Other sessions were revoked.").waitFor();

  assert.equal(await otherMe(), 401, "the other session is revoked");
  // The second app is sent to sign-in at its next request.
  await second.page.reload();
  await second.page.getByRole("heading", { name: "Sign in" }).waitFor({ timeout: 20_000 });
  assert.deepEqual(secondFaults, []);

  await openSection(first.page, "Connected devices");
  const devices = first.page.getByTestId("devices-list").locator("li");
  await devices.first().waitFor();
  assert.equal(await devices.count(), 1);
  assert.deepEqual(faults, []);
});

test("revoking another session from the list", async () => {
  const { app, faults } = await signedIn();
  await fetch(`${DOUBLE_URL}/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json", "user-agent": "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120.0 Safari/537.36" },
    body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
  });
  await openSection(app.page, "Active sessions");
  const row = app.page.getByTestId("sessions-list").locator("li", { hasText: "Chrome (Windows)" });
  await row.getByRole("button", { name: "Revoke" }).click();
  await row.waitFor({ state: "detached" });
  assert.equal(await app.page.getByTestId("sessions-list").locator("li").count(), 1);
  assert.deepEqual(faults, []);
});

test("About shows the host's version, a legal document and the update check's answers", async () => {
  const { app, faults } = await signedIn();
  const { page } = app;
  await openSection(page, "About");
  await page.getByText("Version 1.3.9").waitFor();
  await page.getByText("Check for the latest updates").waitFor();
  await shot(page, "about");
  await page.getByRole("button", { name: "View Licenses" }).click();
  await page.getByText("1. Open Source Software").waitFor();
  await page.getByText(/^react \d/).waitFor();
  await page.getByText(/^libsqlite3 \d/).waitFor();
  await page.getByRole("button", { name: "Back to About" }).click();
  await page.getByText("Version 1.3.9").waitFor();

  // The check goes to the host's updater and shows its answer; then the feed offers a newer version.
  await page.getByRole("button", { name: "Check for Updates" }).click();
  await page.getByText("You are on the latest version").waitFor({ timeout: 20_000 });
  await double.offerUpdate({ version: "1.4.0" });
  await page.getByRole("button", { name: "Check for Updates" }).click();
  await page.getByText("A new version is available").waitFor({ timeout: 20_000 });
  assert.deepEqual(faults, []);
});
