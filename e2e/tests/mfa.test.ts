import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, type RunningApp } from "../lib/app.js";
import { double, useServiceDouble } from "../lib/double.js";
import { fillSignIn } from "../lib/signin.js";

let app: RunningApp | undefined;
useServiceDouble();

test("the MFA challenge takes a TOTP code", async () => {
  app = await launchApp();
  await fillSignIn(app.page, "mira@corvanta.test");
  await app.page.getByRole("heading", { name: "Two-factor authentication" }).waitFor();
  await app.page.getByLabel("6-digit authenticator code").fill(await double.totp("mira@corvanta.test"));
  await app.page.getByRole("button", { name: "Verify and sign in" }).click();
  await app.page.getByTestId("layout").waitFor();
});

test("enrolment shows a key and QR code, then recovery codes, then signs in", async () => {
  app = await launchApp();
  await fillSignIn(app.page, "enzo@corvanta.test");
  await app.page.getByRole("button", { name: "Set up authenticator" }).click();
  await app.page.getByAltText("Authenticator QR code").waitFor();
  await app.page.getByRole("button", { name: /Show setup key/ }).click();
  const key = (await app.page.getByTestId("setup-key").textContent())!.trim();
  assert.match(key, /^[A-Z2-7]{32}$/);
  await app.page.getByLabel("6-digit authenticator code").fill(await double.totp("enzo@corvanta.test"));
  await app.page.getByRole("button", { name: "Verify and sign in" }).click();
  await app.page.getByTestId("recovery-codes").locator("li").first().waitFor();
  const codes = await app.page.getByTestId("recovery-codes").locator("li").allTextContents();
  assert.equal(codes.length, 10);
  await app.page.getByRole("button", { name: "I saved my recovery codes" }).click();
  await app.page.getByTestId("layout").waitFor();
  assert.equal((await double.user("enzo@corvanta.test")).mfaEnabled, true);
});
