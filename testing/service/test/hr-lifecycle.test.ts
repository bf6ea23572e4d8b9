import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  const org = d.seed.ids.orgMain;
  return (method: string, path: string, body?: unknown, headers?: Record<string, string>) => call(method, path, { token, org, body, headers });
};

test("a portal link is signed for this run, expires after 14 days, and its signature never reaches the request log", async () => {
  const hana = await as("hana@corvanta.test");
  const made = await hana("POST", "/hrms/preboarding/pb1/share-link");
  assert.equal(made.status, 200, made.text);
  const url = new URL(made.json.url);
  const sig = new URLSearchParams(url.hash.slice(1)).get("sig")!;
  const expires = Number(url.searchParams.get("expires"));
  const days = (Date.parse(made.json.expiresAt) - Date.now()) / 86_400_000;
  assert.ok(days > 13.99 && days <= 14, `expires in ${days} days`);
  assert.equal(expires, Date.parse(made.json.expiresAt));

  const checklist = (exp: number | string, signature: string) =>
    call("GET", `/portal/preboarding/pb1/checklist?expires=${exp}`, { headers: { "x-portal-signature": signature } });
  assert.equal((await checklist(expires, sig)).status, 200);
  const cases: Array<[string, number | string, string]> = [
    ["altered signature", expires, sig.slice(0, -2) + (sig.endsWith("AA") ? "BB" : "AA")],
    ["expiry moved later", expires + 86_400_000, sig],
    ["no signature", expires, ""],
  ];
  for (const [what, exp, s] of cases) assert.equal((await checklist(exp, s)).status, 403, what);
  // Signed for a time already past: refused though the signature matches it.
  const past = Date.now() - 1000;
  const { createHmac } = await import("node:crypto");
  assert.equal((await checklist(past, createHmac("sha256", "guess").update(`pb1.${past}`).digest("base64url"))).status, 403);

  // The candidate ticks his own task through the link; the activity shows the portal.
  const task = (await checklist(expires, sig)).json.tasks.find((t: any) => t.status === "pending");
  const ticked = await call("POST", `/portal/preboarding/pb1/tasks/${task.id}?expires=${expires}`, { headers: { "x-portal-signature": sig }, body: {} });
  assert.equal(ticked.status, 200, ticked.text);
  const after = (await hana("GET", "/hrms/preboarding")).json.find((x: any) => x.id === "pb1").tasks.find((t: any) => t.id === task.id);
  assert.deepEqual([after.status, after.completedBy], ["completed", "guest:priya.nair@mail.test"]);

  const log = JSON.stringify((await call("GET", "/__control/requests")).json);
  assert.ok(log.includes("/portal/preboarding/pb1"), "the portal calls are logged");
  assert.ok(!log.includes(sig), "the signature is not");

  // Only while the checklist is open.
  assert.equal((await hana("POST", "/hrms/preboarding/pb4/share-link")).status, 409);
});

test("a hired candidate is converted into an employee for a member's login, who then ticks his own preboarding and nobody else may", async () => {
  const hana = await as("hana@corvanta.test");
  const gusId = d.seed.ids.users.guest;
  // A login already linked to a record is refused.
  const linked = await hana("POST", "/hrms/onboarding/on5/convert", { userId: d.seed.ids.users.member, firstName: "Priya", lastName: "Nair" });
  assert.equal(linked.status, 409, linked.text);
  const conv = await hana("POST", "/hrms/onboarding/on5/convert", { userId: gusId, firstName: "Priya", lastName: "Nair", workEmail: "priya.nair@mail.test" });
  assert.equal(conv.status, 200, conv.text);
  const employeeId = conv.json.employeeId;
  assert.ok(employeeId);
  assert.equal((await hana("POST", "/hrms/onboarding/on5/convert", { userId: gusId, firstName: "P", lastName: "N" })).status, 409, "once only");
  const probation = (await hana("GET", `/hrms/probation?employeeId=${employeeId}`)).json;
  assert.deepEqual(
    probation.map((p: any) => [p.status, p.durationDays]),
    [["active", 90]],
  );
  // No second onboarding opened by the creation hook.
  assert.equal((await hana("GET", "/hrms/onboarding")).json.filter((x: any) => x.employeeId === employeeId).length, 1);

  const pre = (await hana("GET", "/hrms/preboarding")).json.find((x: any) => x.id === "pb1");
  assert.equal(pre.employeeId, employeeId);
  const open = pre.tasks.filter((t: any) => t.status === "pending");
  const gus = await as("gus@corvanta.test");
  const own = await gus("POST", `/hrms/preboarding/pb1/tasks/${open[0].id}`, { status: "completed" });
  assert.equal(own.status, 200, own.text);
  const milo = await as("milo@corvanta.test");
  assert.equal((await milo("POST", `/hrms/preboarding/pb1/tasks/${open[1].id}`, { status: "completed" })).status, 404);
  const greta = await as("greta@corvanta.test");
  assert.equal((await greta("POST", `/hrms/preboarding/pb1/tasks/${open[1].id}`, { status: "completed" })).status, 404, "without the preboarding rights");
  // The joiner has no other preboarding to tick.
  const other = (await hana("GET", "/hrms/preboarding")).json.find((x: any) => x.id === "pb2").tasks[0];
  assert.equal((await gus("POST", `/hrms/preboarding/pb2/tasks/${other.id}`, { status: "completed" })).status, 404);
});

test("recruiting's hire opens a pending candidate onboarding and an in-progress preboarding", async () => {
  const ada = await as("ada@corvanta.test");
  const before = (await ada("GET", "/hrms/preboarding")).json.length;
  assert.equal((await ada("POST", "/interview/applications/a-sam-1/decision", { decision: "hire" })).status, 201);
  const on = (await ada("GET", "/hrms/onboarding?status=pending")).json.filter((x: any) => x.sourceType === "interview");
  assert.equal(on.length, 2);
  const pre = (await ada("GET", "/hrms/preboarding")).json;
  assert.equal(pre.length, before + 1);
  assert.equal(pre.at(-1).status, "in_progress");
  assert.equal(new Set(pre.at(-1).tasks.map((t: any) => t.category)).size, 10);
});

test("an exit completes: the record is terminated, the login leaves the organisation, an alumni record follows the interview; then a rehire", async () => {
  const hana = await as("hana@corvanta.test");
  const made = await hana("POST", "/hrms/offboarding", { employeeId: "e-member", type: "termination", noticePeriodDays: 15 });
  assert.equal(made.status, 201, made.text);
  const id = made.json.id;
  assert.equal((await hana("POST", "/hrms/offboarding", { employeeId: "e-member" })).status, 409, "one open case");
  // Handover only to a colleague who stays.
  for (const [to, want] of [
    ["e-member", 400],
    ["e-owen", 400],
    ["e-nina", 400],
    ["e-sam", 200],
  ] as const)
    assert.equal((await hana("PATCH", `/hrms/offboarding/${id}/knowledge-transfer`, { knowledgeTransferToId: to, notes: "Repos" })).status, want, to);
  assert.equal((await hana("POST", `/hrms/offboarding/${id}/exit-interview`, { rating: 4, reasonCategory: "relocation", rehireEligible: false })).status, 200);

  const gen = await hana("POST", `/hrms/offboarding/${id}/settlement/generate`);
  const s = gen.json.settlement;
  assert.equal(s.currency, "INR");
  assert.ok(s.components.every((l: any) => l.auto));
  assert.equal(s.netAmount, s.earningsTotal - s.deductionsTotal);
  // An auto line cannot be dropped; an added one is kept through a recalculation.
  assert.equal((await hana("PATCH", `/hrms/offboarding/${id}/settlement`, { components: s.components.slice(1) })).status, 400);
  const added = await hana("PATCH", `/hrms/offboarding/${id}/settlement`, { components: [...s.components, { label: "Bonus", kind: "earning", amount: 1000 }] });
  assert.equal(added.json.settlement.netAmount, s.netAmount + 1000);
  const again = await hana("POST", `/hrms/offboarding/${id}/settlement/generate`);
  assert.ok(again.json.settlement.components.some((l: any) => l.label === "Bonus"));
  assert.equal((await hana("POST", `/hrms/offboarding/${id}/settlement/pay`, {})).status, 409, "paid only once approved");
  assert.equal((await hana("POST", `/hrms/offboarding/${id}/settlement/approve`)).json.settlement.status, "approved");
  assert.equal((await hana("POST", `/hrms/offboarding/${id}/settlement/pay`, {})).json.settlement.status, "paid");

  assert.equal((await hana("GET", `/hrms/offboarding/${id}/documents/relieving_letter/pdf`)).status, 404, "not issued yet");
  await hana("POST", `/hrms/offboarding/${id}/documents/relieving_letter`);
  const pdf = await fetch(`${d.url}/hrms/offboarding/${id}/documents/relieving_letter/pdf`, {
    headers: { authorization: `Bearer ${await accessToken(d, call, "hana@corvanta.test")}`, "x-organisation-id": d.seed.ids.orgMain },
  });
  assert.equal(
    Buffer.from(await pdf.arrayBuffer())
      .subarray(0, 5)
      .toString(),
    "%PDF-",
  );

  const done = await hana("POST", `/hrms/offboarding/${id}/complete`);
  assert.equal(done.json.status, "completed");
  assert.equal((await hana("GET", "/hrms/employees/e-member")).json.status, "terminated");
  const milo = await call("GET", "/hrms/employees/me", { token: await accessToken(d, call, "milo@corvanta.test"), org: d.seed.ids.orgMain });
  assert.equal(milo.status, 403, "no longer a member");
  const alumni = (await hana("GET", "/hrms/alumni")).json.find((a: any) => a.employeeId === "e-member");
  assert.deepEqual([alumni.status, alumni.eligibleForRehire, alumni.exitType], ["active", false, "termination"]);
  assert.equal((await hana("POST", `/hrms/offboarding/${id}/cancel`)).status, 409, "closed");

  // Not eligible: no rehire; once marked eligible, a new active record with the new code.
  const rehire = { employeeId: "e-member", employeeNumber: "2001", workEmail: "milo.new@corvanta.test", personalEmail: "milo@mail.test" };
  assert.equal((await hana("POST", "/hrms/onboarding", rehire)).status, 409);
  await hana("PATCH", `/hrms/alumni/${alumni.id}`, { eligibleForRehire: true });
  assert.equal((await hana("POST", "/hrms/onboarding", { ...rehire, employeeNumber: "1001" })).status, 409, "a code in use");
  assert.equal((await hana("POST", "/hrms/onboarding", { ...rehire, personalEmail: "MILO.NEW@corvanta.test" })).status, 400, "same e-mails");
  const started = await hana("POST", "/hrms/onboarding", rehire);
  assert.equal(started.status, 201, started.text);
  assert.equal(started.json.sourceType, "rehire");
  const fresh = (await hana("GET", `/hrms/employees/${started.json.employee.id}`)).json;
  assert.deepEqual([fresh.status, fresh.employeeNumber, fresh.workEmail], ["active", "2001", "milo.new@corvanta.test"]);
  assert.equal((await hana("GET", "/hrms/employees/e-member")).json.status, "terminated");
  const after = (await hana("GET", "/hrms/alumni")).json.find((a: any) => a.id === alumni.id);
  assert.equal(after.status, "rehired");
  assert.equal((await hana("PATCH", `/hrms/alumni/${alumni.id}`, { eligibleForRehire: false })).status, 409, "eligibility only while active");
  // The invite with a role brings the login back into the organisation.
  const role = [...d.ctx.store.roles.values()].find((r) => r.organisationId === d.seed.ids.orgMain && r.name === "Member")!;
  assert.equal((await hana("POST", `/hrms/employees/${fresh.id}/invite`, { roleId: role.id })).status, 200);
  const back = await call("GET", "/hrms/employees/me", { token: await accessToken(d, call, "milo.new@corvanta.test"), org: d.seed.ids.orgMain });
  assert.equal(back.json.id, fresh.id);
});

test("resignation: only for the caller's own record, once, and offboarding rights elsewhere", async () => {
  const sam = await as("sam@corvanta.test");
  const first = await sam("POST", "/hrms/offboarding/resign", { reason: "Studies", noticePeriodDays: 45 });
  assert.equal(first.status, 201, first.text);
  assert.equal(first.json.employeeId, "e-sam");
  assert.equal(first.json.type, "resignation");
  const again = await sam("POST", "/hrms/offboarding/resign", {});
  assert.deepEqual([again.status, again.json.message], [409, "You already have an open offboarding case"]);
  // Sam's case ignores an employeeId in the body and cannot be managed by him.
  assert.equal((await sam("POST", "/hrms/offboarding", { employeeId: "e-tara" })).status, 403);
  assert.equal((await sam("POST", `/hrms/offboarding/${first.json.id}/complete`)).status, 403);
  // He ticks his own tasks.
  const task = first.json.tasks.find((t: any) => t.category === "assets");
  assert.equal((await sam("POST", `/hrms/offboarding/${first.json.id}/tasks/${task.id}/complete`)).status, 200);
  const gus = await as("gus@corvanta.test");
  assert.equal((await gus("POST", "/hrms/offboarding/resign", {})).status, 404, "no record");
  const nina = await as("hana@corvanta.test");
  const ninaCase = (await nina("GET", "/hrms/offboarding")).json.find((x: any) => x.id === "off1");
  assert.equal((await sam("POST", `/hrms/offboarding/off1/tasks/${ninaCase.tasks[1].id}/complete`)).status, 404, "another's case");
});

test("probation: any viewer completes a review, the decision needs the manage right, and an extension moves the end", async () => {
  const hana = await as("hana@corvanta.test");
  const rec = (await hana("GET", "/hrms/probation?status=extended")).json[0];
  assert.equal(rec.id, "pr2");
  const open = rec.reviews.find((r: any) => !r.completedAt);
  const done = await hana("POST", `/hrms/probation/pr2/reviews/${open.id}/complete`, { rating: 4, comments: "Better" });
  assert.equal(done.json.reviews.find((r: any) => r.id === open.id).rating, 4);
  const ext = await hana("POST", "/hrms/probation/pr2/decision", { decision: "extended", extensionDays: 15 });
  const end = new Date(Date.parse(rec.extendedEndDate) + 15 * 86_400_000).toISOString().slice(0, 10);
  assert.deepEqual([ext.json.status, ext.json.extendedEndDate], ["extended", end]);
  const conf = await hana("POST", "/hrms/probation/pr2/decision", { decision: "confirmed" });
  assert.equal(conf.json.status, "confirmed");
  assert.equal((await hana("POST", "/hrms/probation/pr2/decision", { decision: "terminated" })).status, 409, "closed");
});

test("templates: a task without a title is refused, the order is kept, and starting uses the template's due days", async () => {
  const hana = await as("hana@corvanta.test");
  const bad = await hana("POST", "/hrms/onboarding/templates", { name: "Sales", tasks: [{ title: " " }] });
  assert.equal(bad.status, 400);
  const t = await hana("POST", "/hrms/onboarding/templates", {
    name: "Sales",
    tasks: [
      { title: "CRM access", category: "Accounts", dueDaysOffset: 2, sortOrder: 1 },
      { title: "Contract", sortOrder: 0 },
    ],
  });
  assert.equal(t.status, 201, t.text);
  const made = await hana("POST", "/hrms/employees", { firstName: "Rosa", lastName: "Kim", joiningDate: "2030-01-10", suppressLifecycleAutomation: true });
  const on = await hana("POST", "/hrms/onboarding", { employeeId: made.json.id, templateId: t.json.id, startDate: "2030-01-10" });
  assert.deepEqual(
    on.json.tasks.map((x: any) => [x.title, x.dueDate]),
    [
      ["Contract", "2030-01-10"],
      ["CRM access", "2030-01-12"],
    ],
  );
  assert.equal(on.json.template.name, "Sales");
  assert.equal((await hana("DELETE", `/hrms/onboarding/templates/${t.json.id}`)).status, 204);

  // A new hire: the checklist the hook opened gives way to the chosen one; once work began, a second start is refused.
  const hire = await hana("POST", "/hrms/employees", { firstName: "Lior", lastName: "Ben" });
  const auto = (await hana("GET", "/hrms/onboarding")).json.filter((x: any) => x.employeeId === hire.json.id);
  assert.deepEqual(
    auto.map((x: any) => x.sourceType),
    ["new_hire"],
  );
  const chosen = await hana("POST", "/hrms/onboarding", { employeeId: hire.json.id, templateId: "tpl-eng" });
  assert.equal(chosen.status, 201, chosen.text);
  assert.deepEqual(
    (await hana("GET", "/hrms/onboarding")).json.filter((x: any) => x.employeeId === hire.json.id).map((x: any) => x.template?.name),
    ["Engineering joiner"],
  );
  await hana("POST", `/hrms/onboarding/${chosen.json.id}/tasks/${chosen.json.tasks[0].id}/complete`);
  assert.equal((await hana("POST", "/hrms/onboarding", { employeeId: hire.json.id })).status, 409);
});
