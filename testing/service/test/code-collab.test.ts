import { after, afterEach, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import WebSocket from "ws";
import * as Y from "yjs";
import { WebsocketProvider } from "y-websocket";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { CODE_IDS } from "../src/code-seed.ts";

let d: Double;
let call: Call;
const open: WebsocketProvider[] = [];
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
afterEach(() => {
  for (const p of open.splice(0)) {
    p.destroy();
    p.doc.destroy();
  }
});
const U = IDS.users;
const as = (userId: string) => (method: string, path: string, body?: unknown) =>
  call(method, path, { token: d.ctx.auth.issue(userId).accessToken, org: IDS.orgMain, body });
const W = CODE_IDS.payments;

async function ticket(userId: string, ws = W) {
  return (await as(userId)("POST", `/code/workspaces/${ws}/collab-token`)).json.token as string;
}
function connect(ws: string, path: string, t: string) {
  const p = new WebsocketProvider(`ws://127.0.0.1:${d.port}/code-collab`, ws + "/" + encodeURIComponent(path), new Y.Doc(), {
    params: { ticket: t },
    WebSocketPolyfill: WebSocket as unknown as typeof globalThis.WebSocket,
    disableBc: true,
    maxBackoffTime: 200,
  });
  open.push(p);
  return p;
}
async function until(what: string, fn: () => boolean | Promise<boolean>, ms = 5000) {
  const end = Date.now() + ms;
  while (!(await fn())) {
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
const file = async (path: string, ws = W) => (await call("GET", `/__control/code/file?workspaceId=${ws}&path=${encodeURIComponent(path)}`)).json;
const closes = (p: WebsocketProvider) => new Promise<number>((r) => p.once("connection-close", (e: { code?: number } | null) => r(e?.code ?? 0)));

test("a room starts from the file and its edits are written back with the next version", async () => {
  const p = connect(W, "src/charge.ts", await ticket(U.member));
  const text = p.doc.getText("content");
  await until("synced", () => p.synced);
  assert.ok(text.toString().startsWith("export function charge"));
  text.insert(0, "// edited\n");
  await until("written back", async () => (await file("src/charge.ts")).version === 2);
  assert.ok((await file("src/charge.ts")).content.startsWith("// edited\nexport function charge"));
});

test("tickets: a made-up one, another workspace's, and one for a missing file are refused", async () => {
  const milo = await ticket(U.member);
  const cases: Array<[string, string, string]> = [
    ["made up", W, "nonsense"],
    ["another workspace's", CODE_IDS.review, milo],
  ];
  for (const [what, ws, t] of cases) {
    const p = connect(ws, ws === W ? "README.md" : "guide.md", t);
    assert.notEqual(await Promise.race([closes(p).then(() => "closed"), new Promise((r) => p.once("sync", () => r("synced")))]), "synced", what);
  }
  const missing = connect(W, "nope.ts", milo);
  assert.notEqual(await Promise.race([closes(missing).then(() => "closed"), new Promise((r) => missing.once("sync", () => r("synced")))]), "synced");
});

test("updates from someone who may not edit are dropped", async () => {
  const reader = connect(W, "README.md", await ticket(U.mfa));
  const writer = connect(W, "README.md", await ticket(U.member));
  await until("both synced", () => reader.synced && writer.synced);
  reader.doc.getText("content").insert(0, "reviewer was here ");
  writer.doc.getText("content").insert(0, "editor ");
  await until("the writer's edit written back", async () => (await file("README.md")).content.startsWith("editor "));
  assert.ok(!(await file("README.md")).content.includes("reviewer was here"));
  assert.ok(!writer.doc.getText("content").toString().includes("reviewer was here"));
});

test("accepting a suggestion while a room is open changes the shared text", async () => {
  const p = connect(W, "src/charge.ts", await ticket(U.member));
  await until("synced", () => p.synced);
  const s = (
    await as(U.mfa)("POST", `/code/workspaces/${W}/suggestions`, {
      path: "src/charge.ts",
      startLine: 2,
      endLine: 2,
      originalText: "",
      proposedText: "  return null;",
    })
  ).json;
  assert.equal((await as(U.admin)("POST", `/code/workspaces/${W}/suggestions/${s.id}/accept`)).status, 200);
  await until("the peer sees it", () => p.doc.getText("content").toString().split("\n")[1] === "  return null;");
  await until("written back", async () => (await file("src/charge.ts")).content.split("\n")[1] === "  return null;");
});
