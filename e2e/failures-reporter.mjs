// Writes the run's results as JSON (to the reporter's destination) so run-tests.mjs can try a failed test
// once more: each passed or failed test with its file and the names from its outermost suite down, and
// for a failure its kind and error. The names come from the start events, which arrive in declaration
// order for each file, so a stack per file gives every test its ancestors.

import { join } from "node:path";
import { isGroup, root, sourceFrame, sourceOf } from "./prebuild.mjs";

// Enough of an error to diagnose it later: its head (name and message) and the first frames.
const HEAD_LINES = 30;
const FRAMES = 6;

function describeError(error) {
  // The runner wraps what the test threw (or its hook) as the cause of its own failure.
  const e = error?.cause ?? error;
  if (e === null || typeof e !== "object") return { message: String(e), stack: [] };
  const lines = typeof e.stack === "string" ? e.stack.split("\n") : [];
  const firstFrame = lines.findIndex((l) => /^\s+at /.test(l));
  const head = firstFrame > 0 ? lines.slice(0, firstFrame) : [`${e.name ?? "Error"}: ${e.message}`];
  return {
    message: head.slice(0, HEAD_LINES).join("\n"),
    stack: firstFrame < 0 ? [] : lines.slice(firstFrame, firstFrame + FRAMES).map((l) => sourceFrame(l.trim())),
  };
}

export default async function* failures(source) {
  const stacks = new Map();
  const results = [];
  // The group whose file suites are running: their tests carry the file they were declared in, not the
  // group's, so they go on the group's stack below its suites.
  let group;
  for await (const { type, data } of source) {
    if (!data?.file) continue;
    // Results name the test files, not the bundles they ran as (a file's own failure is named by its path).
    const declared = sourceOf(data.file);
    if (data.nesting === 0) group = isGroup(declared) ? declared : undefined;
    const file = group ?? declared;
    const name = data.name === data.file ? declared : data.name;
    if (!stacks.has(file)) stacks.set(file, []);
    const stack = stacks.get(file);
    if (type === "test:start") {
      stack.length = data.nesting;
      stack.push(name);
    } else if ((type === "test:pass" || type === "test:fail") && !data.skip && !data.todo) {
      let result = { file, path: [...stack.slice(0, data.nesting), name], suite: data.details?.type === "suite", ok: type === "test:pass" };
      if (isGroup(file)) {
        // A group's own end says nothing its files do not; a file's suite stands for the file itself.
        if (name === file) continue;
        const own = join(root, result.path[0]);
        result = result.path.length === 1 ? { ...result, file: own, path: [own], suite: false } : { ...result, file: own, path: result.path.slice(1) };
      }
      if (!result.ok) Object.assign(result, { failureType: data.details?.error?.failureType, error: describeError(data.details?.error) });
      results.push(result);
    }
  }
  yield JSON.stringify({ results }) + "\n";
}
