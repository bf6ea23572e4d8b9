// Runs the double's tests (the files given, or every file of test/) as bundles (prebuild.mjs). The media
// test runs after the others, alone: its calls carry real-time audio and video.
import { spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { availableParallelism } from "node:os";
import { prebuild, prebuilt } from "./prebuild.mjs";

const root = import.meta.dirname;
const files =
  process.argv.length > 2
    ? process.argv.slice(2)
    : readdirSync(`${root}/test`)
        .filter((f) => f.endsWith(".test.ts"))
        .map((f) => `test/${f}`);
await prebuild(root, files);
const media = files.filter((f) => f.endsWith("/media.test.ts"));
let status = 0;
for (const group of [files.filter((f) => !media.includes(f)), media]) {
  if (group.length === 0) continue;
  // Source maps, so a failure names the .ts line; the end-to-end runner reads them only on failure.
  const run = spawnSync(
    process.execPath,
    [
      "--enable-source-maps",
      "--test",
      "--test-force-exit",
      // Node leaves a core free by default: one file at a time on a 2-core machine.
      `--test-concurrency=${Math.max(2, availableParallelism() - 1)}`,
      "--test-reporter=spec",
      ...group.map((f) => prebuilt(root, f)),
    ],
    {
      cwd: root,
      stdio: "inherit",
    },
  );
  status ||= run.status ?? 1;
}
process.exit(status);
