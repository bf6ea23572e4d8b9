// The meeting host's screen recording: stopped twice, it uploads one playable file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join as joinPath } from "node:path";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { makeMeeting, ROOM } from "./helpers.js";

const saved = mkdtempSync(joinPath(tmpdir(), "recording-"));
useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: saved + "/" } });

// The user turns the browser's screen picker down, so the recording runs on the host's own capture.
const REFUSE_PICKER = `navigator.mediaDevices.getDisplayMedia = () => Promise.reject(new DOMException("Permission denied", "NotAllowedError"))`;

// A browser that cannot record MP4 falls back to WebM.
const NO_MP4 = `(() => { const ok = MediaRecorder.isTypeSupported.bind(MediaRecorder); MediaRecorder.isTypeSupported = (t) => !t.startsWith("video/mp4") && ok(t); })()`;

for (const [name, picker, ext] of [
  ["a recording stopped twice uploads one playable file", "granted", "mp4"],
  // Nobody speaks in these: a mix with no voice once made the WebM recorder write nothing at all.
  ["with the screen picker refused, a recording on the host's capture uploads one playable file", "refused", "mp4"],
  ["where MP4 cannot be recorded, the recording is one playable WebM file", "granted", "webm"],
] as const)
  test(name, async () => {
    await makeMeeting();
    const app = await signedIn();
    if (picker === "refused") await app.page.evaluate(REFUSE_PICKER);
    if (ext === "webm") await app.page.evaluate(NO_MP4);
    const result = (await app.page.evaluate(`(async () => {
    const rec = await window.__corvantaTest.createRecorder(${JSON.stringify(ROOM)});
    await rec.start();
    // Recorded until the first slices are in (a loaded machine may take a while to deliver frames).
    for (let i = 0; i < 300 && rec.slices.length < 2; i++) await new Promise((r) => setTimeout(r, 50));
    const [a, b] = await Promise.all([rec.stop(), rec.stop()]);
    return { same: a === b, id: a && a.id, name: a && (a.originalName || a.name) };
  })()`)) as { same: boolean; id: string; name: string };
    assert.ok(result.same && result.id, JSON.stringify(result));
    const files = (await control("GET", "/__control/files")).filter((f: any) => f.resourceType === "meeting" && f.resourceId === ROOM);
    assert.equal(files.length, 1, JSON.stringify(files));
    assert.match(files[0].originalName, new RegExp(`^meeting-recording-\\d{4}(-\\d\\d){5}\\.${ext}$`));
    // The stored file, saved through the host's Save path, starts with its container's header.
    await app.page.evaluate(`window.__corvantaTest.downloadStoredFile(${JSON.stringify(result.id)}, "recording.${ext}")`);
    const file = await until("the saved recording", () => readdirSync(saved).find((f) => f === "recording." + ext));
    const bytes = readFileSync(joinPath(saved, file));
    rmSync(joinPath(saved, file));
    if (ext === "mp4") assert.equal(bytes.subarray(4, 8).toString("latin1"), "ftyp");
    else assert.equal(bytes.subarray(0, 4).toString("hex"), "1a45dfa3");
    assert.ok(bytes.length > 1000);
  });
