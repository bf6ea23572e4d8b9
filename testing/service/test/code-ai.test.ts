import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { CODE_IDS, type CodeFile } from "../src/code-seed.ts";
import { impactOf } from "../src/code-ai-sim.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const ada = (method: string, path: string, body?: unknown) =>
  call(method, path, { token: d.ctx.auth.issue(IDS.users.admin).accessToken, org: IDS.orgMain, body });
const W = `/code/workspaces/${CODE_IDS.payments}`;

test("answers carry the action, the model and a fenced block; the index counts files and symbols", async () => {
  const a = (await ada("POST", `${W}/ai`, { action: "explain", path: "src/charge.ts" })).json;
  assert.deepEqual([a.action, a.model, a.contextFiles], ["explain", "corvanta-code-sim", ["src/charge.ts"]]);
  assert.match(a.result, /```ts\nexport function charge/);
  assert.equal((await ada("POST", `${W}/ai`, { action: "ask", prompt: " " })).status, 400);
  assert.equal((await ada("POST", `${W}/ai`, { action: "hack" })).status, 400);
  assert.equal((await ada("GET", `${W}/index`)).json.indexedAt, null);
  const x = (await ada("POST", `${W}/index`)).json;
  assert.deepEqual([x.fileCount, x.symbolCount], [4, 3]);
});

test("impact follows imports by depth, truncates, and lists tests at risk", () => {
  const f = (c: string): CodeFile => ({ kind: "file", content: c, version: 1 });
  const files = new Map<string, CodeFile>([
    ["src/a.ts", f("export function a() {}\n")],
    ["src/b.ts", f('import { a } from "./a";\n')],
    ["src/c.ts", f('import { b } from "./b";\n')],
    ["test/a.test.ts", f('import { a } from "../src/a";\n')],
    ["src/lonely.ts", f("export const lonely = 1;\n")],
  ]);
  const r = impactOf(files, { path: "src/a.ts" });
  assert.deepEqual(r.dependents, [
    { path: "src/b.ts", depth: 1 },
    { path: "test/a.test.ts", depth: 1 },
    { path: "src/c.ts", depth: 2 },
  ]);
  assert.deepEqual([r.truncated, r.tests], [false, ["test/a.test.ts"]]);
  assert.deepEqual(impactOf(files, { symbol: "a" }).roots, ["src/a.ts"]);
  assert.equal(impactOf(files, { path: "src/a.ts" }, 2).truncated, true);
  assert.deepEqual(impactOf(files, { path: "src/lonely.ts" }).dependents, []);
});
