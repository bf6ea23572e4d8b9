// Runs the end-to-end files side by side: each file has its own service double on its own port and
// its own app homes. How many at once follows the machine (each app is a browser of its own), and
// CORVANTA_E2E_CONCURRENCY overrides it. Arguments, when given, are the files to run.
import { spawn } from "node:child_process";
import { availableParallelism } from "node:os";
import { readdirSync, statSync } from "node:fs";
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

const files = process.argv.length > 2 ? process.argv.slice(2) : testFiles(join(root, "tests")).map((f) => relative(root, f));
const cores = availableParallelism();
const concurrency = Number(process.env.CORVANTA_E2E_CONCURRENCY) || Math.max(1, Math.min(6, Math.floor(cores / 2)));
console.log(`end-to-end: ${files.length} files, ${concurrency} at a time`);
const child = spawn(process.execPath, ["--import", "tsx", "--test", `--test-concurrency=${concurrency}`, "--test-reporter=spec", ...files], {
  cwd: root,
  stdio: "inherit",
});
child.on("exit", (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
