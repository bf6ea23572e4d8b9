// Upload throughput to the double's storage: the interface's slice-wise SHA-256 plus a presigned
// PUT, against curl doing the same PUT. Prints figures; never fails on time.
// Run: cd testing/service && node --import tsx ../../bench/web_upload_bench.mts
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { writeFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { randomBytes, createHash } from "node:crypto";
import { startDouble } from "../testing/service/src/server.ts";
import { IDS } from "../testing/service/src/seed.ts";
import { Sha256 } from "../web/desktop/upload-sha256.ts";

const MB = Number(process.env.UPLOAD_MB ?? 60);
const bytes = randomBytes(MB * 1024 * 1024);
const d = await startDouble({ port: 0 });
const token = d.ctx.auth.issue(IDS.users.admin).accessToken;
const presign = async (sha256: string) => {
  const res = await fetch(d.url + "/files/presign-upload", {
    method: "POST",
    headers: { authorization: "Bearer " + token, "content-type": "application/json", "x-organisation-id": IDS.orgMain },
    body: JSON.stringify({ fileName: "bench.bin", size: bytes.length, sha256 }),
  });
  return (await res.json()) as { id: string; uploadUrl: string };
};

let t = performance.now();
const h = new Sha256();
for (let off = 0; off < bytes.length; off += 4 << 20) h.update(bytes.subarray(off, Math.min(off + (4 << 20), bytes.length)));
const digest = h.hex();
const shaSecs = (performance.now() - t) / 1000;
if (digest !== createHash("sha256").update(bytes).digest("hex")) throw new Error("digest mismatch");

t = performance.now();
const a = await presign(digest);
await fetch(a.uploadUrl, { method: "PUT", body: bytes, headers: { "content-type": "application/octet-stream" } });
const putSecs = (performance.now() - t) / 1000;

const file = join(mkdtempSync(join(tmpdir(), "corvanta-bench-")), "bench.bin");
writeFileSync(file, bytes);
const b = await presign(digest);
t = performance.now();
// curl must not block this process: the double answers from the same event loop.
await promisify(execFile)("curl", [
  "-s",
  "-o",
  "/dev/null",
  "-X",
  "PUT",
  "-H",
  "content-type: application/octet-stream",
  "--data-binary",
  "@" + file,
  b.uploadUrl,
]);
const curlSecs = (performance.now() - t) / 1000;

const rate = (s: number) => (MB / s).toFixed(0) + " MB/s";
console.log(
  `${MB} MB: SHA-256 in slices ${shaSecs.toFixed(2)} s (${rate(shaSecs)}); PUT ${putSecs.toFixed(2)} s (${rate(putSecs)}); curl PUT ${curlSecs.toFixed(2)} s (${rate(curlSecs)})`,
);
console.log(`digest + PUT vs curl: ${((shaSecs + putSecs) / curlSecs).toFixed(2)}x (goal within 1.5x)`);
await d.close();
