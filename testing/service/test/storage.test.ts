import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const token = () => d.ctx.auth.issue(IDS.users.admin).accessToken;
const sha = (b: Buffer) => createHash("sha256").update(b).digest("hex");
const api = (method: string, path: string, body?: unknown) => call(method, path, { token: token(), org: IDS.orgMain, body });
const put = (url: string, body: Buffer) => fetch(url, { method: "PUT", body: new Uint8Array(body), headers: { "content-type": "application/octet-stream" } });

describe("presigned upload", () => {
  it("stores the bytes, checks the digest and hands out a download URL", async () => {
    const bytes = Buffer.from("hello storage");
    const pre = await api("POST", "/files/presign-upload", { fileName: "a.txt", mimeType: "text/plain", size: bytes.length, sha256: sha(bytes) });
    const stored = await put(pre.json.uploadUrl, bytes);
    assert.equal(stored.status, 200);
    assert.match(stored.headers.get("etag") ?? "", /^"[0-9a-f]{32}"$/);
    const done = await api("POST", `/files/${pre.json.id}/complete`, { sha256: sha(bytes) });
    assert.equal(done.status, 200);
    assert.equal(done.json.originalName, "a.txt");
    const rec = await api("GET", `/files/${pre.json.id}`);
    const dl = await fetch(rec.json.downloadUrl);
    assert.equal(await dl.text(), "hello storage");
  });

  it("refuses a completion whose digest does not match, and a PUT without a valid signature", async () => {
    const bytes = Buffer.from("abc");
    const pre = await api("POST", "/files/presign-upload", { fileName: "a", size: 3, sha256: sha(Buffer.from("xyz")) });
    assert.equal((await put(pre.json.uploadUrl.replace(/sig=[0-9a-f]+/, "sig=00"), bytes)).status, 403);
    await put(pre.json.uploadUrl, bytes);
    const done = await api("POST", `/files/${pre.json.id}/complete`, { sha256: sha(Buffer.from("xyz")) });
    assert.equal(done.status, 400);
    assert.equal(done.json.code, "CHECKSUM_MISMATCH");
  });
});

describe("multipart upload", () => {
  it("assembles parts recorded with their ETags", async () => {
    await call("POST", "/__control/storage", { body: { partSize: 4 } });
    const bytes = Buffer.from("0123456789");
    const init = await api("POST", "/files/multipart/init", { fileName: "big.bin", size: 10, sha256: sha(bytes) });
    assert.deepEqual({ partCount: init.json.partCount, partSize: init.json.partSize }, { partCount: 3, partSize: 4 });
    const sid = init.json.sessionId;
    const urls = (await api("POST", `/files/multipart/${sid}/sign-parts`, { partNumbers: [1, 2, 3] })).json;
    const parts = [];
    for (const n of [1, 2, 3]) {
      const chunk = bytes.subarray((n - 1) * 4, Math.min(n * 4, 10));
      const res = await put(urls[String(n)], chunk);
      parts.push({ partNumber: n, etag: res.headers.get("etag"), size: chunk.length });
    }
    assert.equal((await api("PUT", `/files/multipart/${sid}/parts`, { parts })).status, 204);
    const done = await api("POST", `/files/multipart/${sid}/complete`, {});
    assert.equal(done.json.size, 10);
    const rec = await api("GET", `/files/${done.json.id}`);
    assert.equal(await (await fetch(rec.json.downloadUrl)).text(), "0123456789");
  });

  it("can be shaped as a service without multipart, or a storage without ETags", async () => {
    await call("POST", "/__control/storage", { body: { multipart: false } });
    assert.equal((await api("POST", "/files/multipart/init", { fileName: "x", size: 1, sha256: "a".repeat(64) })).status, 404);
    await call("POST", "/__control/storage", { body: { multipart: true, omitEtag: true } });
    const init = await api("POST", "/files/multipart/init", { fileName: "x", size: 1, sha256: sha(Buffer.from("x")) });
    const urls = (await api("POST", `/files/multipart/${init.json.sessionId}/sign-parts`, { partNumbers: [1] })).json;
    const res = await put(urls["1"], Buffer.from("x"));
    assert.equal(res.headers.get("etag"), null);
  });
});

describe("form upload", () => {
  it("accepts a multipart form with the file and its resource", async () => {
    const form = new FormData();
    form.append("file", new Blob(["form bytes"], { type: "text/plain" }), "f.txt");
    form.append("resourceType", "channel");
    form.append("resourceId", IDS.channelGeneral);
    const res = await fetch(d.url + "/files/upload", { method: "POST", body: form, headers: { authorization: "Bearer " + token() } });
    const json: any = await res.json();
    assert.equal(res.status, 200);
    assert.deepEqual([json.originalName, json.size, json.resourceType, json.mimeType], ["f.txt", 10, "channel", "text/plain"]);
  });
});
