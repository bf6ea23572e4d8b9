import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { PDFDocument } from "pdf-lib";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { hrData } from "../src/hrms/store.ts";
import { designData } from "../src/hrms/design-store.ts";
import { computePayslip, INDIAN_POLICY, policyFault } from "../src/hrms/payroll-calc.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  const org = d.seed.ids.orgMain;
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};

test("a period moves draft → processed → HR review → finance review → approved → paid → locked, refusing wrong steps", async () => {
  const hana = await as("hana@corvanta.test");
  const p = (await hana("POST", "/hrms/payroll/periods", { name: "March 2031", startDate: "2031-03-01", endDate: "2031-03-31" })).json;
  const step = async (path: string) => (await hana("POST", `/hrms/payroll/periods/${p.id}/${path}`)).status;
  assert.equal(await step("hr-review"), 409, "a draft period has nothing to review");
  assert.equal(await step("process"), 200);
  const steps: Array<[string, number]> = [
    ["lock", 409],
    ["hr-review", 200],
    ["hr-review", 409],
    ["finance-review", 200],
    ["approve", 200],
    ["process", 200],
    ["approve", 200],
    ["mark-paid", 200],
    ["process", 409],
    ["lock", 200],
  ];
  for (const [path, want] of steps) assert.equal(await step(path), want, path);
  // Locked: nothing moves it any more.
  for (const path of ["process", "hr-review", "finance-review", "approve", "mark-paid", "lock"]) assert.equal(await step(path), 409, `locked ${path}`);
  const periods = (await hana("GET", "/hrms/payroll/periods")).json;
  assert.equal(periods.find((x: { id: string }) => x.id === p.id).status, "locked");
  const audit = (await hana("GET", `/hrms/payroll/audit?periodId=${p.id}`)).json.map((a: { action: string }) => a.action).reverse();
  assert.deepEqual(audit, ["created", "processed", "hr_review", "finance_review", "approved", "processed", "approved", "paid", "locked"]);
  // Greta (HR without payroll rights) may not create or move periods.
  const greta = await as("greta@corvanta.test");
  assert.equal((await greta("POST", "/hrms/payroll/periods", { startDate: "2031-04-01", endDate: "2031-04-30" })).status, 403);
});

test("processing computes a payslip from the salary and the policy, folding in adjustments and approved reimbursements", async () => {
  const hana = await as("hana@corvanta.test");
  const draft = (await hana("GET", "/hrms/payroll/periods")).json.find((p: { status: string }) => p.status === "draft");
  const res = (await hana("POST", `/hrms/payroll/periods/${draft.id}/process`, { employeeIds: ["e-sam"] })).json;
  assert.deepEqual(res.skipped, []);
  const [slip] = (await hana("GET", `/hrms/payroll/payslips?periodId=${draft.id}`)).json;
  // Sam: base 1,80,000, HRA 72,000, special 18,000 = 2,70,000 a month; the seeded 5,000 bonus and an
  // approved 850 cab claim on top. TDS: 32,40,000 − 75,000 = 31,65,000 taxable → 5,29,500 through the
  // slabs, no rebate, 4% cess = 5,50,680 → 45,890 a month; PF 12% of the 15,000 ceiling = 1,800; ESI off; PT 200.
  assert.equal(slip.employeeId, "e-sam");
  assert.deepEqual(slip.deductions, { tds: 45890, employeePf: 1800, employeeEsi: 0, professionalTax: 200 });
  assert.equal(slip.earnings.expenseReimbursement, 850);
  assert.deepEqual(slip.earnings.adjustments, { bonus: 5000 });
  assert.deepEqual([slip.gross, slip.net], [275850, 275850 - 47890]);
  // Below the rebate limit no tax is due; ESI applies under the gross ceiling.
  const small = computePayslip({ base: 20000, esiEnabled: true }, INDIAN_POLICY);
  assert.deepEqual(small.deductions, { tds: 0, employeePf: 1800, employeeEsi: 150, professionalTax: 200 });
  assert.equal(small.net, 20000 - 2150);
});

test("skipped employees carry their reasons; the seed has every state, both spellings and a map-valued earning", async () => {
  const hana = await as("hana@corvanta.test");
  const periods = (await hana("GET", "/hrms/payroll/periods")).json as Array<{ id: string; status: string; startDate: string; endDate: string }>;
  assert.deepEqual(
    new Set(periods.map((p) => p.status)),
    new Set(["draft", "processing", "processed", "hr_review", "finance_review", "approved", "paid", "locked"]),
  );
  const slips = (await hana("GET", "/hrms/payroll/payslips")).json as Array<Record<string, unknown>>;
  assert.ok(slips.some((s) => "grossPay" in s && !("gross" in s)) && slips.some((s) => "gross" in s));
  assert.ok(slips.some((s) => typeof (s.earnings as Record<string, unknown>).otherAllowances === "object"));
  const draft = periods.find((p) => p.status === "draft")!;
  // A joiner of the month is skipped with the reason; eligibility reports the same.
  const e = hrData(d.ctx).employees.find((x) => x.id === "e-jonas")!;
  e.joiningDate = draft.startDate;
  const elig = (await hana("GET", `/hrms/payroll/eligibility?startDate=${draft.startDate}&endDate=${draft.endDate}`)).json;
  assert.deepEqual(elig.find((x: { employeeId: string }) => x.employeeId === "e-jonas").reasons, ["joined_in_period_month"]);
  const run = (await hana("POST", `/hrms/payroll/periods/${draft.id}/process`, { employeeIds: ["e-jonas", "e-lea"] })).json;
  assert.deepEqual(run.skipped, [{ employeeId: "e-jonas", reasons: ["joined_in_period_month"] }]);
});

test("files: CSV with the export right, a payslip PDF pdf-lib reads, e-mails counted; self-service sees only its own", async () => {
  const hana = await as("hana@corvanta.test");
  const paid = (await hana("GET", "/hrms/payroll/periods")).json.find((p: { status: string }) => p.status === "paid");
  const csv = await hana("GET", `/hrms/payroll/periods/${paid.id}/export`);
  assert.equal(csv.status, 200);
  assert.match(csv.text, /^Employee,Employee number,Department,Gross,Net,Currency,Status\n/);
  assert.match((await hana("GET", `/hrms/payroll/periods/${paid.id}/bank-advice`)).text, /^Beneficiary,Amount/);
  const n = (await hana("POST", `/hrms/payroll/periods/${paid.id}/notify`)).json.notified;
  assert.ok(n > 0);
  const sam = await as("sam@corvanta.test");
  const own = (await sam("GET", "/hrms/payroll/payslips")).json as Array<{ id: string; employeeId: string }>;
  assert.ok(own.length > 0 && own.every((s) => s.employeeId === "e-sam"));
  assert.equal((await sam("GET", "/hrms/payroll/payslips?employeeId=e-lea")).status, 403);
  // Without the payroll view right he reads only the periods his payslips belong to.
  const ownPeriods = (await sam("GET", "/hrms/payroll/periods")).json as Array<{ id: string }>;
  const all = (await hana("GET", "/hrms/payroll/periods")).json as Array<{ id: string }>;
  const slipPeriods = new Set((own as unknown as Array<{ payrollPeriodId: string }>).map((s) => s.payrollPeriodId));
  assert.deepEqual(ownPeriods.map((p) => p.id).sort(), [...slipPeriods].sort());
  assert.ok(all.length > ownPeriods.length, "the seed has periods without a payslip of his");
  const token = await accessToken(d, call, "sam@corvanta.test");
  const pdf = await fetch(`${d.url}/hrms/payroll/payslips/${own[0]!.id}/pdf`, {
    headers: { authorization: `Bearer ${token}`, "x-organisation-id": d.seed.ids.orgMain },
  });
  assert.equal(pdf.status, 200);
  const bytes = new Uint8Array(await pdf.arrayBuffer());
  assert.equal(new TextDecoder().decode(bytes.slice(0, 4)), "%PDF");
  const doc = await PDFDocument.load(bytes);
  assert.equal(doc.getPageCount(), 1);
  const lea = (await hana("GET", "/hrms/payroll/payslips?employeeId=e-lea")).json[0];
  assert.equal((await sam("GET", `/hrms/payroll/payslips/${lea.id}/pdf`)).status, 403);
  assert.equal((await sam("GET", `/hrms/payroll/periods/${paid.id}/export`)).status, 403);
});

test("the policy refuses slabs that do not rise, an open slab before the last and rates outside 0–1", async () => {
  const hana = await as("hana@corvanta.test");
  const slabs = INDIAN_POLICY.taxSlabs;
  const cases: Array<[string, unknown, string | null]> = [
    ["as seeded", slabs, null],
    ["open slab not last", [...slabs, { upTo: null, rate: 0 }], "Tax slabs must rise, with only the last one open."],
    [
      "falling",
      [
        { upTo: 800000, rate: 0 },
        { upTo: 400000, rate: 0.05 },
        { upTo: null, rate: 0.3 },
      ],
      "Tax slabs must rise, with only the last one open.",
    ],
    [
      "rate 30",
      [
        { upTo: 400000, rate: 0 },
        { upTo: null, rate: 30 },
      ],
      "Rates are fractions from 0 to 1.",
    ],
  ];
  for (const [name, taxSlabs, want] of cases) {
    assert.equal(policyFault({ ...INDIAN_POLICY, taxSlabs: taxSlabs as typeof slabs }), want, name);
    const res = await hana("PATCH", "/hrms/payroll/policy", { taxSlabs });
    assert.equal(res.status, want ? 400 : 200, name);
    if (want) assert.deepEqual(res.json.message, [want]);
  }
  assert.equal((await hana("PATCH", "/hrms/payroll/policy", { cessRate: 1.5 })).status, 400);
  assert.equal((await hana("GET", "/hrms/payroll/policy")).json.cessRate, 0.04);
});

test("adjustments and reimbursements move through their states with the manage right", async () => {
  const hana = await as("hana@corvanta.test");
  const sam = await as("sam@corvanta.test");
  const a = (await hana("POST", "/hrms/payroll/adjustments", { employeeId: "e-nina", kind: "deduction", component: "lop", amount: 1200 })).json;
  assert.equal((await hana("POST", `/hrms/payroll/adjustments/${a.id}/cancel`)).json.status, "cancelled");
  assert.equal((await hana("POST", `/hrms/payroll/adjustments/${a.id}/cancel`)).status, 409);
  const claim = (
    await sam("POST", "/hrms/payroll/reimbursements", { category: "meals", description: "Team lunch", amount: 640, currency: "INR", expenseDate: "2026-12-01" })
  ).json;
  assert.equal((await sam("PATCH", `/hrms/payroll/reimbursements/${claim.id}`, { status: "approved" })).status, 403);
  const flow: Array<[string, number]> = [
    ["paid", 409],
    ["approved", 200],
    ["rejected", 409],
    ["paid", 200],
  ];
  for (const [status, want] of flow) assert.equal((await hana("PATCH", `/hrms/payroll/reimbursements/${claim.id}`, { status })).status, want, status);
  assert.equal((await hana("GET", "/hrms/payroll/reimbursements?employeeId=e-sam")).json.find((x: { id: string }) => x.id === claim.id).status, "paid");
  assert.equal((await sam("GET", "/hrms/payroll/reimbursements?employeeId=e-nina")).status, 403);
});

test("revisions move through their states; apply writes the salary; a structure assignment computes it", async () => {
  const hana = await as("hana@corvanta.test");
  const v = (
    await hana("POST", "/hrms/compensation/revisions", {
      employeeId: "e-nina",
      type: "increment",
      proposedSalary: { base: 150000, hra: 0, specialAllowance: 0, otherAllowances: 0 },
    })
  ).json;
  const act = async (action: string, body: unknown = {}) => (await hana("POST", `/hrms/compensation/revisions/${v.id}/${action}`, body)).status;
  const steps: Array<[string, number]> = [
    ["approve", 409],
    ["submit", 200],
    ["hr-review", 200],
    ["cancel", 409],
    ["approve", 200],
    ["apply", 200],
    ["apply", 409],
  ];
  for (const [action, want] of steps) assert.equal(await act(action), want, action);
  const nina = hrData(d.ctx).employees.find((e) => e.id === "e-nina")!;
  assert.equal(nina.salary!.base, 150000);
  assert.equal(nina.salary!.currency, "INR", "the currency is kept");
  const w = (await hana("POST", "/hrms/compensation/revisions", { employeeId: "e-nina", type: "bonus", bonusAmount: 20000 })).json;
  await hana("POST", `/hrms/compensation/revisions/${w.id}/submit`);
  const rej = (await hana("POST", `/hrms/compensation/revisions/${w.id}/reject`, { note: "Budget" })).json;
  assert.deepEqual([rej.status, rej.reviewNote, rej.proposedSalary], ["rejected", "Budget", null]);
  // An applied bonus waits for the next run as a payroll adjustment.
  const b = (await hana("POST", "/hrms/compensation/revisions", { employeeId: "e-lea", type: "bonus", bonusAmount: 7000 })).json;
  for (const action of ["submit", "approve", "apply"]) await hana("POST", `/hrms/compensation/revisions/${b.id}/${action}`);
  const adj = (await hana("GET", "/hrms/payroll/adjustments?employeeId=e-lea&status=pending")).json;
  assert.deepEqual(
    adj.map((a: { component: string; amount: number; sourceType: string }) => [a.component, a.amount, a.sourceType]),
    [["bonus", 7000, "compensation_revision"]],
  );
  // Sam holds no compensation right.
  const sam = await as("sam@corvanta.test");
  assert.equal((await sam("GET", "/hrms/compensation/revisions")).status, 403);
  // Engineering — IC on a 2,00,000 CTC: basic 50% = 1,00,000, HRA 40% of basic, special 20% of CTC, meal 2,200.
  const st = (await hana("GET", "/hrms/compensation/structures")).json[0];
  const asg = await hana("POST", "/hrms/compensation/assignments", {
    employeeId: "e-jonas",
    structureId: st.id,
    ctcMonthly: 200000,
    effectiveFrom: "2026-04-01",
  });
  assert.equal(asg.status, 201);
  const jonas = hrData(d.ctx).employees.find((e) => e.id === "e-jonas")!;
  assert.deepEqual([jonas.salary!.base, jonas.salary!.hra, jonas.salary!.specialAllowance, jonas.salary!.otherAllowances], [100000, 40000, 40000, 2200]);
  const applied = (await hana("GET", "/hrms/compensation/revisions?employeeId=e-jonas&status=applied")).json;
  assert.equal(applied.length, 1);
  assert.equal((await hana("POST", `/hrms/compensation/assignments/${asg.json.id}/close`)).json.status, "closed");
});

test("a compensation_revision workflow reviews the submitted revisions it matches", async () => {
  // Sam's manager is Lena; Hana holds HR Manager. Only proposals above a 1,00,000 base match.
  const [hana, lena] = await Promise.all(["hana", "lena"].map((n) => as(`${n}@corvanta.test`)));
  const wf = await hana("POST", "/hrms/approvals/workflows", {
    name: "Large raises",
    entityType: "compensation_revision",
    conditions: [{ path: "entity.proposedBase", op: "gt", value: 100000 }],
    steps: [
      { label: "Manager", approverKind: "manager" },
      { label: "HR", approverKind: "role", approverRef: "HR Manager" },
    ],
  });
  assert.equal(wf.status, 201);
  const draft = async (base: number) =>
    (
      await hana("POST", "/hrms/compensation/revisions", {
        employeeId: "e-sam",
        type: "increment",
        proposedSalary: { base, hra: 0, specialAllowance: 0, otherAllowances: 0 },
      })
    ).json;
  const act = (id: string, action: string, body: unknown = {}) => hana("POST", `/hrms/compensation/revisions/${id}/${action}`, body);
  const instanceOf = (id: string) => designData(d.ctx).instances.find((i) => i.entityType === "compensation_revision" && i.entityId === id);

  const v = await draft(180000);
  assert.equal((await act(v.id, "submit")).json.status, "pending");
  const i = instanceOf(v.id)!;
  assert.deepEqual([i.status, i.requesterEmployeeId], ["pending", "e-sam"]);
  const early = await act(v.id, "approve");
  assert.deepEqual([early.status, early.json.message], [403, "This request is not waiting for your decision"]);
  assert.equal((await act(v.id, "hr-review")).status, 409, "the workflow's steps do the review");
  assert.equal((await lena("POST", `/hrms/approvals/instances/${i.id}/decide`, { decision: "approve" })).status, 200);
  assert.equal((await hana("GET", `/hrms/compensation/revisions/${v.id}`)).json.status, "hr_review");
  assert.equal((await act(v.id, "approve", { note: "Well earned" })).json.status, "approved");
  assert.equal(i.status, "approved");
  assert.equal((await act(v.id, "apply")).json.status, "applied");
  assert.equal(hrData(d.ctx).employees.find((e) => e.id === "e-sam")!.salary!.base, 180000);

  const r = await draft(200000);
  await act(r.id, "submit");
  await lena("POST", `/hrms/approvals/instances/${instanceOf(r.id)!.id}/decide`, { decision: "reject", note: "Next cycle" });
  const rejected = (await hana("GET", `/hrms/compensation/revisions/${r.id}`)).json;
  assert.deepEqual([rejected.status, rejected.reviewNote], ["rejected", "Next cycle"]);

  const c = await draft(190000);
  await act(c.id, "submit");
  assert.equal((await act(c.id, "cancel")).json.status, "cancelled");
  assert.equal(instanceOf(c.id)!.status, "cancelled");

  const small = await draft(90000);
  await act(small.id, "submit");
  assert.equal(instanceOf(small.id), undefined);
  assert.equal((await act(small.id, "approve")).json.status, "approved", "unmatched revisions keep the direct review");
});

test("benefits: self-enrollment, others only with manage, dependents and claims on own active enrollments, review by manage", async () => {
  const sam = await as("sam@corvanta.test");
  const hana = await as("hana@corvanta.test");
  const gym = (await sam("GET", "/hrms/benefits/plans")).json.find((p: { name: string }) => p.name === "Gym Membership");
  assert.equal((await sam("POST", "/hrms/benefits/enrollments", { planId: gym.id, employeeId: "e-nina" })).status, 403);
  const en = (await sam("POST", "/hrms/benefits/enrollments", { planId: gym.id })).json;
  assert.equal(en.employeeId, "e-sam");
  assert.equal((await sam("POST", "/hrms/benefits/enrollments", { planId: gym.id })).status, 409);
  assert.equal((await hana("POST", "/hrms/benefits/enrollments", { planId: gym.id, employeeId: "e-nina" })).status, 201);
  assert.equal(
    (await sam("POST", `/hrms/benefits/enrollments/${en.id}/dependents`, { name: "Leo Ortiz", relationship: "Son", dateOfBirth: "2019-02-03" })).status,
    201,
  );
  // Hana has no enrollment of her own on this plan: a claim on Sam's is refused.
  assert.equal((await hana("POST", "/hrms/benefits/claims", { enrollmentId: en.id, amount: 100, description: "x" })).status, 400);
  const claim = (await sam("POST", "/hrms/benefits/claims", { enrollmentId: en.id, amount: 1500, description: "Quarterly fee" })).json;
  assert.equal((await sam("POST", `/hrms/benefits/claims/${claim.id}/review`, { status: "approved" })).status, 403);
  const flow: Array<[string, number]> = [
    ["paid", 409],
    ["approved", 200],
    ["paid", 200],
  ];
  for (const [status, want] of flow) assert.equal((await hana("POST", `/hrms/benefits/claims/${claim.id}/review`, { status })).status, want, status);
  assert.equal((await sam("POST", `/hrms/benefits/enrollments/${en.id}/cancel`)).json.status, "cancelled");
  assert.equal((await sam("POST", `/hrms/benefits/enrollments/${en.id}/dependents`, { name: "Ann", relationship: "Spouse" })).status, 409);
  assert.equal((await sam("POST", "/hrms/benefits/claims", { enrollmentId: en.id, amount: 1, description: "late" })).status, 409);
  // Others' records stay hidden from self-service.
  const mine = (await sam("GET", "/hrms/benefits/enrollments")).json as Array<{ employeeId: string }>;
  // The seeded paid claim's receipt is a stored file Sam can download.
  const paid = (await sam("GET", "/hrms/benefits/claims?status=paid")).json.find((c: { receiptFileId: string | null }) => c.receiptFileId);
  assert.equal((await sam("GET", `/files/${paid.receiptFileId}/download`)).status, 200);
  assert.ok(mine.every((x) => x.employeeId === "e-sam"));
  assert.ok((await hana("GET", "/hrms/benefits/enrollments")).json.some((x: { employeeId: string }) => x.employeeId === "e-nina"));
});
