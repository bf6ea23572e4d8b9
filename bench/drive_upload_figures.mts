// A folder of 300 small files uploaded through the drive page, against the same uploads (presign,
// PUT, complete) made with curl at the same parallelism. Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/drive_upload_figures.mts
import { execFile } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { closeLaunchedApps } from "../e2e/lib/app.ts";
import { startServiceDouble } from "../e2e/lib/double.ts";
import { openDrive, ORG_MAIN } from "../e2e/tests/drive/helpers.ts";

const N = Number(process.env.DRIVE_UPLOADS ?? 300);
const SIZE = 8 * 1024;
const files = Array.from({ length: N }, (_, i) => ({ name: `f${i}.bin`, bytes: randomBytes(SIZE) }));
const run = promisify(execFile);
const d = await startServiceDouble();
try {
  const { page } = await openDrive();
  const t0 = performance.now();
  await page.getByTestId("upload-input").setInputFiles(files.map((f) => ({ name: f.name, mimeType: "application/octet-stream", buffer: f.bytes })));
  await page.waitForFunction((n) => document.querySelectorAll('[data-testid="upload-row"][data-status="done"]').length === n, N, {
    timeout: 300_000,
    polling: 50,
  });
  const appSecs = (performance.now() - t0) / 1000;
  await closeLaunchedApps();

  const token = d.ctx.auth.issue(d.seed.ids.users.admin).accessToken;
  const dir = mkdtempSync(join(tmpdir(), "corvanta-bench-"));
  const auth = ["-H", "authorization: Bearer " + token, "-H", "x-organisation-id: " + ORG_MAIN, "-H", "content-type: application/json"];
  const t1 = performance.now();
  await Promise.all(
    files.map(async (f) => {
      const sha256 = createHash("sha256").update(f.bytes).digest("hex");
      const path = join(dir, f.name);
      writeFileSync(path, f.bytes);
      const pre = JSON.parse(
        (await run("curl", ["-s", ...auth, "-d", JSON.stringify({ fileName: f.name, size: SIZE, sha256 }), d.url + "/files/presign-upload"])).stdout,
      );
      await run("curl", ["-s", "-o", "/dev/null", "-X", "PUT", "-H", "content-type: application/octet-stream", "--data-binary", "@" + path, pre.uploadUrl]);
      await run("curl", ["-s", "-o", "/dev/null", ...auth, "-d", JSON.stringify({ sha256 }), `${d.url}/files/${pre.id}/complete`]);
    }),
  );
  const curlSecs = (performance.now() - t1) / 1000;
  console.log(
    `${N} files of ${SIZE / 1024} KB: drive page ${appSecs.toFixed(2)} s, curl ${curlSecs.toFixed(2)} s at the same parallelism: ${(appSecs / curlSecs).toFixed(2)}x (goal within 2x)`,
  );
} finally {
  await closeLaunchedApps();
  await d.close();
}
