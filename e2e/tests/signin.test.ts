import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, type RunningApp } from "../lib/app.js";
import { double, useServiceDouble } from "../lib/double.js";
import { useSignedInApp } from "../lib/shared.js";
import { fillSignIn, signIn } from "../lib/signin.js";

let app: RunningApp | undefined;
useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

test("wrong password shows the worded error; the right one opens the layout", async () => {
  app = await launchApp();
  await fillSignIn(app.page, "ada@corvanta.test", "not-the-password");
  // Worded once: the sentence keeps its comma.
  await app.page
    .getByRole("alert")
    .getByText("Incorrect email or password. If you were invited, use the temporary password from your invite email.", { exact: true })
    .waitFor();
  await app.page.getByLabel("Password", { exact: true }).fill("Corvanta-Demo-2024");
  await app.page.getByRole("button", { name: "Sign in", exact: true }).click();
  await app.page.getByTestId("layout").waitFor();
  const login = (await double.requests("/auth/login")).map((r) => r.status);
  assert.deepEqual(login, [401, 200]);
});

test("a forced password change blocks the layout until saved", async () => {
  app = await launchApp();
  await signIn(app.page, "tara@corvanta.test");
  const dialog = app.page.getByRole("dialog", { name: "Set a new password" });
  await dialog.waitFor();
  await dialog.getByLabel("Temporary password", { exact: true }).fill("Corvanta-Demo-2024");
  await dialog.getByLabel("New password", { exact: true }).fill("a-brand-new-password");
  await dialog.getByLabel("Confirm new password").fill("a-brand-new-password");
  await dialog.getByRole("button", { name: "Save password" }).click();
  await app.page.getByText("Password updated — you're signed in.").waitFor();
  assert.equal((await double.user("tara@corvanta.test")).mustChangePassword, false);
});

test("a 401 mid-session refreshes once and repeats the request", async () => {
  app = await signedIn();
  await double.sessions({ expireAccessTokens: true });
  const before = (await double.requests("/auth/refresh")).length;
  await app.page.getByRole("button", { name: "Settings" }).click();
  await app.page.getByRole("button", { name: "Home" }).click();
  await app.page.evaluate(() => window.dispatchEvent(new Event("online")));
  // Any call now gets 401 once, refreshes, and succeeds.
  await app.page.getByTestId("top-bar").getByRole("button", { name: "Notifications" }).click();
  for (let i = 0; i < 100 && (await double.requests("/auth/refresh")).length === before; i++) await new Promise((r) => setTimeout(r, 100));
  const refreshes = (await double.requests("/auth/refresh")).slice(before);
  assert.equal(refreshes.length, 1);
  assert.equal(refreshes[0]!.status, 200);
  await app.page.getByTestId("layout").waitFor();
});
