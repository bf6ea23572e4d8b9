// The meeting host's screen recording: stopped twice, it uploads one playable file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join as joinPath } from "node:path";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { makeMeeting, ROOM } from "./helpers.js";

const saved = mkdtempSync(joinPath(tmpdir(), "recording-"));
useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: saved + "/" } });

test("a recording stopped twice uploads one playable file", async () => {
  await makeMeeting();
  const app = await signedIn();
  const result = await app.page.evaluate(`(async () => {
    const rec = await window.__corvantaTest.createRecorder(${JSON.stringify(ROOM)});
    await rec.start();
    // Recorded until the first slices are in (a loaded machine may take a while to deliver frames).
    for (let i = 0; i < 300 && rec.slices.length < 2; i++) await new Promise((r) => setTimeout(r, 50));
    const [a, b] = await Promise.all([rec.stop(), rec.stop()]);
    return { same: a === b, id: a && a.id, name: a && (a.originalName || a.name) };
  })()`) as { same: boolean; id: string; name: string };
  assert.ok(result.same && result.id, JSON.stringify(result));
  const files = (await control("GET", "/__control/files")).filter((f: any) => f.resourceType === "meeting" && f.resourceId === ROOM);
  assert.equal(files.length, 1, JSON.stringify(files));
  assert.match(files[0].originalName, /^meeting-recording-\d{4}(-\d\d){5}\.mp4$/);
  // The stored file, saved through the host's Save path, starts with an MP4 header.
  await app.page.evaluate(`window.__corvantaTest.downloadStoredFile(${JSON.stringify(result.id)}, "recording.mp4")`);
  const file = await until("the saved recording", () => readdirSync(saved).find((f) => f.endsWith(".mp4")));
  const bytes = readFileSync(joinPath(saved, file));
  assert.equal(bytes.subarray(4, 8).toString("latin1"), "ftyp");
  assert.ok(bytes.length > 1000);
});
