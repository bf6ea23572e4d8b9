// A machine without a camera (the host lists none and the web view has no video input): the
// pre-join says so with the camera off instead of a black "Camera is on" preview, and backing out
// of an instant meeting nobody joined ends it, so it does not stay live for others.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asUser } from "../meetings/helpers.js";
import { startInstantMeeting } from "./helpers.js";
import { shots } from "../home/helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_CAMERA: "none" } });

test("without a camera the pre-join shows the camera off; backing out of the instant meeting ends it", async () => {
  const { page } = await signedIn();
  const id = await startInstantMeeting(page);
  const pre = page.getByRole("region", { name: "Pre-join" });
  await pre.getByText("No camera found").waitFor({ timeout: 20_000 });
  await pre.getByText("Camera is off").waitFor();
  assert.equal(await pre.getByLabel("Camera preview").count(), 0);
  assert.ok(await pre.getByRole("button", { name: "Camera Off" }).isDisabled());
  const cameras = pre.getByRole("combobox", { name: "Camera" });
  // An empty device list names its one entry "System default" and cannot be opened.
  assert.deepEqual(await cameras.locator("option").allTextContents(), ["System default"]);
  assert.ok(await cameras.isDisabled());
  await shots(page, "prejoin-no-camera");

  await pre.getByRole("button", { name: "Back to Meetings" }).click();
  await pre.waitFor({ state: "detached" });
  const ada = await asUser("ada@corvanta.test");
  await until("the meeting ended", async () => (await ada("GET", `/meetings/${id}`)).status === "ended");
  // The page no longer lists it as live.
  await page.getByRole("article", { name: "Ada's meeting" }).waitFor({ state: "detached", timeout: 20_000 });
});
