// Sandbox runs of a workspace, simulated: a run plays its command's script (code-sandbox.ts) with
// timers, numbering its output chunks from 1 and pushing each as `code.execution.output` to the
// workspace's room; it can take stdin, be cancelled and time out. No process is ever started.
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { codeTables, spaceAccess } from "./code.ts";
import type { CodeFile, CodeWorkspace } from "../code-seed.ts";
import { scriptOf, type Step } from "../code-sandbox.ts";

type Status = "queued" | "running" | "succeeded" | "failed" | "cancelled" | "timed_out";
const KINDS = ["terminal", "test", "lint", "build"] as const;
interface Execution {
  id: string;
  workspaceId: string;
  kind: (typeof KINDS)[number];
  command: string;
  sessionId: string | null;
  status: Status;
  exitCode: number | null;
  startedBy: string;
  createdAt: string;
  logs: Array<{ seq: number; chunk: string }>;
  /** What the script does next, the timer that will do it and the stdin it waits for. */
  steps: Step[];
  exit: number;
  timer: NodeJS.Timeout | null;
  deadline: NodeJS.Timeout | null;
  waitingInput: boolean;
  /** Input sent before the script reads it, kept in order like a pipe's buffer. */
  stdin: string[];
  onDone?(x: Execution): void;
}

let runs = new Map<string, Execution>();
/** Starts a run in a workspace (set once the routes are registered); pull requests start their CI with it. */
export let startExecution: (
  w: CodeWorkspace,
  userId: string,
  kind: Execution["kind"],
  command: string,
  o?: { files?: Map<string, CodeFile>; onDone?(x: { status: string }): void },
) => { id: string; status: string } = () => {
  throw new Error("the sandbox is not registered");
};
let timeoutMs = 60_000;
const ACTIVE: Status[] = ["queued", "running"];

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const stopTimers = (x: Execution) => {
    if (x.timer) clearTimeout(x.timer);
    if (x.deadline) clearTimeout(x.deadline);
    x.timer = x.deadline = null;
  };
  ctx.onReset(() => {
    runs.forEach(stopTimers);
    runs = new Map();
    timeoutMs = 60_000;
  });
  const room = (id: string) => "code-workspace:" + id;
  const emit = (wid: string, event: string, payload: Record<string, unknown>) => realtimeOf(ctx).emit(event, { workspaceId: wid, ...payload }, room(wid));
  const view = (x: Execution) => ({
    id: x.id,
    kind: x.kind,
    command: x.command,
    sessionId: x.sessionId,
    status: x.status,
    exitCode: x.exitCode,
    startedBy: x.startedBy,
    createdAt: x.createdAt,
  });
  const write = (x: Execution, chunk: string) => {
    if (!chunk) return;
    const c = { seq: x.logs.length + 1, chunk };
    x.logs.push(c);
    emit(x.workspaceId, "code.execution.output", { executionId: x.id, ...c });
  };
  const finish = (x: Execution, status: Status, exitCode: number | null) => {
    stopTimers(x);
    x.status = status;
    x.exitCode = exitCode;
    x.waitingInput = false;
    const w = codeTables().get(x.workspaceId);
    if (w) log(w, x.startedBy, `ran ${x.command} (${status}${exitCode !== null ? ` · ${exitCode}` : ""})`);
    emit(x.workspaceId, "code.execution.completed", { executionId: x.id, status, exitCode });
    x.onDone?.(x);
  };
  const log = (w: CodeWorkspace, actorId: string, summary: string) => {
    w.activity.unshift({ id: newId(), actorId, summary, createdAt: now() });
    w.updatedAt = now();
  };
  /** Plays the next step: a timed chunk, or a pause until stdin. */
  const next = (x: Execution) => {
    if (!ACTIVE.includes(x.status)) return;
    const step = x.steps[0];
    if (!step) return finish(x, x.exit === 0 ? "succeeded" : "failed", x.exit);
    if ("input" in step) {
      const line = x.stdin.shift();
      if (line === undefined) {
        x.waitingInput = true;
        return;
      }
      x.steps.shift();
      write(x, step.answer(line));
      return next(x);
    }
    x.timer = setTimeout(() => {
      x.timer = null;
      x.steps.shift();
      write(x, step.chunk);
      next(x);
    }, step.wait);
    x.timer.unref();
  };

  /** Starts a run; other modules (CI of pull requests) use it too. */
  const start = (
    w: CodeWorkspace,
    userId: string,
    kind: Execution["kind"],
    command: string,
    sessionId: string | null,
    o: { files?: Map<string, CodeFile>; onDone?(x: Execution): void } = {},
  ) => {
    const script = scriptOf(command, o.files ?? w.files);
    const x: Execution = {
      id: newId(),
      workspaceId: w.id,
      kind,
      command,
      sessionId,
      status: "running",
      exitCode: null,
      startedBy: userId,
      createdAt: now(),
      logs: [],
      steps: script.steps,
      exit: script.exitCode,
      timer: null,
      deadline: null,
      waitingInput: false,
      stdin: [],
      onDone: o.onDone,
    };
    runs.set(x.id, x);
    x.deadline = setTimeout(() => {
      write(x, `\nTimed out after ${Math.round(timeoutMs / 1000)} s\n`);
      finish(x, "timed_out", null);
    }, timeoutMs);
    x.deadline.unref();
    emit(w.id, "code.execution.started", { executionId: x.id, kind, command });
    next(x);
    return x;
  };

  startExecution = (w, userId, kind, command, o) => start(w, userId, kind, command, null, o);

  const E = "/code/workspaces/:id/executions";
  r.get(E, (req, res) => {
    const s = spaceAccess(ctx, req, res);
    if (!s) return;
    const take = Math.min(200, Math.max(1, Number(req.query.get("take")) || 50));
    const session = req.query.get("sessionId");
    const rows = [...runs.values()].filter((x) => x.workspaceId === s.w.id && (!session || x.sessionId === session));
    res.json(rows.reverse().slice(0, take).map(view));
  });
  r.post(E, (req, res) => {
    const s = spaceAccess(ctx, req, res, "edit");
    if (!s) return;
    const b = req.body ?? {};
    if (!KINDS.includes(b.kind)) return res.error(400, ["kind must be terminal, test, lint or build"]);
    if (typeof b.command !== "string" || !b.command.trim() || b.command.length > 2000) return res.error(400, ["command should not be empty"]);
    const sessionId = typeof b.sessionId === "string" && b.sessionId ? b.sessionId : null;
    res.json(view(start(s.w, s.user.id, b.kind, b.command.trim(), sessionId)), 201);
  });
  const runOf = (req: Parameters<typeof spaceAccess>[1], res: Parameters<typeof spaceAccess>[2], need: "member" | "edit") => {
    const s = spaceAccess(ctx, req, res, need);
    if (!s) return;
    const x = runs.get(req.params.xid!);
    if (!x || x.workspaceId !== s.w.id) return void res.error(404, "Execution not found", "NOT_FOUND");
    return x;
  };
  r.get(E + "/:xid/logs", (req, res) => {
    const x = runOf(req, res, "member");
    if (!x) return;
    const after = Number(req.query.get("afterSeq")) || 0;
    res.json(x.logs.filter((c) => c.seq > after));
  });
  r.post(E + "/:xid/cancel", (req, res) => {
    const x = runOf(req, res, "edit");
    if (!x) return;
    if (!ACTIVE.includes(x.status)) return res.error(409, "This run has finished", "CONFLICT");
    write(x, "^C\n");
    finish(x, "cancelled", 130);
    res.json(view(x));
  });
  r.post(E + "/:xid/input", (req, res) => {
    const x = runOf(req, res, "edit");
    if (!x) return;
    const data = req.body?.data;
    if (typeof data !== "string") return res.error(400, ["data must be text"]);
    if (!ACTIVE.includes(x.status)) return res.error(409, "This run has finished", "CONFLICT");
    const step = x.steps[0];
    if (x.waitingInput && step && "input" in step) {
      x.waitingInput = false;
      x.steps.shift();
      write(x, step.answer(data.replace(/\n$/, "")));
      next(x);
    } else x.stdin.push(data.replace(/\n$/, ""));
    res.json({ ok: true });
  });

  // ---- control -----------------------------------------------------------------------------

  // {ms}: the time-out of runs started from now on.
  r.post("/__control/code/exec/timeout", (req, res) => {
    if (typeof req.body?.ms === "number" && req.body.ms > 0) timeoutMs = req.body.ms;
    res.json({ ms: timeoutMs });
  });
  // {executionId, seq}: pushes a logged chunk over realtime again (a repeat).
  r.post("/__control/code/exec/repeat", (req, res) => {
    const x = runs.get(req.body?.executionId);
    const c = x?.logs.find((l) => l.seq === req.body?.seq);
    if (!x || !c) return res.error(404, "Chunk not found");
    emit(x.workspaceId, "code.execution.output", { executionId: x.id, ...c });
    res.json(c);
  });
  // {executionId, bytes, linesPerSecond}: writes about `bytes` of coloured build output to a run
  // at the given line rate (every tenth line a progress line redrawn with carriage returns, now and
  // then a line-erase or title sequence), one chunk per 10 ms tick. Answers the number of lines and
  // the text as the terminal should show it, for a plain comparison.
  r.post("/__control/code/exec/stream", (req, res) => {
    const x = runs.get(req.body?.executionId);
    if (!x || !ACTIVE.includes(x.status)) return res.error(404, "Execution not found");
    const bytes = Math.min(50_000_000, Math.max(1, Number(req.body?.bytes) || 5_000_000));
    const rate = Math.max(1, Number(req.body?.linesPerSecond) || 10_000);
    const raw: string[] = [],
      plain: string[] = [];
    for (let i = 0, size = 0; size < bytes; i++) {
      const ms = (i * 37) % 900;
      if (i % 10 === 9) {
        raw.push(
          `\x1b[2K\x1b[36mfetch\x1b[39m pkg-${i}   0%\r\x1b[2K\x1b[36mfetch\x1b[39m pkg-${i}  50%\r\x1b[2K\x1b[36mfetch\x1b[39m pkg-${i} \x1b[32m100%\x1b[39m`,
        );
        plain.push(`fetch pkg-${i} 100%`);
      } else if (i % 500 === 0) {
        raw.push(`\x1b]0;build ${i}\x07\x1b[1m\x1b[33mwarn\x1b[39m\x1b[22m src/module-${i}.ts: unused import\ttype Foo`);
        plain.push(`warn src/module-${i}.ts: unused import\ttype Foo`);
      } else {
        raw.push(`\x1b[32m✓\x1b[39m \x1b[90m${String(i).padStart(6)}\x1b[39m compiled src/module-${i}.ts \x1b[2min\x1b[22m \x1b[1m${ms} ms\x1b[22m`);
        plain.push(`✓ ${String(i).padStart(6)} compiled src/module-${i}.ts in ${ms} ms`);
      }
      size += raw[raw.length - 1]!.length + 1;
    }
    raw.push(`stream done ${raw.length} lines`);
    plain.push(raw[raw.length - 1]!);
    const started = performance.now();
    let sent = 0;
    const tick = setInterval(() => {
      if (!ACTIVE.includes(x.status)) return clearInterval(tick);
      const due = Math.min(raw.length, Math.floor(((performance.now() - started) * rate) / 1000));
      if (due > sent) write(x, raw.slice(sent, due).join("\n") + "\n");
      sent = due;
      if (sent === raw.length) clearInterval(tick);
    }, 10);
    tick.unref();
    res.json({ lines: raw.length, bytes: raw.reduce((n, l) => n + l.length + 1, 0), plain: plain.join("\n") + "\n" });
  });
  // {executionId, chunks: [text…]}: logs the chunks but pushes only the last over realtime, so
  // it arrives before the ones it follows.
  r.post("/__control/code/exec/early", (req, res) => {
    const x = runs.get(req.body?.executionId);
    const chunks: unknown = req.body?.chunks;
    if (!x || !Array.isArray(chunks) || !chunks.length) return res.error(404, "Execution not found");
    const added = chunks.map((chunk) => ({ seq: x.logs.length + 1, chunk: String(chunk) })).map((c, i) => ({ ...c, seq: c.seq + i }));
    x.logs.push(...added);
    emit(x.workspaceId, "code.execution.output", { executionId: x.id, ...added[added.length - 1]! });
    res.json(added);
  });
}
