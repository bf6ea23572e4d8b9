import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import ExcelJS from "exceljs";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { outbox } from "../src/outbox.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(async () => {
  d.ctx.reset();
  // Runs advance only when a test steps them.
  await call("POST", "/__control/hrms/migrations", { body: { stepMs: 0 } });
});

const U = IDS.users;
const as = (userId: string) => {
  const token = d.ctx.auth.issue(userId).accessToken;
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org: IDS.orgMain, body });
};
const admin = () => as(U.admin);

async function stored(name: string, content: string | Buffer, mimeType = "text/csv"): Promise<string> {
  const body = Buffer.isBuffer(content)
    ? { name, contentBase64: content.toString("base64"), mimeType, organisationId: IDS.orgMain, userId: U.admin }
    : { name, content, mimeType, organisationId: IDS.orgMain, userId: U.admin };
  return (await call("POST", "/__control/files", { body })).json.id;
}

const map = (...pairs: Array<[string, string]>) => pairs.map(([sourceField, targetField]) => ({ sourceField, targetField }));

async function job(fileId: string, mapping: unknown, extra: Record<string, unknown> = {}, who = admin()) {
  const r = await who("POST", "/hrms/integrations/migrations", {
    direction: "import",
    source: "csv",
    target: "corvanta",
    module: "employees",
    sourceFileId: fileId,
    mapping,
    dryRun: false,
    ...extra,
  });
  assert.equal(r.status, 201, r.text);
  return r.json.id as string;
}

async function seededEmail(): Promise<string> {
  const list = (await admin()("GET", "/hrms/employees")).json as Array<{ workEmail: string | null }>;
  return list.find((e) => e.workEmail)!.workEmail!;
}

describe("migration jobs", () => {
  it("preview counts created, updated, review and failed rows of a quoted CSV, and a dry run writes nothing", async () => {
    const known = await seededEmail();
    const before = (await admin()("GET", "/hrms/employees")).json.length;
    // Two seeded records share an employee number, so a row naming it is ambiguous.
    const list = (await admin()("GET", "/hrms/employees")).json as Array<{ id: string }>;
    await admin()("PATCH", `/hrms/employees/${list[1]!.id}`, { employeeNumber: "DUP-1" });
    await admin()("PATCH", `/hrms/employees/${list[2]!.id}`, { employeeNumber: "DUP-1" });
    const csv =
      '\uFEFF"Name, Full",Email,Emp No\r\n' +
      `"Ada Quote",${known.toUpperCase()},\n` +
      '"New ""Nick"" Person",new.person@x.test,\r' +
      '"Twice Matched",,DUP-1\r\n' +
      '"Solo",solo@x.test,\n' +
      ",,\n";
    const mapping = [
      ...map(["Name, Full", "full_name"], ["Emp No", "employee_number"]),
      { sourceField: "Email", targetField: "work_email", transform: "lowercase" },
    ];
    for (const dryRun of [true, false]) {
      const id = await job(await stored("people.csv", csv), mapping, { dryRun });
      const p = await admin()("POST", `/hrms/integrations/migrations/${id}/preview`);
      assert.equal(p.status, 200, p.text);
      assert.deepEqual(p.json.stats, { total: 4, created: 1, updated: 1, failed: 1, review: 1, skipped: 0 });
      assert.equal((await admin()("POST", `/hrms/integrations/migrations/${id}/confirm`)).status, 200);
      const step = async () => (await call("POST", "/__control/hrms/migrations/step")).json.map((j: { status: string }) => j.status);
      assert.deepEqual(await step(), ["running"]);
      assert.deepEqual(await step(), ["completed_with_errors"]);
      const after = (await admin()("GET", "/hrms/employees")).json as Array<{ firstName: string; lastName: string }>;
      if (dryRun) assert.equal(after.length, before, "a dry run writes nothing");
      else assert.ok(after.some((e) => e.firstName === "New" && e.lastName === '"Nick" Person'));
      const failed = (await admin()("GET", `/hrms/integrations/migrations/${id}/items?status=failed`)).json;
      assert.deepEqual(
        failed.map((i: { error: string }) => i.error),
        ["Missing required field: last_name"],
      );
    }
  });

  it("follows the state machine and refuses wrong transitions with 409", async () => {
    const id = await job(await stored("a.csv", "First,Last\nA,B\n"), map(["First", "first_name"], ["Last", "last_name"]));
    const go = (what: string) => admin()("POST", `/hrms/integrations/migrations/${id}/${what}`);
    const statusNow = async () => (await admin()("GET", "/hrms/integrations/migrations")).json.find((j: { id: string }) => j.id === id).status;
    const cases: Array<[string, number, string]> = [
      ["confirm", 409, "draft"],
      ["cancel", 409, "draft"],
      ["rollback", 409, "draft"],
      ["preview", 200, "previewed"],
      ["confirm", 200, "queued"],
      ["preview", 409, "queued"],
      ["confirm", 409, "queued"],
      ["cancel", 200, "cancelling"],
      ["cancel", 409, "cancelling"],
    ];
    for (const [what, status, after] of cases) {
      assert.equal((await go(what)).status, status, `${what} → ${status}`);
      assert.equal(await statusNow(), after, `after ${what}`);
    }
    await call("POST", "/__control/hrms/migrations/step");
    assert.equal(await statusNow(), "cancelled");
    assert.equal((await go("rollback-preview")).status, 409);
  });

  it("refuses to confirm a job mapping a sensitive field without the sensitive-export right, but runs its dry run", async () => {
    // The HR assistant may preview and import, not export sensitive data.
    const role = [...d.ctx.store.roles.values()].find((r) => r.name === "HR Assistant")!;
    role.permissions.push("hrms.migration.preview", "hrms.migration.import");
    const greta = as(U.hrAssistant);
    const file = await stored("s.csv", "First,Last,PAN\nA,B,ABCDE1234F\n");
    const mapping = map(["First", "first_name"], ["Last", "last_name"], ["PAN", "pan_number"]);
    for (const [dryRun, status] of [
      [false, 403],
      [true, 200],
    ] as const) {
      const id = await job(file, mapping, { dryRun }, greta);
      assert.equal((await greta("POST", `/hrms/integrations/migrations/${id}/preview`)).status, 200);
      const r = await greta("POST", `/hrms/integrations/migrations/${id}/confirm`);
      assert.equal(r.status, status, `dry run ${dryRun}`);
      if (status === 403) assert.equal(r.json.message, "Confirming a job that maps sensitive fields requires the hrms.migration.sensitive_export permission");
    }
    // An administrator runs it.
    const id = await job(file, mapping);
    await admin()("POST", `/hrms/integrations/migrations/${id}/preview`);
    assert.equal((await admin()("POST", `/hrms/integrations/migrations/${id}/confirm`)).status, 200);
  });

  it("rolls back: created records removed, updated ones restored, and only once", async () => {
    const list = (await admin()("GET", "/hrms/employees")).json as Array<{ id: string; workEmail: string | null; phone: string | null }>;
    const known = list.find((e) => e.workEmail)!;
    const file = await stored("r.csv", `First,Last,Email,Phone\nNew,Person,new@x.test,111\nSame,Name,${known.workEmail},999\n`);
    const id = await job(file, map(["First", "first_name"], ["Last", "last_name"], ["Email", "work_email"], ["Phone", "phone"]));
    await admin()("POST", `/hrms/integrations/migrations/${id}/preview`);
    await admin()("POST", `/hrms/integrations/migrations/${id}/confirm`);
    await call("POST", "/__control/hrms/migrations/step");
    await call("POST", "/__control/hrms/migrations/step");
    const mid = (await admin()("GET", "/hrms/employees")).json as Array<{ id: string; workEmail: string; phone: string }>;
    assert.equal(mid.length, list.length + 1);
    assert.equal(mid.find((e) => e.id === known.id)!.phone, "999");
    const plan = (await admin()("POST", `/hrms/integrations/migrations/${id}/rollback-preview`)).json.plan;
    assert.deepEqual(plan.map((p: { action: string }) => p.action).sort(), ["delete", "restore"]);
    assert.equal((await admin()("POST", `/hrms/integrations/migrations/${id}/rollback`)).status, 200);
    const end = (await admin()("GET", "/hrms/employees")).json as Array<{ id: string; phone: string | null }>;
    assert.equal(end.length, list.length);
    assert.equal(end.find((e) => e.id === known.id)!.phone, known.phone);
    assert.equal((await admin()("POST", `/hrms/integrations/migrations/${id}/rollback`)).status, 409);
    const report = await admin()("GET", `/hrms/integrations/migrations/${id}/report`);
    assert.equal(report.headers.get("content-type")?.split(";")[0], "text/csv");
    assert.match(report.text, /^sourceKey,status,action,error\r\nnew@x\.test,skipped,rolled_back,/);
  });

  it("reads the first sheet of an XLSX and a TSV by their extensions", async () => {
    const wb = new ExcelJS.Workbook();
    wb.addWorksheet("People").addRows([
      ["First", "Last"],
      ["Xl", "One"],
      ["Xl", "Two"],
    ]);
    wb.addWorksheet("Other").addRows([
      ["First", "Last"],
      ["No", "Way"],
    ]);
    const xlsx = Buffer.from(await wb.xlsx.writeBuffer());
    const cases: Array<[string, string | Buffer, string, number]> = [
      ["p.xlsx", xlsx, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", 2],
      ["p.tsv", "First\tLast\nT,a\tB\n", "text/tab-separated-values", 1],
    ];
    for (const [name, content, mime, created] of cases) {
      const id = await job(await stored(name, content, mime), map(["First", "first_name"], ["Last", "last_name"]));
      const p = await admin()("POST", `/hrms/integrations/migrations/${id}/preview`);
      assert.equal(p.json.stats?.created, created, `${name}: ${p.text}`);
    }
  });
});

describe("integrations", () => {
  it("connects with credentials that never come back, becomes connected only after a passing test, and disconnects", async () => {
    const a = admin();
    const secret = "sk-live-very-secret";
    const r = await a("POST", "/hrms/integrations", {
      provider: "keka",
      authMethod: "api_key",
      baseUrl: "https://acme.keka.com",
      apiKey: secret,
      accountLabel: "https://acme.keka.com",
    });
    assert.equal(r.status, 201, r.text);
    assert.equal(r.json.status, "pending");
    await call("POST", "/__control/hrms/integrations/test", { body: { ok: false, error: "401 from provider" } });
    assert.deepEqual((await a("POST", `/hrms/integrations/${r.json.id}/test`)).json, { ok: false, error: "401 from provider" });
    assert.equal((await a("GET", "/hrms/integrations")).json[0].status, "error");
    await call("POST", "/__control/hrms/integrations/test", { body: { ok: true } });
    assert.deepEqual((await a("POST", `/hrms/integrations/${r.json.id}/test`)).json, { ok: true, error: null });
    const listed = await a("GET", "/hrms/integrations");
    assert.equal(listed.json[0].status, "connected");
    assert.equal(JSON.stringify(listed.json).includes(secret) || r.text.includes(secret), false);
    const log = await call("GET", "/__control/requests");
    assert.equal(log.text.includes(secret), false, "the request log holds no credential");
    assert.equal(
      (
        await a("POST", `/hrms/integrations/sync/configurations/${r.json.id}`, {
          module: "employees",
          direction: "inbound",
          enabled: true,
          pollIntervalMinutes: 60,
          fieldPolicies: {},
        })
      ).status,
      200,
    );
    assert.equal((await a("DELETE", `/hrms/integrations/${r.json.id}`)).status, 204);
    const gone = (await a("GET", "/hrms/integrations")).json[0];
    assert.equal(gone.status, "disconnected");
    assert.equal((await a("GET", `/hrms/integrations/sync/configurations/${r.json.id}`)).json[0].enabled, false);
  });

  it("answers the consent address with the regional host and refuses what a provider does not offer", async () => {
    const a = admin();
    const r = await a("POST", "/hrms/integrations/zoho_people/oauth-begin", { accountsDomain: "accounts.zoho.eu", client: "desktop" });
    const url = new URL(r.json.url);
    assert.equal(url.searchParams.get("accountsDomain"), "accounts.zoho.eu");
    assert.match((await call("GET", url.pathname + url.search)).text, /accounts\.zoho\.eu/);
    const cases: Array<[unknown, number]> = [
      [{ provider: "greythr", authMethod: "file", baseUrl: "https://x" }, 400],
      [{ provider: "keka", authMethod: "api_key", baseUrl: "https://x" }, 400],
      [{ provider: "hrone", authMethod: "client_credentials", baseUrl: "https://x", clientId: "id" }, 400],
      [{ provider: "hrone", authMethod: "client_credentials", baseUrl: "https://x", clientId: "id", clientSecret: "s" }, 201],
    ];
    for (const [body, status] of cases) assert.equal((await a("POST", "/hrms/integrations", body)).status, status, JSON.stringify(body));
    assert.equal((await as(U.member)("GET", "/hrms/integrations/catalog")).status, 403);
  });

  it("lists and resolves the seeded conflicts", async () => {
    const a = admin();
    const list = (await a("GET", "/hrms/integrations/sync/conflicts")).json;
    assert.equal(list.length, 2);
    assert.equal((await a("POST", `/hrms/integrations/sync/conflicts/${list[0].id}/resolve`, { resolution: "resolved_remote" })).status, 200);
    assert.equal((await a("POST", `/hrms/integrations/sync/conflicts/${list[0].id}/resolve`, { resolution: "dismissed" })).status, 409);
    assert.equal((await a("GET", "/hrms/integrations/sync/conflicts")).json.length, 1);
  });
});

describe("quick import", () => {
  it("creates, reports failed rows by file row, and invites with one failing invitation", async () => {
    await call("POST", "/__control/hrms/import/fail-invite", { body: { emails: ["bad@x.test"] } });
    const known = await seededEmail();
    const sent = outbox(d.ctx).list({ kind: "employee-invitation" }).length;
    const r = await admin()("POST", "/hrms/employees/import", {
      invite: true,
      suppressLifecycleAutomation: true,
      rows: [
        { firstName: "Ok", lastName: "One", workEmail: "ok1@x.test" },
        { firstName: "Bad", lastName: "Invite", workEmail: "bad@x.test" },
        { firstName: "Dup", lastName: "Email", workEmail: known },
        { lastName: "Nameless" },
      ],
    });
    assert.equal(r.status, 200, r.text);
    assert.equal(r.json.created, 2);
    assert.equal(r.json.invited, 1);
    assert.deepEqual(r.json.failed, [
      { row: 4, name: "Dup Email", error: "An employee with this work email already exists" },
      { row: 5, name: "Nameless", error: "firstName and lastName are required" },
    ]);
    assert.deepEqual(r.json.inviteFailed, [{ row: 3, name: "Bad Invite", error: "Mail delivery failed" }]);
    assert.equal(outbox(d.ctx).list({ kind: "employee-invitation" }).length, sent + 1);
  });
});
