// Runs the end-to-end files side by side, as plain JavaScript bundled at the start (prebuild.mjs): each file has its own service double on its own port and
// its own app homes. How many at once follows the machine (each app is a browser of its own), and
// CORVANTA_E2E_CONCURRENCY overrides it. Arguments, when given, are the files to run. The longest
// files of the last run start first (unknown ones by size), so no slot is left with a long file at the end.
// A test that fails is tried once more at the end: one that passes then does not fail the run but is
// listed under "flaky:" with its first failure; one that fails twice fails the run with both failures.
import { spawn } from "node:child_process";
import { availableParallelism, tmpdir } from "node:os";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { readTimings, TIMINGS } from "./timings-reporter.mjs";
import { prebuild, prebuilt } from "./prebuild.mjs";
import { join, relative, resolve } from "node:path";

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
const expected = (f) => last[f] ?? statSync(resolve(root, f)).size / 300;
const files = (process.argv.length > 2 ? process.argv.slice(2) : testFiles(join(root, "tests")).map((f) => relative(root, f))).sort(
  (a, b) => expected(b) - expected(a),
);
const cores = availableParallelism();
// Each file drives a browser (many busy threads), a host and a double: one file per two cores. More
// only adds contention: on 8 cores the suite took 973 s four at a time and 1,085 s six at a time.
const concurrency = Number(process.env.CORVANTA_E2E_CONCURRENCY) || Math.max(1, Math.min(8, Math.floor(cores / 2)));
// No test may hold the run: one that stalls past ten minutes fails and its file goes on. The results also
// go to a JSON file, for the second try; a third reporter takes the runner's stream past the listener count
// at which Node warns of a leak, and there is none. A second try's output is kept and printed whole when it
// ends, so files tried side by side do not interleave.
function runTests(args, resultsFile, keep = false) {
  const child = spawn(
    process.execPath,
    [
      "--disable-warning=MaxListenersExceededWarning",
      "--test",
      `--test-concurrency=${concurrency}`,
      "--test-timeout=600000",
      "--test-reporter=spec",
      "--test-reporter-destination=stdout",
      "--test-reporter=./timings-reporter.mjs",
      "--test-reporter-destination=stderr",
      "--test-reporter=./failures-reporter.mjs",
      `--test-reporter-destination=${resultsFile}`,
      ...args.map((a) => (a.endsWith(".ts") ? prebuilt(a) : a)),
    ],
    {
      cwd: root,
      // Whatever the tests leave in the temporary folder goes with the run's scratch folder.
      env: { ...process.env, TMPDIR: scratch },
      stdio: keep ? ["ignore", "pipe", "pipe"] : "inherit",
    },
  );
  const out = [];
  const err = [];
  child.stdout?.on("data", (d) => out.push(d));
  child.stderr?.on("data", (d) => err.push(d));
  return new Promise((resolve) => child.on("close", (code, signal) => resolve({ code, signal, out: Buffer.concat(out), err: Buffer.concat(err) })));
}

function readResults(path) {
  try {
    return JSON.parse(readFileSync(path, "utf8")).results;
  } catch {
    return null;
  }
}

function readJson(path) {
  try {
    return JSON.parse(readFileSync(path, "utf8"));
  } catch {
    return {};
  }
}

const key = (file, path) => JSON.stringify([file, ...path]);
const within = (path, prefix) => prefix.every((name, i) => path[i] === name);
const regexp = (s) => s.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");
// A failure that only reports a child's (or a parent's) is not one of its own.
const ownFailures = (results) => results.filter((r) => !r.ok && r.failureType !== "subtestsFailed" && r.failureType !== "cancelledByParent");
// The file itself failed (it crashed, or a hook at its top level threw after its tests).
const fileFailed = (results, file) => results.some((r) => !r.ok && r.path.length === 1 && r.path[0] === file);
// Node 22 matches a pattern against the names from the outermost suite down, joined by spaces; Node 20
// only against a test's own name (or an ancestor's), so there a namesake in the same file runs as well.
const fullNames = Number(process.versions.node.split(".")[0]) >= 22;

// What the second try runs in each file: the failed tests, or the whole file when a hook, a suite or the
// file itself failed (its tests never had a fair first try). A failure inside a test's subtests retries
// the outermost test around it: subtests share their test's state and cannot run alone.
function retries(results) {
  const isSuite = new Map(results.map((r) => [key(r.file, r.path), r.suite]));
  const byFile = new Map();
  for (const f of ownFailures(results)) {
    if (!byFile.has(f.file)) byFile.set(f.file, { file: f.file, whole: false, targets: new Map() });
    const entry = byFile.get(f.file);
    if (f.failureType === "hookFailed" || f.suite || (f.path.length === 1 && f.path[0] === f.file)) {
      entry.whole = true;
      continue;
    }
    const depth = f.path.findIndex((_, i) => !isSuite.get(key(f.file, f.path.slice(0, i + 1))));
    const path = f.path.slice(0, depth + 1);
    entry.targets.set(key(f.file, path), path);
  }
  return [...byFile.values()].flatMap((e) => (e.whole ? [{ file: e.file, path: null }] : [...e.targets.values()].map((path) => ({ file: e.file, path }))));
}

// One process per file, as many at once as the main run.
async function retry(plan) {
  const files = [...new Set(plan.map((t) => t.file))];
  const tried = new Map();
  let next = 0;
  async function slot() {
    while (next < files.length) {
      const i = next++;
      const targets = plan.filter((t) => t.file === files[i]);
      const patterns = targets.flatMap((t) => (t.path ? [`--test-name-pattern=^${regexp(fullNames ? t.path.join(" ") : t.path.at(-1))}$`] : []));
      const resultsFile = join(scratch, `retry-${i}.json`);
      const run = await runTests([...patterns, files[i]], resultsFile, true);
      process.stdout.write(run.out);
      process.stderr.write(run.err);
      tried.set(files[i], { code: run.code ?? 1, results: readResults(resultsFile) ?? [] });
    }
  }
  await Promise.all(Array.from({ length: Math.min(concurrency, files.length) }, slot));
  return tried;
}

// Each failure under its own name when that is not the one already given (a subtest, or a test of a
// file tried whole), then its message and first frames.
function printFailures(failures, target, indent) {
  if (failures.length === 0) console.log(`${indent}no result of its own (its output is above)`);
  for (const f of failures) {
    const named = target.path ? key(f.file, f.path) !== key(target.file, target.path) : f.path.length > 1 || f.path[0] !== f.file;
    if (named) console.log(`${indent}${f.path.join(" › ")}:`);
    const at = indent + (named ? "  " : "");
    for (const line of f.error.message.trimEnd().split("\n")) console.log(`${at}${line}`);
    for (const frame of f.error.stack) console.log(`${at}    ${frame}`);
  }
}

console.log(`end-to-end: ${files.length} files, ${concurrency} at a time`);
await prebuild(files);
const scratch = mkdtempSync(join(tmpdir(), "corvanta-e2e-"));
let exitCode;
try {
  const main = await runTests(files, join(scratch, "main.json"));
  exitCode = main.code ?? 1;
  const first = main.code && !main.signal ? readResults(join(scratch, "main.json")) : null;
  const plan = first ? retries(first) : [];
  if (plan.length > 0) {
    console.log(`\nend-to-end: trying ${plan.length} failed ${plan.length === 1 ? "test" : "tests"} once more`);
    // A second try that runs only some tests of a file must not stand for the file's time.
    const timings = readTimings();
    const tried = await retry(plan);
    const now = readJson(TIMINGS);
    for (const t of plan) if (!t.path && now[relative(root, t.file)] !== undefined) timings[relative(root, t.file)] = now[relative(root, t.file)];
    writeFileSync(TIMINGS, JSON.stringify(timings, null, 1) + "\n");

    const flaky = [];
    const failedTwice = [];
    for (const t of plan) {
      const second = tried.get(t.file);
      const mine = (rs) => ownFailures(rs).filter((r) => r.file === t.file && (!t.path || within(r.path, t.path)));
      const passed = t.path
        ? second.results.some((r) => r.ok && key(r.file, r.path) === key(t.file, t.path)) && !fileFailed(second.results, t.file)
        : second.code === 0 && second.results.length > 0 && ownFailures(second.results).length === 0;
      const entry = {
        ...t,
        name: `${relative(root, t.file)}${t.path ? ` › ${t.path.join(" › ")}` : " (the whole file)"}`,
        first: mine(first),
        second: mine(second.results),
      };
      (passed ? flaky : failedTwice).push(entry);
    }
    if (failedTwice.length > 0) {
      console.log("\nfailed twice:");
      for (const t of failedTwice) {
        console.log(`  ${t.name}`);
        console.log("    first try:");
        printFailures(t.first, t, "      ");
        console.log("    second try:");
        printFailures(t.second, t, "      ");
      }
    }
    if (flaky.length > 0) {
      console.log("\nflaky:");
      for (const t of flaky) {
        console.log(`  ${t.name}`);
        printFailures(t.first, t, "    ");
      }
    }
    exitCode = failedTwice.length > 0 ? 1 : 0;
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(exitCode);
