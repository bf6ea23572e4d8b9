// Small rules of the terminal: session titles, what a kind fills in, the command history walk and
// how a run's status reads.
import type { ExecKind, Execution } from "../exec-api";

export const sessionTitle = (n: number) => `Terminal ${n}`;

/** Choosing Test, Lint or Build with an empty input fills its command. */
export const KIND_FILLS: Partial<Record<ExecKind, string>> = { test: "npm test", lint: "npm run lint", build: "npm run build" };

/** Up (-1) and Down (+1) through the commands typed in this view; past the newest is an empty line. */
export function walkHistory(history: string[], cursor: number | null, step: -1 | 1): { cursor: number | null; text: string } {
  if (!history.length) return { cursor: null, text: "" };
  const at = cursor ?? history.length;
  const next = Math.max(0, Math.min(history.length, at + step));
  return next === history.length ? { cursor: null, text: "" } : { cursor: next, text: history[next]! };
}

/** The status, then " · " and the exit code unless the run succeeded. */
export function statusText(x: Pick<Execution, "status" | "exitCode">): string {
  return x.status === "succeeded" || x.exitCode === null ? x.status : `${x.status} · ${x.exitCode}`;
}
