import { after, before, beforeEach, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { SEEDED_SVG } from "../src/routes/hrms-documents.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const U = IDS.users;
const as = (userId: string) => {
  const t = d.ctx.auth.issue(userId).accessToken;
  return (path: string) => call("GET", path, { token: t, org: IDS.orgMain });
};

it("an employee's documents are read by themselves and by HR document viewers who reach them, and stream byte for byte", async () => {
  const cases: Array<[string, string, number]> = [
    ["ada (super administrator)", U.admin, 200],
    ["milo (his own)", U.member, 200],
    ["greta (document viewer, whole organisation)", U.hrAssistant, 200],
    ["lena (line manager without the document right)", U.lineManager, 403],
    ["sam (self-service)", U.staff, 403],
    ["gus (guest)", U.guest, 403],
  ];
  for (const [who, id, status] of cases) {
    const r = await as(id)("/hrms/documents?employeeId=e-member");
    assert.equal(r.status, status, who);
    if (status === 200)
      assert.deepEqual(
        r.json.map((x: any) => [x.name, x.category]),
        [
          ["Employment contract.pdf", "contract"],
          ["ID badge.svg", "identity"],
        ],
        who,
      );
  }
  assert.deepEqual((await as(U.staff)("/hrms/documents?employeeId=e-sam")).json, [], "one's own list, empty");
  const badge = (await as(U.admin)("/hrms/documents?employeeId=e-member")).json[1];
  const file = await as(U.admin)(`/files/${badge.fileId}/download?stream=true`);
  assert.deepEqual([file.status, file.headers.get("content-type"), file.text], [200, "image/svg+xml", SEEDED_SVG]);
  // Approved leave covering today is what the directory reads as "On Leave".
  const approved = (await as(U.admin)("/hrms/leave/requests?status=approved")).json as Array<Record<string, string>>;
  const tara = approved.find((l) => l.employeeId === "e-tara")!;
  assert.ok(Date.parse(tara.startDate) < Date.now() && Date.now() < Date.parse(tara.endDate));
});
