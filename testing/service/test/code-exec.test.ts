import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { CODE_IDS } from "../src/code-seed.ts";
import { scriptOf } from "../src/code-sandbox.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const tok = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const as = (userId: string) => (method: string, path: string, body?: unknown) => call(method, path, { token: tok(userId), org: IDS.orgMain, body });
const ada = as(IDS.users.admin),
  mira = as(IDS.users.mfa);
const E = `/code/workspaces/${CODE_IDS.payments}/executions`;

async function settled(id: string) {
  for (let i = 0; i < 200; i++) {
    const x = (await ada("GET", E)).json.find((e: any) => e.id === id);
    if (!["queued", "running"].includes(x.status)) return x;
    await new Promise((ok) => setTimeout(ok, 20));
  }
  throw new Error("the run never ended");
}
const text = async (id: string) => (await ada("GET", `${E}/${id}/logs?afterSeq=0`)).json.map((c: any) => c.chunk).join("");

test("the command table: output and exit codes, decided by the workspace's files", async () => {
  const cases: Array<[string, RegExp, string, number | null]> = [
    ["ls", /^README\.md\npackage\.json\n\x1b\[34msrc\x1b\[39m\n$/, "succeeded", 0],
    ["cat src/charge.ts", /^export function charge/, "succeeded", 0],
    ["cat nope.ts", /No such file/, "failed", 1],
    ["echo hi  there", /^hi there\n$/, "succeeded", 0],
    ["node --version", /^v\d+/, "succeeded", 0],
    ["npm test", /test 10%\rtest 50%\rtest 100%\n[\s\S]*1 passed/, "succeeded", 0],
    ["rm -rf /", /^rm: command not found\n$/, "failed", 127],
  ];
  for (const [command, out, status, exit] of cases) {
    const x = (await ada("POST", E, { kind: "terminal", command, sessionId: "s1" })).json;
    const done = await settled(x.id);
    assert.deepEqual([done.status, done.exitCode], [status, exit], command);
    assert.match(await text(x.id), out, command);
  }
  await ada("PUT", `/code/workspaces/${CODE_IDS.payments}/files`, { path: "src/charge.ts", content: "// ci:fail\n", expectedVersion: 1 });
  const failing = (await ada("POST", E, { kind: "test", command: "npm test" })).json;
  assert.deepEqual([(await settled(failing.id)).exitCode], [1]);
  assert.match(await text(failing.id), /1 failed/);
  assert.equal((await ada("GET", `${E}?sessionId=s1`)).json.length, cases.length);
});

test("chunks are numbered from 1 and read after a sequence; stdin, cancel, time-out, rights", async () => {
  const x = (await ada("POST", E, { kind: "terminal", command: "read name" })).json;
  for (let i = 0; i < 100 && !(await text(x.id)); i++) await new Promise((ok) => setTimeout(ok, 10));
  assert.equal((await ada("POST", `${E}/${x.id}/input`, { data: "Ada\n" })).status, 200);
  assert.equal((await settled(x.id)).status, "succeeded");
  assert.deepEqual((await ada("GET", `${E}/${x.id}/logs?afterSeq=1`)).json, [{ seq: 2, chunk: "Hello, Ada!\n" }]);
  // Input sent before the prompt is kept for the read, as a pipe would.
  const early = (await ada("POST", E, { kind: "terminal", command: "read name" })).json;
  assert.equal((await ada("POST", `${E}/${early.id}/input`, { data: "Milo\n" })).status, 200);
  assert.equal((await settled(early.id)).status, "succeeded");
  assert.ok((await text(early.id)).endsWith("Hello, Milo!\n"));

  const long = (await ada("POST", E, { kind: "terminal", command: "sleep 30" })).json;
  assert.equal((await mira("POST", `${E}/${long.id}/cancel`)).status, 403, "a reviewer may not stop runs");
  assert.equal((await mira("POST", E, { kind: "terminal", command: "ls" })).status, 403);
  assert.equal((await ada("POST", `${E}/${long.id}/cancel`)).json.status, "cancelled");
  assert.equal((await ada("POST", `${E}/${long.id}/cancel`)).status, 409);

  await call("POST", "/__control/code/exec/timeout", { body: { ms: 50 } });
  const slow = (await ada("POST", E, { kind: "terminal", command: "sleep 5" })).json;
  assert.equal((await settled(slow.id)).status, "timed_out");
  assert.equal((await ada("POST", E, { kind: "shell", command: "ls" })).status, 400);
});

test("scripts: nothing outside the table runs; sleep needs a number", () => {
  for (const c of ["sleep; rm -rf /", "sleep abc", "bash -c ls", "`ls`", "$(ls)", "ls; ls"]) assert.equal(scriptOf(c, new Map()).exitCode, 127, c);
});
