// Runs the end-to-end files side by side: each file has its own service double on its own port and
// its own app homes. How many at once follows the machine (each app is a browser of its own), and
// CORVANTA_E2E_CONCURRENCY overrides it. Arguments, when given, are the files to run. The longest
// files of the last run start first (unknown ones by size), so no slot is left with a long file at the end.
import { spawn } from "node:child_process";
import { availableParallelism } from "node:os";
import { readdirSync, statSync } from "node:fs";
import { readTimings } from "./timings-reporter.mjs";
import { join, relative } from "node:path";

const root = import.meta.dirname;

function testFiles(dir) {
  return readdirSync(dir)
    .flatMap((name) => {
      const p = join(dir, name);
      return statSync(p).isDirectory() ? testFiles(p) : name.endsWith(".test.ts") ? [p] : [];
    })
    .sort();
}

const last = readTimings();
// A file never timed is guessed from its size (about a second per 300 bytes of test code).
const expected = (f) => last[f] ?? statSync(join(root, f)).size / 300;
const files = (process.argv.length > 2 ? process.argv.slice(2) : testFiles(join(root, "tests")).map((f) => relative(root, f))).sort((a, b) => expected(b) - expected(a));
const cores = availableParallelism();
// Each file drives a browser (many busy threads), a host and a double: one file per two cores. More
// only adds contention: on 8 cores the suite took 973 s four at a time and 1,085 s six at a time.
const concurrency = Number(process.env.CORVANTA_E2E_CONCURRENCY) || Math.max(1, Math.min(8, Math.floor(cores / 2)));
console.log(`end-to-end: ${files.length} files, ${concurrency} at a time`);
// No test may hold the run: one that stalls past ten minutes fails and its file goes on.
const child = spawn(process.execPath, ["--import", "tsx", "--test", `--test-concurrency=${concurrency}`, "--test-timeout=600000", "--test-reporter=spec", "--test-reporter-destination=stdout", "--test-reporter=./timings-reporter.mjs", "--test-reporter-destination=stderr", ...files], {
  cwd: root,
  stdio: "inherit",
});
child.on("exit", (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
