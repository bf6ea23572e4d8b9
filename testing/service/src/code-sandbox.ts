// The simulated sandbox's command table. Nothing here starts a process or touches the host: a
// command is matched against a fixed table and answers a script of output steps over the
// workspace's files. Anything not in the table exits 127.
import type { CodeFile } from "./code-seed.ts";

export const CI_FAIL_MARKER = "ci:fail";

/** One step of a run: wait, then write a chunk; `input` waits for a line of stdin instead of time. */
export type Step = { wait: number; chunk: string } | { input: true; answer(line: string): string };
export interface Script {
  steps: Step[];
  exitCode: number;
}

const ESC = "\x1b[";
const green = (s: string) => `${ESC}32m${s}${ESC}39m`,
  red = (s: string) => `${ESC}31m${s}${ESC}39m`,
  bold = (s: string) => `${ESC}1m${s}${ESC}22m`;

/** Progress on one line: each step returns to the line's start, the last ends it. */
function progress(label: string): Step[] {
  return [10, 50, 100].map((p, i) => ({ wait: 40, chunk: `${i ? "\r" : ""}${label} ${p}%${p === 100 ? "\n" : ""}` }));
}

function checkRun(kind: "test" | "lint" | "build", files: Map<string, CodeFile>): Script {
  const sources = [...files].filter(([, f]) => f.kind === "file");
  const failing = sources
    .filter(([, f]) => f.content.includes(CI_FAIL_MARKER))
    .map(([p]) => p)
    .sort();
  const title = { test: "Running tests", lint: "Linting", build: "Building" }[kind];
  const steps: Step[] = [{ wait: 20, chunk: `${bold(title)} ${ESC}90m(${sources.length} files)${ESC}39m\n` }, ...progress(kind)];
  if (kind === "test") {
    const tests = sources.filter(([p]) => /\.(test|spec)\.[jt]sx?$/.test(p)).length || 1;
    steps.push(
      failing.length
        ? {
            wait: 20,
            chunk: `${red("✗")} ${failing.join(", ")}\n${red(`${failing.length} failed`)}, ${green(`${Math.max(0, tests - failing.length)} passed`)}\n`,
          }
        : { wait: 20, chunk: `${green("✓")} ${green(`${tests} passed`)}\n` },
    );
  } else {
    steps.push({ wait: 20, chunk: failing.length ? `${red("error")} ${failing.join(", ")}\n` : `${green("done")}\n` });
  }
  return { steps, exitCode: failing.length ? 1 : 0 };
}

/** The script of a command line over the workspace's files. */
export function scriptOf(command: string, files: Map<string, CodeFile>): Script {
  const line = command.trim();
  const [name = "", ...args] = line.split(/\s+/);
  const say = (chunk: string, exitCode = 0): Script => ({ steps: [{ wait: 10, chunk }], exitCode });
  if (line === "ls") {
    const top = [...new Set([...files.keys()].map((p) => p.split("/")[0]!))].sort();
    return say(top.map((n) => (files.get(n)?.kind === "folder" ? `${ESC}34m${n}${ESC}39m` : n)).join("\n") + "\n");
  }
  if (name === "cat" && args.length === 1) {
    const f = files.get(args[0]!);
    return f && f.kind === "file"
      ? say(f.content.endsWith("\n") || !f.content ? f.content : f.content + "\n")
      : say(`cat: ${args[0]}: No such file or directory\n`, 1);
  }
  if (name === "echo") return say(args.join(" ") + "\n");
  if (line === "pwd") return say("/workspace\n");
  if (line === "node --version") return say("v20.11.1\n");
  if (line === "npm test") return checkRun("test", files);
  if (line === "npm run lint") return checkRun("lint", files);
  if (line === "npm run build") return checkRun("build", files);
  if (name === "sleep" && args.length === 1 && /^\d+(\.\d+)?$/.test(args[0]!)) return { steps: [{ wait: Number(args[0]) * 1000, chunk: "" }], exitCode: 0 };
  if (line === "read name") {
    return {
      steps: [
        { wait: 10, chunk: "What is your name? " },
        { input: true, answer: (l) => `Hello, ${l.trim()}!\n` },
      ],
      exitCode: 0,
    };
  }
  return say(`${name}: command not found\n`, 127);
}
