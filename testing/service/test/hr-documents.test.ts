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

const client = (userId: string) => {
  const token = d.ctx.auth.issue(userId).accessToken;
  const api = (method: string, path: string, body?: unknown) => call(method, path, { token, org: IDS.orgMain, body });
  const upload = async (name: string) => {
    const form = new FormData();
    form.append("file", new Blob([Buffer.from("%PDF-1.4 " + name)], { type: "application/pdf" }), name);
    form.append("resourceType", "hrms_document");
    const r = await fetch(`${d.url}/files/upload`, {
      method: "POST",
      headers: { authorization: `Bearer ${token}`, "x-organisation-id": IDS.orgMain },
      body: form,
    });
    return (await r.json()).id as string;
  };
  return { api, upload };
};

it("the vault's list is scoped by right: HR-only documents are hidden from the employee, everything else from those without the view right", async () => {
  const names = async (userId: string, q = "") => ((await client(userId).api("GET", `/hrms/documents${q}`)).json as any[]).map((x) => x.name).sort();
  assert.deepEqual(await names(U.lineManager, "?employeeId=e-lena"), ["Degree certificate.pdf", "Passport scan.pdf"], "lena's own, without the HR-only one");
  assert.deepEqual(await names(U.lineManager), ["Degree certificate.pdf", "Passport scan.pdf"], "no view right: only one's own");
  const all = await names(U.hrAssistant);
  assert.ok(all.includes("Background check.pdf") && all.includes("Offer letter v3.pdf") && all.length === 13, all.join());
  const doc = (await client(U.hr).api("GET", "/hrms/documents?employeeId=e-jonas")).json.find((x: any) => x.version === 3);
  assert.deepEqual(
    [doc.file.originalName, doc.file.mimeType, doc.employee.firstName, doc.status, typeof doc.supersedesId],
    ["Offer letter v3.pdf", "application/pdf", "Jonas", "active", "string"],
  );
});

it("a new version supersedes the old one, which takes no second version", async () => {
  const hana = client(U.hr);
  const first = await hana.api("POST", "/hrms/documents", {
    employeeId: "e-sam",
    fileId: await hana.upload("Visa.pdf"),
    category: "identity",
    expiresAt: "2030-01-01",
  });
  assert.equal(first.status, 201);
  assert.deepEqual([first.json.name, first.json.version, first.json.uploadedBy, first.json.visibility], ["Visa.pdf", 1, U.hr, "employee"]);
  const second = await hana.api("POST", "/hrms/documents", {
    employeeId: "e-sam",
    fileId: await hana.upload("Visa 2.pdf"),
    category: "identity",
    supersedesId: first.json.id,
  });
  assert.deepEqual([second.status, second.json.version, second.json.supersedesId], [201, 2, first.json.id]);
  const old = (await hana.api("GET", "/hrms/documents?employeeId=e-sam")).json.find((x: any) => x.id === first.json.id);
  assert.equal(old.status, "superseded");
  const again = await hana.api("POST", "/hrms/documents", { employeeId: "e-sam", fileId: await hana.upload("Visa 3.pdf"), supersedesId: first.json.id });
  assert.equal(again.status, 409);
  const edit = await hana.api("PATCH", `/hrms/documents/${second.json.id}`, {
    name: "Visa (2026).pdf",
    expiresAt: null,
    status: "archived",
    visibility: "hr_only",
  });
  assert.deepEqual([edit.json.name, edit.json.expiresAt, edit.json.status, edit.json.visibility], ["Visa (2026).pdf", null, "archived", "hr_only"]);
  assert.equal((await hana.api("PATCH", `/hrms/documents/${second.json.id}`, { status: "superseded" })).status, 400);
});

it("without the upload right one writes only on one's own record; without the delete right one deletes only what one uploaded", async () => {
  const sam = client(U.staff);
  const hana = client(U.hr);
  const cases: Array<[string, () => Promise<number>, number]> = [
    [
      "sam uploads for himself",
      async () => (await sam.api("POST", "/hrms/documents", { employeeId: "e-sam", fileId: await sam.upload("Mine.pdf") })).status,
      201,
    ],
    ["sam uploads for milo", async () => (await sam.api("POST", "/hrms/documents", { employeeId: "e-member", fileId: await sam.upload("X.pdf") })).status, 403],
    [
      "sam chooses HR only",
      async () => (await sam.api("POST", "/hrms/documents", { employeeId: "e-sam", fileId: await sam.upload("Y.pdf"), visibility: "hr_only" })).status,
      403,
    ],
    [
      "sam registers another's file",
      async () => (await sam.api("POST", "/hrms/documents", { employeeId: "e-sam", fileId: await hana.upload("Z.pdf") })).status,
      400,
    ],
  ];
  for (const [what, run, status] of cases) assert.equal(await run(), status, what);
  const mine = (await sam.api("GET", "/hrms/documents?employeeId=e-sam")).json[0];
  const byHr = await hana.api("POST", "/hrms/documents", { employeeId: "e-sam", fileId: await hana.upload("Payslip.pdf"), category: "payslip" });
  assert.equal((await sam.api("DELETE", `/hrms/documents/${byHr.json.id}`)).status, 403, "uploaded by HR");
  assert.equal((await sam.api("PATCH", `/hrms/documents/${byHr.json.id}`, { name: "Renamed.pdf" })).status, 200, "his own record: editable");
  assert.equal((await sam.api("DELETE", `/hrms/documents/${mine.id}`)).status, 200, "uploaded by himself");
  assert.equal((await hana.api("DELETE", `/hrms/documents/${byHr.json.id}`)).status, 200, "HR holds the delete right");
});

it("a control makes a named document's delete fail with the service's message; the others still go", async () => {
  const hana = client(U.hr);
  await call("POST", "/__control/hrms/documents/fail-delete", { body: { names: ["Old NDA.pdf"] } });
  const list = (await hana.api("GET", "/hrms/documents?employeeId=e-nina")).json as any[];
  const nda = list.find((x) => x.name === "Old NDA.pdf");
  const r = await hana.api("DELETE", `/hrms/documents/${nda.id}`);
  assert.deepEqual([r.status, r.json.message], [503, "Old NDA.pdf is locked by a retention hold"]);
  const other = list.find((x) => x.name !== "Old NDA.pdf");
  assert.equal((await hana.api("DELETE", `/hrms/documents/${other.id}`)).status, 200);
});
