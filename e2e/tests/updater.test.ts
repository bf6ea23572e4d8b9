// The update dialog against the double's feed, with the real signature check: a package signed
// with the test key is installed, an altered one is refused. The app runs from a copy of the
// executable, because installing replaces the running executable's file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { copyFileSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { EXE } from "../lib/app.js";
import { double, useServiceDouble } from "../lib/double.js";
import { useSignedInApp } from "../lib/shared.js";
import { testPublicKey } from "../../testing/service/src/lib/minisign.js";

const exeCopy = join(mkdtempSync(join(tmpdir(), "corvanta-update-")), "corvanta");
copyFileSync(EXE, exeCopy);
const sha256 = (b: Buffer) => createHash("sha256").update(b).digest("hex");

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test", { exe: exeCopy, env: { CORVANTA_TEST_UPDATER_PUBKEY: testPublicKey() } });

const dialog = (page: Page) => page.getByRole("dialog");
const manualCheck = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event("corvanta:check-for-updates")));

test("a signed update: offered, dismissed, offered again on a manual check, downloaded and installed", async () => {
  const pkg = Buffer.from("#!/bin/sh\necho corvanta 1.4.0\n");
  await double.offerUpdate({ version: "1.4.0", notes: "Faster start-up.", package: pkg.toString("base64") });
  // The package answers late, so the download state can be seen.
  await double.fault({ path: "/downloads/corvanta-1.4.0", kind: "delay", delayMs: 1500, times: 1 });
  const { page } = await signedIn();

  // The check on mount finds it.
  await dialog(page).getByRole("heading", { name: "Update available — v1.4.0" }).waitFor({ timeout: 20_000 });
  await dialog(page).getByText("A new version of Corvanta is available (you have v1.3.9).").waitFor();
  await dialog(page).getByText("Faster start-up.").waitFor();
  await dialog(page).getByRole("button", { name: "Not now" }).click();
  await dialog(page).waitFor({ state: "detached" });

  // A manual check offers the dismissed version again.
  await manualCheck(page);
  await dialog(page).getByRole("heading", { name: "Update available — v1.4.0" }).waitFor();
  await dialog(page).getByRole("button", { name: "Update now" }).click();
  await dialog(page).getByText("Downloading and installing the update…").waitFor();
  await dialog(page).getByRole("heading", { name: "Update ready to restart" }).waitFor({ timeout: 20_000 });
  await dialog(page).getByText("The update has been installed. Restart the app to finish.").waitFor();
  await dialog(page).getByRole("button", { name: "Restart now" }).waitFor();
  assert.equal(sha256(readFileSync(exeCopy)), sha256(pkg), "the package replaced the executable");
  // Not restarted: the copy now holds the test package, not a program.
  await dialog(page).getByRole("button", { name: "Later" }).click();
  await dialog(page).waitFor({ state: "detached" });
});

test("an altered package is refused and the executable stays; a failed manual check is reported", async () => {
  const before = sha256(readFileSync(exeCopy));
  await double.offerUpdate({ version: "1.5.0", size: 200 * 1024, tamper: true });
  const { page } = await signedIn();
  await dialog(page).getByRole("heading", { name: "Update available — v1.5.0" }).waitFor({ timeout: 20_000 });
  await dialog(page).getByRole("button", { name: "Update now" }).click();
  await dialog(page).getByRole("heading", { name: "Update failed" }).waitFor({ timeout: 20_000 });
  await dialog(page).getByText("The update couldn't be installed — please try again or download it manually.").waitFor();
  assert.equal(sha256(readFileSync(exeCopy)), before, "nothing was installed");
  await dialog(page).getByRole("button", { name: "Dismiss" }).click();
  await dialog(page).waitFor({ state: "detached" });

  // The feed fails: a manual check says so; Retry checks again and finds the update.
  await double.fault({ path: "/downloads/update.json", kind: "status", status: 500, times: 1 });
  await manualCheck(page);
  await dialog(page).getByRole("heading", { name: "Update failed" }).waitFor();
  await dialog(page).getByText("Couldn't check for updates — please try again later.").waitFor();
  await dialog(page).getByRole("button", { name: "Retry" }).click();
  await dialog(page).getByRole("heading", { name: "Update available — v1.5.0" }).waitFor();
});
