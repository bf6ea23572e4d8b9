import { after, before, beforeEach, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { DRIVE_IDS } from "../src/routes/drive.ts";
import { tables } from "../src/routes/files.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const as = (user: string) => (method: string, path: string, body?: unknown) =>
  call(method, path, { token: d.ctx.auth.issue(user).accessToken, org: IDS.orgMain, body });
const store = async (userId: string, name: string, mimeType: string, repeat: number, extra: Record<string, unknown> = {}) =>
  (await call("POST", "/__control/files", { body: { userId, name, content: "x", repeat, mimeType, organisationId: IDS.orgMain, ...extra } })).json.id as string;

it("breaks the organisation's live files down by type, uploader and drive, trash apart; only for storage admins", async () => {
  const before = (await as(IDS.users.admin)("GET", "/drive/admin/storage")).json;
  await store(IDS.users.member, "big.pdf", "application/pdf", 5000);
  await store(IDS.users.member, "team.png", "image/png", 300, { driveId: DRIVE_IDS.engineering });
  const gone = await store(IDS.users.admin, "old.zip", "application/zip", 700);
  await store(IDS.users.admin, "elsewhere.pdf", "application/pdf", 9000, { organisationId: IDS.orgSecond });
  tables(d.ctx).files.get(gone)!.trashedAt = new Date().toISOString();

  const r = await as(IDS.users.admin)("GET", "/drive/admin/storage");
  assert.equal(r.status, 200);
  assert.equal(r.json.totalFiles, before.totalFiles + 2);
  assert.deepEqual(r.json.trash, { bytes: before.trash.bytes + 700, items: before.trash.items + 1 });
  assert.equal(r.json.largestFiles[0].name, "big.pdf");
  assert.ok(r.json.largestFiles.every((f: { name: string }) => f.name !== "elsewhere.pdf" && f.name !== "old.zip"));
  const pdf = r.json.byMimeType.find((x: { mimeType: string }) => x.mimeType === "application/pdf");
  assert.ok(pdf.bytes >= 5000);
  const milo = r.json.byMember.find((x: { userId: string }) => x.userId === IDS.users.member);
  assert.ok(milo.bytes >= 5300 && milo.name.length > 0);
  const eng = r.json.byDrive.find((x: { driveId: string | null }) => x.driveId === DRIVE_IDS.engineering);
  assert.equal(eng.name, "Engineering");
  assert.ok(eng.bytes >= 300);

  await call("POST", "/__control/drive/storage", { body: { userId: IDS.users.member, organisationId: IDS.orgMain } });
  assert.equal((await as(IDS.users.member)("GET", "/drive/admin/storage")).status, 403);
  assert.equal((await as(IDS.users.hr)("GET", "/drive/admin/storage")).status, 403);
});
