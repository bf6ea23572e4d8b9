import { after, afterEach, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import WebSocket from "ws";
import * as Y from "yjs";
import { WebsocketProvider } from "y-websocket";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { CODE_IDS, type CodeFile } from "../src/code-seed.ts";
import { GIT_TEST_TOKEN } from "../src/code-git-seed.ts";
import { projectTables } from "../src/routes/projects.ts";
import { branchName, targetFile } from "../src/code-agent-sim.ts";

let d: Double;
let call: Call;
const rooms: WebsocketProvider[] = [];
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(async () => {
  d.ctx.reset();
  await call("POST", "/__control/code/agent/step-delay", { body: { ms: 10 } });
});
afterEach(() => {
  for (const p of rooms.splice(0)) {
    p.destroy();
    p.doc.destroy();
  }
});
const as = (userId: string) => (method: string, path: string, body?: unknown) =>
  call(method, path, { token: d.ctx.auth.issue(userId).accessToken, org: IDS.orgMain, body });
const ada = as(IDS.users.admin),
  mira = as(IDS.users.mfa),
  ben = as(IDS.users.member);
const WS = `/code/workspaces/${CODE_IDS.payments}`;
const R = `${WS}/agent-runs`;
const ACTIVE = ["queued", "planning", "editing", "verifying", "opening_pr"];
const file = async (path: string) => (await call("GET", `/__control/code/file?workspaceId=${CODE_IDS.payments}&path=${encodeURIComponent(path)}`)).json;

async function until<T>(what: string, fn: () => Promise<T | undefined | false>, ms = 5000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await new Promise((r) => setTimeout(r, 5));
  }
}
/** Polls a run until it ends, collecting every status it was seen in. */
async function walk(id: string) {
  const seen: string[] = [];
  const run = await until("the run ends", async () => {
    const x = (await ada("GET", `${R}/${id}`)).json;
    if (seen[seen.length - 1] !== x.status) seen.push(x.status);
    return !ACTIVE.includes(x.status) && x;
  });
  return { run, seen };
}
async function connectRepo() {
  const c = (await ada("POST", "/code/connections", { provider: "github", name: "Acme", token: GIT_TEST_TOKEN })).json;
  assert.equal((await ada("POST", `${WS}/repository`, { connectionId: c.id, repoFullName: "acme/payments-api" })).status, 201);
}

test("a run walks its statuses, changes one file, runs the checks and opens a pull request for its linked task", async () => {
  await connectRepo();
  const task = [...projectTables().tasks.values()].find((t) => t.status !== "done")!;
  await ada("POST", `${WS}/task-links`, { taskId: task.id });
  const created = await ada("POST", R, { prompt: "Validate the currency in src/charge.ts", taskId: task.id, createPr: true });
  assert.equal(created.status, 201);
  assert.equal(created.json.status, "queued");
  assert.match(created.json.branch, /^agent\/validate-the-currency-in-src-[a-z0-9]{6}$/);

  const { run, seen } = await walk(created.json.id);
  assert.equal(run.status, "completed");
  const order = ["queued", "planning", "editing", "verifying", "opening_pr", "completed"];
  assert.deepEqual(
    seen.map((s) => order.indexOf(s)),
    [...seen.map((s) => order.indexOf(s))].sort((a, b) => a - b),
    `in order: ${seen}`,
  );
  assert.deepEqual(
    run.steps.map((s: any) => [s.title, s.status, s.metadata.path]),
    [
      ["Plan the change", "done", null],
      ["Edit src/charge.ts", "done", "src/charge.ts"],
      ["Run checks", "done", null],
      ["Open pull request", "done", null],
    ],
  );
  assert.equal(run.filesChanged, 1);
  assert.equal(run.error, null);
  assert.match(run.summary, /Changed src\/charge\.ts[\s\S]*Opened pull request #1/);

  const f = await file("src/charge.ts");
  assert.equal(f.version, 2);
  assert.ok(f.content.startsWith("// Agent: Validate the currency in src/charge.ts\nexport function charge"), f.content);
  const prs = (await ada("GET", `${WS}/pull-requests?state=all`)).json;
  assert.deepEqual(
    prs.map((p: any) => [p.id, p.sourceBranch, p.targetBranch]),
    [[run.pullRequestId, run.branch, "main"]],
  );
  const diff = (await ada("GET", `${WS}/repository/diff?base=main&head=${encodeURIComponent(run.branch)}`)).json;
  assert.deepEqual(
    diff.map((x: any) => [x.path, x.additions]),
    [["src/charge.ts", 1]],
    "the branch carries only the agent's change",
  );
  assert.equal(projectTables().tasks.get(task.id)!.status, "in_review");
  assert.ok(
    ((await mira("GET", R)).json as any[]).some((x) => x.id === run.id),
    "members read the runs",
  );
});

test("without a pull request, or without a repository to open one in", async () => {
  const cases: Array<[string, boolean, string[], string | null]> = [
    ["createPr off", false, ["Plan the change", "Edit src/charge.ts", "Run checks"], null],
    ["no repository", true, ["Plan the change", "Edit src/charge.ts", "Run checks", "Open pull request"], "skipped"],
  ];
  for (const [what, createPr, titles, prStep] of cases) {
    const x = (await ada("POST", R, { prompt: "Tidy charge.ts", createPr })).json;
    assert.equal(x.branch === null, !createPr, what);
    const { run, seen } = await walk(x.id);
    assert.equal(run.status, "completed", what);
    // Phases last 10 ms and polling can step over one on a busy machine: that the run reached its
    // pull-request phase is told by its step below; that it never did is told by the polls.
    if (!createPr) assert.ok(!seen.includes("opening_pr"), what);
    assert.deepEqual(
      run.steps.map((s: any) => s.title),
      titles,
      what,
    );
    assert.equal(run.steps[3]?.status ?? null, prStep, what);
    assert.equal(run.pullRequestId, null, what);
  }
});

test("cancel stops an active run where it is; a finished run can't be cancelled", async () => {
  await call("POST", "/__control/code/agent/step-delay", { body: { ms: 60_000 } });
  const x = (await ada("POST", R, { prompt: "Rewrite everything" })).json;
  assert.equal((await mira("POST", `${R}/${x.id}/cancel`)).status, 403, "a reviewer may not cancel");
  const cancelled = await ada("POST", `${R}/${x.id}/cancel`);
  assert.deepEqual([cancelled.json.status, cancelled.json.steps], ["cancelled", []]);
  assert.equal((await ada("POST", `${R}/${x.id}/cancel`)).status, 409);

  // Caught while planning: its running step is marked skipped and nothing is edited afterwards.
  await call("POST", "/__control/code/agent/step-delay", { body: { ms: 300 } });
  const y = (await ada("POST", R, { prompt: "Plan only" })).json;
  await until("planning", async () => (await ada("GET", `${R}/${y.id}`)).json.status === "planning");
  const stopped = (await ada("POST", `${R}/${y.id}/cancel`)).json;
  assert.deepEqual(
    stopped.steps.map((s: any) => [s.title, s.status, s.detail]),
    [["Plan the change", "skipped", "Cancelled"]],
  );
  await new Promise((r) => setTimeout(r, 400));
  assert.equal((await ada("GET", `${R}/${y.id}`)).json.status, "cancelled");
  assert.equal((await file("src/charge.ts")).version, 1);
});

test("failures: the control's error, failing checks, and the next run is unaffected", async () => {
  await call("POST", "/__control/code/agent/fail", { body: { error: "Model quota exhausted" } });
  const failed = (await walk((await ada("POST", R, { prompt: "Add refunds" })).json.id)).run;
  assert.deepEqual([failed.status, failed.error, failed.steps.map((s: any) => s.status)], ["failed", "Model quota exhausted", ["failed"]]);
  assert.equal((await file("src/charge.ts")).version, 1, "a run that fails while planning changes nothing");

  await ada("PATCH", WS, { ciCommands: { test: "npm test" } });
  await ada("PUT", `${WS}/files`, { path: "src/index.ts", content: "// ci:fail\n", expectedVersion: 1 });
  const red = (await walk((await ada("POST", R, { prompt: "Touch index.ts" })).json.id)).run;
  assert.equal(red.status, "failed");
  assert.equal(red.error, "Checks failed: npm test ended failed");
  assert.deepEqual(
    red.steps.map((s: any) => s.status),
    ["done", "done", "failed"],
  );
  assert.equal(red.filesChanged, 1, "the edit was made before the checks failed");

  await ada("PUT", `${WS}/files`, { path: "src/index.ts", content: "export {};\n" });
  assert.equal((await walk((await ada("POST", R, { prompt: "Again" })).json.id)).run.status, "completed");
});

test("rights, input and the organisation's AI policy", async () => {
  const cases: Array<[string, ReturnType<typeof as>, unknown, number]> = [
    ["a reviewer", mira, { prompt: "x" }, 403],
    ["an empty prompt", ada, { prompt: "  " }, 400],
    ["a task not linked here", ada, { prompt: "x", taskId: "nope" }, 400],
  ];
  for (const [what, who, body, status] of cases) assert.equal((await who("POST", R, body)).status, status, what);
  assert.equal((await ben("POST", `/code/workspaces/${CODE_IDS.review}/agent-runs`, { prompt: "x" })).status, 403, "an editor of a review workspace");
  assert.equal((await ada("GET", `${R}/nope`)).status, 404);

  d.ctx.store.organisations.get(IDS.orgMain)!.aiPolicy = { codeAssistant: false };
  const refused = await ada("POST", R, { prompt: "x" });
  assert.deepEqual([refused.status, refused.json.message], [403, "AI processing is disabled for this organisation"]);
  d.ctx.store.organisations.get(IDS.orgMain)!.aiPolicy = { recruitmentAi: false };
  assert.equal((await ada("POST", R, { prompt: "x" })).status, 201, "other features' flags don't matter");
});

test("the edit goes into an open room's shared text", async () => {
  const t = (await ada("POST", `${WS}/collab-token`)).json.token;
  const p = new WebsocketProvider(`ws://127.0.0.1:${d.port}/code-collab`, CODE_IDS.payments + "/" + encodeURIComponent("src/charge.ts"), new Y.Doc(), {
    params: { ticket: t },
    WebSocketPolyfill: WebSocket as unknown as typeof globalThis.WebSocket,
    disableBc: true,
  });
  rooms.push(p);
  await until("synced", async () => p.synced);
  await walk((await ada("POST", R, { prompt: "Note in charge.ts", createPr: false })).json.id);
  const text = p.doc.getText("content");
  await until("the room has the note", async () => text.toString().startsWith("// Agent: Note in charge.ts\nexport function charge"));
  await until("written back", async () => (await file("src/charge.ts")).version === 2);
});

test("the file a prompt changes, and branch names", () => {
  const f = (content = "x"): CodeFile => ({ kind: "file", content, version: 1 });
  const files = new Map<string, CodeFile>([
    ["src", { kind: "folder", content: "", version: 1 }],
    ["src/b.ts", f()],
    ["a.json", f()],
    ["docs/z.md", f()],
    ["src/a.py", f()],
  ]);
  const cases: Array<[string, string | null]> = [
    ["Fix src/b.ts please", "src/b.ts"],
    ["update z.md.", "docs/z.md"],
    ["change a.json", "docs/z.md"],
    ["anything", "docs/z.md"],
  ];
  for (const [prompt, want] of cases) assert.equal(targetFile(files, prompt), want, prompt);
  assert.equal(targetFile(new Map([["a.json", f()]]), "x"), null, "nothing takes a comment");
  assert.equal(branchName("  Add OAuth/PKCE login -- to the API now!", "AB12-cd34"), "agent/add-oauth-pkce-login-to-ab12cd");
  assert.equal(branchName("???", "abcdef99"), "agent/change-abcdef");
});
