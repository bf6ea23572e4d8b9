import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { PDFDocument } from "pdf-lib";
import { PNG } from "pngjs";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { payState } from "../src/hrms/payroll.ts";
import { effectiveStatus } from "../src/hrms/records.ts";
import { hrData } from "../src/hrms/store.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  const org = d.seed.ids.orgMain;
  const api = (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
  return Object.assign(api, { token, org });
};
type Api = Awaited<ReturnType<typeof as>>;

const png = () => {
  const p = new PNG({ width: 6, height: 3 });
  p.data.fill(40);
  return PNG.sync.write(p);
};

/** Uploads bytes through the form upload, as the signature pad does. */
async function upload(api: Api, bytes: Buffer, name = "company-policy-signature.png", type = "image/png"): Promise<string> {
  const form = new FormData();
  form.append("file", new Blob([new Uint8Array(bytes)], { type }), name);
  form.append("resourceType", "policy_signature");
  const r = await fetch(`${d.url}/files/upload`, {
    method: "POST",
    headers: { authorization: `Bearer ${api.token}`, "x-organisation-id": api.org },
    body: form,
  });
  assert.equal(r.status, 200);
  return ((await r.json()) as { id: string }).id;
}

async function untilScanned(api: Api, id: string) {
  for (;;) {
    const f = (await api("GET", `/files/${id}`)).json;
    if (f.status !== "processing") return f;
    await new Promise((r) => setTimeout(r, 50));
  }
}

const policyFor = async (emails: string[], dueInDays: number | null = 10) =>
  (await call("POST", "/__control/hrms/policies", { body: { emails, ...(dueInDays === null ? {} : { dueInDays }) } })).json;

test("a policy moves draft → review → published → archived, a wrong move is a 409, and a new version returns it to review", async () => {
  const hana = await as("hana@corvanta.test");
  const made = await hana("POST", "/hrms/policies", {
    title: "Travel Policy",
    category: "Travel",
    audience: "department",
    departmentId: "dep-eng",
    body: "<p>Book early.</p>",
  });
  assert.equal(made.status, 201);
  const p = made.json;
  assert.deepEqual([p.status, p.versions.length, p.versions[0].version, p.versions[0].published], ["draft", 1, 1, false]);
  const move = async (status: string, signatureDueDate?: string) => (await hana("PATCH", `/hrms/policies/${p.id}/status`, { status, signatureDueDate })).status;
  assert.equal(await move("archived"), 409);
  assert.equal(await move("review"), 200);
  assert.equal(await move("review"), 409);
  assert.equal(await move("published"), 400, "publishing needs a signature due date");
  assert.equal(await move("published", "2031-05-01"), 200);
  // Publishing assigned the department's active employees with the due date.
  const hr = hrData(d.ctx);
  const eng = hr.employees.filter((e) => e.departmentId === "dep-eng" && effectiveStatus(hr, e) === "active").map((e) => e.id);
  assert.ok(eng.includes("e-sam") && !eng.includes("e-owen"));
  const first = (await hana("GET", `/hrms/policies/assignments?policyId=${p.id}`)).json;
  assert.deepEqual(first.map((a: { employee: { id: string } }) => a.employee.id).sort(), eng.sort());
  assert.ok(first.every((a: { dueDate: string; policyVersionId: string }) => a.dueDate === "2031-05-01" && a.policyVersionId === p.versions[0].id));
  const v2 = (await hana("POST", `/hrms/policies/${p.id}/versions`, { body: "<p>Book two weeks ahead.</p>" })).json;
  assert.deepEqual([v2.status, v2.versions[0].version], ["review", 2]);
  assert.equal(await move("published"), 200, "the due date is kept");
  const again = (await hana("GET", `/hrms/policies/assignments?policyId=${p.id}`)).json;
  assert.equal(again.length, eng.length, "open assignments move to the new version instead of doubling");
  assert.ok(again.every((a: { policyVersionId: string }) => a.policyVersionId === v2.versions[0].id));
  assert.equal(await move("archived"), 200);
  for (const s of ["draft", "review", "published"]) assert.equal(await move(s), 409, s);
  assert.equal((await hana("POST", `/hrms/policies/${p.id}/versions`, { body: "x" })).status, 409);
  assert.equal((await hana("POST", `/hrms/policies/${p.id}/assignments`, { employeeIds: ["e-sam"] })).status, 409);
  // Employees see published policies only, and may not write.
  const sam = await as("sam@corvanta.test");
  assert.equal((await sam("POST", "/hrms/policies", { title: "x", body: "y" })).status, 403);
  assert.equal((await sam("GET", `/hrms/policies/${p.id}`)).status, 404);
  // Deleting takes the assignments with it.
  assert.equal((await hana("DELETE", `/hrms/policies/${p.id}`)).status, 204);
  assert.equal((await hana("GET", `/hrms/policies/assignments?policyId=${p.id}`)).json.length, 0);
});

test("assigning notifies with the policy link, reminders count, and the overdue status follows the due date", async () => {
  const hana = await as("hana@corvanta.test");
  const p = (await hana("POST", "/hrms/policies", { title: "Security", audience: "assigned", body: "Lock screens." })).json;
  assert.equal(p.category, "General");
  const [a] = (await hana("POST", `/hrms/policies/${p.id}/assignments`, { employeeIds: ["e-sam"], dueDate: "2020-01-10" })).json;
  assert.equal(a.status, "overdue");
  const sam = await as("sam@corvanta.test");
  const note = (await sam("GET", "/notifications")).json;
  const list = Array.isArray(note) ? note : (note.items ?? note.notifications ?? note.data);
  assert.ok(list.some((n: { link: string }) => n.link === `/company-policy/${a.id}`));
  const reminded = (await hana("POST", `/hrms/policies/assignments/${a.id}/remind`)).json;
  assert.equal(reminded.reminderCount, 1);
  assert.ok(reminded.lastReminderAt);
  // The employee's list holds their own assignments only.
  assert.deepEqual(
    (await sam("GET", "/hrms/policies/assignments")).json.map((x: { id: string }) => x.id),
    [a.id],
  );
  assert.equal((await (await as("greta@corvanta.test"))("GET", "/hrms/policies/assignments")).json.length, 0);
});

test("signing is refused unless acknowledged, dated, for the assigned version and with a clean scan; the signed PDF carries the reference", async () => {
  const sam = await as("sam@corvanta.test");
  const { assignments } = await policyFor(["sam@corvanta.test"]);
  const a = assignments[0];
  const sign = (body: Record<string, unknown>) =>
    sam("POST", `/hrms/policies/assignments/${a.id}/sign`, { policyVersionId: a.policyVersionId, acknowledged: true, signerName: "Sam Ortiz", ...body });
  assert.equal((await sign({ signatureMethod: "type" })).status, 409, "not acknowledged yet");
  assert.equal((await sam("POST", `/hrms/policies/assignments/${a.id}/view`)).json.firstViewedAt !== null, true);
  assert.equal((await sam("POST", `/hrms/policies/assignments/${a.id}/acknowledge`, { method: "read" })).json.status, "awaiting_signature");
  assert.equal((await sign({ signatureMethod: "type", policyVersionId: "other" })).status, 409);
  assert.equal((await sign({ signatureMethod: "type", acknowledged: false })).status, 409);
  // An infected image is refused; the clean one signs.
  await call("POST", "/__control/files/scan", { body: { result: "infected" } });
  const bad = await upload(sam, png());
  assert.deepEqual([(await untilScanned(sam, bad)).status, (await untilScanned(sam, bad)).metadata.scan.status], ["processed", "infected"]);
  assert.equal((await sign({ signatureMethod: "draw", signatureFileId: bad })).status, 409);
  const good = await upload(sam, png());
  assert.equal((await sign({ signatureMethod: "draw", signatureFileId: good })).status, 409, "still being scanned");
  await untilScanned(sam, good);
  const done = await sign({ signatureMethod: "draw", signatureFileId: good });
  assert.equal(done.status, 200);
  assert.equal(done.json.status, "signed");
  const [s] = done.json.signatures;
  assert.match(s.transactionId, /^POL-SGN-\d{8}-[0-9A-F]{4}$/);
  assert.equal((await sign({ signatureMethod: "type" })).status, 409, "signed already");
  const doc = (await sam("GET", `/hrms/policies/assignments/${a.id}/signed-document`)).json;
  assert.equal(doc.signerName, "Sam Ortiz");
  const pdf = await PDFDocument.load(Buffer.from(doc.document, "base64"));
  assert.ok(pdf.getKeywords()?.includes(s.transactionId));
  assert.ok(pdf.getSubject()?.includes(s.transactionId));
  assert.ok(pdf.getPageCount() >= 2);
  // The unsigned document is a PDF too; another employee reaches neither.
  assert.equal(
    Buffer.from((await sam("GET", `/hrms/policies/assignments/${a.id}/document`)).json.document, "base64")
      .subarray(0, 4)
      .toString(),
    "%PDF",
  );
  assert.equal((await (await as("greta@corvanta.test"))("GET", `/hrms/policies/assignments/${a.id}/document`)).status, 404);
});

test("an assignment without a due date cannot be signed, even typed", async () => {
  const sam = await as("sam@corvanta.test");
  const { assignments } = await policyFor(["sam@corvanta.test"], null);
  const a = assignments[0];
  await sam("POST", `/hrms/policies/assignments/${a.id}/acknowledge`, { method: "read" });
  const r = await sam("POST", `/hrms/policies/assignments/${a.id}/sign`, {
    policyVersionId: a.policyVersionId,
    acknowledged: true,
    signerName: "Sam",
    signatureMethod: "type",
  });
  assert.equal(r.status, 409);
});

test("the scan control sets the next upload's outcome; a clean scan finishes after a short delay", async () => {
  const sam = await as("sam@corvanta.test");
  const cases: Array<[string, string, string]> = [
    ["quarantined", "quarantined", "infected"],
    ["failed", "failed", "failed"],
    ["infected", "processed", "infected"],
  ];
  for (const [result, status, scan] of cases) {
    await call("POST", "/__control/files/scan", { body: { result } });
    const f = await untilScanned(sam, await upload(sam, png()));
    assert.deepEqual([f.status, f.metadata.scan.status], [status, scan], result);
  }
  await call("POST", "/__control/files/scan", { body: { result: "never" } });
  const never = await upload(sam, png());
  await new Promise((r) => setTimeout(r, 700));
  assert.equal((await sam("GET", `/files/${never}`)).json.status, "processing");
  const clean = await upload(sam, png());
  assert.equal((await sam("GET", `/files/${clean}`)).json.metadata.scan.status, "pending");
  assert.deepEqual([(await untilScanned(sam, clean)).status, (await untilScanned(sam, clean)).metadata.scan.status], ["processed", "clean"]);
});

test("analytics figures follow the seed; drill-downs filter by department and dates; an unknown domain is a 404", async () => {
  const hana = await as("hana@corvanta.test");
  const a = (await hana("GET", "/hrms/analytics")).json;
  const overview = (await hana("GET", "/hrms/overview")).json;
  assert.equal(a.headcount, overview.totalEmployees);
  assert.equal(a.attendance.pendingCorrections, overview.pendingCorrections);
  assert.equal(a.leave.pendingRequests, overview.pendingLeaveRequests);
  assert.equal(
    a.byDepartment.reduce((n: number, x: { count: number }) => n + x.count, 0),
    overview.byDepartment.reduce((n: number, x: { count: number }) => n + x.count, 0),
  );
  // Payroll: the latest period with payslips, its net total in the payslips' currency.
  const s = payState(d.ctx);
  const last = s.periods.filter((p) => s.payslips.some((x) => x.payrollPeriodId === p.id)).sort((x, y) => y.endDate.localeCompare(x.endDate))[0];
  const total = s.payslips.filter((x) => x.payrollPeriodId === last.id).reduce((n, x) => n + (x.net ?? x.netPay ?? 0), 0);
  assert.deepEqual(a.payroll, { lastPeriodStatus: last.status, totalNetLastPeriod: total, currency: "INR" });
  const eng = (await hana("GET", "/hrms/analytics/domain/workforce?departmentId=dep-eng")).json;
  assert.equal(eng.domain, "workforce");
  assert.equal(eng.headcount, a.byDepartment.find((x: { id: string }) => x.id === "dep-eng").count);
  const leave = (await hana("GET", "/hrms/analytics/domain/leave?from=1990-01-01&to=1990-01-02")).json;
  assert.equal(leave.requests, 0);
  assert.equal((await hana("GET", "/hrms/analytics/domain/weather")).status, 404);
  assert.equal((await (await as("sam@corvanta.test"))("GET", "/hrms/analytics")).status, 403);
});
