// Runs the end-to-end files side by side, as plain JavaScript bundled at the start (prebuild.mjs): each file has its own service double on its own port and
// its own app homes. How many at once follows the machine (each app is a browser of its own; a file
// that runs a call may take more than one slot), and CORVANTA_E2E_CONCURRENCY overrides it. Arguments, when given, are the files to run. The longest
// files of the last run start first (unknown ones by size), so no slot is left with a long file at the end.
// Each slot has an X display of its own (displays.mjs) and runs its files one after another, each file in a
// test process of its own whose output is printed whole when it ends, so files do not interleave.
// A test that fails is tried once more at the end: one that passes then does not fail the run but is
// listed under "flaky:" with its first failure; one that fails twice fails the run with both failures.
import { spawn } from "node:child_process";
import { availableParallelism, tmpdir } from "node:os";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { readTimings, TIMINGS } from "./timings-reporter.mjs";
import { prebuild, prebuilt } from "./prebuild.mjs";
import { startDisplay } from "./displays.mjs";
import { dirname, join, relative, resolve } from "node:path";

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
// A file never timed is guessed from its size (about a second per 300 bytes of test code); times are in ms.
const expected = (f) => last[f] ?? (statSync(resolve(root, f)).size / 300) * 1000;
// Options (e.g. --test-name-pattern=…) go to every file's process; other arguments name the files.
const options = process.argv.slice(2).filter((a) => a.startsWith("--"));
const named = process.argv.slice(2).filter((a) => !a.startsWith("--"));
const files = (named.length > 0 ? named : testFiles(join(root, "tests")).map((f) => relative(root, f))).sort((a, b) => expected(b) - expected(a));
const cores = availableParallelism();
// Each file drives a browser (many busy threads), a host and a double: one file per two cores. More
// only adds contention: on 8 cores the suite took 973 s four at a time and 1,085 s six at a time. On
// two cores two at a time still wins (a file waits on its app much of the time): 323 s against 427 s
// for fifteen files.
const concurrency = Number(process.env.CORVANTA_E2E_CONCURRENCY) || Math.max(2, Math.min(8, Math.floor(cores / 2)));
// A file that runs a call encodes and decodes media in real time and needs two cores of its own: on a
// small machine it takes more than one slot (two cores: it runs alone), or its peers miss frames.
const CALL_FILE = /call-peer|calls-engine\/helpers|calls\/helpers/;
const source = (file) => readFileSync(resolve(root, file), "utf8");
const slotsOf = (job) => ([job].flat().some((f) => CALL_FILE.test(source(f))) ? Math.min(concurrency, Math.ceil((2 * concurrency) / cores)) : 1);

// Files of one area run one after another in one process (each in a suite of its own, with its own
// double and apps), up to about a minute and a half of tests: a file's own process costs seconds of CPU
// to load the harness, Playwright and the double, often more than a short file's tests. A file that runs a
// call, or starts a double other than the usual one, or none, stays alone. A failed test is tried again in
// a process of its own file. CORVANTA_E2E_GROUP=0 runs every file alone.
const GROUP_MS = 90_000;
const grouping = process.env.CORVANTA_E2E_GROUP !== "0";
// A helper module that sets a file up at its top level (a signed-in app of its own) is loaded once per
// process, so it would set up only the first file of a group.
const setsUp = (module) => existsSync(module) && /^(export )?(const|let) \w+ = use[A-Z]\w*\(|^use[A-Z]\w*\(/m.test(readFileSync(module, "utf8"));
function groupable(file) {
  const text = source(file);
  const helpers = [...text.matchAll(/from "(\.[^"]+)\.js"/g)].map((m) => resolve(root, dirname(file), `${m[1]}.ts`));
  return (
    /^tests\/[^/]+\//.test(file) &&
    slotsOf(file) === 1 &&
    /useServiceDouble\(|useRestCodeApp\(/.test(text) &&
    !/startServiceDouble|setServiceOrigin|shots\.js/.test(text) &&
    !helpers.some(setsUp) &&
    expected(file) < GROUP_MS
  );
}
// Largest first, each into the first group of its area with room.
function jobsOf(files) {
  const jobs = [];
  const open = new Map();
  for (const f of files) {
    if (!grouping || !groupable(f)) {
      jobs.push(f);
      continue;
    }
    const area = f.split("/")[1];
    const groups = open.get(area) ?? [];
    open.set(area, groups);
    const fits = groups.find((g) => g.ms + expected(f) <= GROUP_MS);
    if (fits) {
      fits.files.push(f);
      fits.ms += expected(f);
    } else groups.push({ files: [f], ms: expected(f) });
  }
  for (const g of [...open.values()].flat()) jobs.push(g.files.length === 1 ? g.files[0] : g.files);
  const ms = (job) => [job].flat().reduce((t, f) => t + expected(f), 0);
  return jobs.sort((a, b) => ms(b) - ms(a));
}

// A group's entry: its files in order, each as a suite named by its path that imports the file, so the
// file's tests and set-up register under its own suite; the guard's check after every test at the root.
// Each suite imports its file itself: the runner finds a test's suite through the asynchronous context
// the import starts in (an import chained after another file's would land in that file's suite).
function writeGroup(files, i) {
  const at = (f) => JSON.stringify(resolve(root, f));
  const lines = [
    'import { describe } from "node:test";',
    `import ${at("lib/guard.ts")};`,
    ...files.map((f) => `describe(${JSON.stringify(f)}, () => import(${at(f)}));`),
  ];
  const path = join(groupDir, `group-${i}.ts`);
  writeFileSync(path, lines.join("\n") + "\n");
  return relative(root, path);
}
// No test may hold the run: one that stalls past ten minutes fails and its file goes on. The results also
// go to a JSON file, for the second try, and the file's time to another, merged by this runner; a third
// reporter takes the runner's stream past the listener count at which Node warns of a leak, and there is none.
function runTests(args, out, display) {
  const child = spawn(
    process.execPath,
    [
      "--disable-warning=MaxListenersExceededWarning",
      "--test",
      "--test-timeout=600000",
      "--test-reporter=spec",
      "--test-reporter-destination=stdout",
      "--test-reporter=./timings-reporter.mjs",
      "--test-reporter-destination=stderr",
      "--test-reporter=./failures-reporter.mjs",
      `--test-reporter-destination=${out}.json`,
      ...args.map((a) => (a.endsWith(".ts") ? prebuilt(a) : a)),
    ],
    {
      cwd: root,
      // Whatever the tests leave in the temporary folder goes with the run's scratch folder.
      env: { ...process.env, TMPDIR: scratch, CORVANTA_E2E_TIMINGS_OUT: `${out}.timings.json`, ...(display ? { DISPLAY: display } : {}) },
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  const stdout = [];
  const stderr = [];
  child.stdout.on("data", (d) => stdout.push(d));
  child.stderr.on("data", (d) => stderr.push(d));
  return new Promise((resolve) =>
    child.on("close", (code, signal) => {
      // The per-file totals say nothing the run's own total does not.
      const text = Buffer.concat(stdout)
        .toString()
        .replace(/^ℹ (tests|suites|pass|fail|cancelled|skipped|todo|duration_ms) .*\n/gm, "");
      process.stdout.write(text);
      process.stderr.write(Buffer.concat(stderr));
      resolve({ code: code ?? 1, signal, results: readResults(`${out}.json`), took: readJson(`${out}.timings.json`) });
    }),
  );
}

// Runs the jobs (files) in `concurrency` slots, in order, each on a display of its own: the next job starts
// as soon as enough slots are free for it (slotsOf), and a wide job waits for them rather than be passed.
async function inSlots(jobs, run) {
  const done = new Array(jobs.length);
  const free = displays.map((d) => d.display);
  let used = 0;
  let wake = () => {};
  const running = new Set();
  for (let i = 0; i < jobs.length; i++) {
    const need = slotsOf(jobs[i]);
    while (used + need > concurrency) await new Promise((r) => (wake = r));
    used += need;
    const display = free.pop();
    const job = run(jobs[i], i, display).then((result) => {
      done[i] = result;
      used -= need;
      free.push(display);
      running.delete(job);
      wake();
    });
    running.add(job);
  }
  await Promise.all(running);
  return done;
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
  const runs = await inSlots(files, (file, i, display) => {
    const patterns = plan.filter((t) => t.file === file && t.path).map((t) => `--test-name-pattern=^${regexp(fullNames ? t.path.join(" ") : t.path.at(-1))}$`);
    return runTests([...patterns, file], join(scratch, `retry-${i}`), display);
  });
  return new Map(files.map((f, i) => [f, { ...runs[i], results: runs[i].results ?? [] }]));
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

const jobs = jobsOf(files);
const groupDir = join(root, ".groups", String(process.pid));
rmSync(groupDir, { recursive: true, force: true });
mkdirSync(groupDir, { recursive: true });
process.on("exit", () => rmSync(groupDir, { recursive: true, force: true }));
const entries = jobs.map((job, i) => (Array.isArray(job) ? writeGroup(job, i) : job));
const grouped = jobs.filter(Array.isArray);
console.log(
  `end-to-end: ${files.length} files in ${jobs.length} processes (${grouped.flat().length} of them in ${grouped.length} groups), ${concurrency} at a time`,
);
await prebuild([...files, ...entries.filter((e, i) => Array.isArray(jobs[i]))]);
const scratch = mkdtempSync(join(tmpdir(), "corvanta-e2e-"));
// One slot alone keeps the display it was given (a developer may be watching it).
const displays = concurrency === 1 ? [{ display: undefined, stop() {} }] : await Promise.all(Array.from({ length: concurrency }, startDisplay));
const stopDisplays = () => displays.forEach((d) => d.stop());
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => (stopDisplays(), process.exit(1)));
let exitCode;
try {
  const start = Date.now();
  const ran = await inSlots(jobs, (job, i, d) => runTests([...options, entries[i]], join(scratch, `main-${i}`), d));
  writeFileSync(TIMINGS, JSON.stringify(Object.assign(readTimings(), ...ran.map((r) => r.took)), null, 1) + "\n");
  const first = ran.flatMap((r) => r.results ?? []);
  // A group's process that ended badly (its time ran out, a hook hung, it crashed) leaves files whose
  // suite never ended, or never began: each of those failed as a whole.
  ran.forEach((r, i) => {
    if (r.code === 0 || !Array.isArray(jobs[i])) return;
    for (const own of jobs[i].map((f) => resolve(root, f))) {
      if (first.some((x) => x.file === own && x.path.length === 1 && x.path[0] === own)) continue;
      const message = `its group's process ended (${r.signal ?? `code ${r.code}`}) before this file ended`;
      first.push({ file: own, path: [own], suite: false, ok: false, failureType: "groupEnded", error: { message, stack: [] } });
    }
  });
  const tests = first.filter((r) => !r.suite && !(r.path.length === 1 && r.path[0] === r.file)).length;
  const wall = (Date.now() - start) / 1000;
  console.log(`\nend-to-end: ${tests} tests in ${wall.toFixed(0)} s, ${(wall / Math.max(1, tests)).toFixed(2)} s per test`);
  // A file killed, or gone without results, had no fair try of its tests: it fails the run as it is.
  const broken = ran.flatMap((r, i) => (r.code !== 0 && (r.signal || !r.results) ? [jobs[i]].flat() : []));
  for (const f of broken) console.log(`end-to-end: ${f} ended without results`);
  exitCode = ran.some((r) => r.code !== 0) ? 1 : 0;
  const plan = exitCode && broken.length === 0 ? retries(first) : [];
  if (plan.length > 0) {
    console.log(`\nend-to-end: trying ${plan.length} failed ${plan.length === 1 ? "test" : "tests"} once more`);
    const tried = await retry(plan);
    // A second try that runs only some tests of a file must not stand for the file's time.
    const wholes = plan.filter((t) => !t.path).map((t) => tried.get(t.file).took);
    writeFileSync(TIMINGS, JSON.stringify(Object.assign(readTimings(), ...wholes), null, 1) + "\n");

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
  stopDisplays();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(exitCode);
