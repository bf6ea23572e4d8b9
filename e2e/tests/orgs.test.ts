import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, type RunningApp } from "../lib/app.js";
import { double, useServiceDouble } from "../lib/double.js";
import { fillSignIn } from "../lib/signin.js";

let app: RunningApp | undefined;
useServiceDouble();

test("a user without an organisation creates one and lands in its layout", async () => {
  app = await launchApp();
  const p = app.page;
  await fillSignIn(p, "nora@corvanta.test");
  await p.getByRole("heading", { name: "Welcome, Nora Quinn" }).waitFor();
  await p.getByRole("button", { name: /Create an organisation/ }).click();
  await p.getByLabel("Organisation name").fill("  Acme — R&D  Team!");
  await p.getByRole("button", { name: "Create", exact: true }).click();
  const details = p.getByRole("dialog", { name: "Company details" });
  await details.getByLabel("CIN").fill("U12345");
  await details.getByLabel("GSTIN").fill("22AAAAA0000A1Z5");
  await details.getByLabel("Registered address").fill("1 Main Street");
  await details.getByRole("button", { name: "Save and continue" }).click();
  const email = p.getByRole("dialog", { name: "Set up email service" });
  await email.getByLabel("SMTP host").fill("smtp.example.com");
  await email.getByLabel("SMTP username").fill("mailer");
  await email.getByLabel("SMTP password").fill("secret-pass");
  await email.getByLabel("From email address").fill("no-reply@example.com");
  await email.getByRole("button", { name: "Complete setup" }).click();
  await p.getByTestId("layout").waitFor();
  const seed = await double.seed();
  assert.ok(seed.organisations.some((o: { slug: string }) => o.slug === "acme-rd-team"));
  await p.getByTestId("status-bar").getByText("acme-rd-team").waitFor();
});
