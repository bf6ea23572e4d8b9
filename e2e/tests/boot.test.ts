import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, type RunningApp } from "../lib/app.js";
import { double, startServiceDouble } from "../lib/double.js";
import { waitForSignIn } from "../lib/signin.js";

let stop: () => Promise<void>;
let app: RunningApp | undefined;
before(async () => {
  const d = await startServiceDouble();
  stop = () => d.close();
  await double.reset();
});
after(() => stop());
afterEach(async () => {
  await app?.close();
  app = undefined;
});

test("the splash shows first, then the sign-in screen", async () => {
  app = await launchApp();
  await app.page.getByTestId("splash").waitFor();
  await waitForSignIn(app.page);
  assert.equal(await app.page.title(), "Corvanta");
});
