import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { CODE_IDS } from "../src/code-seed.ts";
import { GIT_TEST_TOKEN } from "../src/code-git-seed.ts";
import { PROJECT_IDS } from "../src/projects-seed.ts";
import { findingsOf } from "../src/code-review.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const org = IDS.orgMain;
const U = IDS.users;
const tok = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const as = (userId: string) => (method: string, path: string, body?: unknown) => call(method, path, { token: tok(userId), org, body });
const ada = as(U.admin),
  milo = as(U.member),
  mira = as(U.mfa);
const W = `/code/workspaces/${CODE_IDS.payments}`;
const P = `${W}/pull-requests`;

async function connect() {
  const c = await ada("POST", "/code/connections", { provider: "github", name: "Acme", token: GIT_TEST_TOKEN });
  assert.equal((await ada("POST", `${W}/repository`, { connectionId: c.json.id, repoFullName: "acme/payments-api" })).status, 201);
}
async function open(by = milo, extra: Record<string, unknown> = {}) {
  const r = await by("POST", P, { title: "Refunds", sourceBranch: "feature/refunds", targetBranch: "main", reviewerIds: [U.mfa, U.member], ...extra });
  assert.equal(r.status, 201, r.text);
  return r.json;
}
const readiness = async (id: string) => (await ada("GET", `${P}/${id}/readiness`)).json;
const untilReady = async (id: string) => {
  for (let i = 0; i < 100; i++) {
    const r = await readiness(id);
    if (!r.checks.some((c: any) => c.status === "pending" && c.id !== "approval")) return r;
    await new Promise((ok) => setTimeout(ok, 20));
  }
  throw new Error("CI never finished");
};

test("a request opens with reviewers other than its author; reviews set its state; readiness needs approval and CI", async () => {
  await connect();
  await ada("PATCH", W, { ciCommands: { test: "npm test" } });
  const pr = await open();
  assert.equal(pr.number, 1);
  assert.deepEqual(
    pr.reviewers.map((r: any) => [r.userId, r.state]),
    [[U.mfa, "pending"]],
    "the author is never a reviewer",
  );
  assert.equal(pr.state, "review_required");
  assert.equal(pr.externalId, "https://github.com/acme/payments-api/pull/1");
  assert.equal((await milo("POST", P, { title: "Again", sourceBranch: "feature/refunds", targetBranch: "main" })).status, 409);
  const first = await readiness(pr.id);
  assert.equal(first.status, "pending");
  assert.deepEqual(
    first.checks.map((c: any) => [c.label, c.status]),
    [
      ["Approval", "pending"],
      ["CI: test", "pending"],
      ["No conflicts", "pass"],
    ],
  );
  assert.deepEqual(first.blockers, ["Approval required", "CI: test running"]);

  assert.equal((await milo("POST", `${P}/${pr.id}/review`, { decision: "approved" })).status, 403, "no self-review");
  assert.equal((await mira("POST", `${P}/${pr.id}/review`, { decision: "changes_requested" })).json.state, "changes_requested");
  const blocked = await untilReady(pr.id);
  assert.equal(blocked.status, "blocked");
  assert.deepEqual(blocked.blockers, ["Changes requested"]);
  assert.equal((await ada("POST", `${P}/${pr.id}/merge`)).status, 409);
  assert.equal((await mira("POST", `${P}/${pr.id}/review`, { decision: "approved" })).json.state, "approved");
  const ready = await readiness(pr.id);
  assert.equal(ready.status, "ready");
  assert.equal(ready.mergeable, true);
  assert.equal((await ada("GET", P)).json[0].readiness.mergeable, true);
  const ci = (await ada("GET", `${W}/executions`)).json;
  assert.deepEqual(
    ci.map((x: any) => [x.kind, x.command, x.status]),
    [["test", "npm test", "succeeded"]],
    "CI ran in the sandbox",
  );
});

test("a CI run failing on the source branch blocks the merge", async () => {
  await connect();
  await ada("PATCH", W, { ciCommands: { test: "npm test", lint: "npm run lint" } });
  await ada("POST", `${W}/repository/pull`, { ref: "feature/refunds" });
  await ada("PUT", `${W}/files`, { path: "src/refund.ts", content: "// ci:fail\n", expectedVersion: 1 });
  await ada("POST", `${W}/repository/commit`, { message: "Break", branch: "feature/refunds" });
  const pr = await open();
  await mira("POST", `${P}/${pr.id}/review`, { decision: "approved" });
  const r = await untilReady(pr.id);
  assert.equal(r.status, "blocked");
  assert.deepEqual(r.blockers, ["CI: test failed", "CI: lint failed"]);
});

const runsOf = async () => (await ada("GET", `${W}/executions`)).json.map((x: any) => `${x.command}:${x.status}`);
/** Puts `content` at `path` in the workspace and commits the workspace to `branch`. */
async function commitFile(branch: string, path: string, content: string) {
  await ada("POST", `${W}/repository/pull`, { ref: branch });
  const cur = await ada("GET", `${W}/files/content?path=${encodeURIComponent(path)}`);
  const put = cur.status === 200 ? { path, content, expectedVersion: cur.json.version } : { path, kind: "file", content };
  assert.ok([200, 201].includes((await ada("PUT", `${W}/files`, put)).status));
  assert.equal((await ada("POST", `${W}/repository/commit`, { message: `Change ${path}`, branch })).status, 200);
}

test("a commit on the source branch runs CI again and readiness reads the newest runs; other branches and finished requests run nothing", async () => {
  await connect();
  await ada("PATCH", W, { ciCommands: { test: "npm test" } });
  await commitFile("feature/refunds", "src/refund.ts", "// ci:fail\n");
  const pr = await open();
  await mira("POST", `${P}/${pr.id}/review`, { decision: "approved" });
  assert.deepEqual((await untilReady(pr.id)).blockers, ["CI: test failed"]);

  await commitFile("feature/refunds", "src/refund.ts", "export const fixed = true;\n");
  assert.equal((await untilReady(pr.id)).status, "ready", "the failed run no longer counts");
  assert.deepEqual(await runsOf(), ["npm test:succeeded", "npm test:failed"]);

  await commitFile("main", "docs.md", "# Docs\n");
  assert.equal((await runsOf()).length, 2, "a commit on the target is not the request's head");
  await milo("POST", `${P}/${pr.id}/close`);
  await commitFile("feature/refunds", "src/refund.ts", "// ci:fail again\n");
  assert.equal((await runsOf()).length, 2, "a closed request runs no CI");
});

test("a merge into a request's source branch runs that request's CI again", async () => {
  await connect();
  await ada("PATCH", W, { ciCommands: { lint: "npm run lint" } });
  await ada("POST", `${W}/repository/branches`, { name: "fix/lint", fromRef: "feature/refunds" });
  await commitFile("feature/refunds", "src/refund.ts", "// ci:fail\n");
  await commitFile("fix/lint", "src/refund.ts", "export const clean = 1;\n");
  const outer = await open();
  const inner = await open(milo, { title: "Lint fix", sourceBranch: "fix/lint", targetBranch: "feature/refunds" });
  for (const p of [outer, inner]) await mira("POST", `${P}/${p.id}/review`, { decision: "approved" });
  assert.equal((await untilReady(outer.id)).status, "blocked");
  assert.equal((await untilReady(inner.id)).status, "ready");
  assert.equal((await ada("POST", `${P}/${inner.id}/merge`)).json.state, "merged");
  assert.equal((await untilReady(outer.id)).status, "ready", "the merged fix passes the outer request's lint");
  assert.equal((await runsOf()).length, 3);
});

test("merging: only managers; the target takes the source's tree; linked tasks go to review then done", async () => {
  await connect();
  const tasks = (await ada("GET", `/projects/${PROJECT_IDS.apollo}/tasks`)).json;
  const task = tasks.find((t: any) => t.status !== "done");
  assert.equal((await ada("POST", `${W}/task-links`, { taskId: task.id })).status, 201);
  const pr = await open(milo, { taskIds: [task.id, "not-linked"] });
  assert.deepEqual(pr.taskIds, [task.id]);
  const statusOf = async () => (await ada("GET", `/projects/${PROJECT_IDS.apollo}/tasks`)).json.find((t: any) => t.id === task.id).status;
  assert.equal(await statusOf(), "in_review");
  await mira("POST", `${P}/${pr.id}/review`, { decision: "approved" });
  assert.equal((await milo("POST", `${P}/${pr.id}/merge`)).status, 403, "an editor may not merge");
  const merged = await ada("POST", `${P}/${pr.id}/merge`);
  assert.equal(merged.json.state, "merged");
  assert.equal(await statusOf(), "done");
  const file = await ada("GET", `${W}/repository/file?path=src/refund.ts&ref=main`);
  assert.equal(file.status, 200);
  const commits = (await ada("GET", `${W}/repository/commits?ref=main`)).json;
  assert.equal(commits[0].message, "Merge pull request #1 from feature/refunds");
  assert.equal((await ada("POST", `${P}/${pr.id}/merge`)).status, 409, "merged once");
  assert.equal((await ada("GET", `${P}?state=open`)).json.length, 0);
});

test("closing: the author or a manager; a change on both sides conflicts; sync re-reads every request", async () => {
  await connect();
  const pr = await open();
  assert.equal((await mira("POST", `${P}/${pr.id}/close`)).status, 403);
  assert.equal((await milo("POST", `${P}/${pr.id}/close`)).json.state, "closed");
  assert.equal((await milo("POST", `${P}/${pr.id}/close`)).status, 409);

  const again = await open();
  // main's README changes under the request, which changed it too.
  await ada("POST", `${W}/repository/pull`, { ref: "main" });
  await ada("PUT", `${W}/files`, { path: "README.md", content: "# Other\n", expectedVersion: 1 });
  await ada("POST", `${W}/repository/commit`, { message: "Readme", branch: "main" });
  const r = await readiness(again.id);
  assert.deepEqual(
    r.checks.find((c: any) => c.id === "conflicts"),
    { id: "conflicts", label: "No conflicts", required: true, status: "fail", detail: "README.md" },
  );
  assert.ok(r.blockers.includes("Conflicts in README.md"));

  await ada("POST", `${W}/repository/branches`, { name: "tmp", fromRef: "main" });
  const tmp = await open(milo, { sourceBranch: "tmp", title: "Temp" });
  assert.equal(tmp.state, "review_required");
  assert.equal((await ada("POST", `${P}/sync`)).json.synced, 3);
});

test("AI review: findings from added lines, decisions kept on re-review, a fix becomes a suggestion", async () => {
  await connect();
  await ada("POST", `${W}/repository/pull`, { ref: "feature/refunds" });
  await ada("PUT", `${W}/files`, { path: "src/refund.ts", content: "// TODO: audit\nexport const r = (s: string) => eval(s);\n", expectedVersion: 1 });
  await ada("POST", `${W}/repository/commit`, { message: "Risky", branch: "feature/refunds" });
  const pr = await open();
  assert.equal((await ada("GET", `${P}/${pr.id}/findings`)).json.length, 0);
  assert.equal((await mira("POST", `${P}/${pr.id}/ai-review`)).json.findings, 2);
  const found = (await ada("GET", `${P}/${pr.id}/findings?status=open`)).json;
  assert.deepEqual(
    found.map((f: any) => [f.severity, f.path, f.startLine, f.suggestedFix]),
    [
      ["info", "src/refund.ts", 1, null],
      ["high", "src/refund.ts", 2, "export const r = (s: string) => JSON.parse(s);"],
    ],
  );
  assert.notEqual((await ada("GET", P)).json[0].aiReviewedAt, null);
  const high = found[1];
  assert.equal((await call("POST", `${W}/findings/${high.id}/decision`, { body: { decision: "dismissed" } })).status, 401);
  assert.equal((await mira("POST", `${W}/findings/${found[0].id}/decision`, { decision: "false_positive" })).json.status, "false_positive");
  assert.equal((await milo("POST", `${W}/findings/${found[0].id}/decision`, { decision: "maybe" })).status, 400);
  await mira("POST", `${P}/${pr.id}/ai-review`);
  assert.equal((await ada("GET", `${P}/${pr.id}/findings?status=open`)).json.length, 1, "a decided finding stays decided");
  assert.equal((await milo("POST", `${W}/findings/${found[0].id}/suggestion`)).status, 400, "no fix to suggest");
  const s = await milo("POST", `${W}/findings/${high.id}/suggestion`);
  assert.equal(s.status, 201);
  assert.deepEqual(
    [s.json.path, s.json.startLine, s.json.originalText, s.json.proposedText],
    ["src/refund.ts", 2, "export const r = (s: string) => eval(s);", "export const r = (s: string) => JSON.parse(s);"],
  );
  assert.equal((await ada("GET", `${W}/suggestions`)).json.length, 1);
});

test("review rules of the finding patterns", () => {
  const cases: Array<[string, string | undefined, string, string[]]> = [
    ["unchanged file gives nothing", "a TODO\n", "a TODO\n", []],
    ["only added lines count", "// TODO old\n", "// TODO old\nconsole.log(1)\n", ["low:2"]],
    ["a new file counts whole", undefined, "eval(x)\n// TODO\n", ["high:1", "info:2"]],
    ["a word containing TODO is not one", undefined, "const TODOS = 1;\n", []],
  ];
  for (const [what, base, head, want] of cases) {
    const f = findingsOf(new Map(base === undefined ? [] : [["a.ts", base]]), new Map([["a.ts", head]]));
    assert.deepEqual(
      f.map((x) => `${x.severity}:${x.startLine}`),
      want,
      what,
    );
  }
});
