import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { CODE_IDS } from "../src/code-seed.ts";
import { GIT_TEST_TOKEN, lineCounts } from "../src/code-git-seed.ts";
import { validBranch } from "../src/routes/code-git.ts";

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

async function connect(): Promise<string> {
  const c = await ada("POST", "/code/connections", { provider: "github", name: " ", token: GIT_TEST_TOKEN });
  assert.equal(c.status, 201);
  assert.equal((await ada("POST", `${W}/repository`, { connectionId: c.json.id, repoFullName: "acme/payments-api" })).status, 201);
  return c.json.id;
}

test("a connection is saved only with the provider's token, a blank name becomes GitHub, the token never comes back", async () => {
  const bad = await ada("POST", "/code/connections", { provider: "github", name: "Acme", token: "ghp_wrong" });
  assert.equal(bad.status, 400);
  const id = await connect();
  const list = await ada("GET", "/code/connections");
  assert.deepEqual(list.json, [{ id, name: "GitHub", provider: "github" }]);
  assert.ok(!list.text.includes(GIT_TEST_TOKEN));
  const repos = (await ada("GET", `/code/connections/${id}/repositories`)).json;
  assert.deepEqual(
    repos.map((r: any) => [r.fullName, r.isPrivate]),
    [
      ["acme/payments-api", true],
      ["acme/docs", false],
    ],
  );
  const w = (await ada("GET", W)).json;
  assert.equal(w.repository.name, "acme/payments-api");
  assert.equal(w.repository.defaultBranch, "main");
  assert.ok(!JSON.stringify(w).includes(GIT_TEST_TOKEN));
});

test("rights: only managers connect and disconnect, reviewers may not branch, pull or commit", async () => {
  const c = await ada("POST", "/code/connections", { provider: "github", name: "Acme", token: GIT_TEST_TOKEN });
  assert.equal((await milo("POST", `${W}/repository`, { connectionId: c.json.id, repoFullName: "acme/docs" })).status, 403);
  assert.equal((await ada("GET", `${W}/repository/branches`)).status, 404, "nothing connected yet");
  await ada("POST", `${W}/repository`, { connectionId: c.json.id, repoFullName: "acme/payments-api" });
  for (const [method, path, body] of [
    ["POST", "/branches", { name: "x", fromRef: "main" }],
    ["POST", "/pull", {}],
    ["POST", "/commit", { message: "m" }],
    ["DELETE", "", undefined],
  ] as const)
    assert.equal((await mira(method, `${W}/repository${path}`, body)).status, 403, `${method} ${path}`);
  assert.equal((await mira("GET", `${W}/repository/branches`)).status, 200);
  assert.equal((await milo("DELETE", `${W}/repository`)).status, 403);
  assert.equal((await ada("DELETE", `${W}/repository`)).status, 204);
  assert.equal((await ada("GET", W)).json.repository, null);
});

test("pull makes the workspace the branch's tree; commit writes it back with the sha of the tree", async () => {
  await connect();
  const pulled = await milo("POST", `${W}/repository/pull`, { ref: "feature/refunds" });
  assert.deepEqual(pulled.json, { imported: 5, branch: "feature/refunds" });
  const files = (await ada("GET", `${W}/files`)).json;
  const readme = files.find((f: any) => f.path === "README.md");
  assert.equal(readme.version, 2, "a changed file moves its version on");
  assert.ok(files.some((f: any) => f.path === "src/refund.ts"));
  await milo("PUT", `${W}/files`, { path: "src/refund.ts", content: "export const x = 1;\n" });
  const committed = await milo("POST", `${W}/repository/commit`, { message: "Shorter refund", branch: "feature/refunds" });
  assert.equal(committed.json.files, 5);
  assert.match(committed.json.sha, /^[0-9a-f]{40}$/);
  const commits = (await ada("GET", `${W}/repository/commits?ref=feature/refunds`)).json;
  assert.deepEqual([commits[0].sha, commits[0].message], [committed.json.sha, "Shorter refund"]);
  const file = await ada("GET", `${W}/repository/file?path=src/refund.ts&ref=feature/refunds`);
  assert.equal(file.json.content, "export const x = 1;\n");
  assert.equal((await ada("GET", `${W}/repository/file?path=src/refund.ts&ref=main`)).status, 404);
  // The same tree committed elsewhere gets the same sha.
  await ada("POST", `${W}/repository/branches`, { name: "copy", fromRef: "main" });
  assert.equal((await ada("POST", `${W}/repository/commit`, { message: "Same", branch: "copy" })).json.sha, committed.json.sha);
  assert.equal((await ada("POST", `${W}/repository/commit`, { message: "  ", branch: "copy" })).status, 400);
});

test("compare lists each differing file with its status and line counts; equal branches give nothing", async () => {
  await connect();
  const diff = (await ada("GET", `${W}/repository/diff?base=main&head=feature/refunds`)).json;
  assert.deepEqual(diff, [
    { path: "README.md", status: "modified", additions: 2, deletions: 0 },
    { path: "src/refund.ts", status: "added", additions: 3, deletions: 0 },
  ]);
  assert.deepEqual((await ada("GET", `${W}/repository/diff?base=main&head=main`)).json, []);
  assert.equal((await ada("GET", `${W}/repository/diff?base=main&head=nope`)).status, 404);
});

test("branches: created from a ref, refused when taken or badly named", async () => {
  await connect();
  assert.equal((await milo("POST", `${W}/repository/branches`, { name: "feature/my-branch", fromRef: "main" })).status, 201);
  assert.equal((await milo("POST", `${W}/repository/branches`, { name: "feature/my-branch", fromRef: "main" })).status, 409);
  const names = (await ada("GET", `${W}/repository/branches`)).json;
  assert.deepEqual(names, [
    { name: "main", isDefault: true },
    { name: "feature/refunds", isDefault: false },
    { name: "feature/my-branch", isDefault: false },
  ]);
  for (const [name, ok] of [
    ["a/b", true],
    ["a..b", false],
    ["-x", false],
    ["x/", false],
    ["a b", false],
    ["x.lock", false],
    ["", false],
  ] as const) {
    assert.equal(validBranch(name), ok, name);
  }
});

test("line counts come from the common lines", () => {
  for (const [a, b, add, del] of [
    ["", "a\nb\n", 2, 0],
    ["a\nb\n", "", 0, 2],
    ["a\nb\nc\n", "a\nx\nc\n", 1, 1],
    ["a\n", "a\n", 0, 0],
  ] as const) {
    assert.deepEqual(lineCounts(a, b), { additions: add, deletions: del }, JSON.stringify([a, b]));
  }
});
