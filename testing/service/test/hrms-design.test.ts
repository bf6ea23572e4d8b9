import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { publishRealtime } from "../src/realtime/hub.ts";
import { matches } from "../src/hrms/design-store.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string, org = d.seed.ids.orgMain) => {
  const token = await accessToken(d, call, email);
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};

test("conditions match by plain lookup with every operator; an unknown operator or path never matches", () => {
  const facts = { entity: { amount: 60000, type: "travel", tags: { a: 1 } } };
  const cases: Array<[string, unknown, boolean]> = [
    ["eq", "travel", true],
    ["ne", "travel", false],
    ["gt", 50000, true],
    ["gte", 60000, true],
    ["lt", 60000, false],
    ["lte", 60000, true],
    ["in", ["leave", "travel"], true],
    ["regex", ".*", false],
  ];
  for (const [op, value, want] of cases) {
    const path = typeof value === "number" ? "entity.amount" : "entity.type";
    assert.equal(matches([{ path, op, value }], facts), want, op);
  }
  assert.equal(matches([{ path: "entity.constructor.name", op: "eq", value: "Object" }], facts), false, "inherited keys are not looked up");
  assert.equal(matches(null, facts), true);
  assert.equal(matches([{ path: "entity.amount", op: "gt", value: "5" }], facts), false, "numbers compare only with numbers");
});

test("a requisition runs from draft through manager and HR approval to a posted opening of recruiting", async () => {
  const hana = await as(d.seed.users.hr);
  const lena = await as(d.seed.users.lineManager);
  const sam = await as(d.seed.users.staff);
  const made = await hana("POST", "/hrms/requisitions", {
    title: "  Backend Engineer ",
    departmentId: "dep-eng",
    hiringManagerEmployeeId: "e-sam",
    headcount: 2,
    salaryBandMin: 1800000,
    salaryBandMax: null,
  });
  assert.equal(made.status, 201);
  const id = made.json.id;
  assert.deepEqual(
    [made.json.title, made.json.status, made.json.department.name, made.json.employmentType, made.json.reason],
    ["Backend Engineer", "draft", "Engineering", "full_time", null],
  );
  // Wrong states answer 409; rights are checked first.
  assert.equal((await hana("POST", `/hrms/requisitions/${id}/approve`)).status, 409);
  assert.equal((await hana("POST", `/hrms/requisitions/${id}/post`)).status, 409);
  assert.equal((await sam("POST", `/hrms/requisitions/${id}/submit`)).status, 403);
  assert.equal((await hana("POST", `/hrms/requisitions/${id}/submit`)).json.status, "submitted");
  assert.equal((await hana("POST", `/hrms/requisitions/${id}/submit`)).status, 409);

  // Step 1 waits for Sam's manager (Lena): HR is not in the inbox yet and is refused.
  const inbox = (await lena("GET", "/hrms/approvals/inbox")).json;
  const mine = inbox.find((i: any) => i.entityId === id);
  assert.ok(mine, "in the line manager's inbox");
  assert.deepEqual([mine.currentStep, mine.workflow.name, mine.requesterEmployee.firstName], [0, "Requisition approval", "Sam"]);
  assert.equal(
    (await hana("GET", "/hrms/approvals/inbox")).json.some((i: any) => i.entityId === id),
    false,
  );
  assert.equal((await hana("POST", `/hrms/approvals/instances/${mine.id}/decide`, { decision: "approve" })).status, 403);
  assert.equal((await sam("POST", `/hrms/approvals/instances/${mine.id}/decide`, { decision: "approve" })).status, 403);
  const first = await lena("POST", `/hrms/approvals/instances/${mine.id}/decide`, { decision: "approve", note: "Go ahead" });
  assert.equal(first.status, 200);
  assert.deepEqual([first.json.status, first.json.currentStep, first.json.actions[0].note], ["pending", 1, "Go ahead"]);
  assert.equal((await lena("POST", `/hrms/approvals/instances/${mine.id}/decide`, { decision: "approve" })).status, 403, "no longer hers");
  // Step 2 (role "HR Manager"): HR approves through the requisition's own route.
  assert.equal((await hana("POST", `/hrms/requisitions/${id}/approve`)).json.status, "approved");
  const done = (await hana("GET", `/hrms/approvals/instances/${mine.id}`)).json;
  assert.deepEqual([done.status, done.actions.length], ["approved", 2]);

  const posted = await sam("POST", `/hrms/requisitions/${id}/post`);
  assert.equal(posted.status, 403, "posting needs the requisition view");
  const ok = await lena("POST", `/hrms/requisitions/${id}/post`);
  assert.equal(ok.status, 200);
  assert.equal(ok.json.status, "open");
  const recruiter = await as(d.seed.users.recruiter);
  const jobs = (await recruiter("GET", "/interview/jobs")).json;
  const job = jobs.find((j: any) => j.id === ok.json.jobOpeningId);
  assert.deepEqual([job?.title, job?.status, job?.vacancies], ["Backend Engineer", "open", 2]);
  assert.equal((await hana("POST", `/hrms/requisitions/${id}/post`)).status, 409, "posted once");

  // hold → resume → close; a closed one moves no more.
  for (const [action, want] of [
    ["hold", "on_hold"],
    ["resume", "open"],
    ["close", "closed"],
  ])
    assert.equal((await hana("POST", `/hrms/requisitions/${id}/${action}`)).json.status, want, action);
  for (const action of ["hold", "resume", "close", "cancel"]) assert.equal((await hana("POST", `/hrms/requisitions/${id}/${action}`)).status, 409, action);
});

test("a rejection records the reason, or none when absent; cancelling a submitted one withdraws its request", async () => {
  const hana = await as(d.seed.users.hr);
  const lena = await as(d.seed.users.lineManager);
  const mk = async () => {
    const id = (await hana("POST", "/hrms/requisitions", { title: "Analyst", hiringManagerEmployeeId: "e-sam" })).json.id;
    await hana("POST", `/hrms/requisitions/${id}/submit`);
    return id;
  };
  for (const [body, reason] of [
    [{ reason: "No budget" }, "No budget"],
    [{}, null],
    [{ reason: "  " }, null],
  ] as const) {
    const id = await mk();
    const r = await lena("POST", `/hrms/requisitions/${id}/reject`, body);
    assert.equal(r.status, 403, "the line manager holds no approve right");
    const i = (await lena("GET", "/hrms/approvals/inbox")).json.find((x: any) => x.entityId === id);
    await lena("POST", `/hrms/approvals/instances/${i.id}/decide`, { decision: "reject", note: body.reason });
    const after = (await hana("GET", `/hrms/requisitions/${id}`)).json;
    assert.deepEqual([after.status, after.rejectionReason], ["rejected", reason]);
  }
  const id = await mk();
  assert.equal((await hana("POST", `/hrms/requisitions/${id}/cancel`)).json.status, "cancelled");
  assert.equal(
    (await lena("GET", "/hrms/approvals/inbox")).json.some((x: any) => x.entityId === id),
    false,
  );
});

test("nobody decides their own request: the requester is left out of a step, which falls to the workflow managers when nobody else holds it", async () => {
  const hana = await as(d.seed.users.hr);
  const ada = await as(d.seed.users.admin);
  const waiting = async (who: typeof hana, id: string) => (await who("GET", "/hrms/approvals/inbox")).json.find((x: any) => x.entityId === id);
  // Hana (the only HR Manager) hires for herself: her manager Ada decides step 1, and the HR step,
  // which names only Hana, falls to Ada as a holder of the workflow right.
  const own = (await hana("POST", "/hrms/requisitions", { title: "Recruiter", hiringManagerEmployeeId: "e-hr" })).json.id;
  await hana("POST", `/hrms/requisitions/${own}/submit`);
  const i = await waiting(ada, own);
  assert.equal(i?.currentStep, 0);
  assert.equal((await ada("POST", `/hrms/approvals/instances/${i.id}/decide`, { decision: "approve" })).json.currentStep, 1);
  assert.equal(await waiting(hana, own), undefined, "not in the requester's inbox");
  for (const [path, body] of [
    [`/hrms/approvals/instances/${i.id}/decide`, { decision: "approve" }],
    [`/hrms/requisitions/${own}/approve`, {}],
  ] as const)
    assert.equal((await hana("POST", path, body)).status, 403, path);
  assert.ok(await waiting(ada, own), "the step fell to another workflow manager");
  assert.equal((await ada("POST", `/hrms/approvals/instances/${i.id}/decide`, { decision: "approve" })).json.status, "approved");

  // A requester without a manager: the manager step names nobody and falls to the workflow managers.
  const top = (await hana("POST", "/hrms/requisitions", { title: "Chief of staff", hiringManagerEmployeeId: "e-admin" })).json.id;
  await hana("POST", `/hrms/requisitions/${top}/submit`);
  assert.equal(await waiting(ada, top), undefined);
  assert.equal((await waiting(hana, top))?.currentStep, 0);
});

test("workflows: conditions pick the workflow, empty references are refused, and one with pending requests is not deleted", async () => {
  const hana = await as(d.seed.users.hr);
  const bad = await hana("POST", "/hrms/approvals/workflows", { name: "X", entityType: "requisition", steps: [{ label: "A", approverKind: "role" }] });
  assert.equal(bad.status, 400);
  const big = await hana("POST", "/hrms/approvals/workflows", {
    name: "Large hires",
    entityType: "requisition",
    conditions: [{ path: "entity.headcount", op: "gte", value: 5 }],
    steps: [{ label: "HR only", approverKind: "role", approverRef: "HR Manager" }],
  });
  assert.equal(big.status, 201);
  // The seeded workflow comes first and matches all: move it aside so the conditions decide.
  await hana("PATCH", "/hrms/approvals/workflows/wf-requisition", { isActive: false });
  const small = (await hana("POST", "/hrms/requisitions", { title: "One", hiringManagerEmployeeId: "e-sam" })).json.id;
  const large = (await hana("POST", "/hrms/requisitions", { title: "Many", headcount: 6, hiringManagerEmployeeId: "e-sam" })).json.id;
  await hana("POST", `/hrms/requisitions/${small}/submit`);
  await hana("POST", `/hrms/requisitions/${large}/submit`);
  const all = (await hana("GET", "/hrms/approvals/instances?status=pending")).json;
  assert.equal(
    all.some((i: any) => i.entityId === small),
    false,
    "no workflow matched the small one",
  );
  assert.equal(all.find((i: any) => i.entityId === large)?.workflow.name, "Large hires");
  // Without a workflow an approver decides directly.
  assert.equal((await hana("POST", `/hrms/requisitions/${small}/approve`)).json.status, "approved");

  const del = await hana("DELETE", `/hrms/approvals/workflows/${big.json.id}`);
  assert.equal(del.status, 409);
  assert.match(del.json.message, /1 pending request/);
  assert.equal((await hana("POST", `/hrms/requisitions/${large}/approve`)).json.status, "approved");
  assert.equal((await hana("DELETE", `/hrms/approvals/workflows/${big.json.id}`)).status, 204);
});

test("a notify rule fires on a new employee: placeholders filled as text, the notification pushed, the run recorded", async () => {
  const pushed: Array<[string, any, unknown]> = [];
  publishRealtime(d.ctx, { emit: (event, payload, room) => pushed.push([event, payload, room]) });
  const hana = await as(d.seed.users.hr);
  const rule = await hana("POST", "/hrms/automation/rules", {
    name: "Tell Lena",
    eventType: "corvanta.hrms.employee.created",
    conditions: [{ path: "payload.departmentName", op: "eq", value: "Engineering" }],
    actions: [
      {
        type: "notify",
        recipient: "employee",
        employeeId: "e-lena",
        roleName: "ignored",
        title: "New: {{payload.employeeName}}",
        body: "{{payload.constructor}}{{ payload.departmentName }}",
      },
      { type: "create_task", recipient: "actor", title: "Welcome {{payload.employeeName}}" },
    ],
  });
  assert.equal(rule.status, 201);
  assert.equal(rule.json.actions[0].roleName, undefined, "only the fields of the recipient kind are kept");
  await hana("POST", "/hrms/employees", { firstName: "Ola", lastName: "{{payload.userId}}", departmentId: "dep-eng" });
  await hana("POST", "/hrms/employees", { firstName: "Ann", lastName: "Other", departmentId: "dep-design" });
  const note = pushed.find(([e, , room]) => e === "notification.created" && room === `user:${d.seed.ids.users.lineManager}`);
  assert.deepEqual([note?.[1].title, note?.[1].body], ["New: Ola {{payload.userId}}", "Engineering"]);
  const runs = (await hana("GET", `/hrms/automation/runs?ruleId=${rule.json.id}`)).json;
  assert.deepEqual(
    runs.map((r: any) => [r.status, r.detail]),
    [["success", "Notified 1 person; Created 1 task"]],
  );
  const todos = (await hana("GET", "/todos")).json;
  assert.ok(todos.some((t: any) => t.title === "Welcome Ola {{payload.userId}}"));
  assert.equal((await (await as(d.seed.users.staff))("GET", "/hrms/automation/rules")).status, 403);
});

test("org chart, workforce summary with salary only for payroll viewers, catalogues with their rights", async () => {
  const hana = await as(d.seed.users.hr);
  const greta = await as(d.seed.users.hrAssistant);
  const chart = (await hana("GET", "/hrms/org-chart")).json;
  const depth = (n: any): number => 1 + Math.max(0, ...n.children.map(depth));
  assert.ok(Math.max(...chart.map(depth)) >= 3, "three reporting levels");
  const lena = chart.flatMap((n: any) => n.children).find((n: any) => n.name === "Lena Vogel");
  assert.ok(lena.children.some((n: any) => n.name === "Sam Ortiz"));

  const plan = (await hana("POST", "/hrms/workforce/plans", { name: "FY28", fiscalYear: "FY28", startDate: "2027-04-01", endDate: "2028-03-31" })).json;
  await hana("POST", `/hrms/workforce/plans/${plan.id}/positions`, { title: "SRE", departmentId: "dep-eng", headcount: 2 });
  const s1 = (await hana("GET", `/hrms/workforce/plans/${plan.id}/summary`)).json.departments[0];
  assert.equal("salaryBudget" in s1, false);
  assert.deepEqual([s1.plannedHeadcount, s1.openPositions, s1.headcountVariance], [2, 2, s1.actualHeadcount - 2]);
  await hana("POST", `/hrms/workforce/plans/${plan.id}/budgets`, { label: "Eng", departmentId: "dep-eng", plannedHeadcount: 1, salaryBudget: 5000000 });
  const s2 = (await hana("GET", `/hrms/workforce/plans/${plan.id}/summary`)).json.departments[0];
  assert.deepEqual([s2.plannedHeadcount, s2.salaryBudget, typeof s2.actualSalaryCost], [3, 5000000, "number"]);
  // The HR assistant may read plans but holds no payroll right.
  for (const r of d.ctx.store.roles.values()) if (r.name === "HR Assistant") r.permissions.push("hrms.workforce.view");
  assert.equal("actualSalaryCost" in (await greta("GET", `/hrms/workforce/plans/${plan.id}/summary`)).json.departments[0], false);
  assert.equal((await hana("PATCH", `/hrms/workforce/plans/${plan.id}`, { status: "closed" })).status, 409, "draft → closed skips active");
  assert.equal((await hana("PATCH", `/hrms/workforce/plans/${plan.id}`, { status: "active" })).json.status, "active");
  assert.equal((await hana("DELETE", `/hrms/workforce/plans/${plan.id}`)).status, 409);

  const cc = await hana("POST", "/hrms/cost-centres", { code: "CC-1", name: " Ops ", description: "" });
  assert.deepEqual([cc.status, cc.json.name, cc.json.description], [201, "Ops", null]);
  assert.equal((await hana("PATCH", `/hrms/cost-centres/${cc.json.id}`, { name: "Ops 2" })).json.code, "CC-1", "absent keys stay");
  assert.equal((await hana("POST", "/hrms/skills", { category: "x" })).status, 400);
  assert.equal((await greta("GET", "/hrms/skills")).status, 403);
  assert.equal((await hana("DELETE", `/hrms/cost-centres/${cc.json.id}`)).status, 204);
});
