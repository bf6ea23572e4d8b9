import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import WebSocket from "ws";
import * as Y from "yjs";
import { WebsocketProvider } from "y-websocket";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { OFFICE_IDS } from "../src/office-seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
const open: WebsocketProvider[] = [];
/** A client document's awareness runs a timer until the document is destroyed. */
const closePeers = () => {
  for (const p of open.splice(0)) {
    p.destroy();
    p.doc.destroy();
  }
};
after(async () => {
  closePeers();
  await d.close();
});
beforeEach(() => {
  closePeers();
  d.ctx.reset();
});
const org = IDS.orgMain;
const U = IDS.users;
const as = (userId: string) => (method: string, path: string, body?: unknown) => call(method, path, { token: d.ctx.auth.issue(userId).accessToken, org, body });
const ada = as(U.admin);
const R = OFFICE_IDS.report;

test("roles come from the owner and live grants; the list views follow them", async () => {
  const roles: Array<[string, string, string | number]> = [
    ["owner", U.admin, "owner"],
    ["user grant", U.member, "editor"],
    ["viewer grant", U.mfa, "viewer"],
    ["no grant", U.temp, 404],
  ];
  for (const [name, uid, want] of roles) {
    const r = await as(uid)("GET", `/office/documents/${R}`);
    assert.equal(typeof want === "number" ? r.status : r.json.role, want, name);
  }
  // An organisation grant reaches everyone; an expired or revoked grant reaches no one.
  assert.equal((await as(U.temp)("GET", `/office/documents/${OFFICE_IDS.deck}`)).json.role, "viewer");
  const g = (
    await ada("POST", `/office/documents/${R}/permissions`, {
      principalType: "user",
      principalId: U.temp,
      role: "editor",
      expiresAt: new Date(Date.now() - 1000).toISOString(),
    })
  ).json;
  assert.equal((await as(U.temp)("GET", `/office/documents/${R}`)).status, 404, "expired");
  await ada("POST", `/office/documents/${R}/permissions`, { principalType: "user", principalId: U.temp, role: "editor" });
  assert.equal((await as(U.temp)("GET", `/office/documents/${R}`)).json.role, "editor");
  assert.equal((await ada("DELETE", `/office/documents/${R}/permissions/${g.id}`)).status, 200);
  assert.equal((await as(U.temp)("GET", `/office/documents/${R}`)).status, 404, "revoked");
  const owner = (await ada("GET", `/office/documents/${R}/permissions`)).json.find((x: any) => x.role === "owner");
  assert.equal((await ada("DELETE", `/office/documents/${R}/permissions/${owner.id}`)).status, 400);
  assert.equal(
    (await as(U.member)("POST", `/office/documents/${R}/permissions`, { principalType: "user", principalId: U.temp, role: "viewer" })).status,
    403,
    "an editor cannot share",
  );

  const views: Array<[string, string, string[]]> = [
    ["mine", U.admin, ["All-hands deck", "Quarterly report"]],
    ["shared", U.member, ["All-hands deck", "Quarterly report"]],
    ["sharedByMe", U.admin, ["All-hands deck", "Quarterly report"]],
    ["team", U.admin, ["All-hands deck"]],
    ["trash", U.admin, ["Old notes"]],
    ["trash", U.member, []],
  ];
  for (const [view, uid, titles] of views) {
    const got = (await as(uid)("GET", `/office/documents?view=${view}`)).json.map((x: any) => x.title).sort();
    assert.deepEqual(got, titles, `${view} for ${uid}`);
  }
  assert.deepEqual(
    (await ada("GET", "/office/documents?q=REVENUE")).json.map((x: any) => x.title),
    ["Quarterly report"],
    "room text is searched",
  );
});

test("pages of 50, stars and the trash", async () => {
  for (let i = 0; i < 51; i++) await ada("POST", "/office/documents", { kind: "doc", title: `Doc ${i}` });
  const p0 = (await ada("GET", "/office/documents?view=mine&limit=50&offset=0")).json;
  const p1 = (await ada("GET", "/office/documents?view=mine&limit=50&offset=50")).json;
  assert.equal(p0.length, 50);
  assert.equal(p1.length, 3);
  await ada("POST", `/office/documents/${R}/star`);
  assert.deepEqual(
    (await ada("GET", "/office/documents?view=starred")).json.map((x: any) => x.id),
    [R],
  );
  await ada("DELETE", `/office/documents/${R}`);
  assert.equal((await ada("POST", `/office/documents/${R}/collab-token`)).status, 404, "trashed documents do not open");
  await ada("POST", `/office/documents/${R}/restore`);
  assert.equal((await ada("POST", `/office/documents/${R}/collab-token`)).status, 200);
});

test("tickets carry the role and expire; versions snapshot and restore the room", async () => {
  const t = (await as(U.mfa)("POST", `/office/documents/${R}/collab-token`)).json;
  assert.deepEqual([t.role, t.canWrite], ["viewer", false]);
  const v = (await ada("POST", `/office/documents/${R}/versions`, { name: "Before" })).json;
  await call("POST", "/__control/office", { body: { seed: { documentId: R, paragraphs: ["Changed"] } } });
  assert.equal((await call("GET", `/__control/office/rooms/${R}`)).json.text, "Changed");
  assert.equal((await as(U.member)("POST", `/office/documents/${R}/versions/${v.id}/restore`)).status, 403, "an editor cannot restore");
  assert.equal((await ada("POST", `/office/documents/${R}/versions/${v.id}/restore`)).status, 200);
  assert.equal((await call("GET", `/__control/office/rooms/${R}`)).json.text, "Quarterly report\nRevenue grew in every region.");
});

function peer(ticket: string, room = R) {
  const p = new WebsocketProvider(`ws://127.0.0.1:${d.port}/office-collab`, room, new Y.Doc(), {
    params: { ticket },
    WebSocketPolyfill: WebSocket as unknown as typeof globalThis.WebSocket,
    disableBc: true,
    maxBackoffTime: 200,
  });
  open.push(p);
  return p;
}
const synced = (p: WebsocketProvider) => new Promise<void>((r) => (p.synced ? r() : p.once("sync", (s: boolean) => s && r())));
const textOf = (doc: Y.Doc) =>
  doc
    .getXmlFragment("default")
    .toArray()
    .map((n) => (n as Y.XmlElement).toArray().map(String).join(""))
    .join("\n");
async function until(what: string, fn: () => boolean | Promise<boolean>, ms = 5000) {
  const end = Date.now() + ms;
  while (!(await fn())) {
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
const upgrade = (ticket: string, room = R) =>
  new Promise<number>((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${d.port}/office-collab/${room}?ticket=${encodeURIComponent(ticket)}`);
    ws.on("unexpected-response", (_q, res) => resolve(res.statusCode ?? 0));
    ws.on("open", () => {
      ws.close();
      resolve(101);
    });
    ws.on("error", () => {});
  });
const ticketFor = async (uid: string, id = R) => (await as(uid)("POST", `/office/documents/${id}/collab-token`)).json.token as string;

test("the room checks the ticket at upgrade: missing, expired or for another document is 401", async () => {
  const good = await ticketFor(U.admin);
  const other = await ticketFor(U.admin, OFFICE_IDS.deck);
  await call("POST", "/__control/office", { body: { ticketTtlMs: -1 } });
  const expired = await ticketFor(U.admin);
  assert.deepEqual([await upgrade(good), await upgrade(""), await upgrade(other), await upgrade(expired)], [101, 401, 401, 401]);
});

test("a viewer reads the room but cannot change it; a restored version reaches a connected editor", async () => {
  const editor = peer(await ticketFor(U.member));
  const viewer = peer(await ticketFor(U.mfa));
  await Promise.all([synced(editor), synced(viewer)]);
  assert.equal(textOf(viewer.doc), "Quarterly report\nRevenue grew in every region.");
  const v = (await ada("POST", `/office/documents/${R}/versions`, { name: "v1" })).json;
  const para = new Y.XmlElement("paragraph");
  para.insert(0, [new Y.XmlText("from the viewer")]);
  viewer.doc.getXmlFragment("default").insert(0, [para]);
  const mine = new Y.XmlElement("paragraph");
  mine.insert(0, [new Y.XmlText("from the editor")]);
  editor.doc.getXmlFragment("default").insert(0, [mine]);
  await until("the editor's paragraph in the room", async () => (await call("GET", `/__control/office/rooms/${R}`)).json.paragraphs[0] === "from the editor");
  assert.ok(!(await call("GET", `/__control/office/rooms/${R}`)).json.text.includes("from the viewer"), "the viewer's update is dropped");
  await ada("POST", `/office/documents/${R}/versions/${v.id}/restore`);
  await until("the restore at the editor", () => textOf(editor.doc) === "Quarterly report\nRevenue grew in every region.");
});

test("the seeded workbook's room reads as its sheet structures and survives a version restore and a copy", async () => {
  const B = OFFICE_IDS.budget;
  const milo = as(U.member);
  const room = async (id = B) => (await call("GET", `/__control/office/rooms/${id}`)).json.sheet;
  const seeded = await room();
  assert.deepEqual(seeded["sheet.sheets"], [
    { id: "main", name: "Sheet1" },
    { id: "rates", name: "Rates" },
  ]);
  assert.equal(seeded["sheet.charts"].length, 1);
  assert.equal(seeded["sheet.cells"]["main:1,2"], '{"v":"=B2*Rates!B1","s":{"fmt":"currency"}}');
  const v = (await milo("POST", `/office/documents/${B}/versions`, { name: "seed" })).json;
  const editor = peer(await ticketFor(U.member, B), B);
  await synced(editor);
  editor.doc.transact(() => {
    editor.doc.getArray("sheet.sheets").push([{ id: "s3", name: "Extra" }]);
    editor.doc.getMap("sheet.cells").set("main:1,1", '{"v":"7"}');
  });
  await until("the peer's sheet in the room", async () => (await room())["sheet.sheets"].length === 3);
  await milo("POST", `/office/documents/${B}/versions/${v.id}/restore`);
  assert.deepEqual(await room(), seeded);
  await until(
    "the restore at the peer",
    () => editor.doc.getArray("sheet.sheets").length === 2 && editor.doc.getMap("sheet.cells").get("main:1,1") === '{"v":"120"}',
  );
  const copy = (await milo("POST", `/office/documents/${B}/duplicate`)).json;
  assert.deepEqual(await room(copy.id), seeded);
});

test("the spreadsheet assistant answers a formula inside prose and backticks, and explains without one", async () => {
  const ask = async (prompt: string) =>
    (
      await ada("POST", "/ai/office", {
        prompt,
        system: "You are a spreadsheet assistant. …",
        sourceText: "Active cell: B6. Selected range B2:B4 as TSV:\n120\n80\n45",
      })
    ).json.result as string;
  assert.equal(
    await ask("Suggest a formula for the active cell B6 based on the selected data. Return only the formula starting with =."),
    "Here is what I suggest.\nAdd up the selection with `=SUM(B2:B4)`.",
  );
  assert.ok(!(await ask("Explain what the selected spreadsheet range contains.")).includes("="));
});
