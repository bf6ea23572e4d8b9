import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { CODE_IDS } from "../src/code-seed.ts";
import { checkTicket } from "../src/routes/code.ts";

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
const R = `/code/workspaces/${CODE_IDS.review}`;

test("a save carries the version it read: a stale one is refused with 409, the current one moves it on", async () => {
  const read = (await ada("GET", `${W}/files/content?path=src/index.ts`)).json;
  assert.equal(read.version, 1);
  const first = await ada("PUT", `${W}/files`, { path: "src/index.ts", content: "a", expectedVersion: 1 });
  assert.deepEqual([first.status, first.json.version], [200, 2]);
  const stale = await milo("PUT", `${W}/files`, { path: "src/index.ts", content: "b", expectedVersion: 1 });
  assert.equal(stale.status, 409);
  assert.equal((await ada("GET", `${W}/files/content?path=src/index.ts`)).json.content, "a");
});

test("paths with dot segments, empty segments or a leading slash are refused", async () => {
  for (const path of ["../x", "a/./b", "a//b", "/etc/passwd", "a/..", ""]) {
    assert.equal((await ada("PUT", `${W}/files`, { path, kind: "file", content: "" })).status, 400, path);
    assert.equal((await ada("POST", `${W}/files/rename`, { from: "README.md", to: path })).status, 400, path);
  }
});

test("renaming a folder moves its contents by whole segments; deleting a folder takes its contents", async () => {
  await ada("PUT", `${W}/files`, { path: "srcx/a.ts", kind: "file", content: "x" });
  assert.equal((await ada("POST", `${W}/files/rename`, { from: "src", to: "lib" })).status, 200);
  const paths = ((await ada("GET", `${W}/files`)).json as Array<{ path: string }>).map((f) => f.path).sort();
  assert.deepEqual(paths, ["README.md", "lib", "lib/charge.ts", "lib/index.ts", "package.json", "srcx", "srcx/a.ts"]);
  assert.equal((await ada("POST", `${W}/files/rename`, { from: "lib", to: "lib/inner" })).status, 400);
  assert.equal((await ada("POST", `${W}/files/rename`, { from: "lib", to: "README.md" })).status, 409);
  assert.equal((await ada("DELETE", `${W}/files?path=lib`)).status, 204);
  const left = ((await ada("GET", `${W}/files`)).json as Array<{ path: string }>).map((f) => f.path).sort();
  assert.deepEqual(left, ["README.md", "package.json", "srcx", "srcx/a.ts"]);
});

test("roles: a review-mode editor and a reviewer cannot write but may comment; non-members see nothing", async () => {
  const cases: Array<[string, (m: string, p: string, b?: unknown) => ReturnType<Call>, string, number]> = [
    ["editor, live", milo, W, 200],
    ["reviewer, live", mira, W, 403],
    ["editor, review", milo, R, 403],
    ["owner, review", ada, R, 200],
  ];
  for (const [what, who, base, status] of cases) {
    const path = base === W ? "README.md" : "guide.md";
    const v = (await who("GET", `${base}/files/content?path=${path}`)).json.version;
    assert.equal((await who("PUT", `${base}/files`, { path, content: "x", expectedVersion: v })).status, status, what);
    assert.equal((await who("POST", `${base}/comments`, { path, startLine: 1, endLine: 1, body: "hm" })).status, 201, what);
  }
  const outsider = as(U.temp);
  assert.equal((await outsider("GET", W)).status, 404);
  assert.equal((await mira("PATCH", W, { name: "x" })).status, 403);
});

test("accepting a suggestion rewrites its lines; only those who may edit decide", async () => {
  const s = (
    await mira("POST", `${W}/suggestions`, {
      path: "src/charge.ts",
      startLine: 2,
      endLine: 2,
      originalText: "  return { amount, currency };",
      proposedText: "  return { amount: Math.round(amount), currency };",
    })
  ).json;
  assert.equal((await mira("POST", `${W}/suggestions/${s.id}/accept`)).status, 403);
  assert.equal((await milo("POST", `${W}/suggestions/${s.id}/accept`)).status, 200);
  const f = (await ada("GET", `${W}/files/content?path=src/charge.ts`)).json;
  assert.equal(f.content.split("\n")[1], "  return { amount: Math.round(amount), currency };");
  assert.equal(f.version, 2);
  assert.equal((await milo("POST", `${W}/suggestions/${s.id}/reject`)).status, 409);
});

test("a collaboration ticket names its user and workspace, and says read-only for those who may not edit", async () => {
  const t = (await milo("POST", `${W}/collab-token`)).json.token as string;
  assert.deepEqual(checkTicket(t, CODE_IDS.payments), { userId: U.member, readOnly: false });
  assert.equal(checkTicket(t, CODE_IDS.review), null);
  assert.equal(checkTicket("made-up", CODE_IDS.payments), null);
  const r = (await milo("POST", `${R}/collab-token`)).json.token as string;
  assert.deepEqual(checkTicket(r, CODE_IDS.review), { userId: U.member, readOnly: true });
  await call("POST", "/__control/code/collab-tokens", { body: { refuse: true } });
  assert.equal((await milo("POST", `${W}/collab-token`)).status, 503);
});
