// A recording whose upload fails is kept: the offer saves a copy through the host's Save dialog and
// "Retry" uploads it to the meeting once the service takes files again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { recordInstantMeeting } from "./helpers.js";

const saveDir = mkdtempSync(join(tmpdir(), "corvanta-recording-")) + "/";
useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });

const meetingFiles = async (id: string) =>
  ((await control("GET", "/__control/files")) as Array<{ resourceType: string; resourceId: string; originalName: string }>).filter(
    (f) => f.resourceType === "meeting" && f.resourceId === id,
  );

test("a failed recording upload offers a local copy and a retry that lands the file in the meeting", async () => {
  const { page } = await signedIn();
  const { id, room } = await recordInstantMeeting(page);

  // Every file request fails while the recording stops.
  await double.fault({ path: "/files/*", method: "POST", kind: "status", status: 503, body: { message: "Storage unavailable" } });
  await room.getByRole("button", { name: "Stop recording" }).click();
  const offer = page.getByRole("alert", { name: "Recording not saved" });
  await offer.getByText("Couldn't save the screen recording").waitFor({ timeout: 30_000 });
  const name = /\((meeting-recording-[\d-]+\.(mp4|webm))\)/.exec((await offer.textContent()) ?? "")?.[1];
  assert.ok(name, "the offer names the file");

  // A local copy through the Save dialog: the bytes of the recording; the offer stays.
  await offer.getByRole("button", { name: "Save to computer" }).click();
  await page.getByText("Saved to " + join(saveDir, name)).waitFor();
  const copy = readFileSync(join(saveDir, name));
  assert.ok(copy.length > 1000, "the copy holds the recording");
  assert.deepEqual(await meetingFiles(id), []);

  // Still failing: the offer stays; once the service is back, Retry uploads the same file.
  await offer.getByRole("button", { name: "Retry" }).click();
  await until("the failed retry", async () => (await double.requests("/files/*")).filter((r) => r.method === "POST" && r.status === 503).length >= 2);
  await offer.waitFor();
  await double.clearFaults();
  await offer.getByRole("button", { name: "Retry" }).click();
  await page.getByText("Meeting recording saved").waitFor({ timeout: 30_000 });
  await offer.waitFor({ state: "detached" });
  const files = await meetingFiles(id);
  assert.deepEqual(
    files.map((f) => f.originalName),
    [name],
  );
});
