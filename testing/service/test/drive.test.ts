import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { DRIVE_IDS } from "../src/routes/drive.ts";
import { io, once } from "./realtime-client.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const as = (user: string) => (method: string, path: string, body?: unknown) =>
  call(method, path, { token: d.ctx.auth.issue(user).accessToken, org: IDS.orgMain, body });
const ada = as(IDS.users.admin);
const milo = as(IDS.users.member);
const names = (r: { json: { folders?: Array<{ name: string }>; files?: Array<{ originalName: string }> } }) =>
  [...(r.json.folders ?? []).map((f) => f.name), ...(r.json.files ?? []).map((f) => f.originalName)].sort();
const control = (path: string, body: unknown) => call("POST", path, { body });
const stored = async (userId: string, name: string, content: string, extra: Record<string, unknown> = {}) =>
  (await control("/__control/files", { userId, name, content, organisationId: IDS.orgMain, mimeType: "text/plain", ...extra })).json.id as string;

describe("listing by location", () => {
  it("answers My Drive, a shared drive, shared with me and the drives by role", async () => {
    assert.deepEqual(names(await ada("GET", "/drive/nodes?folderId=&driveId=&scope=personal")), ["Private notes", "Projects", "welcome.txt"]);
    assert.deepEqual(names(await ada("GET", `/drive/nodes?folderId=&driveId=${DRIVE_IDS.engineering}`)), ["Specs"]);
    assert.deepEqual(names(await ada("GET", "/drive/nodes?sharedWithMe=true")), ["milo-notes.txt"]);
    assert.deepEqual(
      (await milo("GET", "/drive/drives")).json.shared.map((x: { name: string; role: string }) => `${x.name}:${x.role}`),
      ["Engineering:contributor"],
    );
    assert.equal((await milo("GET", `/drive/nodes?driveId=${DRIVE_IDS.product}`)).status, 404);
    assert.deepEqual(names(await milo("GET", "/drive/nodes?scope=personal")), ["milo-notes.txt"]);
  });
});

describe("visibility and grants", () => {
  it("shows a private or restricted folder only to its owner and grantees, until the grant is revoked or expires", async () => {
    const f = (await ada("POST", "/drive/folders", { name: "Plans", parentId: null, driveId: DRIVE_IDS.engineering })).json;
    const list = async () => names(await milo("GET", `/drive/nodes?driveId=${DRIVE_IDS.engineering}`));
    assert.deepEqual(await list(), ["Plans", "Specs"]);
    for (const visibility of ["restricted", "private"]) {
      assert.equal((await ada("PATCH", `/drive/folders/${f.id}/visibility`, { visibility })).status, 200);
      assert.deepEqual(await list(), ["Specs"], visibility);
    }
    const g = (
      await ada("POST", `/drive/nodes/folder/${f.id}/permissions`, {
        scopeType: "folder",
        principalType: "user",
        principalId: IDS.users.member,
        role: "viewer",
        expiresAt: null,
      })
    ).json;
    assert.deepEqual(await list(), ["Plans", "Specs"]);
    assert.equal((await ada("DELETE", `/drive/permissions/${g.id}`)).status, 204);
    assert.deepEqual(await list(), ["Specs"]);
    await ada("POST", `/drive/nodes/folder/${f.id}/permissions`, {
      principalType: "user",
      principalId: IDS.users.member,
      role: "viewer",
      expiresAt: new Date(Date.now() - 1000).toISOString(),
    });
    assert.deepEqual(await list(), ["Specs"], "an expired grant gives nothing");
    const perms = (await ada("GET", `/drive/nodes/folder/${f.id}/permissions`)).json;
    assert.equal(perms.length, 2);
    assert.ok(perms[0].revokedAt);
  });

  it("refuses grants from non-managers, bad principals and empty ids", async () => {
    const file = await stored(IDS.users.admin, "a.txt", "x");
    const cases: Array<[ReturnType<typeof as>, unknown, number]> = [
      [milo, { principalType: "user", principalId: IDS.users.hr, role: "viewer" }, 404],
      [ada, { principalType: "user", principalId: "", role: "viewer" }, 400],
      [ada, { principalType: "user", principalId: IDS.users.outsider, role: "viewer" }, 400],
      [ada, { principalType: "group", principalId: "team-x", role: "viewer" }, 400],
      [ada, { principalType: "group", principalId: "channel:abc", role: "editor" }, 201],
      [ada, { principalType: "organisation", principalId: "organisation", role: "nobody" }, 400],
    ];
    for (const [who, body, status] of cases)
      assert.equal((await who("POST", `/drive/nodes/file/${file}/permissions`, body)).status, status, JSON.stringify(body));
  });
});

describe("trash", () => {
  it("trashes, restores and purges; a folder's files leave with it", async () => {
    const folder = (await ada("POST", "/drive/folders", { name: "Old", parentId: null, driveId: null })).json;
    const inside = await stored(IDS.users.admin, "in.txt", "x", { folderId: folder.id });
    assert.equal((await ada("POST", `/drive/nodes/folder/${folder.id}/trash`)).status, 200);
    assert.deepEqual(names(await ada("GET", "/drive/trash")), ["Old"]);
    assert.equal((await ada("GET", "/drive/search?q=in.txt")).json.length, 0, "files of a trashed folder are not found");
    await ada("POST", `/drive/trash/folder/${folder.id}/restore`);
    assert.deepEqual(names(await ada("GET", "/drive/trash")), []);
    assert.equal((await ada("DELETE", `/drive/trash/folder/${folder.id}`)).status, 400, "only trashed items are purged");
    await ada("POST", `/drive/nodes/folder/${folder.id}/trash`);
    assert.equal((await ada("DELETE", `/drive/trash/folder/${folder.id}`)).status, 204);
    assert.equal((await ada("GET", `/files/${inside}`)).status, 404);
  });
});

describe("versions, comments, shares", () => {
  it("restores an older version as the newest", async () => {
    const id = await stored(IDS.users.admin, "v.txt", "one");
    await control(`/__control/drive/files/${id}/versions`, { contentBase64: Buffer.from("two").toString("base64"), versionNote: "second" });
    const list = (await ada("GET", `/files/${id}/versions`)).json;
    assert.deepEqual(
      list.map((v: { version: number }) => v.version),
      [2, 1],
    );
    await ada("POST", `/drive/files/${id}/versions/${list[1].id}/restore`);
    const rec = (await ada("GET", `/files/${id}`)).json;
    assert.equal(rec.version, 3);
    assert.equal(await (await fetch(rec.downloadUrl)).text(), "one");
    await ada("POST", `/drive/files/${id}/comments`, { body: "Looks good" });
    assert.equal((await ada("GET", `/drive/files/${id}/comments`)).json[0].body, "Looks good");
    const share = (await ada("POST", `/files/${id}/shares`, {})).json;
    await call("GET", `/shares/${share.token}`);
    assert.equal((await ada("GET", `/files/${id}/shares`)).json[0].viewCount, 1);
  });
});

describe("search and limits", () => {
  it("filters by name, type and date", async () => {
    await stored(IDS.users.admin, "Budget.pdf", "x", { mimeType: "application/pdf" });
    await stored(IDS.users.admin, "budget.csv", "x", { mimeType: "text/csv" });
    const q = async (s: string) => (await ada("GET", "/drive/search?take=100&" + s)).json.map((f: { originalName: string }) => f.originalName).sort();
    assert.deepEqual(await q("q=budget"), ["Budget.pdf", "budget.csv"]);
    assert.deepEqual(await q("q=budget&mimeType=pdf"), ["Budget.pdf"]);
    assert.deepEqual(await q("q=budget&from=" + new Date(Date.now() + 60_000).toISOString()), []);
    assert.deepEqual(await q("q=milo"), ["milo-notes.txt"], "files shared with the user are found");
    assert.deepEqual((await milo("GET", "/drive/search?q=welcome")).json, [], "others' files are not");
  });

  it("refuses uploads above the policy's limit and reports usage", async () => {
    await control("/__control/drive", { maxFileSizeBytes: 10 });
    assert.equal((await ada("GET", "/drive/policy")).json.maxFileSizeBytes, 10);
    const body = (size: number) => ({ fileName: "a.bin", size, sha256: createHash("sha256").update("x").digest("hex") });
    assert.equal((await ada("POST", "/files/presign-upload", body(10))).status, 200);
    assert.equal((await ada("POST", "/files/presign-upload", body(11))).status, 400);
    const usage = (await ada("GET", "/files/usage")).json;
    assert.ok(usage.organisation.usedBytes > 0 && usage.organisation.memberCount === 12);
  });

  it("fills text previews and archive entries, and draws thumbnails only for images and videos", async () => {
    const txt = await stored(IDS.users.admin, "t.json", '{"a":1}', { mimeType: "application/json" });
    assert.equal((await ada("GET", `/files/${txt}`)).json.metadata.textPreview, '{"a":1}');
    assert.equal((await ada("GET", `/files/${txt}/preview?type=thumbnail`)).status, 404);
    const vid = await stored(IDS.users.admin, "v.webm", "x", { mimeType: "video/webm" });
    const thumb = await ada("GET", `/files/${vid}/preview?type=thumbnail`);
    assert.equal(thumb.status, 200);
    assert.equal(thumb.headers.get("content-type"), "image/png");
  });
});

describe("realtime", () => {
  it("tells the organisation's members about a change, naming the file", async () => {
    const s = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: d.ctx.auth.issue(IDS.users.member).accessToken }, reconnection: false });
    try {
      await once(s, "connect");
      s.emit("join-organisation", IDS.orgMain);
      await new Promise((r) => setTimeout(r, 50));
      const seen: unknown[] = [];
      s.on("sync", (p) => seen.push(p));
      await ada("POST", `/drive/nodes/file/${DRIVE_IDS.welcome}/star`);
      await ada("POST", `/drive/nodes/file/nope/star`);
      await new Promise((r) => setTimeout(r, 100));
      assert.deepEqual(seen, [
        { tag: "drive.updated", resourceId: null },
        { tag: "file.updated", resourceId: DRIVE_IDS.welcome },
      ]);
    } finally {
      s.close();
    }
  });
});
