import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, newHome, type RunningApp } from "../lib/app.js";
import { useServiceDouble } from "../lib/double.js";
import { signIn } from "../lib/signin.js";

let app: RunningApp | undefined;
useServiceDouble();

test("the session survives a restart of the app in the same home", async () => {
  const home = newHome();
  app = await launchApp({ home });
  await signIn(app.page, "ada@corvanta.test");
  await app.close();
  app = await launchApp({ home });
  await app.page.getByTestId("layout").waitFor({ timeout: 20_000 });
  assert.equal(await app.page.getByRole("heading", { name: "Sign in" }).count(), 0);
});

test("a deep link on first launch and on a second launch opens its view", async () => {
  const home = newHome();
  app = await launchApp({ home, args: ["corvanta://code/ws-1"] });
  await signIn(app.page, "ada@corvanta.test");
  await app.page.locator('[data-testid="page"][data-view="code-workspace"]').waitFor();
  // A second launch hands its link to the running instance.
  const { spawn } = await import("node:child_process");
  const { EXE } = await import("../lib/app.js");
  spawn(EXE, ["--test-mode", "corvanta://channel/general-1/message/m-1"], { env: home.env, stdio: "ignore" });
  await app.page.locator('[data-testid="page"][data-view="channel"]').waitFor({ timeout: 20_000 });
});
