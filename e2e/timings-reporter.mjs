// Records how long each test file took (the sum of its top-level tests) in .timings.json and prints the wall time per test, so the
// next run can start the longest files first and the parallel slots finish together. A clean clone has no
// .timings.json: it starts from timings.json, the figures of a full run kept with the tests.
import { readFileSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { isGroup, sourceOf } from "./prebuild.mjs";

const root = import.meta.dirname;
export const TIMINGS = join(root, ".timings.json");
const BASELINE = join(root, "timings.json");

function readJson(path) {
  try {
    return JSON.parse(readFileSync(path, "utf8"));
  } catch {
    return {};
  }
}

export function readTimings() {
  return { ...readJson(BASELINE), ...readJson(TIMINGS) };
}

export default async function* timings(source) {
  const took = {};
  const start = Date.now();
  let tests = 0;
  for await (const event of source) {
    if ((event.type === "test:pass" || event.type === "test:fail") && event.data.details?.type !== "suite") tests++;
    if ((event.type === "test:pass" || event.type === "test:fail") && event.data.nesting === 0 && event.data.file && event.data.name !== event.data.file) {
      const source = sourceOf(event.data.file);
      // In a group of files, the suites at the top are the files.
      const file = isGroup(source) ? event.data.name : relative(root, source);
      took[file] = (took[file] ?? 0) + (event.data.details?.duration_ms ?? 0);
    }
  }
  // Under run-tests.mjs each file's process hands its figure to the runner, which merges them: files ending
  // at once would otherwise overwrite each other's.
  if (process.env.CORVANTA_E2E_TIMINGS_OUT) {
    writeFileSync(process.env.CORVANTA_E2E_TIMINGS_OUT, JSON.stringify(took));
    return;
  }
  // Files that did not run this time keep their last figure.
  writeFileSync(TIMINGS, JSON.stringify({ ...readTimings(), ...took }, null, 1) + "\n");
  const wall = (Date.now() - start) / 1000;
  yield `end-to-end: ${tests} tests in ${wall.toFixed(0)} s, ${(wall / Math.max(1, tests)).toFixed(2)} s per test\n`;
}
